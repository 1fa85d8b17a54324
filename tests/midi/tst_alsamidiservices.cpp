// The ALSA backend without its threads: the event codec, the port names, the
// output into a sequencer that has no room (against a stand-in), and the
// services without a sequencer. Its receive thread is tested in
// tst_alsathreads.

#include "midi/AlsaEventCodec.h"
#include "midi/AlsaEventOutput.h"
#include "midi/AlsaMidiServices.h"
#include "midi/MidiStreamParser.h"

#include "LogCapture.h"

#include <QTest>

#include <limits>

namespace {

// Copies only the packet's first length bytes.
QByteArray bytesOf(const MIDIPacket &packet)
{
    return QByteArray(reinterpret_cast<const char *>(packet.data.data()), packet.length);
}

MIDIPacket packetOf(const QByteArray &bytes)
{
    return MIDIPacket::fromBytes(reinterpret_cast<const quint8 *>(bytes.constData()),
                                 int(bytes.size()));
}

// Stands in for the sequencer behind AlsaEventOutput: its buffer takes
// `room` more events; a pause may bring room back.
struct FakeSequencer
{
    // How many more events output() takes before it answers -EAGAIN, the sequencer's full-buffer
    // reply.
    int room = 0;
    int roomAtPause = -1; // the pause (1, 2, ...) after which it takes all; -1: never
    int error = 0;        // refuses every event with this instead
    // Counts pause() calls, so a test can see how long the output waited.
    int pauses = 0;
    QList<int> taken; // each event's controller value

    // An error wins over room; a taken event uses one slot and records its controller value.
    int output(snd_seq_event_t *event)
    {
        if (error != 0)
            return error;
        if (room == 0)
            return -EAGAIN;
        --room;
        taken.append(event->data.control.value);
        return 0;
    }
    // Reports the buffer as still full while no room is left.
    int drain() { return room == 0 ? -EAGAIN : 0; }
    void pause()
    {
        // Room comes back as 1000 slots at pause number roomAtPause; with -1 that count is never
        // reached.
        if (++pauses == roomAtPause)
            room = 1000;
    }
};

// Cleared controller events on channel 0, controller 7, valued first, first+1, and so on, so the
// taken list shows which events got through and in what order.
std::vector<snd_seq_event_t> controllers(int first, int count)
{
    std::vector<snd_seq_event_t> events(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        snd_seq_ev_clear(&events[size_t(i)]);
        snd_seq_ev_set_controller(&events[size_t(i)], 0, 7, first + i);
    }
    return events;
}

// The values first to first+count-1: the taken list expected when count events got through in
// order.
QList<int> range(int first, int count)
{
    QList<int> out;
    for (int i = 0; i < count; ++i)
        out.append(first + i);
    return out;
}

} // namespace

