// The order and the values in which the document sends every setting, as
// the window shows them.

#include "SettingsFixture.h"

#include <QApplication>
#include <QRegularExpression>

namespace {

// Every sending signal of the settings document, in the order they arrive.
class SendRecorder : public QObject
{
public:
    explicit SendRecorder(SettingsDocument &s)
    {
        // Builds a slot for a per-key signal that records the signal's name, key index and value,
        // for example "on(0,14)".
        const auto key = [this](const char *name) {
            return [this, name](int k, int v) {
                sent.append(QStringLiteral("%1(%2,%3)").arg(name).arg(k).arg(v));
            };
        };
        // Generic slot, so one helper serves signals with int, float or bool arguments;
        // QVariant::toString turns them into "2.5", "true" or "1", as the expected lists show.
        const auto one = [this](const char *name) {
            return [this, name](auto v) {
                sent.append(QStringLiteral("%1(%2)").arg(name, QVariant(v).toString()));
            };
        };
        // Connections are made in the constructor only, so the recorder sees what is sent after it
        // exists; building it after start keeps start-up sends out of the record.
        connect(&s, &SettingsDocument::signalSetKeyOnThresh, this, key("on"));
        connect(&s, &SettingsDocument::signalSetKeyOffThresh, this, key("off"));
        connect(&s, &SettingsDocument::signalSetKeyYDeadZone, this, key("ydead"));
        connect(&s, &SettingsDocument::signalSetKeyXDeadZone, this, key("xdead"));
        connect(&s, &SettingsDocument::signalSetKeyYAccel, this, key("yaccel"));
        connect(&s, &SettingsDocument::signalSetKeyXAccel, this, key("xaccel"));
        connect(&s, &SettingsDocument::signalSetNavNorthOnThresh, this, one("navNOn"));
        connect(&s, &SettingsDocument::signalSetNavNorthOffThresh, this, one("navNOff"));
        connect(&s, &SettingsDocument::signalSetNavSouthOnThresh, this, one("navSOn"));
        connect(&s, &SettingsDocument::signalSetNavSouthOffThresh, this, one("navSOff"));
        connect(&s, &SettingsDocument::signalSetNavEastOnThresh, this, one("navEOn"));
        connect(&s, &SettingsDocument::signalSetNavEastOffThresh, this, one("navEOff"));
        connect(&s, &SettingsDocument::signalSetNavWestOnThresh, this, one("navWOn"));
        connect(&s, &SettingsDocument::signalSetNavWestOffThresh, this, one("navWOff"));
        connect(&s, &SettingsDocument::signalSetNavYIncAccel, this, one("navYAccel"));
        connect(&s, &SettingsDocument::signalSetGlobalGain, this, one("gain"));
        connect(&s, &SettingsDocument::signalSetKeySafetyMode, this, one("safety"));
        connect(&s, &SettingsDocument::signalSetSceneChanging, this, one("scene"));
        connect(&s, &SettingsDocument::signalSetBacklight, this, one("backlight"));
        connect(&s, &SettingsDocument::signalSetSensorResponse, this, one("response"));
    }
    // One entry per signal, in the order the signals arrived.
    QStringList sent;
};

} // namespace

