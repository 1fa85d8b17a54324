/*
 * Exercises SimulatedDevice against InProcessMidiServices through a small Host that plays the
 * device manager's part: it creates a client and an input port, records notifications, and
 * collects every packet heard on a connected source. Tests plug and unplug the device and check
 * the announced endpoints, send sysex and control changes to its port-1 destination and inspect
 * what the device recorded and at what clock time, and configure faults in its reply to the query.
 * Sends finish asynchronously, so tests poll with QTRY macros and call waitForDeliveries before
 * reading what either side received.
 */
#include "SimulatedDevice.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSignalSpy>
#include <QTest>

namespace {

using Id = MIDINotificationMessageID;

QByteArray query()
{
    // Query fixture: a fixed six-byte header, 51 zero bytes and a fixed ten-byte tail ending in
    // F7, 67 bytes in all.
    QByteArray bytes = QByteArray::fromHex("F0001B487A01") + QByteArray(51, '\0');
    bytes += QByteArray::fromHex("010000000004400030F7");
    return bytes;
}

QByteArray reply()
{
    // Reply fixture: 91 bytes of 0x10 with the same six-byte header written over the start and F7
    // as the final byte.
    QByteArray bytes(91, '\x10');
    bytes.replace(0, 6, QByteArray::fromHex("F0001B487A01"));
    bytes[90] = char(0xF7);
    return bytes;
}

// The device manager's side in miniature: one client, the device's port-1
// source connected, sysex assembled from what arrives.
struct Host
{
    InProcessMidiServices services;
    MIDIClientRef client = 0;
    MIDIPortRef in = 0;
    // Filled by the client callback; tests clear it between phases and count again from zero.
    QList<MIDINotification> notifications;
    // Guards packets, which the input-port callback appends to while the test thread reads it
    // through stream.
    QMutex mutex;
    QList<QByteArray> packets;

    Host()
    {
        client = services.clientCreate(
            "Trevasko MIDI Client", [this](const MIDINotification &n) { notifications.append(n); });
        in = services.inputPortCreate(client, "In", [this](const MIDIPacketList &list, quintptr) {
            QMutexLocker lock(&mutex);
            for (const MIDIPacket &p : list)
                packets.append(QByteArray(reinterpret_cast<const char *>(p.data.data()), p.length));
        });
        // Handles pending events first and then empties notifications, so each test counts only
        // notifications that follow this setup.
        QCoreApplication::processEvents();
        notifications.clear();
    }

    // Linear search by display name over sources or destinations; the first match wins and 0 means
    // nothing matched.
    MIDIEndpointRef find(bool source, const QString &name) const
    {
        const int n = source ? services.numberOfSources() : services.numberOfDestinations();
        for (int i = 0; i < n; ++i) {
            const MIDIEndpointRef e = source ? services.source(i) : services.destination(i);
            if (services.displayName(e) == name)
                return e;
        }
        return 0;
    }

    // Joins the packets in arrival order under the lock, so a fragmented or duplicated reply
    // compares as one byte stream.
    QByteArray stream()
    {
        QMutexLocker lock(&mutex);
        QByteArray all;
        for (const QByteArray &p : std::as_const(packets))
            all += p;
        return all;
    }

    // Targets the destination named "TRCOM Port 1". The request keeps a raw pointer into bytes, so
    // the caller's array must outlive the send, and the caller polls the same request for
    // completion.
    bool sendSysex(const QByteArray &bytes, MIDISysexSendRequest &request)
    {
        request.destination = find(false, "TRCOM Port 1");
        request.data = reinterpret_cast<const quint8 *>(bytes.constData());
        request.bytesToSend = quint32(bytes.size());
        return services.sendSysex(&request);
    }
};

} // namespace

