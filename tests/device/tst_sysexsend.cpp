#include "device/SysExComposer.h"
#include "sysex/SysExCommands.h"

#include "LogCapture.h"
#include "SysexSendRig.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace sysex;

class SysExSendTest : public QObject
{
    Q_OBJECT

private slots:
    void firmwareProgressFallsStrictlyToOneFinalZero()
    {
        Sender s;
        s.services.setSysexChunkSize(64);
        s.services.setSysexBytesPerSecond(20000);
        QList<int> left;
        QObject::connect(&s.manager, &MidiDeviceManager::signalFwBytesLeft,
                         [&](int n) { left.append(n); });
        QSignalSpy failed(&s.manager, &MidiDeviceManager::signalFwTransferFailed);

        const QByteArray firmware = image(1000);
        QVERIFY(s.send("update firmware", firmware));
        QVERIFY(left.size() > 2);
        QCOMPARE(left.first(), 1000);
        QCOMPARE(left.last(), 0);
        QCOMPARE(left.count(0), 1);
        for (int i = 1; i < left.size(); ++i)
            QVERIFY2(left[i] < left[i - 1], qPrintable(QString::number(i)));
        QCOMPARE(failed.size(), 0);
        QCOMPARE(s.received(), QList<QByteArray>{firmware});

        // Other messages report nothing.
        left.clear();
        QVERIFY(s.send("standalone presets image", image(700)));
        QVERIFY(left.isEmpty());
    }

    void unplugDuringATransferEndsTheWaitWithAFailure()
    {
        Sender s;
        s.services.setSysexChunkSize(32);
        s.services.setSysexBytesPerSecond(8000);
        QList<int> left;
        QObject::connect(&s.manager, &MidiDeviceManager::signalFwBytesLeft,
                         [&](int n) { left.append(n); });
        QSignalSpy failed(&s.manager, &MidiDeviceManager::signalFwTransferFailed);
        // Pulled out once the transfer is under way.
        QObject::connect(&s.manager, &MidiDeviceManager::signalFwBytesLeft, &s.device, [&](int n) {
            if (n < 2000 && s.device.isPlugged())
                s.device.unplug();
        });

        const QByteArray firmware = image(2000);
        QVERIFY(!s.send("update firmware", firmware));
        QCOMPARE(failed.size(), 1);
        QVERIFY(!left.isEmpty());
        QVERIFY(!left.contains(0));
        QVERIFY(!s.manager.isSysExBusy());
    }

    // Whatever is sent, a transfer that keeps moving is waited for however
    // long it takes in all.
    void aLongTransferThatKeepsMovingSucceeds_data()
    {
        QTest::addColumn<QString>("messageID");
        QTest::newRow("firmware") << "update firmware";
        QTest::newRow("image") << "standalone presets image";
    }
    void aLongTransferThatKeepsMovingSucceeds()
    {
        QFETCH(QString, messageID);
        Sender s;
        s.services.setSysexChunkSize(32);
        s.services.setSysexBytesPerSecond(16000);
        // Each chunk leaves a little less than the limit after the last.
        s.chunks.afterEachChunk = [&] {
            s.time.advance(MidiDeviceManager::kSysExSilenceLimitMs - 1);
        };
        QSignalSpy failed(&s.manager, &MidiDeviceManager::signalFwTransferFailed);
        const QByteArray message = image(640);
        QVERIFY(s.send(messageID, message));
        QVERIFY(s.time.elapsedMs() > 10 * MidiDeviceManager::kSysExSilenceLimitMs);
        QCOMPARE(failed.size(), 0);
        QCOMPARE(s.received(), QList<QByteArray>{message});
    }

    // The missing device is said once while it stays away, not for every
    // send; once it has been found, its next absence is said again.
    void withoutADeviceNothingIsSentTheCallFailsAndItIsSaidOnce()
    {
        const QString missing =
            QStringLiteral("WARNING: Send SysEx Matching Destination: \"TRCOM Port 1\" NOT Found.");
        Sender s;
        s.device.unplug();
        s.settle();
        QSignalSpy failed(&s.manager, &MidiDeviceManager::signalFwTransferFailed);
        LogCapture log;
        QVERIFY(!s.send("message", image(43)));
        QVERIFY(!s.send("message", image(43)));
        QVERIFY(!s.send("update firmware", image(100)));
        QCOMPARE(failed.size(), 1);
        QCOMPARE(log.count(missing), 1);

        s.device.plug();
        s.settle();
        QVERIFY(s.send("message", image(43)));
        s.settle();
        s.device.unplug();
        s.settle();
        QVERIFY(!s.send("message", image(43)));
        QCOMPARE(log.count(missing), 2);
    }

    void aSendAskedForWhileProgressIsReportedWaitsItsTurn()
    {
        // A receiver of the progress may run pending events (a progress bar
        // that repaints, say), and a notification among them sends a query.
        Sender s;
        const QByteArray firmware = image(600);
        const QByteArray command = image(43, 0x11);
        int nested = 0;
        bool nestedSent = false;
        QObject::connect(&s.manager, &MidiDeviceManager::signalFwBytesLeft, [&](int) {
            if (nested++ == 0)
                nestedSent = s.send("message", command);
        });
        QVERIFY(s.send("update firmware", firmware));
        QVERIFY(nestedSent);
        QCOMPARE(s.received(), (QList<QByteArray>{firmware, command}));
    }

