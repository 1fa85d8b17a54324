/*
 * Checks how DisplaySink paces and filters what it sends to the device, driven entirely by a
 * ManualTimerService clock so every send time is exact. LED lists go into a queue that drains one
 * packet per millisecond; only updates not yet under way are collapsed to the newest per LED.
 * Display (alpha) lists are polled, and only the newest list of each 100 ms period is sent. A list
 * identical to the last one accepted is dropped until slotForgetLastLists clears that memory. Both
 * clocks run only while something waits, so an idle sink arms no timer.
 */
#include "core/EngineServices.h"
#include "core/TimerService.h"
#include "hosted/DisplaySink.h"
#include "hosted/LEDManager.h"

#include <QTest>

namespace {

// Renders the packet's first length bytes as space-separated upper-case hex, so whole packets
// compare as strings such as "B0 32 41".
QString hex(const MIDIPacket &packet)
{
    return QByteArray(reinterpret_cast<const char *>(packet.data.data()), packet.length)
        .toHex(' ')
        .toUpper();
}

// Builds a four-packet display list: controllers 50 to 53 on status 0xB0, each carrying one
// character of text as its value, so text must hold at least four characters.
QList<MIDIPacket> displayList(const char *text)
{
    QList<MIDIPacket> list;
    for (int i = 0; i < 4; ++i)
        list.append(MIDIPacket::fromBytes({0xB0, quint8(50 + i), quint8(text[i])}));
    return list;
}

QStringList hexList(const QList<MIDIPacket> &packets)
{
    QStringList out;
    for (const MIDIPacket &p : packets)
        out.append(hex(p));
    return out;
}

// The device manager's send, with the moment each packet left.
struct Device
{
    // Records the port, bytes and manual-clock time of every emission, in order, so a test can
    // check both content and pacing.
    Device(DisplaySink &sink, ManualTimerService &timers)
    {
        QObject::connect(&sink, &DisplaySink::signalSendPacket,
                         [this, &timers](const QString &port, const MIDIPacket &packet) {
                             ports.append(port);
                             packets.append(hex(packet));
                             times.append(timers.elapsedMs());
                         });
    }
    QStringList ports;
    QStringList packets;
    QList<qint64> times;
};

// Whatever port the caller names, the sink sends on its own port: every send is expected on "TRCOM
// Port 1".
const QString kAnyPort = "ignored";

} // namespace

class DisplaySinkTest : public QObject
{
    Q_OBJECT

private slots:
    // Two updates queued at 5 ms give six packets, so each ledUpdate here is three packets; the
    // first leaves the millisecond after queueing and the rest follow one per millisecond, 6 to
    // 11.
    void ledListsLeaveOnePacketPerMillisecond()
    {
        ManualTimerService timers;
        DisplaySink sink(EngineServices::singleThreaded(timers));
        Device device(sink, timers);
        timers.advance(5);
        QVERIFY(device.packets.isEmpty()); // nothing queued, nothing sent
        sink.slotAddLEDPacket(kAnyPort, LEDManager::ledUpdate(3, 0, 1));
        sink.slotAddLEDPacket(kAnyPort, LEDManager::ledUpdate(3, 1, 2));
        timers.advance(10);
        QCOMPARE(device.packets,
                 hexList(LEDManager::ledUpdate(3, 0, 1)) + hexList(LEDManager::ledUpdate(3, 1, 2)));
        QCOMPARE(device.times, QList<qint64>({6, 7, 8, 9, 10, 11}));
        QCOMPARE(device.ports, QStringList(6, "TRCOM Port 1"));
    }

    // The second "on" equals the last list accepted and is dropped, leaving only its three
    // packets; once "off" has come between, "on" differs from the last list again and is sent.
    void repeatedLedListIsDroppedUntilAnotherCame()
    {
        ManualTimerService timers;
        DisplaySink sink(EngineServices::singleThreaded(timers));
        Device device(sink, timers);
        const auto on = LEDManager::ledUpdate(1, 0, 1);
        const auto off = LEDManager::ledUpdate(1, 0, 0);
        sink.slotAddLEDPacket(kAnyPort, on);
        timers.advance(10);
        sink.slotAddLEDPacket(kAnyPort, on);
        timers.advance(10);
        QCOMPARE(device.packets.size(), 3);
        sink.slotAddLEDPacket(kAnyPort, off);
        timers.advance(10);
        sink.slotAddLEDPacket(kAnyPort, on);
        timers.advance(10);
        QCOMPARE(device.packets, hexList(on) + hexList(off) + hexList(on));
    }

