/*
 * Tests the in-process MIDI layer, in which a test adds external sources and destinations, injects
 * bytes into sources and waits for deliveries. Recorder plays one client: it makes a client, an
 * input port and an output port, keeps each notification with what enumeration and names showed
 * while it was handled, and keeps each read's bytes, connection reference and thread under a
 * mutex, since reads arrive on the receive thread. Notifications reach clients later, through the
 * GUI thread's event loop, so tests wait for them with QTRY macros, and call waitForDeliveries
 * before checking reads or destination sinks. Sysex requests are driven through chunk size, rate,
 * stall and failure settings, and shutdown is checked to end all of it.
 */
#include "midi/InProcessMidiServices.h"

#include "core/ThreadPriority.h"

#include "ThreadScheduling.h"

#include <QEventLoop>
#include <QMutex>
#include <QMutexLocker>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <thread>

namespace {

// Copies only the packet's first length bytes.
QByteArray bytesOf(const MIDIPacket &packet)
{
    return QByteArray(reinterpret_cast<const char *>(packet.data.data()), packet.length);
}

// A list holding one packet made from the given bytes.
MIDIPacketList listOf(const QByteArray &bytes)
{
    return {MIDIPacket::fromBytes(reinterpret_cast<const quint8 *>(bytes.constData()),
                                  int(bytes.size()))};
}

// What a client of the layer sees: notifications (with what enumeration
// showed while each was handled) and read callbacks.
struct Recorder
{
    // Snapshot taken inside the notification handler.
    struct Seen
    {
        MIDINotification notification;
        bool onGuiThread = false;
        // Enumeration counts read while handling, showing whether the change was already visible.
        int sources = 0;
        int destinations = 0;
        // Name of the notification's child read during the handler; empty where the layer has no
        // name for it.
        QString childName;
    };
    // One read callback: its bytes, the reference given at connect time, and the thread that ran
    // it.
    struct Read
    {
        QByteArray bytes;
        quintptr connectionRef = 0;
        QThread *thread = nullptr;
    };

    // Borrowed; the services must outlive every call into the recorder.
    InProcessMidiServices &services;
    MIDIClientRef client = 0;
    MIDIPortRef in = 0;
    MIDIPortRef out = 0;
    QList<Seen> seen;
    // Set by a test around its own layer calls; the handler ORs it into notifiedInsideCall, so
    // once one notification arrives inside a call the flag stays set.
    bool insideCall = false;
    bool notifiedInsideCall = false;
    // Mutable so the const readers can lock it; it guards reads, which the receive thread appends
    // to.
    mutable QMutex mutex;
    QList<Read> reads;

    explicit Recorder(InProcessMidiServices &s)
        : services(s)
    {
        // The handler reads enumeration and names from inside the notification, recording what a
        // client sees at that moment.
        client = services.clientCreate("Trevasko MIDI Client", [this](const MIDINotification &n) {
            notifiedInsideCall |= insideCall;
            seen.append({n, QThread::currentThread() == qApp->thread(), services.numberOfSources(),
                         services.numberOfDestinations(), services.displayName(n.child)});
        });
        in = services.inputPortCreate(
            client, "Trevasko MIDI Client In Port",
            [this](const MIDIPacketList &packets, quintptr ref) {
                // The read callback runs off the GUI thread, hence the lock.
                QMutexLocker lock(&mutex);
                for (const MIDIPacket &p : packets)
                    reads.append({bytesOf(p), ref, QThread::currentThread()});
            });
        // The output port that the tests' send() calls go through.
        out = services.outputPortCreate(client, "Trevasko MIDI Client Out Port");
    }

    // A copy taken under the lock, so callers can inspect it while reads keep arriving.
    QList<Read> readsNow() const
    {
        QMutexLocker lock(&mutex);
        return reads;
    }
    QList<QByteArray> readBytes() const
    {
        QList<QByteArray> out;
        for (const Read &r : readsNow())
            out.append(r.bytes);
        return out;
    }
    // Lets pending notifications run and forgets them.
    void settle()
    {
        // One pass of the event queue delivers what was posted so far; clearing then lets a test
        // count only its own notifications.
        QCoreApplication::processEvents();
        seen.clear();
    }
};

using Id = MIDINotificationMessageID;

} // namespace

