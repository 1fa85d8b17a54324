// The settings reach the real receivers, wired as the main window wires
// them: the key cookers keep only their own key's values, the nav cooker
// each direction's and its Y speed, and the device manager sends scene changing (standalone
// only) and the backlight to the device in this order; a standalone pedal
// calibration tethers the device and ends when it is released.

#include "SettingsFixture.h"
#include "ThreadTestMain.h"

#include "SimulatedDevice.h"
#include "device/MidiDeviceManager.h"
#include "sysex/SysExCommands.h"
#include "hosted/DataCooker.h"
#include "hosted/NavDataCooker.h"
#include "hosted/Pedal.h"
#include "settings/SettingsWiring.h"

#include <array>
#include <atomic>
#include <memory>

using namespace sysex;

namespace {

QByteArray bytesOf(const unsigned char *message)
{
    return QByteArray(reinterpret_cast<const char *>(message), sysex_command_length(message));
}

struct Receivers
{
    SettingsFixture f;
    InProcessMidiServices services;
    MidiDeviceManager manager{services, f.services};
    SimulatedDevice device{services};
    std::array<std::unique_ptr<DataCooker>, 10> keys;
    NavDataCooker nav{f.services};
    std::atomic<qint64> deviceTime{0};

    explicit Receivers(const QString &mode)
    {
        f.writeDocument({{"Global", QVariantMap{{"key10_settings_xaccel", 127},
                                                {"key1_settings_xaccel", 64},
                                                {"adjacentkeymode", true},
                                                {"global_gain", 2.0},
                                                {"backlighting_enable", true},
                                                {"scenechange_enable", true},
                                                {"nav_north_settings_onthresh", 30},
                                                {"nav_east_settings_onthresh", 30},
                                                {"nav_south_settings_onthresh", 120},
                                                {"nav_west_settings_onthresh", 120},
                                                {"nav_settings_yaccel", 127}}}});
        for (int i = 0; i < 10; ++i)
            keys[size_t(i)] = std::make_unique<DataCooker>(i, f.services);
        // The device stamps what it hears on the delivery thread, which must
        // not read the manual clock: it reads the clock's time as last set
        // on this thread.
        device.setClock([this] { return deviceTime.load(); });
        device.plug();
        settle();
        device.clearRecords();
        f.start(mode);
        for (const auto &key : keys)
            SettingsWiring::connectKeyCooker(*f.engine, key.get());
        SettingsWiring::connectNavCooker(*f.engine, &nav);
        SettingsWiring::connectDeviceManager(*f.engine, &manager);
        f.document->slotEmitAllSettings();
    }
    ~Receivers()
    {
        device.unplug();
        settle();
    }
    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            services.waitForDeliveries();
            QCoreApplication::processEvents();
        }
    }
    void advance(int ms)
    {
        for (int i = 0; i < ms; ++i) {
            // Set first: what the timers send as the clock moves reaches
            // the device at once.
            deviceTime = f.time.elapsedMs() + 1;
            f.time.advance(1);
            settle();
        }
    }
    QList<QByteArray> commands() const
    {
        QList<QByteArray> out;
        for (const SimulatedDevice::Message &m : device.commands())
            out.append(m.bytes);
        return out;
    }
};

} // namespace

class SettingsReceiversTest : public QObject
{
    Q_OBJECT

private slots:
    void eachCookerKeepsItsOwnKeysValues()
    {
        Receivers r("hosted");
        // Key index 9 takes key number 10's speed, key index 0 key 1's.
        QCOMPARE(r.keys[9]->incrementInterval(DataCooker::Axis::X), 0);
        QCOMPARE(r.keys[0]->incrementInterval(DataCooker::Axis::X), 25);
        QCOMPARE(r.keys[5]->incrementInterval(DataCooker::Axis::X), 50);
        for (const auto &key : r.keys)
            QCOMPARE(key->keySafetyMode(), 1);
        // Gain 2.0, highest sensor.
        DataCooker &key3 = *r.keys[2];
        key3.slotUpdateVals(key3.sensorBaseCc(), 30);
        QCOMPARE(key3.pressureRaw(), 60);
    }

