// The factory settings: the map's entries and types, and the settings file
// the build ships, which must be exactly what the program itself writes.

#include "SettingsFixture.h"

#include "core/JsonWriter.h"
#include "settings/FactorySettings.h"

#include <QApplication>
#include <QProcess>

// Checks the factory settings three ways: the map on its own, its recall into a fresh window, and
// the file the external tool writes, compared byte for byte with JsonWriter and with the settings
// object's own factory write.
class FactorySettingsTest : public QObject
{
    Q_OBJECT

private slots:
    void theMapHoldsEveryFactoryEntry()
    {
        const QVariantMap map = FactorySettings::map();
        // The count is exact, so any factory entry added or removed must change it here.
        QCOMPARE(map.size(), 139);
        // global_gain is stored as a double even though its value is whole, so its type is checked
        // as well as its value.
        QCOMPARE(map.value("global_gain").typeId(), int(QMetaType::Double));
        QCOMPARE(map.value("global_gain").toDouble(), 1.0);
        QCOMPARE(map.value("multiplekeymode"), QVariant(1));
        QCOMPARE(map.value("sensorresponse_checkbox"), QVariant(1));
        // scenechange_enable has no factory entry; the recall test below still expects it
        // unchecked.
        QVERIFY(!map.contains("scenechange_enable"));
        // Keys are numbered 1 to 10 in the setting names, each with an on threshold of 10 and an
        // off threshold of 5.
        for (int key = 1; key <= 10; ++key) {
            QCOMPARE(map.value(QStringLiteral("key%1_settings_onthresh").arg(key)), QVariant(10));
            QCOMPARE(map.value(QStringLiteral("key%1_settings_offthresh").arg(key)), QVariant(5));
        }
        // Lines are lettered a to h; QChar has no increment, so the next letter is built from its
        // code unit.
        for (QChar line = u'a'; line <= u'h'; line = QChar(line.unicode() + 1)) {
            QCOMPARE(map.value(QStringLiteral("midi%1_settings_device").arg(line)),
                     QVariant("IAC Driver Bus"));
            QCOMPARE(map.value(QStringLiteral("osc%1_input_route").arg(line)).typeId(),
                     int(QMetaType::QString));
        }
        // Truth values are integers here, and every value has a plain type.
        for (const QVariant &value : map) {
            // Truth values must be Int here, so a bool, a list or a map anywhere in the map fails
            // this check.
            QVERIFY(value.typeId() == QMetaType::Int || value.typeId() == QMetaType::Double ||
                    value.typeId() == QMetaType::QString);
        }
        QVariantMap again = map;
        // Applying the entries to a map that already holds all of them must leave it equal to the
        // original.
        FactorySettings::setEntries(again);
        QCOMPARE(again, map);
    }

    void theWindowRecallsTheFactorySettings()
    {
        SettingsFixture f;
        // The factory document is written as the settings file before start, so the widgets show
        // what it recalls.
        f.writeDocument(FactorySettings::document());
        f.start();
        Ui_settingsForm &ui = f.form();
        QVERIFY(ui.multiplekeymode->isChecked());
        QVERIFY(ui.backlighting_enable->isChecked());
        QVERIFY(!ui.scenechange_enable->isChecked());
        QVERIFY(ui.sensorresponse_checkbox->isChecked());
        // The slider holds the gain times 100, so a gain of 1.0 shows as 100.
        QCOMPARE(ui.global_gain_slider->value(), 100);
        // keySettings is zero-based: index 6 is key7 in the setting names.
        QCOMPARE(ui.keySettings[6][Ui_settingsForm::OnThresh]->value(), 10);
        QCOMPARE(ui.keySettings[6][Ui_settingsForm::OffThresh]->value(), 5);
        // midiRows[3] is line d, whose factory row is a disabled Note line on channel 1 for number
        // 60.
        QCOMPARE(ui.midiRows[3].messagetype->currentText(), QStringLiteral("Note"));
        QCOMPARE(ui.midiRows[3].number->value(), 60);
        QCOMPARE(ui.midiRows[3].channel->value(), 1);
        QVERIFY(!ui.midiRows[3].enable->isChecked());
        QCOMPARE(ui.osc_in_port->value(), 0);
    }

    void theBuildShipsTheFileTheProgramWrites()
    {
        QTemporaryDir resources;
        QProcess tool;
        // The tool runs as the build runs it.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Turning off AddressSanitizer's leak detection keeps a leak report at the tool's exit
        // from turning its exit code non-zero, which the check below would fail on.
        environment.insert("ASAN_OPTIONS", "detect_leaks=0");
        tool.setProcessEnvironment(environment);
        tool.start(QStringLiteral(FACTORY_SETTINGS_TOOL), {resources.path()});
        // Waits up to 60 seconds; a timeout fails here, before the exit code is read.
        QVERIFY(tool.waitForFinished(60000));
        QCOMPARE(tool.exitCode(), 0);
        QFile shipped(resources.filePath("presets/settings.json"));
        QVERIFY(shipped.open(QIODevice::ReadOnly));
        const QByteArray bytes = shipped.readAll();
        QCOMPARE(bytes, JsonWriter().serialize(FactorySettings::document()));

        // The same bytes as the settings object's own factory write.
        SettingsFixture f;
        f.start();
        // The factory write goes to the fixture's own settings file, whose bytes must equal the
        // tool's.
        f.document->slotWriteDefaultSettings();
        QCOMPARE(f.fileBytes(), bytes);

        // The factory file replaces whatever an older build made there.
        shipped.close();
        QVERIFY(shipped.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // A different but valid JSON object, so the second run must rewrite the file, not leave an
        // existing one alone.
        shipped.write("{  }");
        shipped.close();
        // The same QProcess is started again once its first run has finished.
        tool.start(QStringLiteral(FACTORY_SETTINGS_TOOL), {resources.path()});
        QVERIFY(tool.waitForFinished(60000));
        QCOMPARE(tool.exitCode(), 0);
        QVERIFY(shipped.open(QIODevice::ReadOnly));
        QCOMPARE(shipped.readAll(), bytes);
    }
};

// QTEST_MAIN builds a QApplication, which the window in the recall test needs.
QTEST_MAIN(FactorySettingsTest)
#include "tst_factorysettings.moc"