class TestInProcessMidiServices : public QObject
{
    Q_OBJECT

private slots:
    void notificationsComeLaterInOrderOnTheGuiThread()
    {
        InProcessMidiServices services;
        Recorder r(services);
        // Drops whatever the recorder's own setup queued.
        r.settle();

        r.insideCall = true;
        const MIDIEndpointRef a = services.addExternalSource("Synth Out");
        const MIDIEndpointRef b = services.addExternalDestination("Synth In", {});
        r.insideCall = false;
        QVERIFY(r.seen.isEmpty()); // never inside the layer call

        // Two adds give two ObjectAdded notifications and one SetupChanged for the pair.
        QTRY_COMPARE(r.seen.size(), 3);
        QVERIFY(!r.notifiedInsideCall);
        QCOMPARE(r.seen[0].notification.messageID, Id::ObjectAdded);
        QCOMPARE(r.seen[0].notification.child, a);
        QCOMPARE(r.seen[0].notification.childType, MIDIObjectType::Source);
        QCOMPARE(r.seen[1].notification.child, b);
        QCOMPARE(r.seen[1].notification.childType, MIDIObjectType::Destination);
        QCOMPARE(r.seen[2].notification.messageID, Id::SetupChanged);
        // Every handler ran on the GUI thread and already saw both endpoints counted.
        for (const auto &s : std::as_const(r.seen)) {
            QVERIFY(s.onGuiThread);
            QCOMPARE(s.sources, 1); // enumeration already shows the change
            QCOMPARE(s.destinations, 1);
        }
        r.settle();

        // A removal brings ObjectRemoved, then SetupChanged.
        services.removeExternalEndpoint(a);
        QTRY_COMPARE(r.seen.size(), 2);
        QCOMPARE(r.seen[0].notification.messageID, Id::ObjectRemoved);
        QCOMPARE(r.seen[0].notification.child, a);
        QCOMPARE(r.seen[0].notification.childType, MIDIObjectType::Source);
        // Enumeration no longer counts the source when its removal is told.
        QCOMPARE(r.seen[0].sources, 0);
        QCOMPARE(r.seen[0].childName, QString("Synth Out")); // still readable when gone
        QCOMPARE(r.seen[1].notification.messageID, Id::SetupChanged);
    }

    void handlerWaitingInANestedLoopKeepsTheOrder()
    {
        // The device manager waits for its query inside a notification
        // handler; changes meanwhile must not overtake the rest of the burst.
        InProcessMidiServices services;
        QList<QPair<MIDINotificationMessageID, QString>> seen;
        MIDIEndpointRef a = 0;
        bool waited = false;
        // On A's ObjectAdded the handler removes A and runs a nested event loop for 30 ms before
        // returning.
        services.clientCreate("c", [&](const MIDINotification &n) {
            seen.append({n.messageID, services.displayName(n.child)});
            if (!waited && n.child == a) {
                waited = true;
                services.removeExternalEndpoint(a);
                QEventLoop loop;
                QTimer::singleShot(30, &loop, &QEventLoop::quit);
                loop.exec();
            }
        });
        // Notifications come later, so a holds A's reference before the handler compares against
        // it.
        a = services.addExternalSource("A");
        services.addExternalSource("B");
        // B's add and the first burst's SetupChanged come before the removal's two, though the
        // removal happened before the nested loop ran.
        QTRY_COMPARE(seen.size(), 5);
        using P = QPair<MIDINotificationMessageID, QString>;
        QCOMPARE(seen, (QList<P>{{Id::ObjectAdded, "A"},
                                 {Id::ObjectAdded, "B"},
                                 {Id::SetupChanged, ""},
                                 {Id::ObjectRemoved, "A"},
                                 {Id::SetupChanged, ""}}));
    }

