// The device manager gives up a system-exclusive send the MIDI layer holds
// without a sign (the layer stalled) once the silence limit has passed on the
// manual clock, says so in a warning, and frees the send when the layer
// lets go of it. The layer's threads stand still here; sends that move are
// tested with them running (tst_sysexsend).

#include "sysex/SysExCommands.h"

#include "SysexSendRig.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace sysex;

class SysExSilenceTest : public QObject
{
    Q_OBJECT

private slots:
    void aWaitWithoutAnySignFromTheLayerIsGivenUp()
    {
        Sender s;
        // Nothing leaves and nothing completes for as long as the test says.
        s.services.setSysexStalled(true);
        QSignalSpy failed(&s.manager, &MidiDeviceManager::signalFwTransferFailed);
        const QByteArray firmware = image(600);
        const QByteArray query(reinterpret_cast<const char *>(_fw_query_syx_trevasko),
                               kFirmwareQueryLength);
        bool queryReturned = false;
        bool querySent = true;
        // A query asked for during the silent transfer (the device came back)
        // waits its turn, which comes when the transfer is given up, and then
        // has a whole limit of its own before it gives up too.
        QTimer::singleShot(10, &s.manager, [&] {
            QTimer::singleShot(10, &s.manager, [&] {
                s.time.advance(MidiDeviceManager::kSysExSilenceLimitMs);
                QTimer::singleShot(10, &s.manager, [&] {
                    s.time.advance(MidiDeviceManager::kSysExSilenceLimitMs);
                });
            });
            querySent = s.send("deviceQuery", query);
            queryReturned = true;
        });
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^WARNING: .*\"deviceQuery\""));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^WARNING: .*\"update firmware\""));
        QVERIFY(!s.send("update firmware", firmware));
        QVERIFY(queryReturned);
        QVERIFY(!querySent);
        QCOMPARE(failed.size(), 1);
        QVERIFY(!s.manager.isSysExBusy());

        // The layer still holds both; they go once it moves again, with
        // nothing waiting for them any more, and later sends work.
        s.services.setSysexStalled(false);
        QTRY_COMPARE(s.received(), (QList<QByteArray>{firmware, query}));
        const QByteArray next = image(43, 0x11);
        QVERIFY(s.send("message", next));
        QCOMPARE(s.received(), (QList<QByteArray>{firmware, query, next}));
    }


    // A send given up on while the layer still holds it is freed when the
    // layer stops, whichever of the two goes first (the leak shows under
    // the leak sanitizer, a call into a gone manager under the address one).
    void aGivenUpSendIsFreedWhenTheLayerStops_data()
    {
        QTest::addColumn<bool>("managerFirst");
        QTest::newRow("manager goes first") << true;
        QTest::newRow("layer stops first") << false;
    }
    void aGivenUpSendIsFreedWhenTheLayerStops()
    {
        QFETCH(bool, managerFirst);
        InProcessMidiServices services;
        ManualTimerService time;
        auto manager =
            std::make_unique<MidiDeviceManager>(services, EngineServices::singleThreaded(time));
        SimulatedDevice device{services};
        device.plug();
        for (int i = 0; i < 3; ++i) {
            services.waitForDeliveries();
            QCoreApplication::processEvents();
        }
        services.setSysexStalled(true);
        QTimer::singleShot(10, manager.get(),
                           [&] { time.advance(MidiDeviceManager::kSysExSilenceLimitMs); });
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^WARNING: .*\"message\""));
        const QByteArray message = image(300);
        QVERIFY(!manager->slotSendSysEx("message", data(message), int(message.size()),
                                        "TRCOM Port 1"));
        if (managerFirst) {
            manager.reset();
            services.shutdown();
        } else {
            services.shutdown();
            manager.reset();
        }
        QCoreApplication::processEvents();
    }
};

QTEST_GUILESS_MAIN(SysExSilenceTest)
#include "tst_sysexsilence.moc"
