// The ALSA backend's receive thread, where the machine has a sequencer: what
// the program's own source sends comes back through a port connected to it.

#include "midi/AlsaMidiServices.h"

#include "core/ThreadPriority.h"

#include "ThreadScheduling.h"

#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QTest>

namespace {

QByteArray bytesOf(const MIDIPacket &packet)
{
    return QByteArray(reinterpret_cast<const char *>(packet.data.data()), packet.length);
}

MIDIPacket packetOf(const QByteArray &bytes)
{
    return MIDIPacket::fromBytes(reinterpret_cast<const quint8 *>(bytes.constData()),
                                 int(bytes.size()));
}

} // namespace

class TestAlsaThreads : public QObject
{
    Q_OBJECT

private slots:
    void liveSequencerLoopsBackThroughOurOwnSource()
    {
        // Looked for first: services made without one say so in a warning,
        // which would end this test.
        if (!QFileInfo::exists(QStringLiteral("/dev/snd/seq")))
            QSKIP("no ALSA sequencer on this machine");
        AlsaMidiServices services;
        QVERIFY(services.hasSequencer());

        // Filled by the client's notification handler; QTRY_VERIFY below spins the event loop
        // until one arrives.
        QList<MIDINotification> notifications;
        const MIDIClientRef client = services.clientCreate(
            "Trevasko MIDI Client", [&](const MIDINotification &n) { notifications.append(n); });
        QMutex mutex;
        // Read callbacks run on the receive thread, so these are written under the mutex and read
        // under it afterwards.
        QList<QPair<QByteArray, quintptr>> reads;
        ThreadScheduling::Scheduling onReceiveThread;
        QByteArray receiveThreadName;
        const MIDIPortRef in = services.inputPortCreate(
            client, "Trevasko MIDI Client In Port", [&](const MIDIPacketList &list, quintptr ref) {
                QMutexLocker lock(&mutex);
                for (const MIDIPacket &p : list)
                    reads.append({bytesOf(p), ref});
                // Scheduling and name are taken from the kernel thread id of whichever thread runs
                // the callback.
                onReceiveThread = ThreadScheduling::of(::gettid());
                receiveThreadName = ThreadScheduling::nameOf(::gettid());
            });
        QVERIFY(in);
        const MIDIEndpointRef share = services.sourceCreate(client, "Trevasko Share");
        QVERIFY(share);
        QTRY_VERIFY(!notifications.isEmpty());
        QCOMPARE(notifications[0].messageID, MIDINotificationMessageID::ObjectAdded);
        QCOMPARE(services.displayName(notifications[0].child), QString("Trevasko Share"));

        // Reference 7 comes back with each read; connecting a second time must succeed without
        // doubling delivery.
        QVERIFY(services.portConnectSource(in, share, 7));
        QVERIFY(services.portConnectSource(in, share, 7)); // no second delivery
        // One packet holding two messages goes out through the program's own source and comes back
        // as two separate packets.
        QVERIFY(services.received(share, {packetOf(QByteArray::fromHex("B02840903C7F"))}));
        QTRY_COMPARE(reads.size(), 2);
        // The pause after both arrive gives any duplicate delivery time to show up.
        QTest::qWait(50);
        QMutexLocker lock(&mutex);
        QCOMPARE(reads.size(), 2);
        QCOMPARE(reads[0].first, QByteArray::fromHex("B02840"));
        QCOMPARE(reads[1].first, QByteArray::fromHex("903C7F"));
        QCOMPARE(reads[0].second, quintptr(7));
        // Named, and real-time where this process may grant it.
        QCOMPARE(receiveThreadName, QByteArray("MIDI receive"));
        // The policy is checked only where the process may make threads real-time.
        if (ThreadScheduling::realtimeAllowed()) {
            QCOMPARE(onReceiveThread.policy, SCHED_FIFO);
            QCOMPARE(onReceiveThread.priority, ThreadPriority::kReceivePriority);
        }
    }
};

QTEST_GUILESS_MAIN(TestAlsaThreads)
#include "tst_alsathreads.moc"