    // Each client hears every change through its own procedure: a later
    // client, one without a procedure among them, takes nothing from an
    // earlier one, and a client that goes hears nothing more, not even what
    // was announced before it went.
    void eachClientHearsChangesUntilItGoes()
    {
        InProcessMidiServices services;
        QStringList heard;
        // Makes a handler that notes who heard each ObjectAdded; who is copied into the handler,
        // heard is shared.
        const auto listener = [&](const QString &who) {
            return [&heard, who](const MIDINotification &n) {
                if (n.messageID == Id::ObjectAdded)
                    heard.append(who);
            };
        };
        const MIDIClientRef first = services.clientCreate("first", listener("first"));
        const MIDIClientRef second = services.clientCreate("second", listener("second"));
        // Each client gets its own non-zero reference.
        QVERIFY(first && second && first != second);
        services.addExternalSource("A");
        // Queued before a client without a procedure comes: its delivery
        // still runs, to the clients that have one.
        QVERIFY(services.clientCreate("silent", {}));
        // Handlers run in creation order; the client without a procedure adds nothing.
        QTRY_COMPARE(heard, (QStringList{"first", "second"}));

        heard.clear();
        services.addExternalSource("B");
        // Disposing succeeds once; after that the reference is unknown and cannot make ports.
        QVERIFY(services.clientDispose(first));
        QVERIFY(!services.clientDispose(first));
        QCOMPARE(services.inputPortCreate(first, "In", {}), MIDIPortRef(0));
        // B was announced before first was disposed, yet only second hears it.
        QTRY_COMPARE(heard, QStringList{"second"});

        // A handler that disposes another client keeps the notification
        // it is handling from it.
        heard.clear();
        MIDIClientRef last = 0;
        // Created before last, so its handler runs first and disposes last while C's notification
        // is being handled.
        services.clientCreate("disposer", [&](const MIDINotification &n) {
            if (n.messageID == Id::ObjectAdded) {
                heard.append("disposer");
                services.clientDispose(last);
            }
        });
        last = services.clientCreate("last", listener("last"));
        services.addExternalSource("C");
        QTRY_COMPARE(heard, (QStringList{"second", "disposer"}));
        // A short wait shows that no delivery to last turns up later.
        QTest::qWait(10);
        QCOMPARE(heard, (QStringList{"second", "disposer"}));
    }

    void ownVirtualSourceIsEnumeratedAndNotified()
    {
        InProcessMidiServices services;
        Recorder r(services);
        r.settle();

        // Our own source is counted at once, before any notification runs.
        const MIDIEndpointRef share = services.sourceCreate(r.client, "Trevasko Share");
        QVERIFY(share);
        QCOMPARE(services.numberOfSources(), 1);
        QCOMPARE(services.source(0), share);
        QCOMPARE(services.displayName(share), QString("Trevasko Share"));
        // ObjectAdded, then SetupChanged.
        QTRY_COMPARE(r.seen.size(), 2);
        QCOMPARE(r.seen[0].notification.messageID, Id::ObjectAdded);
        QCOMPARE(r.seen[0].notification.child, share);
        r.settle();

        // Disposal also shows in enumeration at once; its ObjectRemoved still names the source.
        QVERIFY(services.endpointDispose(share));
        QCOMPARE(services.numberOfSources(), 0);
        QTRY_COMPARE(r.seen.size(), 2);
        QCOMPARE(r.seen[0].notification.messageID, Id::ObjectRemoved);
        QCOMPARE(r.seen[0].childName, QString("Trevasko Share"));
    }

    void readCallbacksRunOnOneThreadInArrivalOrder()
    {
        InProcessMidiServices services;
        Recorder r(services);
        const MIDIEndpointRef a = services.addExternalSource("A");
        const MIDIEndpointRef b = services.addExternalSource("B");
        // References 11 and 22 tell the two sources' reads apart.
        QVERIFY(services.portConnectSource(r.in, a, 11));
        QVERIFY(services.portConnectSource(r.in, b, 22));

        // Running status, a long system-exclusive message and two sources
        // interleaved from two threads.
        QByteArray sysex(300, '\x05');
        sysex[0] = char(0xF0);
        sysex[299] = char(0xF7);
        // 200 control changes on B, valued i mod 128, from a second thread while the main thread
        // feeds A.
        QThread *other = QThread::create([&] {
            for (int i = 0; i < 200; ++i)
                services.injectFromSource(b, QByteArray::fromHex("B001") + char(i % 128));
        });
        other->start();
        // Note on 3C and then, by running status, note on 3D without its status byte.
        services.injectFromSource(a, QByteArray::fromHex("903C7F3D7F"));
        // A 300-byte sysex, longer than one 256-byte packet.
        services.injectFromSource(a, sysex);
        other->wait();
        delete other;
        // Every injected byte has reached its callback once this returns.
        services.waitForDeliveries();

        const QList<Recorder::Read> reads = r.readsNow();
        // 200 reads from B, two note ons from A, and the sysex in two packets of 256 and 44 bytes.
        QCOMPARE(reads.size(), 204);
        // The first read fixes which thread is the receive thread; every other read must match it.
        QThread *receiveThread = reads[0].thread;
        QVERIFY(receiveThread != qApp->thread());
        QList<QByteArray> fromA;
        int expectedValue = 0;
        for (const Recorder::Read &read : reads) {
            QCOMPARE(read.thread, receiveThread);
            QVERIFY(read.bytes.size() <= 256);
            // B's reads keep their order among A's, so their values count up 0, 1, 2 and so on.
            if (read.connectionRef == 22) {
                QCOMPARE(read.bytes, QByteArray::fromHex("B001") + char(expectedValue % 128));
                ++expectedValue;
            } else {
                QCOMPARE(read.connectionRef, quintptr(11));
                fromA.append(read.bytes);
            }
        }
        QCOMPARE(fromA.size(), 4);
        QCOMPARE(fromA[0], QByteArray::fromHex("903C7F"));
        QCOMPARE(fromA[1], QByteArray::fromHex("903D7F")); // status written out
        // The sysex splits at 256 bytes and joins back whole.
        QCOMPARE(fromA[2].size(), 256);
        QCOMPARE(fromA[2] + fromA[3], sysex);
    }