    void sendsAskedForDuringAWaitTakeTurnsInOrder()
    {
        Sender s;
        s.services.setSysexChunkSize(32);
        s.services.setSysexBytesPerSecond(8000);
        const QByteArray first = image(600, 0x01);
        const QByteArray second = image(300, 0x02);
        const QByteArray third = image(200, 0x03);
        QStringList returned;
        QList<int> seenAtReturn;

        // The second call comes from inside the first one's wait, the third
        // from inside the second one's.
        // The worker holds every byte until the third call waits too.
        s.services.setSysexStalled(true);
        QTimer::singleShot(20, &s.manager, [&] {
            QVERIFY(s.manager.isSysExBusy());
            QTimer::singleShot(20, &s.manager, [&] {
                QTimer::singleShot(20, &s.manager, [&] { s.services.setSysexStalled(false); });
                QVERIFY(s.send("standalone settings image", third));
                returned.append("third");
                seenAtReturn.append(int(s.received().size()));
            });
            QVERIFY(s.send("standalone presets image", second));
            returned.append("second");
            seenAtReturn.append(int(s.received().size()));
        });
        QVERIFY(s.send("update firmware", first));
        returned.append("first");

        // One at a time, in the order asked; each call returned once its
        // own message had gone, the interrupted ones after the later calls.
        QCOMPARE(s.received(), (QList<QByteArray>{first, second, third}));
        QCOMPARE(returned, (QStringList{"third", "second", "first"}));
        QCOMPARE(seenAtReturn, (QList<int>{3, 3}));
        QVERIFY(!s.manager.isSysExBusy());
    }

    // A send made from a posted event waits for the one in flight, whose
    // completion was posted behind that event: the wait must still see it.
    // A bare destination stands in for the device, so that the completion is
    // the only event posted meanwhile.
    void aSendFromAnEventQueuedBeforeTheCompletionStillEnds()
    {
        InProcessMidiServices services;
        ManualTimerService time;
        MidiDeviceManager manager{services, EngineServices::singleThreaded(time)};
        QAtomicInt bytes = 0;
        services.addExternalDestination("TRCOM Port 1",
                                        [&](const MIDIPacket &p) { bytes += p.length; });
        services.waitForDeliveries();
        QCoreApplication::processEvents();
        const QByteArray first = image(100, 0x01);
        const QByteArray second = image(50, 0x02);
        const auto send = [&](const char *id, const QByteArray &message) {
            return manager.slotSendSysEx(id, data(message), int(message.size()), "TRCOM Port 1");
        };
        bool firstSent = false;
        bool secondSent = false;
        QObject context;
        QMetaObject::invokeMethod(
            &context, [&] { firstSent = send("first", first); }, Qt::QueuedConnection);
        QMetaObject::invokeMethod(
            &context, [&] { secondSent = send("second", second); }, Qt::QueuedConnection);
        QCoreApplication::processEvents();
        QVERIFY(firstSent);
        QVERIFY(secondSent);
        services.waitForDeliveries();
        QCOMPARE(bytes.loadRelaxed(), 150);
    }

    void commandsWaitUntilATransferHasCompleted()
    {
        Sender s;
        s.services.setSysexChunkSize(32);
        s.services.setSysexBytesPerSecond(8000);
        const QByteArray firmware = image(800);
        // A backlight change while the firmware goes out: its ticks come and
        // go without sending.
        s.services.setSysexStalled(true);
        QTimer::singleShot(20, &s.manager, [&] {
            s.manager.slotBackLightOnOff(true);
            s.time.advance(300);
            s.services.setSysexStalled(false);
        });
        QVERIFY(s.send("update firmware", firmware));
        QCOMPARE(s.received(), QList<QByteArray>{firmware});
        QCOMPARE(s.manager.pendingCommandCount(), 1);
        s.time.advance(100);
        const QByteArray backlight(reinterpret_cast<const char *>(_backlight_on),
                                   kBacklightMessageLength);
        QCOMPARE(s.received(), (QList<QByteArray>{firmware, backlight}));
    }

    void aQueryAskedForDuringAnImageFollowsTheImage()
    {
        Sender s;
        s.services.setSysexChunkSize(32);
        s.services.setSysexBytesPerSecond(8000);
        const QByteArray presets = image(600);
        // A port-1 source appearing during the send makes the manager query
        // the device again; the query waits for the image.
        s.services.setSysexStalled(true);
        QTimer::singleShot(20, &s.manager,
                           [&] { s.services.addExternalSource("TRCOM Port 1 (second)"); });
        QTimer::singleShot(100, &s.manager, [&] { s.services.setSysexStalled(false); });
        QVERIFY(s.send("standalone presets image", presets));
        QTRY_COMPARE(s.device.queries().size(), 1);
        const QByteArray query(reinterpret_cast<const char *>(_fw_query_syx_trevasko),
                               kFirmwareQueryLength);
        QCOMPARE(s.received(), (QList<QByteArray>{presets, query}));
    }

    void theComposersSendsReturnOnceSent()
    {
        Sender s;
        SysExComposer composer;
        QObject::connect(&composer, &SysExComposer::signalSendSysEx, &s.manager,
                         &MidiDeviceManager::slotSendSysEx);
        QByteArray presets = image(500);
        emit composer.signalSendSysEx("standalone presets image",
                                      reinterpret_cast<unsigned char *>(presets.data()),
                                      int(presets.size()), "TRCOM Port 1");
        QVERIFY(!s.manager.isSysExBusy());
        QCOMPARE(s.received(), QList<QByteArray>{presets});
    }
};

QTEST_GUILESS_MAIN(SysExSendTest)
#include "tst_sysexsend.moc"