class TestAlsaMidiServices : public QObject
{
    Q_OBJECT

private slots:
    // Every message the device link meets survives the trip through an
    // ALSA event unchanged, status byte included.
    void eventsRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<int>("eventType");
        // Each row gives the message as hex and the ALSA event type it must become.
        const auto row = [](const char *name, const char *hex, int type) {
            QTest::newRow(name) << QByteArray::fromHex(hex) << type;
        };
        row("control change ch 1", "B0287F", SND_SEQ_EVENT_CONTROLLER);
        row("control change ch 16", "BF0000", SND_SEQ_EVENT_CONTROLLER);
        row("note on", "903C7F", SND_SEQ_EVENT_NOTEON);
        // The codec keeps velocity 0 as a note on instead of turning it into a note off.
        row("note on velocity 0 stays a note on", "913C00", SND_SEQ_EVENT_NOTEON);
        row("note off", "823C40", SND_SEQ_EVENT_NOTEOFF);
        row("poly pressure", "A33C10", SND_SEQ_EVENT_KEYPRESS);
        row("program change", "C405", SND_SEQ_EVENT_PGMCHANGE);
        row("channel pressure", "D540", SND_SEQ_EVENT_CHANPRESS);
        // The two data bytes are the low and high seven bits, so 00 40 is 8192, the centre of the
        // 14-bit range.
        row("pitch bend centre", "E60040", SND_SEQ_EVENT_PITCHBEND);
        row("pitch bend extremes", "E7007F", SND_SEQ_EVENT_PITCHBEND);
        row("pitch bend lowest", "E00000", SND_SEQ_EVENT_PITCHBEND);
        row("quarter frame", "F135", SND_SEQ_EVENT_QFRAME);
        row("song position", "F2017F", SND_SEQ_EVENT_SONGPOS);
        row("song select", "F303", SND_SEQ_EVENT_SONGSEL);
        row("tune request", "F6", SND_SEQ_EVENT_TUNE_REQUEST);
        row("clock", "F8", SND_SEQ_EVENT_CLOCK);
        row("start", "FA", SND_SEQ_EVENT_START);
        row("stop", "FC", SND_SEQ_EVENT_STOP);
        row("reset", "FF", SND_SEQ_EVENT_RESET);
        row("whole sysex", "F0001B487A01F7", SND_SEQ_EVENT_SYSEX);
        // Fragments without F0 or F7 still travel as sysex events.
        row("sysex middle fragment", "0102030405", SND_SEQ_EVENT_SYSEX);
        row("sysex last fragment is only the end", "F7", SND_SEQ_EVENT_SYSEX);
    }

    void eventsRoundTrip()
    {
        QFETCH(QByteArray, message);
        QFETCH(int, eventType);
        const MIDIPacket packet = packetOf(message);
        snd_seq_event_t event;
        // Encoding must succeed and pick the type; decoding must give back exactly the input
        // bytes.
        QVERIFY(AlsaEventCodec::encode(packet, &event));
        QCOMPARE(int(event.type), eventType);
        QCOMPARE(AlsaEventCodec::decode(event), message);
    }

    void bytesThatMakeNoEventAreRefused()
    {
        snd_seq_event_t event;
        QVERIFY(!AlsaEventCodec::encode(MIDIPacket(), &event));
        QVERIFY(!AlsaEventCodec::encode(packetOf(QByteArray::fromHex("B028")), &event)); // short
        // F4 is an undefined status in MIDI, so no event is made for it.
        QVERIFY(!AlsaEventCodec::encode(packetOf(QByteArray::fromHex("F4")), &event));

        // Events that carry no MIDI give nothing to read.
        snd_seq_ev_clear(&event);
        event.type = SND_SEQ_EVENT_PORT_SUBSCRIBED;
        // A subscription event carries no MIDI bytes.
        QVERIFY(AlsaEventCodec::packets(event).isEmpty());
        event.type = SND_SEQ_EVENT_CONTROL14;
        // A 14-bit controller event also yields no packets here.
        QVERIFY(AlsaEventCodec::packets(event).isEmpty());
    }

    void outOfRangePitchBendsAreClamped()
    {
        // Another program may put any value in the event.
        snd_seq_event_t event;
        snd_seq_ev_clear(&event);
        // ALSA holds pitch bend as a signed value around 0; decode clamps it to the 14-bit range,
        // the top giving 7F 7F and the bottom 00 00.
        snd_seq_ev_set_pitchbend(&event, 0, std::numeric_limits<int>::max());
        QCOMPARE(AlsaEventCodec::decode(event), QByteArray::fromHex("E07F7F"));
        snd_seq_ev_set_pitchbend(&event, 0, std::numeric_limits<int>::min());
        QCOMPARE(AlsaEventCodec::decode(event), QByteArray::fromHex("E00000"));
    }

    void longIncomingSysexIsCutInto256BytePackets()
    {
        // 600 bytes cut at 256 give packets of 256, 256 and 88.
        QByteArray message(600, '\x33');
        message[0] = char(0xF0);
        message[599] = char(0xF7);
        snd_seq_event_t event;
        snd_seq_ev_clear(&event);
        snd_seq_ev_set_sysex(&event, message.size(), message.data());
        const MIDIPacketList packets = AlsaEventCodec::packets(event);
        QCOMPARE(packets.size(), 3);
        QCOMPARE(packets[0].length, 256);
        QCOMPARE(packets[1].length, 256);
        QCOMPARE(bytesOf(packets[0]) + bytesOf(packets[1]) + bytesOf(packets[2]), message);
    }

    void deviceNamesArePresentedAsTheSystemExpects()
    {
        // Capability masks for a port that can be read from and written to, and for one that can
        // only be read.
        constexpr unsigned duplex = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ |
                                    SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
        constexpr unsigned readOnly = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;
        const QList<AlsaPortInfo> ports = {
            {0, 1, "System", "Announce", readOnly},
            {14, 0, "Midi Through", "Midi Through Port-0", duplex},
            // The device: port numbers out of order, names of the kernel's.
            {24, 1, "TRCOM", "TRCOM MIDI 2", duplex},
            {24, 0, "TRCOM", "TRCOM MIDI 1", duplex},
            {128, 0, "Trevasko MIDI Client", "Trevasko Share", readOnly},
            {129, 0, "Other App", "Hidden", readOnly | SND_SEQ_PORT_CAP_NO_EXPORT},
            {129, 1, "Other App", "", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE},
            {129, 2, "Other App", "Private", SND_SEQ_PORT_CAP_WRITE},
        };
        const QList<AlsaEndpointInfo> expected = {
            {14, 0, true, "Midi Through Port-0"}, {24, 1, true, "TRCOM Port 2"},
            {24, 0, true, "TRCOM Port 1"},        {14, 0, false, "Midi Through Port-0"},
            {24, 1, false, "TRCOM Port 2"},       {24, 0, false, "TRCOM Port 1"},
            {129, 1, false, "Other App"}, // nameless port: the client's name
        };
        // 128 is passed as the program's own client, so its port is left out; also dropped are
        // client 0's port, the port marked NO_EXPORT and the writable port without SUBS_WRITE.
        // Readable ports come first (true), then writable ones (false), each in the input's order
        // rather than sorted.
        const QList<AlsaEndpointInfo> endpoints = AlsaPortNames::endpoints(ports, 128);
        QCOMPARE(endpoints.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            // Names are compared first so that a failure shows them; == then checks the whole
            // entry.
            QCOMPARE(endpoints[i].displayName, expected[i].displayName);
            QVERIFY(endpoints[i] == expected[i]);
        }
        // USB jack names of the device are replaced too; others stay.
        QCOMPARE(AlsaPortNames::present("TRCOM Foot Controller", "Jack A", 0),
                 QString("TRCOM Port 1"));
        // Port index 0 became Port 1 above; a client name in other case is not matched, so its
        // port name stays.
        QCOMPARE(AlsaPortNames::present("trcom", "trcom MIDI 1", 0), QString("trcom MIDI 1"));
    }

    // A full buffer is waited for, a bounded number of short pauses, and
    // what it never takes is counted and told, never reported as sent.
    void eventsWaitBoundedlyForRoom_data()
    {
        // Per row: the room at the start, the pause that brings room back, an error to return, how
        // many events are taken, how many pauses happen, and the warning line expected, if any.
        QTest::addColumn<int>("room");
        QTest::addColumn<int>("roomAtPause");
        QTest::addColumn<int>("error");
        QTest::addColumn<int>("taken");
        QTest::addColumn<int>("pauses");
        QTest::addColumn<QString>("warning");
        const int most = AlsaEventOutput::kMaxPauses;
        QTest::newRow("room for all") << 5 << -1 << 0 << 5 << 0 << QString();
        // Two go in; the third finds no room and the third pause brings it back, so all five are
        // taken.
        QTest::newRow("room back after three pauses") << 2 << 3 << 0 << 5 << 3 << QString();
        // Room that comes back at the very last allowed pause still counts.
        QTest::newRow("room back at the last pause") << 0 << most << 0 << 5 << most << QString();
        // Two are taken and the pause that would bring room is one past the limit, so three are
        // dropped after waiting most times kPauseMs.
        QTest::newRow("no room in time")
            << 2 << most + 1 << 0 << 2 << most
            << QString("WARNING: The ALSA sequencer had no room for 3 MIDI events to \"Trevasko "
                       "Share\" within %1 ms; dropped, as are any more until it has room")
                   .arg(most * AlsaEventOutput::kPauseMs);
        // An error other than a full buffer is not waited for: all five are dropped at once, with
        // the error's text.
        QTest::newRow("refused") << 5 << -1 << -ENXIO << 0 << 0
                                 << QString("WARNING: The ALSA sequencer refused 5 MIDI events to "
                                            "\"Trevasko Share\" (%1); dropped")
                                        .arg(QString::fromLocal8Bit(snd_strerror(-ENXIO)));
    }

    void eventsWaitBoundedlyForRoom()
    {
        QFETCH(int, room);
        QFETCH(int, roomAtPause);
        QFETCH(int, error);
        QFETCH(int, taken);
        QFETCH(int, pauses);
        QFETCH(QString, warning);
        FakeSequencer sequencer;
        sequencer.room = room;
        sequencer.roomAtPause = roomAtPause;
        sequencer.error = error;
        AlsaEventOutput output("Trevasko Share");
        std::vector<snd_seq_event_t> events = controllers(0, 5);
        LogCapture log;
        // put returns how many of the events it dropped.
        QCOMPARE(output.put(sequencer, events.data(), 5), 5 - taken);
        QCOMPARE(sequencer.taken, range(0, taken)); // in order, none twice
        QCOMPARE(sequencer.pauses, pauses);
        // LogCapture holds the lines written since it was made.
        QCOMPARE(log.lines(), warning.isEmpty() ? QStringList() : QStringList{warning});
    }

    // While the buffer stays full, calls drop at once instead of waiting
    // again, and their drops are told in one line when it takes events
    // again, or as the client closes.
    void aBufferThatStaysFullCostsOneWait()
    {
        FakeSequencer sequencer; // no room, none coming
        AlsaEventOutput output("Trevasko Share");
        LogCapture log;
        std::vector<snd_seq_event_t> events = controllers(0, 4);
        // The first full buffer costs the whole wait and one warning for all four events.
        QCOMPARE(output.put(sequencer, events.data(), 4), 4);
        QCOMPARE(sequencer.pauses, AlsaEventOutput::kMaxPauses);
        QCOMPARE(log.lines().size(), 1);
        // While it stays full, later calls drop at once, neither pausing nor writing; their six
        // drops are only counted.
        for (int call = 0; call < 3; ++call)
            QCOMPARE(output.put(sequencer, events.data(), 2), 2);
        QCOMPARE(sequencer.pauses, AlsaEventOutput::kMaxPauses);
        QCOMPARE(log.lines().size(), 1);

        sequencer.room = 1;
        // The first event goes in; the second finds the buffer full again and is dropped, so one
        // is returned.
        QCOMPARE(output.put(sequencer, events.data(), 2), 1);
        QCOMPARE(sequencer.taken, QList<int>{0});
        QCOMPARE(log.lines().value(1), QString("WARNING: 6 more MIDI events to \"Trevasko Share\" "
                                            "were dropped while the ALSA sequencer had no room"));
        // The last call found no room at its second event and waited again.
        QCOMPARE(sequencer.pauses, 2 * AlsaEventOutput::kMaxPauses);
        // The third line comes from that new wait, which dropped one event.
        QCOMPARE(log.lines().size(), 3);

        log.clear();
        // Still full after that wait, so these three are dropped at once and only counted.
        QCOMPARE(output.put(sequencer, events.data(), 3), 3);
        QVERIFY(log.lines().isEmpty());
        // flushReport writes the pending count now; a second call finds nothing pending and adds
        // no line.
        output.flushReport();
        QCOMPARE(log.lines(), QStringList{"WARNING: 3 more MIDI events to \"Trevasko Share\" "
                                          "were dropped while the ALSA sequencer had no room"});
        output.flushReport();
        QCOMPARE(log.lines().size(), 1);
    }

    void withoutSequencerTheWorldIsEmpty()
    {
        QStringList debugLines;
        std::unique_ptr<AlsaMidiServices> first;
        std::unique_ptr<AlsaMidiServices> second;
        {
            LogCapture log;
            first = std::make_unique<AlsaMidiServices>();
            second = std::make_unique<AlsaMidiServices>();
            debugLines = log.lines();
        }
        // Everything after this holds only where no sequencer is found.
        if (first->hasSequencer())
            QSKIP("a sequencer is present");

        QCOMPARE(debugLines.size(), 1); // said once, not per object
        QVERIFY(debugLines[0].startsWith("WARNING: "));
        // Each call returns a zero reference or false instead of reaching a sequencer.
        QCOMPARE(first->clientCreate("Trevasko MIDI Client", {}), MIDIClientRef(0));
        QCOMPARE(first->numberOfSources(), 0);
        QCOMPARE(first->numberOfDestinations(), 0);
        QCOMPARE(first->source(0), MIDIEndpointRef(0));
        QCOMPARE(first->inputPortCreate(0, "In", {}), MIDIPortRef(0));
        QCOMPARE(first->sourceCreate(0, "Trevasko Share"), MIDIEndpointRef(0));
        QVERIFY(!first->send(0, 0, {}));
        QByteArray data = QByteArray::fromHex("F0F7");
        MIDISysexSendRequest request;
        request.data = reinterpret_cast<const quint8 *>(data.constData());
        request.bytesToSend = 2;
        QVERIFY(!first->sendSysex(&request));
        QVERIFY(request.complete); // nobody waits for it
        // The factory hands out this backend kind even here.
        QCOMPARE(createMidiServices(MidiBackendKind::Alsa)->kind(), MidiBackendKind::Alsa);
    }
};

QTEST_GUILESS_MAIN(TestAlsaMidiServices)
#include "tst_alsamidiservices.moc"