    // The receive thread is named, and real-time where this process may
    // grant it (above the engine thread, so that it reads a whole transfer
    // before the engine thread takes it).
    void receiveThreadIsNamedAndRealtimeWhereGranted()
    {
        InProcessMidiServices services;
        const MIDIEndpointRef source = services.addExternalSource("A");
        const MIDIClientRef client = services.clientCreate("Reader", {});
        ThreadScheduling::Scheduling onReceiveThread;
        QByteArray receiveThreadName;
        const MIDIPortRef in =
            services.inputPortCreate(client, "In", [&](const MIDIPacketList &, quintptr) {
                // Taken inside the read callback, on the thread that delivers it.
                onReceiveThread = ThreadScheduling::of(::gettid());
                receiveThreadName = ThreadScheduling::nameOf(::gettid());
            });
        QVERIFY(services.portConnectSource(in, source, 0));
        services.injectFromSource(source, QByteArray::fromHex("B00101"));
        // Waits for the read, so both values are set before they are checked.
        services.waitForDeliveries();
        QCOMPARE(receiveThreadName, QByteArray("MIDI receive"));
        if (!ThreadScheduling::realtimeAllowed())
            QSKIP("this process may not make a thread real-time");
        QCOMPARE(onReceiveThread.policy, SCHED_FIFO);
        QCOMPARE(onReceiveThread.priority, ThreadPriority::kReceivePriority);
        // The real-time policy is not passed on to processes forked from the thread.
        QVERIFY(onReceiveThread.resetOnFork);
    }

    void portHearsOnlyConnectedSourcesOnce()
    {
        InProcessMidiServices services;
        Recorder r(services);
        const MIDIEndpointRef connected = services.addExternalSource("Connected");
        const MIDIEndpointRef other = services.addExternalSource("Other");
        QVERIFY(services.portConnectSource(r.in, connected, 1));
        QVERIFY(services.portConnectSource(r.in, connected, 2)); // again: no duplicate

        services.injectFromSource(connected, QByteArray::fromHex("B00101"));
        // Other is not connected, so its bytes reach no port.
        services.injectFromSource(other, QByteArray::fromHex("B00202"));
        services.waitForDeliveries();
        QCOMPARE(r.readsNow().size(), 1);
        QCOMPARE(r.readsNow()[0].bytes, QByteArray::fromHex("B00101"));
        QCOMPARE(r.readsNow()[0].connectionRef, quintptr(2)); // the latest reference

        // Our own virtual source reaches only ports connected to it.
        const MIDIEndpointRef share = services.sourceCreate(r.client, "Trevasko Share");
        // Not yet connected to our own source, so the count stays at 1.
        QVERIFY(services.received(share, listOf(QByteArray::fromHex("903C7F"))));
        services.waitForDeliveries();
        QCOMPARE(r.readsNow().size(), 1);
        // Once connected, the same send arrives.
        QVERIFY(services.portConnectSource(r.in, share, 3));
        QVERIFY(services.received(share, listOf(QByteArray::fromHex("903C7F"))));
        services.waitForDeliveries();
        QCOMPARE(r.readBytes().last(), QByteArray::fromHex("903C7F"));

        // After the disconnect the injection below is not delivered, leaving the two reads so far.
        QVERIFY(services.portDisconnectSource(r.in, connected));
        services.injectFromSource(connected, QByteArray::fromHex("B00101"));
        services.waitForDeliveries();
        QCOMPARE(r.readsNow().size(), 2);
    }

