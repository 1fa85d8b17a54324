// Matching of one MIDI input line: source, channel, message type and number,
// the value each message gives, and packets too short to hold a message; the
// relay that hands the lines' values to the engine's thread (the test's own
// here), when it falls behind.

#include "core/EngineServices.h"
#include "core/TimerService.h"
#include "hosted/SensorHop.h"
#include "settings/MidiInput.h"
#include "settings/MidiInputRelay.h"

#include "LogCapture.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include <array>
#include <map>

namespace {

using Bytes = QList<int>;

// Each int is narrowed to quint8; every row here stays within 0 to 255, so no value wraps.
MIDIPacket packetOf(const Bytes &bytes)
{
    QList<quint8> data;
    for (int b : bytes)
        data.append(quint8(b));
    return MIDIPacket::fromBytes(data.constData(), int(data.size()));
}

} // namespace

class MidiInputTest : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives the line's type, channel, number and source, the bytes it receives, and the
    // value the signal must carry, or -1 when no signal may come.
    void matching_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("source");
        QTest::addColumn<Bytes>("bytes");
        QTest::addColumn<int>("value"); // -1: nothing

        const QString synth = "Synth";
        // 0xB0 is a control change on channel 1: the low nibble is the channel minus one, hence
        // 0xBF in the channel 16 row.
        QTest::newRow("cc") << "CC" << 1 << 7 << synth << Bytes{0xB0, 7, 100} << 100;
        QTest::newRow("cc other channel") << "CC" << 1 << 7 << synth << Bytes{0xB1, 7, 100} << -1;
        QTest::newRow("cc other controller")
            << "CC" << 1 << 7 << synth << Bytes{0xB0, 8, 100} << -1;
        QTest::newRow("cc channel 16") << "CC" << 16 << 0 << synth << Bytes{0xBF, 0, 5} << 5;
        // Only the packet's first message is matched: controller 8 misses, and the controller 7
        // message after it is never looked at.
        QTest::newRow("only the first message")
            << "CC" << 1 << 7 << synth << Bytes{0xB0, 8, 1, 0xB0, 7, 2} << -1;
        QTest::newRow("note on") << "Note" << 1 << 60 << synth << Bytes{0x90, 60, 90} << 90;
        // A velocity of 0 is still sent as the value 0.
        QTest::newRow("note on velocity 0")
            << "Note" << 1 << 60 << synth << Bytes{0x90, 60, 0} << 0;
        // A note off, 0x80, matches a Note line too and sends its release velocity.
        QTest::newRow("note off") << "Note" << 1 << 60 << synth << Bytes{0x80, 60, 64} << 64;
        QTest::newRow("other note") << "Note" << 1 << 60 << synth << Bytes{0x90, 61, 90} << -1;
        QTest::newRow("note other channel")
            << "Note" << 2 << 60 << synth << Bytes{0x90, 60, 90} << -1;
        QTest::newRow("cc is no note") << "Note" << 1 << 60 << synth << Bytes{0xB0, 60, 90} << -1;
        // A program change carries one data byte: the line's number 99 plays no part, and the
        // program, 12, is the value.
        QTest::newRow("program") << "Program Change" << 3 << 99 << synth << Bytes{0xC2, 12} << 12;
        QTest::newRow("program other channel")
            << "Program Change" << 3 << 0 << synth << Bytes{0xC0, 12} << -1;
        QTest::newRow("no type") << "" << 1 << 7 << synth << Bytes{0xB0, 7, 100} << -1;
        // Source names are compared case by case, so "synth" misses a line set to "Synth".
        QTest::newRow("other source") << "CC" << 1 << 7 << "synth" << Bytes{0xB0, 7, 100} << -1;
        // A source starting with TRCOM is given the line device Trevasko Expander in matching()
        // below, and its port 2 matches that device.
        QTest::newRow("device port 2 is the expander")
            << "CC" << 1 << 7 << "TRCOM Port 2" << Bytes{0xB0, 7, 100} << 100;
        // Whole messages only.
        QTest::newRow("cc cut short") << "CC" << 1 << 7 << synth << Bytes{0xB0, 7} << -1;
        // Status bytes without all their data bytes give nothing, down to an empty packet.
        QTest::newRow("note cut short") << "Note" << 1 << 60 << synth << Bytes{0x90, 60} << -1;
        QTest::newRow("program cut short")
            << "Program Change" << 1 << 0 << synth << Bytes{0xC0} << -1;
        QTest::newRow("empty") << "Program Change" << 1 << 0 << synth << Bytes{} << -1;
        // A value is a data byte: a status byte in its place gives nothing.
        QTest::newRow("cc value is a status byte")
            << "CC" << 1 << 7 << synth << Bytes{0xB0, 7, 0xF7} << -1;
        QTest::newRow("note velocity is a status byte")
            << "Note" << 1 << 60 << synth << Bytes{0x90, 60, 0x80} << -1;
        QTest::newRow("program is a status byte")
            << "Program Change" << 3 << 0 << synth << Bytes{0xC2, 0xF7} << -1;
        // 127, the largest data byte, still matches.
        QTest::newRow("cc value 127") << "CC" << 1 << 7 << synth << Bytes{0xB0, 7, 127} << 127;
        // Channels and numbers out of range are bounded as the row's boxes
        // bound them, never taken as another kind's status byte.
        QTest::newRow("cc channel 17 is 16")
            << "CC" << 17 << 7 << synth << Bytes{0xBF, 7, 9} << 9;
        // Channel 17 is bounded to 16; unbounded it would give 0xC0, a program change on channel
        // 1, which must not match.
        QTest::newRow("cc channel 17 is no program change")
            << "CC" << 17 << 7 << synth << Bytes{0xC0, 7, 9} << -1;
        QTest::newRow("note channel 0 is 1")
            << "Note" << 0 << 60 << synth << Bytes{0x90, 60, 9} << 9;
        // Channel 0 is bounded to 1, so the line expects 0xC0; unbounded, 0xC0 minus one would be
        // 0xBF, a control change on channel 16.
        QTest::newRow("program channel 0 is no control change")
            << "Program Change" << 0 << 0 << synth << Bytes{0xBF, 9} << -1;
        // Number 247 is bounded to 127; unbounded it would equal 0xF7, a status byte, which the
        // next row shows never matches.
        QTest::newRow("cc number 247 is 127")
            << "CC" << 1 << 247 << synth << Bytes{0xB0, 127, 9} << 9;
        QTest::newRow("cc number 247 matches no status byte")
            << "CC" << 1 << 247 << synth << Bytes{0xB0, 0xF7, 9} << -1;
    }
    // One line with instance C is built from the row and given the packet once; the signal carries
    // the value and then the instance name.
    void matching()
    {
        QFETCH(QString, type);
        QFETCH(int, channel);
        QFETCH(int, number);
        QFETCH(QString, source);
        QFETCH(Bytes, bytes);
        QFETCH(int, value);

        MidiInput line;
        line.setInstance("C");
        const QString device = source.startsWith("TRCOM") ? QStringLiteral("Trevasko Expander")
                                                          : QStringLiteral("Synth");
        line.setParams({true, device, channel, type, number});
        QSignalSpy sent(&line, &MidiInput::signalSendInputToModlines);
        const MIDIPacket packet = packetOf(bytes);
        line.slotReceiveInput(&packet, source);
        if (value < 0) {
            QCOMPARE(sent.size(), 0);
        } else {
            QCOMPARE(sent.size(), 1);
            QCOMPARE(sent.at(0).at(0).toInt(), value);
            QCOMPARE(sent.at(0).at(1).toString(), QStringLiteral("C"));
        }
    }

    void theParametersAreBoundedAsTheBoxesBoundThem()
    {
        MidiInput line;
        // Channels are bounded to 1 to 16 and numbers to 0 to 127 as they are set, and params()
        // returns the bounded values.
        line.setParams({true, "Synth", 17, "CC", 200});
        QCOMPARE(line.params(), (MidiInput::Params{true, "Synth", 16, "CC", 127}));
        line.setParams({true, "Synth", -5, "Note", -1});
        QCOMPARE(line.params(), (MidiInput::Params{true, "Synth", 1, "Note", 0}));
    }

    void aNewOrDisabledLineMatchesNothing()
    {
        // A default line matches nothing from an empty source, and a disabled line matches nothing
        // even when its source and message match.
        MidiInput line;
        QSignalSpy sent(&line, &MidiInput::signalSendInputToModlines);
        const MIDIPacket packet = packetOf({0xB0, 7, 100});
        line.slotReceiveInput(&packet, QString());
        line.setParams({false, "Synth", 1, "CC", 7});
        line.slotReceiveInput(&packet, "Synth");
        QCOMPARE(sent.size(), 0);
    }

    // A source streams on two lines while the engine thread is held up: what
    // waits is bounded, the first values arrive in order and then the
    // newest of each line, one warning says so, and once the engine thread has
    // caught up every value arrives again.
    void whenTheGuiThreadFallsBehindEachLineKeepsItsNewestValue()
    {
        // Two lines on one source, on controllers 7 and 8; every packet goes to both, and only the
        // line it matches passes it on.
        std::array<MidiInput, 2> lines;
        lines[0].setInstance("A");
        lines[1].setInstance("B");
        lines[0].setParams({true, "Other Synth", 1, "CC", 7});
        lines[1].setParams({true, "Other Synth", 1, "CC", 8});
        ManualTimerService time;
        // The relay runs single-threaded on a manual clock, so nothing reaches the spies until the
        // event loop runs.
        MidiInputRelay relay(lines, EngineServices::singleThreaded(time));
        QSignalSpy sent(&relay, &MidiInputRelay::signalSendInputToModlines);
        QSignalSpy shown(&relay, &MidiInputRelay::signalLineValue);
        LogCapture log;

        constexpr int count = 5000;
        QList<QVariantList> expected;
        std::map<QString, int> newest;
        for (int i = 0; i < count; ++i) {
            // Every third packet is for line B on controller 8, the rest for A; the values step by
            // 7 modulo 128, so each stays a data byte.
            const int line = i % 3 == 0 ? 1 : 0;
            const int value = (i * 7) % 128;
            const MIDIPacket packet = packetOf({0xB0, 7 + line, value});
            for (MidiInput &input : lines)
                input.slotReceiveInput(&packet, "Other Synth");
            expected.append({value, line == 0 ? QStringLiteral("A") : QStringLiteral("B")});
            // newest holds the last value sent for each instance name, which must also be the last
            // value heard for that name.
            newest[expected.back().at(1).toString()] = value;
        }
        // Nothing is delivered before the event loop runs, so all 5000 values wait behind the
        // relay.
        QVERIFY(sent.isEmpty());
        QCoreApplication::processEvents();

        // The relay delivers the first kCapacity values in order and then the newest value of each
        // line, two here.
        QCOMPARE(sent.size(), MidiInputRelay::kCapacity + 2);
        for (int i = 0; i < MidiInputRelay::kCapacity; ++i)
            QCOMPARE(sent.at(i), expected.at(i));
        std::map<QString, int> lastHeard;
        for (const QVariantList &heard : std::as_const(sent))
            lastHeard[heard.at(1).toString()] = heard.at(0).toInt();
        QCOMPARE(lastHeard, newest);
        // Each delivered value is also shown, once.
        QCOMPARE(shown.size(), sent.size());
        // Every value neither among the first kCapacity nor one of the two newest is counted as
        // dropped.
        QCOMPARE(relay.hop().counts().dropped, quint64(count - MidiInputRelay::kCapacity - 2));
        // One warning covers the whole backlog, however many values were dropped.
        QCOMPARE(log.warnings().size(), 1);
        QVERIFY(log.warnings().at(0).contains("MIDI input line values"));

        // Once the backlog is delivered, a single new value arrives as it was sent, with no
        // further warning.
        sent.clear();
        const MIDIPacket packet = packetOf({0xB0, 7, 5});
        lines[0].slotReceiveInput(&packet, "Other Synth");
        QCoreApplication::processEvents();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.at(0), (QVariantList{5, QStringLiteral("A")}));
        QCOMPARE(log.warnings().size(), 1);
    }
};

// No widgets are used here, so QTEST_GUILESS_MAIN's QCoreApplication is enough.
QTEST_GUILESS_MAIN(MidiInputTest)
#include "tst_midiinput.moc"
