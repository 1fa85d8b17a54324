// The whole hosted input road: the device's control changes cross the MIDI
// layer's receive thread, the device manager and the sensor parser, hop onto
// the engine's thread (the test's own here) in batches and reach the key
// cookers through the router.

#include "device/MidiDeviceManager.h"
#include "device/MidiParse.h"
#include "hosted/DataCooker.h"
#include "hosted/SensorHop.h"
#include "hosted/SensorRouter.h"
#include "core/TimerService.h"
#include "core/EngineServices.h"

#include "SimulatedDevice.h"

#include <QTest>

#include <array>
#include <memory>

class SensorPathTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerMidiMetaTypes(); }

    void aKeyPressOnTheDeviceReachesItsCooker()
    {
        InProcessMidiServices services;
        ManualTimerService time;
        EngineServices engine{&time, &WorkerHosting::inlineHosting()};
        // Declared before the manager, so they outlive its ports: the
        // receive thread calls the parser and the hop.
        SensorRouter router;
        std::array<std::unique_ptr<DataCooker>, trevasko::kKeyCount> keys;
        SensorHop hop{engine};
        MidiParse parser;
        MidiDeviceManager manager{services, engine};
        SimulatedDevice device{services};
        QList<int> presses;
        QList<int> releases;
        for (int i = 0; i < trevasko::kKeyCount; ++i) {
            keys[i] = std::make_unique<DataCooker>(i, engine);
            router.addKeyCooker(keys[i].get());
            connect(keys[i].get(), &DataCooker::signalThisKeyPressed, &router,
                    [&](int key) { presses.append(key); });
            connect(keys[i].get(), &DataCooker::signalThisKeyOff, &router,
                    [&](int key) { releases.append(key); });
        }
        connect(&manager, &MidiDeviceManager::hosted_signalParsePacket, &parser,
                &MidiParse::slotParsePacket, Qt::DirectConnection);
        connect(&parser, &MidiParse::signalUpdateSensor, &hop, &SensorHop::slotQueueSensor,
                Qt::DirectConnection);
        connect(&hop, &SensorHop::signalUpdateSensor, &router, &SensorRouter::slotUpdateSensor);

        manager.slotSetMode("hosted");
        device.plug();
        const auto settle = [&] {
            for (int i = 0; i < 3; ++i) {
                services.waitForDeliveries();
                QCoreApplication::processEvents();
                QTest::qWait(5);
            }
        };
        settle();

        // Key 3 (index 2): all four corners well above the on threshold.
        const int base = DataCooker::sensorBaseCcFor(2);
        for (int corner = 0; corner < 4; ++corner)
            device.sendControlChange(base + corner, 100);
        settle();
        QCOMPARE(presses, QList<int>{2});
        QVERIFY(keys[2]->isKeyDown());

        for (int corner = 0; corner < 4; ++corner)
            device.sendControlChange(base + corner, 0);
        settle();
        QCOMPARE(releases, QList<int>{2});
        QVERIFY(!keys[2]->isKeyDown());
        device.unplug();
        settle();
    }
};

QTEST_GUILESS_MAIN(SensorPathTest)
#include "tst_sensorpath.moc"