class TestSimulatedDevice : public QObject
{
    Q_OBJECT

private slots:
    void plugUnplugAndReplugAreAnnounced()
    {
        Host host;
        SimulatedDevice device(host.services);

        device.plug();
        // Plugging announces four ObjectAdded notifications, a source then a destination for each
        // of the two ports, followed by one SetupChanged, five in all.
        QTRY_COMPARE(host.notifications.size(), 5);
        QCOMPARE(host.services.numberOfSources(), 2);
        QCOMPARE(host.services.numberOfDestinations(), 2);
        QStringList names;
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(host.notifications[i].messageID, Id::ObjectAdded);
            names << host.services.displayName(host.notifications[i].child);
        }
        QCOMPARE(names,
                 (QStringList{"TRCOM Port 1", "TRCOM Port 1", "TRCOM Port 2", "TRCOM Port 2"}));
        QCOMPARE(host.notifications[0].childType, MIDIObjectType::Source);
        QCOMPARE(host.notifications[1].childType, MIDIObjectType::Destination);
        QCOMPARE(host.notifications[4].messageID, Id::SetupChanged);
        // Kept so the re-plug below can show that a fresh endpoint is created rather than this one
        // reused.
        const MIDIEndpointRef firstPort1 = device.sourceRef(1);
        host.notifications.clear();

        device.unplug();
        QVERIFY(!device.isPlugged());
        QTRY_COMPARE(host.notifications.size(), 5);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(host.notifications[i].messageID, Id::ObjectRemoved);
        QCOMPARE(host.services.displayName(host.notifications[0].child), QString("TRCOM Port 1"));
        QCOMPARE(host.services.numberOfSources(), 0);
        host.notifications.clear();

