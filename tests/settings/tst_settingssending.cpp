// The order and the values in which every setting is sent, read from the
// window's widgets.

#include "SettingsFixture.h"

#include <QApplication>

namespace {

// Every sending signal of the settings object, in the order they arrive.
class SendRecorder : public QObject
{
public:
    explicit SendRecorder(Settings &s)
    {
        const auto key = [this](const char *name) {
            return [this, name](int k, int v) {
                sent.append(QStringLiteral("%1(%2,%3)").arg(name).arg(k).arg(v));
            };
        };
        const auto one = [this](const char *name) {
            return [this, name](auto v) {
                sent.append(QStringLiteral("%1(%2)").arg(name, QVariant(v).toString()));
            };
        };
        connect(&s, &Settings::signalSetKeyOnThresh, this, key("on"));
        connect(&s, &Settings::signalSetKeyOffThresh, this, key("off"));
        connect(&s, &Settings::signalSetKeyYDeadZone, this, key("ydead"));
        connect(&s, &Settings::signalSetKeyXDeadZone, this, key("xdead"));
        connect(&s, &Settings::signalSetKeyYAccel, this, key("yaccel"));
        connect(&s, &Settings::signalSetKeyXAccel, this, key("xaccel"));
        connect(&s, &Settings::signalSetNavNorthOnThresh, this, one("navNOn"));
        connect(&s, &Settings::signalSetNavNorthOffThresh, this, one("navNOff"));
        connect(&s, &Settings::signalSetNavSouthOnThresh, this, one("navSOn"));
        connect(&s, &Settings::signalSetNavSouthOffThresh, this, one("navSOff"));
        connect(&s, &Settings::signalSetNavEastOnThresh, this, one("navEOn"));
        connect(&s, &Settings::signalSetNavEastOffThresh, this, one("navEOff"));
        connect(&s, &Settings::signalSetNavWestOnThresh, this, one("navWOn"));
        connect(&s, &Settings::signalSetNavWestOffThresh, this, one("navWOff"));
        connect(&s, &Settings::signalSetNavYIncAccel, this, one("navYAccel"));
        connect(&s, &Settings::signalSetGlobalGain, this, one("gain"));
        connect(&s, &Settings::signalSetKeySafetyMode, this, one("safety"));
        connect(&s, &Settings::signalSetSceneChanging, this, one("scene"));
        connect(&s, &Settings::signalSetBacklight, this, one("backlight"));
        connect(&s, &Settings::signalSetSensorResponse, this, one("response"));
    }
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
        Settings &s = f.start(mode);
        SendRecorder recorder(s);
        s.slotEmitAllSettings();

        QStringList expected;
        for (int k = 0; k < 10; ++k) {
            const int base = (k + 1) * 10;
            expected << QStringLiteral("on(%1,%2)").arg(k).arg(base + 4)
                     << QStringLiteral("off(%1,%2)").arg(k).arg(base + 5)
                     << QStringLiteral("ydead(%1,%2)").arg(k).arg(base + 1)
                     << QStringLiteral("xdead(%1,%2)").arg(k).arg(base)
                     << QStringLiteral("yaccel(%1,%2)").arg(k).arg(base + 3)
                     << QStringLiteral("xaccel(%1,%2)").arg(k).arg(base + 2);
        }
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
        Settings &s = f.start("hosted");
        SendRecorder recorder(s);
        s.slotEmitAllSettings();
        QCOMPARE(recorder.sent.mid(recorder.sent.size() - 4), expected);
        QCOMPARE(recorder.sent.first(), QStringLiteral("on(0,0)"));
    }

    // A recall and every save send the whole set; a write of the factory
    // settings sends nothing.
    void recallAndSaveSendEverything()
    {
        SettingsFixture f;
        Settings &s = f.start("standalone");
        SendRecorder recorder(s);
        s.slotRecallSettings();
        QCOMPARE(recorder.sent.size(), 60 + 9 + 5);
        recorder.sent.clear();
        f.form().keySettings[3][Ui_settingsForm::XAccel]->setValue(64);
        f.time.advance(501);
        QCOMPARE(recorder.sent.size(), 60 + 9 + 5);
        QVERIFY(recorder.sent.contains("xaccel(3,64)"));
    }
};

QTEST_MAIN(SettingsSendingTest)
#include "tst_settingssending.moc"