    // allOff is six packets whose last three equal red, yet it is not identical to red because the
    // counts differ, so all six go out after red.
    void recalledSixPacketListIsSentWhole()
    {
        ManualTimerService timers;
        DisplaySink sink(EngineServices::singleThreaded(timers));
        Device device(sink, timers);
        const auto red = LEDManager::ledUpdate(2, 1, 0);
        const auto allOff = LEDManager::ledUpdate(2, 0, 0) + red;
        sink.slotAddLEDPacket(kAnyPort, red);
        timers.advance(5);
        sink.slotAddLEDPacket(kAnyPort, allOff);
        timers.advance(10);
        QCOMPARE(device.packets, hexList(red) + hexList(allOff));
    }

    // An empty list is not remembered as the last list and queues nothing, so two of them in a row
    // send nothing at all.
    void emptyLedList()
    {
        ManualTimerService timers;
        DisplaySink sink(EngineServices::singleThreaded(timers));
        Device device(sink, timers);
        sink.slotAddLEDPacket(kAnyPort, {});
        QVERIFY(sink.lastLedList().isEmpty());
        sink.slotAddLEDPacket(kAnyPort, {});
        timers.advance(10);
        QVERIFY(device.packets.isEmpty());
    }

    // After the loop the newest values are 999 % 5 = 4 for LED (4, 0) and 1000 % 5 = 0 for LED (5,
    // 1); only these two three-packet updates remain queued.
    void unsentLedUpdateIsReplacedByANewerOneForTheSameLed()
    {
        ManualTimerService timers;
        DisplaySink sink(EngineServices::singleThreaded(timers));
        Device device(sink, timers);
        // A burst far faster than the drain: the queue keeps one update per LED.
        for (int i = 0; i < 1000; ++i) {
            sink.slotAddLEDPacket(kAnyPort, LEDManager::ledUpdate(4, 0, i % 5));
            sink.slotAddLEDPacket(kAnyPort, LEDManager::ledUpdate(5, 1, (i + 1) % 5));
        }
        QCOMPARE(sink.queuedPacketCount(), 6);
        timers.advance(10);
        QCOMPARE(device.packets, hexList(LEDManager::ledUpdate(4, 0, 999 % 5)) +
                                     hexList(LEDManager::ledUpdate(5, 1, 1000 % 5)));
    }

    // Once the first packet of an update has left, that update is finished as queued; the later
    // (0, 0, 0) is still unsent and is replaced by (0, 0, 4).
    void updateUnderWayIsNotRewritten()
    {
        ManualTimerService timers;
        DisplaySink sink(EngineServices::singleThreaded(timers));
        Device device(sink, timers);
        sink.slotAddLEDPacket(kAnyPort, LEDManager::ledUpdate(0, 0, 1));
        timers.advance(1); // its key packet is out
        sink.slotAddLEDPacket(kAnyPort, LEDManager::ledUpdate(0, 0, 0));
        sink.slotAddLEDPacket(kAnyPort, LEDManager::ledUpdate(0, 0, 4));
        timers.advance(10);
        QCOMPARE(device.packets,
                 hexList(LEDManager::ledUpdate(0, 0, 1)) + hexList(LEDManager::ledUpdate(0, 0, 4)));
    }

    // Polling starts with the first display list at 150 ms. "ONE " and "TWO " are each replaced
    // within the period, so by 249 ms nothing is out and only "THRE" is sent. Two hundred idle
    // milliseconds later polling stops.
    void onlyTheNewestDisplayUpdateOfAPollPeriodIsSent()
    {
        ManualTimerService timers;
        DisplaySink sink(EngineServices::singleThreaded(timers));
        Device device(sink, timers);
        timers.advance(150);
        QVERIFY(!sink.isPolling());
        sink.slotAddAlphaPacket(kAnyPort, displayList("ONE "));
        QVERIFY(sink.isPolling());
        timers.advance(20);
        sink.slotAddAlphaPacket(kAnyPort, displayList("TWO "));
        sink.slotAddAlphaPacket(kAnyPort, displayList("THRE"));
        timers.advance(79);
        QVERIFY(device.packets.isEmpty());
        timers.advance(5);
        QCOMPARE(device.packets, hexList(displayList("THRE")));
        // Within 100 ms of its arrival, then one packet per millisecond.
        const qint64 first = device.times.first();
        QVERIFY(first == 250 || first == 251);
        QCOMPARE(device.times, QList<qint64>({first, first + 1, first + 2, first + 3}));
        timers.advance(200);
        QVERIFY(!sink.isPolling());
    }

    // The text changes every 10 ms for 300 ms, but one list per 100 ms period gives three lists of
    // four packets.
    void displayUpdatesAreLimitedToOnePer100ms()
    {
        ManualTimerService timers;
        DisplaySink sink(EngineServices::singleThreaded(timers));
        Device device(sink, timers);
        const char *texts[] = {"AAAA", "BBBB", "CCCC", "DDDD", "EEEE", "FFFF"};
        for (int ms = 0; ms < 300; ++ms) {
            sink.slotAddAlphaPacket(kAnyPort, displayList(texts[(ms / 10) % 6]));
            timers.advance(1);
        }
        timers.advance(200);
        QCOMPARE(device.packets.size(), 3 * 4);
    }