        device.plug();
        QTRY_COMPARE(host.notifications.size(), 5);
        QVERIFY(device.sourceRef(1) != firstPort1); // a new endpoint each time
    }

    void answersTheQueryAndRecordsWhatArrives()
    {
        Host host;
        SimulatedDevice device(host.services);
        device.setQueryReply(reply());
        // A controllable clock: the device stamps what it hears with now, so setting now before
        // each send fixes the expected timeMs.
        qint64 now = 500;
        device.setClock([&now] { return now; });
        device.plug();
        QVERIFY(host.services.portConnectSource(host.in, device.sourceRef(1), 0));
        QSignalSpy queries(&device, &SimulatedDevice::queryReceived);

        const QByteArray q = query();
        MIDISysexSendRequest request;
        QVERIFY(host.sendSysex(q, request));
        QTRY_COMPARE(host.stream(), reply());
        QTRY_COMPARE(queries.size(), 1);
        QCOMPARE(device.queries().size(), 1);
        QCOMPARE(device.queries()[0].bytes, q);
        QCOMPARE(device.repliesSent(), 1);

        // A fixed command and an image are told apart; control changes too.
        QByteArray command(43, '\x01');
        command[0] = char(0xF0);
        command[42] = char(0xF7);
        QByteArray image(700, '\x02');
        image[0] = char(0xF0);
        image[699] = char(0xF7);
        now = 600;
        MIDISysexSendRequest r2, r3;
        QVERIFY(host.sendSysex(command, r2));
        QTRY_VERIFY(r2.complete);
        // Complete means handed to the receive thread, not yet heard by the
        // device, which stamps what it hears with the clock.
        host.services.waitForDeliveries();
        now = 700;
        QVERIFY(host.sendSysex(image, r3));
        QTRY_VERIFY(r3.complete);
        MIDIPortRef out = host.services.outputPortCreate(host.client, "Out");
        const MIDIPacket cc = MIDIPacket::fromBytes({0xB0, 40, 3});
        QVERIFY(host.services.send(out, device.destinationRef(1), {cc}));
        // Drains deliveries so the control change has been heard before commands, images and
        // controlChanges are read.
        host.services.waitForDeliveries();

        QCOMPARE(device.commands().size(), 1);
        QCOMPARE(device.commands()[0].bytes, command);
        QCOMPARE(device.commands()[0].timeMs, 600);
        QCOMPARE(device.images().size(), 1);
        QCOMPARE(device.images()[0].bytes, image);
        QCOMPARE(device.images()[0].timeMs, 700);
        // Controller and value pairs heard on port 1, here the single 40 and 3 sent above.
        QCOMPARE(device.controlChanges(1), (QList<QPair<int, int>>{{40, 3}}));
        QCOMPARE(device.repliesSent(), 1); // only the query is answered
    }

    void replyFaults_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("expectedReplies");
        // Each row names a reply fault and how many replies the device should count as sent.
        QTest::newRow("split") << "split" << 1;
        QTest::newRow("duplicated") << "duplicated" << 2;
        QTest::newRow("corrupted") << "corrupted" << 1;
        QTest::newRow("withheld") << "withheld" << 0;
        QTest::newRow("delayed") << "delayed" << 1;
        QTest::newRow("own query bytes") << "query" << 1;
    }

    void replyFaults()
    {
        QFETCH(QString, fault);
        QFETCH(int, expectedReplies);
        Host host;
        SimulatedDevice device(host.services);
        device.setQueryReply(reply());
        QByteArray expected = reply();
        QByteArray q = query();
        if (fault == "split")
            device.setReplySplit({10, 50});
        if (fault == "duplicated") {
            device.setReplyCopies(2);
            expected += reply();
        }
        if (fault == "corrupted") {
            // Byte 20 of the reply is overwritten with 0x55, so the expected stream is patched at
            // the same index.
            device.setReplyCorruption(20, 0x55);
            expected[20] = 0x55;
        }
        if (fault == "withheld") {
            // Zero copies: nothing reaches the host and repliesSent stays 0.
            device.setReplyCopies(0);
            expected.clear();
        }
        if (fault == "delayed")
            device.setReplyDelayMs(100);
        if (fault == "query") {
            q = QByteArray::fromHex("F07D01F7");
            // The device is told to treat these four bytes as its query, and sending them must
            // still produce one reply.
            device.setQueryBytes(q);
        }
        device.plug();
        QVERIFY(host.services.portConnectSource(host.in, device.sourceRef(1), 0));

        MIDISysexSendRequest request;
        QVERIFY(host.sendSysex(q, request));
        QTRY_VERIFY(request.complete);
        // complete only means the bytes were handed on, so deliveries are drained before the
        // device's reply is checked.
        host.services.waitForDeliveries();
        if (fault == "delayed") {
            QVERIFY(host.stream().isEmpty());
            QTest::qWait(150);
            host.services.waitForDeliveries();
        }
        QCOMPARE(device.repliesSent(), expectedReplies);
        QCOMPARE(host.stream(), expected);
        if (fault == "split") {
            QMutexLocker lock(&host.mutex);
            QCOMPARE(host.packets.size(), 3);
        }
    }

    void injectsSensorValuesOnlyWhilePlugged()
    {
        Host host;
        SimulatedDevice device(host.services);
        device.plug();
        QVERIFY(host.services.portConnectSource(host.in, device.sourceRef(1), 0));
        device.sendControlChange(44, 100);
        // 200 does not fit in seven bits; the expected stream carries 0x48, the low seven bits of
        // 0xC8.
        device.sendControlChange(86, 200); // values are 7-bit
        host.services.waitForDeliveries();
        QCOMPARE(host.stream(), QByteArray::fromHex("B02C64B05648"));

        device.unplug();
        device.sendControlChange(44, 1);
        host.services.waitForDeliveries();
        // Still only the six bytes sent while plugged; the control change after unplugging goes
        // nowhere.
        QCOMPARE(host.stream().size(), 6);
    }

    void unplugDuringASysexFailsTheRequest()
    {
        Host host;
        // 64-byte chunks at 2000 bytes per second make the 4000-byte sysex take about two seconds,
        // leaving time to unplug midway.
        host.services.setSysexChunkSize(64);
        host.services.setSysexBytesPerSecond(2000);
        SimulatedDevice device(host.services);
        device.plug();
        QByteArray firmware(4000, '\x03');
        firmware[0] = char(0xF0);
        firmware[3999] = char(0xF7);
        MIDISysexSendRequest request;
        QVERIFY(host.sendSysex(firmware, request));
        // Below 3800 means more than 200 bytes, at least four 64-byte chunks, have left, so the
        // send is underway but far from finished.
        QTRY_VERIFY(request.bytesToSend < 3800);
        device.unplug();
        QTRY_VERIFY(request.complete);
        QCOMPARE(request.status.load(), MIDISysexStatus::Unplugged);
        // Without its final F7 the partial image is not recorded.
        QVERIFY(device.images().isEmpty()); // the device never saw the end
    }
};

QTEST_GUILESS_MAIN(TestSimulatedDevice)
#include "tst_simulateddevice.moc"