class SettingsSendingTest : public QObject
{
    Q_OBJECT

private slots:
    void everySettingInItsOrder_data()
    {
        QTest::addColumn<QString>("mode");
        // The same test runs in both modes, because standalone sends one extra setting.
        QTest::newRow("hosted") << "hosted";
        QTest::newRow("standalone") << "standalone";
    }
    void everySettingInItsOrder()
    {
        QFETCH(QString, mode);
        SettingsFixture f;
        // Every key and field its own value, so that a value sent for the
        // wrong key or field shows.
        QVariantMap global{{"global_gain", 2.5},
                           {"adjacentkeymode", true},
                           {"backlighting_enable", true},
                           {"scenechange_enable", true},
                           {"sensorresponse_checkbox", true}};
        // Field index i gives the value k*10+i, so every key and field has a value of its own; key
        // 3's onthresh, for example, is 34.
        const char *fields[] = {"xdead", "ydead", "xaccel", "yaccel", "onthresh", "offthresh"};
        for (int k = 1; k <= 10; ++k) {
            for (int i = 0; i < 6; ++i)
                global.insert(QStringLiteral("key%1_settings_%2").arg(k).arg(fields[i]),
                              k * 10 + i);
        }
        const char *directions[] = {"north", "south", "east", "west"};
        for (int d = 0; d < 4; ++d) {
            global.insert(QStringLiteral("nav_%1_settings_onthresh").arg(directions[d]), 100 + d);
            global.insert(QStringLiteral("nav_%1_settings_offthresh").arg(directions[d]), 110 + d);
        }
        global.insert("nav_settings_yaccel", 120);
        f.writeDocument({{"Global", global}});
        f.start(mode);
        // Created after start, so only the sends from slotEmitAllSettings are compared.
        SendRecorder recorder(*f.document);
        f.document->slotEmitAllSettings();

        QStringList expected;
        // Signals use zero-based key indexes while the names are one-based, and the send order
        // (on, off, ydead, xdead, yaccel, xaccel) differs from the fields[] order; for key 0 the
        // values are 14, 15, 11, 10, 13 and 12.
        for (int k = 0; k < 10; ++k) {
            const int base = (k + 1) * 10;
            expected << QStringLiteral("on(%1,%2)").arg(k).arg(base + 4)
                     << QStringLiteral("off(%1,%2)").arg(k).arg(base + 5)
                     << QStringLiteral("ydead(%1,%2)").arg(k).arg(base + 1)
                     << QStringLiteral("xdead(%1,%2)").arg(k).arg(base)
                     << QStringLiteral("yaccel(%1,%2)").arg(k).arg(base + 3)
                     << QStringLiteral("xaccel(%1,%2)").arg(k).arg(base + 2);
        }
        // Nav thresholds go north, south, east, west, each on before off, so the values are 100 to
        // 103 and 110 to 113.
        expected << "navNOn(100)"
                 << "navNOff(110)"
                 << "navSOn(101)"
                 << "navSOff(111)"
                 << "navEOn(102)"
                 << "navEOff(112)"
                 << "navWOn(103)"
                 << "navWOff(113)"
                 << "navYAccel(120)"
                 << "gain(2.5)"
                 << "safety(1)";
        // Scene changing is sent only in standalone mode, between safety and backlight.
        if (mode == "standalone")
            expected << "scene(true)";
        expected << "backlight(true)"
                 << "response(1)";
        QCOMPARE(recorder.sent, expected);
    }

    void keySafetyAndSwitches_data()
    {
        QTest::addColumn<QVariantMap>("global");
        QTest::addColumn<QStringList>("expected");
        // As these rows show, keylockoutmode sends 0 and multiple sends 2; multiple is also sent
        // with no file and when both adjacent and multiple are set.
        QTest::newRow("no file") << QVariantMap{}
                                 << QStringList{"gain(0)", "safety(2)", "backlight(false)",
                                                "response(0)"};
        QTest::newRow("single key")
            << QVariantMap{{"keylockoutmode", true}, {"global_gain", 1.0}}
            << QStringList{"gain(1)", "safety(0)", "backlight(false)", "response(0)"};
        QTest::newRow("multiple wins")
            << QVariantMap{{"adjacentkeymode", true}, {"multiplekeymode", true}}
            << QStringList{"gain(0)", "safety(2)", "backlight(false)", "response(0)"};
    }
    void keySafetyAndSwitches()
    {
        QFETCH(QVariantMap, global);
        QFETCH(QStringList, expected);
        SettingsFixture f;
        f.writeDocument({{"Global", global}});
        f.start("hosted");
        SendRecorder recorder(*f.document);
        f.document->slotEmitAllSettings();
        // In hosted mode there is no scene entry, so the last four entries are gain, safety,
        // backlight and response; the first entry shows that a missing key field is sent as 0.
        QCOMPARE(recorder.sent.mid(recorder.sent.size() - 4), expected);
        QCOMPARE(recorder.sent.first(), QStringLiteral("on(0,0)"));
    }