    void staleReferencesDeliverNothingAndAreNeverReused()
    {
        InProcessMidiServices services;
        Recorder r(services);
        QList<QByteArray> sunk;
        QMutex sunkMutex;
        // The sink is copied into both destinations but appends to one shared list under its own
        // lock.
        auto sink = [&](const MIDIPacket &p) {
            QMutexLocker lock(&sunkMutex);
            sunk.append(bytesOf(p));
        };
        const MIDIEndpointRef source = services.addExternalSource("Dev");
        const MIDIEndpointRef destination = services.addExternalDestination("Dev", sink);
        QVERIFY(services.portConnectSource(r.in, source, 0));
        // Removing both endpoints makes their references stale.
        services.removeExternalEndpoint(source);
        services.removeExternalEndpoint(destination);

        const MIDIEndpointRef source2 = services.addExternalSource("Dev");
        const MIDIEndpointRef destination2 = services.addExternalDestination("Dev", sink);
        // New endpoints with the same names get references unlike either old one.
        QVERIFY(source2 != source && source2 != destination);
        QVERIFY(destination2 != source && destination2 != destination);

        // The old references reach nothing; the new source is not connected.
        QVERIFY(!services.send(r.out, destination, listOf(QByteArray::fromHex("B00101"))));
        QVERIFY(!services.portConnectSource(r.in, source, 0));
        // Neither injection is delivered: the old source is gone and the new one has no
        // connection.
        services.injectFromSource(source, QByteArray::fromHex("B00101"));
        services.injectFromSource(source2, QByteArray::fromHex("B00101"));
        // A send needs a live output port; port 0 and the input port are both refused.
        QVERIFY(!services.send(0, destination2, listOf(QByteArray::fromHex("B00101"))));
        QVERIFY(!services.send(r.in, destination2, listOf(QByteArray::fromHex("B00101"))));
        // source2 is an external source, not one of ours, so received() and endpointDispose()
        // refuse it.
        QVERIFY(!services.received(source2, listOf(QByteArray::fromHex("B00101"))));
        QVERIFY(!services.endpointDispose(source2)); // not ours
        // Unknown references are refused, and indexes out of range give 0.
        QVERIFY(!services.endpointDispose(12345));
        QVERIFY(!services.portDispose(12345));
        QVERIFY(!services.portConnectSource(12345, source2, 0));
        QCOMPARE(services.source(-1), MIDIEndpointRef(0));
        QCOMPARE(services.destination(5), MIDIEndpointRef(0));
        QCOMPARE(services.displayName(0), QString());
        services.waitForDeliveries();
        QVERIFY(r.readsNow().isEmpty());
        QVERIFY(sunk.isEmpty());

        // Only the live output port to the live destination delivers, exactly once.
        QVERIFY(services.send(r.out, destination2, listOf(QByteArray::fromHex("B00101"))));
        services.waitForDeliveries();
        QCOMPARE(sunk, QList<QByteArray>{QByteArray::fromHex("B00101")});
    }

    // The receive thread is held up by another program's slow read while
    // our source is given notes and disposed at once: every note still
    // reaches the port connected to it, by the time the disposal returns,
    // and nothing given afterwards does.
    void disposedSourceDeliversWhatItWasGivenFirst()
    {
        InProcessMidiServices services;
        Recorder r(services);
        const MIDIEndpointRef share = services.sourceCreate(r.client, "Trevasko Share");
        QVERIFY(services.portConnectSource(r.in, share, 0));
        QSemaphore entered;
        QSemaphore gate;
        // This callback blocks the receive thread until gate is released and records no read, so
        // reads holds only what share delivers.
        const MIDIPortRef slow =
            services.inputPortCreate(r.client, "Slow", [&](const MIDIPacketList &, quintptr) {
                entered.release();
                gate.acquire();
            });
        const MIDIEndpointRef busy = services.addExternalSource("Busy");
        QVERIFY(services.portConnectSource(slow, busy, 0));
        services.injectFromSource(busy, QByteArray::fromHex("B00101"));
        // From here the receive thread is held inside the slow callback.
        entered.acquire();

        // 100 note offs, notes 0 to 99, queued behind the blocked delivery.
        for (int note = 0; note < 100; ++note)
            QVERIFY(
                services.received(share, listOf(QByteArray::fromHex("80") + char(note) + char(0))));
        // Frees the receive thread 20 ms later, while endpointDispose is waiting.
        std::thread opener([&] {
            QThread::msleep(20);
            gate.release();
        });
        // Disposal returns only after all 100 notes have been delivered.
        QVERIFY(services.endpointDispose(share));
        opener.join();
        QCOMPARE(r.readsNow().size(), 100);
        // The last is note 99, which is 63 in hex.
        QCOMPARE(r.readBytes().last(), QByteArray::fromHex("806300"));

        // After disposal the reference takes nothing and cannot be connected or disposed again.
        QVERIFY(!services.received(share, listOf(QByteArray::fromHex("903C7F"))));
        QVERIFY(!services.portConnectSource(r.in, share, 0));
        QVERIFY(!services.endpointDispose(share));
        services.waitForDeliveries();
        QCOMPARE(r.readsNow().size(), 100);
    }

