#include "core/EngineServices.h"
#include "core/TimerService.h"
#include "device/MidiDeviceManager.h"
#include "device/SysExComposer.h"
#include "device/sysex/SysExCommands.h"

#include "RealThreadTestMain.h"
#include "SimulatedDevice.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace sysex;

namespace {

// A well-formed system-exclusive message of the given length.
QByteArray image(int length, char fill = 0x22)
{
    QByteArray bytes(length, fill);
    bytes[0] = char(0xF0);
    bytes[length - 1] = char(0xF7);
    return bytes;
}

const unsigned char *data(const QByteArray &bytes)
{
    return reinterpret_cast<const unsigned char *>(bytes.constData());
}

struct Sender
{
    InProcessMidiServices services;
    ManualTimerService time;
    MidiDeviceManager manager{services, EngineServices::singleThreaded(time)};
    SimulatedDevice device{services};

    Sender()
    {
        device.plug();
        settle();
        device.clearRecords();
    }
    ~Sender() { device.unplug(); }

    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            services.waitForDeliveries();
            QCoreApplication::processEvents();
        }
    }
    bool send(const QString &id, const QByteArray &bytes)
    {
        return manager.slotSendSysEx(id, data(bytes), int(bytes.size()), "TRCOM Port 1");
    }
    QList<QByteArray> received()
    {
        settle();
        QList<QByteArray> out;
        for (const SimulatedDevice::Message &m : device.sysexMessages())
            out.append(m.bytes);
        return out;
    }
};

} // namespace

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
        // gives up as well, and lets the transfer's wait end.
        QTimer::singleShot(10, &s.manager, [&] {
            QTimer::singleShot(10, &s.manager,
                               [&] { s.time.advance(MidiDeviceManager::kSysExSilenceLimitMs); });
            querySent = s.send("deviceQuery", query);
            queryReturned = true;
        });
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^WARNING: .*\"deviceQuery\""));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^WARNING: .*\"update firmware\""));
        QVERIFY(!s.send("update firmware", firmware));
        QVERIFY(queryReturned);
        QVERIFY(!querySent);
        QCOMPARE(failed.size(), 1);
        QVERIFY(!s.manager.isSysExBusy());

        // The query never reached the layer and is dropped; the transfer the
        // layer still held goes once it moves again, with nothing waiting
        // for it any more, and later sends work.
        s.services.setSysexStalled(false);
        QTRY_COMPARE(s.received(), QList<QByteArray>{firmware});
        const QByteArray next = image(43, 0x11);
        QVERIFY(s.send("message", next));
        QCOMPARE(s.received(), (QList<QByteArray>{firmware, next}));
    }

    void progressKeepsALongTransferWaiting()
    {
        Sender s;
        s.services.setSysexChunkSize(32);
        s.services.setSysexBytesPerSecond(16000);
        // Each report comes a little less than the limit after the last.
        QObject::connect(&s.manager, &MidiDeviceManager::signalFwBytesLeft, &s.manager,
                         [&] { s.time.advance(MidiDeviceManager::kSysExSilenceLimitMs - 1); });
        QSignalSpy failed(&s.manager, &MidiDeviceManager::signalFwTransferFailed);
        const QByteArray firmware = image(640);
        QVERIFY(s.send("update firmware", firmware));
        QCOMPARE(failed.size(), 0);
        QCOMPARE(s.received(), QList<QByteArray>{firmware});
    }

    void withoutADeviceNothingIsSentAndTheCallFails()
    {
        Sender s;
        s.device.unplug();
        s.settle();
        QSignalSpy failed(&s.manager, &MidiDeviceManager::signalFwTransferFailed);
        QTest::ignoreMessage(
            QtDebugMsg, "WARNING: Send SysEx Matching Destination: \"TRCOM Port 1\" NOT Found.");
        QVERIFY(!s.send("message", image(43)));
        QTest::ignoreMessage(
            QtDebugMsg, "WARNING: Send SysEx Matching Destination: \"TRCOM Port 1\" NOT Found.");
        QVERIFY(!s.send("update firmware", image(100)));
        QCOMPARE(failed.size(), 1);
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

TREVASKO_REAL_THREAD_TEST_MAIN(SysExSendTest)
#include "tst_sysexsend.moc"