    // The document reads a recalled entry as the window shows it: numbers,
    // and integers written as text, bounded by the boxes' ranges and
    // rounded, anything else as 0.
    void whatIsSentIsWhatTheWindowShows()
    {
        SettingsFixture f;
        const QVariantMap global{{"key1_settings_onthresh", 500},
                                 {"key2_settings_xaccel", -5},
                                 {"key3_settings_ydead", 1e300},
                                 {"key4_settings_yaccel", "ten"},
                                 {"key6_settings_xdead", " 40"},
                                 {"key5_settings_offthresh", 12.5},
                                 {"nav_west_settings_offthresh", 126.6},
                                 {"nav_settings_yaccel", qint64(4294967396)},
                                 {"global_gain", 0.29}};
        f.writeDocument({{"Global", global}});
        // What no box could take: 1e300, "ten" and a number beyond 32 bits;
        // the others are clamped or read from their text silently.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^WARNING: the setting"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^WARNING: the setting"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^WARNING: the setting"));
        Settings &s = f.start("hosted");
        const auto shown = [&s](const QString &name) {
            return s.settingsWindowWidget()->findChild<QSpinBox *>(name)->value();
        };
        const SettingsValues &values = f.document->values();
        // Every key field the document holds must equal the value its box shows.
        for (int key = 0; key < 10; ++key) {
            for (int field = 0; field < SettingsValues::KeyFieldCount; ++field) {
                const auto which = SettingsValues::KeyField(field);
                QCOMPARE(values.keyField(key, which),
                         shown(SettingsValues::keyFieldName(key, which)));
            }
        }
        for (int d = 0; d < SettingsValues::DirectionCount; ++d) {
            const auto direction = SettingsValues::Direction(d);
            QCOMPARE(values.navOnThreshold(direction),
                     shown(SettingsValues::navOnThresholdName(direction)));
            QCOMPARE(values.navOffThreshold(direction),
                     shown(SettingsValues::navOffThresholdName(direction)));
        }
        QCOMPARE(values.navYAccel(), shown("nav_settings_yaccel"));
        // The gain is held at the slider's step: the slider position times 0.01.
        QCOMPARE(values.globalGain(), float(f.form().global_gain_slider->value() * 0.01));
        // 500 is clamped to 127, 12.5 is rounded to 13, and " 40" is read from its text as 40.
        QCOMPARE(values.keyField(0, SettingsValues::OnThresh), 127);
        QCOMPARE(values.keyField(4, SettingsValues::OffThresh), 13);
        QCOMPARE(values.keyField(5, SettingsValues::XDead), 40);
    }

    // A recall and every save send the whole set; a write of the factory
    // settings sends nothing.
    void recallAndSaveSendEverything()
    {
        SettingsFixture f;
        f.start("standalone");
        SendRecorder recorder(*f.document);
        f.document->slotRecallSettings();
        // 10 keys times 6 fields, 8 nav thresholds plus nav y accel, and 5 others, counting scene
        // because the mode is standalone.
        QCOMPARE(recorder.sent.size(), 60 + 9 + 5);
        recorder.sent.clear();
        f.form().keySettings[3][Ui_settingsForm::XAccel]->setValue(64);
        // Moving the fixture's clock on by 501 ms lets the pending save run, and that save sends
        // the whole set again, including key index 3's new x accel.
        f.time.advance(501);
        QCOMPARE(recorder.sent.size(), 60 + 9 + 5);
        QVERIFY(recorder.sent.contains("xaccel(3,64)"));
    }
};

QTEST_MAIN(SettingsSendingTest)
#include "tst_settingssending.moc"