    void disposedPortHearsNothingMore()
    {
        InProcessMidiServices services;
        Recorder r(services);
        const MIDIEndpointRef source = services.addExternalSource("Dev");
        QVERIFY(services.portConnectSource(r.in, source, 0));
        // Some of these may still be queued when the port is disposed.
        for (int i = 0; i < 100; ++i)
            services.injectFromSource(source, QByteArray::fromHex("B00101"));
        QVERIFY(services.portDispose(r.in));
        // Counted after portDispose returns: nothing may be read from then on, queued bytes
        // included.
        const int seenAtDispose = int(r.readsNow().size());
        services.injectFromSource(source, QByteArray::fromHex("B00101"));
        services.waitForDeliveries();
        QCOMPARE(int(r.readsNow().size()), seenAtDispose);
        // A second dispose finds nothing.
        QVERIFY(!services.portDispose(r.in));
    }

    void sysexReportsProgressAndCompletesOnTheGuiThread()
    {
        InProcessMidiServices services;
        Recorder r(services);
        // 350 bytes in chunks of 100 go as 100, 100, 100 and 50, leaving 250, 150, 50 and 0 to
        // send.
        services.setSysexChunkSize(100);
        QByteArray received;
        QMutex mutex;
        const MIDIEndpointRef destination =
            services.addExternalDestination("TRCOM Port 1", [&](const MIDIPacket &p) {
                QMutexLocker lock(&mutex);
                QVERIFY(p.length <= 100);
                received.append(bytesOf(p));
            });
        QByteArray data(350, '\x22');
        data[0] = char(0xF0);
        data[349] = char(0xF7);

        MIDISysexSendRequest request;
        request.destination = destination;
        request.data = reinterpret_cast<const quint8 *>(data.constData());
        request.bytesToSend = quint32(data.size());
        QList<quint32> progress;
        bool completionOnGui = false;
        int completions = 0;
        int refCon = 0;
        // Handed back unchanged in the request given to the completion procedure.
        request.completionRefCon = &refCon;
        // Records the bytes still to send at each report.
        request.progressProc = [&](MIDISysexSendRequest *req) {
            progress.append(req->bytesToSend);
        };
        request.completionProc = [&](MIDISysexSendRequest *req) {
            QVERIFY(req->complete);
            QCOMPARE(req->completionRefCon, static_cast<void *>(&refCon));
            completionOnGui = QThread::currentThread() == qApp->thread();
            ++completions;
        };
        QVERIFY(services.sendSysex(&request));
        // Completion comes later, through the GUI thread's events, so it is not yet set on return.
        QVERIFY(!request.complete);
        // QTRY_VERIFY spins the event loop, letting progress and completion reports run.
        QTRY_VERIFY(request.complete);
        QCOMPARE(request.status.load(), MIDISysexStatus::Done);
        QVERIFY(request.succeeded());
        // On success the bytes still to send count down to 0.
        QCOMPARE(request.bytesToSend.load(), 0u);
        // Bytes left fall chunk by chunk to 0; a report may find it lower
        // already, never higher.
        QVERIFY(!progress.isEmpty());
        QCOMPARE(progress.last(), 0u);
        for (int i = 0; i < progress.size(); ++i) {
            QVERIFY((QList<quint32>{250, 150, 50, 0}).contains(progress[i]));
            QVERIFY(i == 0 || progress[i] <= progress[i - 1]);
        }
        // Completed once, on the GUI thread.
        QCOMPARE(completions, 1);
        QVERIFY(completionOnGui);
        services.waitForDeliveries();
        // The destination got the whole message, in order.
        QCOMPARE(received, data);
    }