    void theNavCookerTakesEachDirectionsThresholds()
    {
        Receivers r("hosted");
        r.f.settings->form().global_gain_slider->setValue(100);
        r.f.document->slotEmitAllSettings();
        for (int d :
             {NavDataCooker::North, NavDataCooker::South, NavDataCooker::East, NavDataCooker::West})
            r.nav.slotUpdateVals(NavDataCooker::kSensorBaseCc + d, 90);
        QVERIFY(r.nav.isDown(NavDataCooker::North));
        QVERIFY(r.nav.isDown(NavDataCooker::East));
        QVERIFY(!r.nav.isDown(NavDataCooker::South));
        QVERIFY(!r.nav.isDown(NavDataCooker::West));
    }

    // The nav pad's Y speed is the keys' speed: 127 steps once a millisecond,
    // where the cooker's own clock would step once every 11.
    void theNavCookerTakesTheYIncrementSpeed()
    {
        Receivers r("hosted");
        r.nav.setModlineMode("modline");
        r.nav.slotSetSource("Nav Y Inc-Dec", 0);
        r.nav.slotUpdateVals(NavDataCooker::kSensorBaseCc + NavDataCooker::North, 90);
        r.advance(20);
        QCOMPARE(r.nav.incrementValue(), 20);
    }

    void theDeviceHearsSceneChangingOnlyInStandalone_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QList<QByteArray>>("expected");
        QTest::newRow("hosted") << "hosted" << QList<QByteArray>{bytesOf(_backlight_on)};
        QTest::newRow("standalone")
            << "standalone"
            << QList<QByteArray>{bytesOf(_fw_scenechange_on_persist), bytesOf(_backlight_on)};
    }
    void theDeviceHearsSceneChangingOnlyInStandalone()
    {
        QFETCH(QString, mode);
        QFETCH(QList<QByteArray>, expected);
        Receivers r(mode);
        // The start-up recall ran before the wiring and reached nobody.
        r.advance(1000);
        QCOMPARE(r.commands(), expected);
    }

    // A standalone calibration through the device manager: the tether goes
    // out before the readings are collected and the release after them; the
    // readings (handed to the key cookers as the sensor parser would) make
    // every tracker's new table. A calibration that collects nothing is
    // tested on the manual clock alone (tst_calibration).
    void aStandaloneCalibrationTethersAndReleasesTheDevice()
    {
        Receivers r("standalone");
        const QList<quint8> previous{10, 60, 110};
        emit r.f.calibration().signalInitPedalTable(QByteArray("\x0a\x3c\x6e", 3));
        r.advance(1000);
        r.device.clearRecords();
        Ui_settingsForm &ui = r.f.form();
        ui.startcalibration_button->click();
        QVERIFY(!ui.rockyourpedal->isHidden()); // the manager reports the tether at once
        r.advance(PedalCalibration::kCalibrationMs / 2);
        for (const int value : {5, 40, 80, 120}) {
            for (const auto &key : r.keys)
                key->slotUpdateVals(Pedal::kPedalCc, value);
            QCoreApplication::processEvents();
        }
        r.advance(PedalCalibration::kCalibrationMs - PedalCalibration::kCalibrationMs / 2);
        QVERIFY(r.f.calibration().isCalibrating());
        QCOMPARE(r.commands(),
                 (QList<QByteArray>{bytesOf(_fw_tether_on), bytesOf(_fw_nav_tether_on),
                                    bytesOf(_fw_standalone_off)}));
        // Five seconds after the tether was in place the release is asked
        // for; the calibration ends once it has gone out.
        r.advance(1000);
        QVERIFY(!r.f.calibration().isCalibrating());
        QVERIFY(ui.rockyourpedal->isHidden());
        QVERIFY(!ui.calibrationcomplete->isHidden());
        QCOMPARE(ui.calibrationcomplete->text(), QStringLiteral("COMPLETE"));
        QCOMPARE(r.commands().mid(3),
                 (QList<QByteArray>{bytesOf(_fw_tether_off), bytesOf(_fw_nav_tether_off),
                                    bytesOf(_fw_standalone_on)}));
        const QList<quint8> calibrated = r.keys[0]->pedalTracker()->pedalTable();
        QVERIFY(calibrated != previous);
        for (const auto &key : r.keys) {
            QVERIFY(!key->pedalTracker()->isCalibrating());
            QCOMPARE(key->pedalTracker()->pedalTable(), calibrated);
        }
    }
};

SETTINGS_THREAD_TEST_MAIN(SettingsReceiversTest)
#include "tst_settingsreceivers.moc"