    // The repeated "C   " is compared with the last accepted list, C, not the last sent, A, so it
    // is dropped although C is still unsent; an empty list afterwards leaves the remembered list
    // as it was.
    void displayRepeatOfTheLastAcceptedIsDroppedEvenIfNeverSent()
    {
        ManualTimerService timers;
        DisplaySink sink(EngineServices::singleThreaded(timers));
        Device device(sink, timers);
        sink.slotAddAlphaPacket(kAnyPort, displayList("A   "));
        timers.advance(200);
        sink.slotAddAlphaPacket(kAnyPort, displayList("B   "));
        sink.slotAddAlphaPacket(kAnyPort, displayList("C   ")); // replaces B before its poll
        sink.slotAddAlphaPacket(kAnyPort, displayList("C   ")); // repeats the last accepted
        timers.advance(200);
        QCOMPARE(device.packets, hexList(displayList("A   ")) + hexList(displayList("C   ")));
        sink.slotAddAlphaPacket(kAnyPort, {});
        QCOMPARE(sink.lastDisplayList(), displayList("C   "));
    }

    // The first round sends three LED packets and four display packets; after slotForgetLastLists
    // the same lists count as new, and a third identical round adds nothing.
    void firstUpdatesAfterStartAndAfterReconnectAreSent()
    {
        ManualTimerService timers;
        DisplaySink sink(EngineServices::singleThreaded(timers));
        Device device(sink, timers);
        const auto led = LEDManager::ledUpdate(0, 0, 0);
        sink.slotAddLEDPacket(kAnyPort, led);
        sink.slotAddAlphaPacket(kAnyPort, displayList("    "));
        timers.advance(200);
        QCOMPARE(device.packets.size(), 7);
        // A replugged device shows nothing of what was sent before.
        sink.slotForgetLastLists();
        sink.slotAddLEDPacket(kAnyPort, led);
        sink.slotAddAlphaPacket(kAnyPort, displayList("    "));
        timers.advance(200);
        QCOMPARE(device.packets.size(), 14);
        sink.slotAddLEDPacket(kAnyPort, led);
        sink.slotAddAlphaPacket(kAnyPort, displayList("    "));
        timers.advance(200);
        QCOMPARE(device.packets.size(), 14);
    }

    // The LED update at 150 ms leaves at 151 to 153. The next update, queued at 153, leaves at 154
    // to 156. The display list's four packets go out from 254, after the poll period begun at 153.
    // When all have gone, both clocks are stopped again.
    void clocksRunOnlyWhileSomethingWaits()
    {
        ManualTimerService timers;
        DisplaySink sink(EngineServices::singleThreaded(timers));
        Device device(sink, timers);
        // A sink nothing was sent to arms no clock, so an idle program is
        // never woken by it.
        QCOMPARE(timers.activeTimerCount(), 0);
        timers.advance(150);
        QCOMPARE(timers.activeTimerCount(), 0);

        sink.slotAddLEDPacket(kAnyPort, LEDManager::ledUpdate(1, 0, 1));
        QVERIFY(sink.isDraining());
        timers.advance(3);
        QVERIFY(!sink.isDraining()); // stopped as the last packet left
        // Queued in the millisecond the queue ran dry: still one period behind.
        sink.slotAddLEDPacket(kAnyPort, LEDManager::ledUpdate(1, 0, 2));
        sink.slotAddAlphaPacket(kAnyPort, displayList("IDLE"));
        timers.advance(300);
        QCOMPARE(device.times, QList<qint64>({151, 152, 153, 154, 155, 156, 254, 255, 256, 257}));
        QCOMPARE(timers.activeTimerCount(), 0);
    }

    // Lists match when they have the same count and each pair of packets agrees in its first three
    // bytes: a and b differ only in byte four, c in byte three, a + a in count, and two empty
    // lists match.
    void identicalComparesTheFirstThreeBytes()
    {
        const QList<MIDIPacket> a{MIDIPacket::fromBytes({1, 2, 3, 4})};
        const QList<MIDIPacket> b{MIDIPacket::fromBytes({1, 2, 3, 5})};
        const QList<MIDIPacket> c{MIDIPacket::fromBytes({1, 2, 4})};
        QVERIFY(DisplaySink::identical(a, b));
        QVERIFY(!DisplaySink::identical(a, c));
        QVERIFY(!DisplaySink::identical(a, a + a));
        QVERIFY(DisplaySink::identical({}, {}));
    }
};

QTEST_GUILESS_MAIN(DisplaySinkTest)
#include "tst_displaysink.moc"