    void sysexFailuresAlwaysComplete_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<MIDISysexStatus>("status");
        QTest::addColumn<int>("deliveredBytes");
        // A stalled send ends by its 100 ms timeout with nothing delivered.
        QTest::newRow("stall times out") << "stall" << MIDISysexStatus::TimedOut << 0;
        // Chunks of 50 reach byte 130 partway through the third chunk; exactly 130 bytes arrive
        // and 870 stay unsent.
        QTest::newRow("write error at byte 130") << "fail" << MIDISysexStatus::WriteError << 130;
        // How much arrives before the unplug varies, so -1 skips the byte count.
        QTest::newRow("unplugged while sending") << "unplug" << MIDISysexStatus::Unplugged << -1;
    }

    void sysexFailuresAlwaysComplete()
    {
        QFETCH(QString, fault);
        QFETCH(MIDISysexStatus, status);
        QFETCH(int, deliveredBytes);

        InProcessMidiServices services;
        services.setSysexChunkSize(50);
        QAtomicInt delivered = 0;
        const MIDIEndpointRef destination = services.addExternalDestination(
            "TRCOM Port 1", [&](const MIDIPacket &p) { delivered.fetchAndAddOrdered(p.length); });
        QByteArray data(1000, '\x01');
        MIDISysexSendRequest request;
        request.destination = destination;
        request.data = reinterpret_cast<const quint8 *>(data.constData());
        request.bytesToSend = 1000;
        // The stall row ends by this timeout.
        request.timeoutMs = 100;
        int completions = 0;
        request.completionProc = [&](MIDISysexSendRequest *) { ++completions; };

        if (fault == "stall")
            services.setSysexStalled(true);
        if (fault == "fail")
            services.setSysexFailAtByte(130);
        if (fault == "unplug")
            services.setSysexBytesPerSecond(5000); // 200 ms in all

        QVERIFY(services.sendSysex(&request));
        if (fault == "unplug") {
            // Waits until the send is under way, then unplugs the destination mid-send.
            QTRY_VERIFY(request.bytesToSend < 1000);
            services.removeExternalEndpoint(destination);
        }
        QTRY_VERIFY(request.complete);
        QCOMPARE(request.status.load(), status);
        // Every failure still completes exactly once and does not count as success.
        QCOMPARE(completions, 1);
        QVERIFY(!request.succeeded());
        services.waitForDeliveries();
        if (deliveredBytes >= 0) {
            QCOMPARE(delivered.loadRelaxed(), deliveredBytes);
            QCOMPARE(request.bytesToSend.load(), quint32(1000 - deliveredBytes));
        } else {
            // An unplugged send leaves bytes unsent.
            QVERIFY(request.bytesToSend > 0);
        }
    }

    void sysexToNoDestinationCompletesAtOnce()
    {
        InProcessMidiServices services;
        QByteArray data = QByteArray::fromHex("F001F7");
        MIDISysexSendRequest request;
        // These services are fresh and hold no endpoint, so this destination is unknown.
        request.destination = 4711;
        request.data = reinterpret_cast<const quint8 *>(data.constData());
        request.bytesToSend = 3;
        bool called = false;
        request.completionProc = [&](MIDISysexSendRequest *) { called = true; };
        // A refused request is marked complete with Unplugged at once, and its completion
        // procedure is not called, even after events run.
        QVERIFY(!services.sendSysex(&request));
        QVERIFY(request.complete);
        QCOMPARE(request.status.load(), MIDISysexStatus::Unplugged);
        QCoreApplication::processEvents();
        QVERIFY(!called);
    }

    void requestsGoOneAtATimeAndOrdinaryMessagesWait()
    {
        InProcessMidiServices services;
        Recorder r(services);
        services.setSysexChunkSize(20);
        services.setSysexBytesPerSecond(500); // 100 bytes: about 200 ms each
        QList<QByteArray> sunk;
        QMutex mutex;
        const MIDIEndpointRef port1 =
            services.addExternalDestination("TRCOM Port 1", [&](const MIDIPacket &p) {
                QMutexLocker lock(&mutex);
                sunk.append(bytesOf(p));
            });
        QList<QByteArray> elsewhere;
        const MIDIEndpointRef other =
            services.addExternalDestination("Synth", [&](const MIDIPacket &p) {
                QMutexLocker lock(&mutex);
                elsewhere.append(bytesOf(p));
            });

        QByteArray first(100, '\x01');
        first[0] = char(0xF0);
        first[99] = char(0xF7);
        QByteArray second = first;
        second[1] = 0x02;
        MIDISysexSendRequest a, b;
        QList<char> completedOrder;
        // Both requests go to port1 with 100 bytes; the init-capture copies tag into each
        // completion procedure.
        for (auto [request, data, tag] : {std::tuple{&a, &first, 'a'}, {&b, &second, 'b'}}) {
            request->destination = port1;
            request->data = reinterpret_cast<const quint8 *>(data->constData());
            request->bytesToSend = 100;
            request->completionProc = [&completedOrder, tag = tag](MIDISysexSendRequest *) {
                completedOrder.append(tag);
            };
        }
        QVERIFY(services.sendSysex(&a));
        // Requests to one destination run one at a time, in the order given.
        QVERIFY(services.sendSysex(&b));
        QTRY_VERIFY(a.bytesToSend < 100);
        QVERIFY(b.bytesToSend == 100); // waits its turn
        // These control changes to port1 wait behind the request already running.
        QVERIFY(services.send(r.out, port1, listOf(QByteArray::fromHex("B02801"))));
        QVERIFY(services.send(r.out, port1, listOf(QByteArray::fromHex("B02802"))));
        // A message to another destination goes out at once.
        QVERIFY(services.send(r.out, other, listOf(QByteArray::fromHex("B02803"))));
        services.waitForDeliveries();
        {
            QMutexLocker lock(&mutex);
            QCOMPARE(elsewhere.size(), 1); // other destinations do not wait
        }
        QTRY_VERIFY(b.complete);
        // a finished before b began.
        QCOMPARE(completedOrder, (QList<char>{'a', 'b'}));
        services.waitForDeliveries();

        QMutexLocker lock(&mutex);
        QByteArray stream;
        for (const QByteArray &bytes : std::as_const(sunk))
            stream.append(bytes);
        // The control changes follow the first message whole, in order.
        QCOMPARE(stream, first + QByteArray::fromHex("B02801B02802") + second);
    }

    void anOrdinaryMessageRightAfterARequestFollowsIt()
    {
        // The worker may not have picked the request up yet when the next
        // message is sent: the request counts as in flight all the same.
        InProcessMidiServices services;
        Recorder r(services);
        QMutex mutex;
        QByteArray stream;
        const MIDIEndpointRef port1 =
            services.addExternalDestination("TRCOM Port 1", [&](const MIDIPacket &p) {
                QMutexLocker lock(&mutex);
                stream.append(bytesOf(p));
            });
        const QByteArray message = QByteArray::fromHex("F0001B487A0100F7");
        const QByteArray controlChange = QByteArray::fromHex("B02801");
        for (int round = 0; round < 20; ++round) {
            // Each round waits for completion before the request leaves scope, since the layer
            // keeps updating it until then.
            MIDISysexSendRequest request;
            request.destination = port1;
            request.data = reinterpret_cast<const quint8 *>(message.constData());
            request.bytesToSend = quint32(message.size());
            QVERIFY(services.sendSysex(&request));
            // Sent straight after the request, before the worker may have started on it.
            QVERIFY(services.send(r.out, port1, listOf(controlChange)));
            QTRY_VERIFY(request.complete);
            services.waitForDeliveries();
            QMutexLocker lock(&mutex);
            // The control change must come after the whole message.
            QCOMPARE(stream, message + controlChange);
            stream.clear();
        }
    }

    void nothingRunsAfterShutdown()
    {
        // Held by pointer so it can be destroyed after shutdown.
        auto services = std::make_unique<InProcessMidiServices>();
        Recorder r(*services);
        // A stalled send never finishes, so only shutdown can end the request.
        services->setSysexStalled(true);
        const MIDIEndpointRef source = services->addExternalSource("Dev");
        const MIDIEndpointRef destination = services->addExternalDestination("Dev", {});
        QVERIFY(services->portConnectSource(r.in, source, 0));
        QByteArray data(10, '\x01');
        MIDISysexSendRequest request;
        request.destination = destination;
        request.data = reinterpret_cast<const quint8 *>(data.constData());
        request.bytesToSend = 10;
        // The request's owner hears of its end, complete and cancelled, while
        // the services stop, so that it can free what it gave up waiting for.
        int completions = 0;
        request.completionProc = [&](MIDISysexSendRequest *done) {
            ++completions;
            QVERIFY(done->complete);
            QCOMPARE(done->status.load(), MIDISysexStatus::Cancelled);
        };
        QVERIFY(services->sendSysex(&request));
        // Forgets notifications recorded so far; any still queued must be dropped by shutdown.
        r.seen.clear();

        // Shutdown cancels the request and calls its completion procedure before returning.
        services->shutdown();
        QVERIFY(request.complete); // no waiter hangs
        QCOMPARE(request.status.load(), MIDISysexStatus::Cancelled);
        QCOMPARE(completions, 1);
        // Neither this injection nor the new source reaches the recorder.
        services->injectFromSource(source, QByteArray::fromHex("B00101"));
        services->addExternalSource("Late");
        QCoreApplication::processEvents();
        QTest::qWait(20);
        QVERIFY(r.seen.isEmpty()); // the pending notifications were dropped
        QVERIFY(r.readsNow().isEmpty());
        QCOMPARE(completions, 1);
        // No client can be created any more.
        QCOMPARE(services->clientCreate("again", {}), MIDIClientRef(0));
        services.reset(); // and the destructor copes with a second shutdown
    }
};

QTEST_GUILESS_MAIN(TestInProcessMidiServices)
#include "tst_inprocessmidiservices.moc"
