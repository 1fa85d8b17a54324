/*
 * Checks that MidiFormatOutput turns each destination slot into the MIDI bytes it emits through
 * signalSendMidiPacketList. Each call builds one packet, or two for a live note that ends an older
 * one. The packets carry the caller's port unchanged and a timestamp of 0. Data values are clamped
 * to 0..127, and a channel outside 1..16 sends nothing and warns only once for each port and
 * channel.
 */
#include "hosted/MidiFormatOutput.h"

#include "LogCapture.h"

#include <QTest>

#include <functional>

namespace {

// Renders the packet's first length bytes as space-separated upper-case hex for comparison with
// the expected strings.
QString hex(const MIDIPacket &packet)
{
    return QByteArray(reinterpret_cast<const char *>(packet.data.data()), packet.length)
        .toHex(' ')
        .toUpper();
}

// Stands in for the device manager's send: what reached it, port by port.
struct Receiver
{
    // Records each emitted packet's port, bytes and timestamp in order.
    explicit Receiver(MidiFormatOutput &formatter)
    {
        QObject::connect(&formatter, &MidiFormatOutput::signalSendMidiPacketList,
                         [this](const QString &port, const MIDIPacket &packet) {
                             ports.append(port);
                             packets.append(hex(packet));
                             timeStamps.append(packet.timeStamp);
                         });
    }
    QStringList ports;
    QStringList packets;
    QList<quint64> timeStamps;
};

using Request = std::function<void(MidiFormatOutput &)>;

} // namespace

// Lets std::function requests be stored in a QTest data column.
Q_DECLARE_METATYPE(Request)

class FormatterTest : public QObject
{
    Q_OBJECT

private slots:
    // The status byte is the message kind plus channel − 1, so a CC on channel 10 starts B9 and a
    // bank on channel 16 starts BF. A bank is CC 0 then CC 32 (0x20) in one packet, and MMC is F0
    // 7F, the clamped id, 06, the command, then F7. Command names match case-sensitively, and an
    // unmatched name sends nothing.
    void everyDestinationBuildsItsBytes_data()
    {
        QTest::addColumn<Request>("request");
        QTest::addColumn<QStringList>("expected");
        const QString p = "Trevasko Share";
        auto row = [](const char *name, Request request, QStringList expected) {
            QTest::newRow(name) << request << expected;
        };
        row("note set on", [=](auto &f) { f.slotNoteSet(p, 1, 60, 100); }, {"90 3C 64"});
        row("note set velocity 0 is a note-off", [=](auto &f) { f.slotNoteSet(p, 1, 60, 0); },
            {"80 3C 00"});
        // An old note of −1 means nothing is sounding, so no note-off precedes the note-on.
        row("note live, no old note", [=](auto &f) { f.slotNoteLive(p, 2, -1, 64, 90); },
            {"91 40 5A"});
        row("note live ends the old note first", [=](auto &f) { f.slotNoteLive(p, 2, 60, 64, 90); },
            {"81 3C 00", "91 40 5A"});
        // Unlike slotNoteSet, a live note keeps velocity 0 as a note-on (90) after the note-off.
        row("note live velocity 0 stays a note-on",
            [=](auto &f) { f.slotNoteLive(p, 1, 60, 62, 0); }, {"80 3C 00", "90 3E 00"});
        row("cc", [=](auto &f) { f.slotCC(p, 10, 7, 127); }, {"B9 07 7F"});
        row("bank as one packet", [=](auto &f) { f.slotBank(p, 16, 1, 2); }, {"BF 00 01 BF 20 02"});
        row("program", [=](auto &f) { f.slotProgram(p, 1, 5); }, {"C0 05"});
        row("pitch bend", [=](auto &f) { f.slotPitchBend(p, 1, 0, 64); }, {"E0 00 40"});
        row("aftertouch", [=](auto &f) { f.slotAftertouch(p, 3, 7); }, {"D2 07"});
        row("poly aftertouch", [=](auto &f) { f.slotPolyAftertouch(p, 4, 60, 33); }, {"A3 3C 21"});
        row("mmc stop", [=](auto &f) { f.slotMMC(p, 0, "Stop"); }, {"F0 7F 00 06 01 F7"});
        row("mmc punch out", [=](auto &f) { f.slotMMC(p, 127, "Punch Out"); },
            {"F0 7F 7F 06 07 F7"});
        row("mmc pause", [=](auto &f) { f.slotMMC(p, 16, "Pause"); }, {"F0 7F 10 06 08 F7"});
        row("mmc lower case sends nothing", [=](auto &f) { f.slotMMC(p, 127, "pause"); }, {});
        row("mmc unknown sends nothing", [=](auto &f) { f.slotMMC(p, 127, "Record"); }, {});
        // Counters and reversed ranges can bring values outside 0..127 this far.
        row("cc value above 127 is held to 127", [=](auto &f) { f.slotCC(p, 1, 200, 300); },
            {"B0 7F 7F"});
        row("negative data is held to 0", [=](auto &f) { f.slotPolyAftertouch(p, 1, -3, -1); },
            {"A0 00 00"});
        row("note set clamps", [=](auto &f) { f.slotNoteSet(p, 1, 128, 255); }, {"90 7F 7F"});
        row("note live clamps both notes", [=](auto &f) { f.slotNoteLive(p, 1, 140, 130, 500); },
            {"80 7F 00", "90 7F 7F"});
        row("bank clamps", [=](auto &f) { f.slotBank(p, 1, 128, -1); }, {"B0 00 7F B0 20 00"});
        row("program clamps", [=](auto &f) { f.slotProgram(p, 1, 1000); }, {"C0 7F"});
        row("pitch bend clamps", [=](auto &f) { f.slotPitchBend(p, 1, -1, 128); }, {"E0 00 7F"});
        row("aftertouch clamps", [=](auto &f) { f.slotAftertouch(p, 1, 129); }, {"D0 7F"});
        row("mmc id clamps", [=](auto &f) { f.slotMMC(p, 255, "Play"); }, {"F0 7F 7F 06 02 F7"});
    }
    // Every packet must carry a timestamp of 0 and the row's port exactly.
    void everyDestinationBuildsItsBytes()
    {
        QFETCH(Request, request);
        QFETCH(QStringList, expected);
        MidiFormatOutput formatter;
        Receiver receiver(formatter);
        request(formatter);
        QCOMPARE(receiver.packets, expected);
        for (quint64 stamp : receiver.timeStamps)
            QCOMPARE(stamp, quint64(0));
        for (const QString &port : receiver.ports)
            QCOMPARE(port, QString("Trevasko Share"));
    }

    // Ports are neither checked nor normalised: an empty name and a differently cased name reach
    // the receiver as given.
    void portPassesThroughUnchanged()
    {
        MidiFormatOutput formatter;
        Receiver receiver(formatter);
        formatter.slotCC("TRCOM Port 1", 1, 1, 1);
        formatter.slotCC("", 1, 1, 1);
        formatter.slotCC("trevasko share", 1, 1, 1);
        QCOMPARE(receiver.ports, QStringList({"TRCOM Port 1", "", "trevasko share"}));
    }

    void channelOutsideOneToSixteenSendsNothing_data()
    {
        QTest::addColumn<int>("channel");
        QTest::newRow("0") << 0;
        QTest::newRow("17") << 17;
        QTest::newRow("-1") << -1;
    }
    // The loop makes eight calls for each of x, y and x again, yet only two warnings result, one
    // per port. Channel 18 on x is a new pair and warns once more, while every call sends nothing.
    void channelOutsideOneToSixteenSendsNothing()
    {
        QFETCH(int, channel);
        MidiFormatOutput formatter;
        Receiver receiver(formatter);
        LogCapture lines;
        // A streaming source sends many; each port and channel warns once.
        for (const QString &port :
             {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("x")}) {
            formatter.slotNoteSet(port, channel, 60, 100);
            formatter.slotNoteLive(port, channel, 60, 62, 100);
            formatter.slotCC(port, channel, 1, 2);
            formatter.slotBank(port, channel, 1, 2);
            formatter.slotProgram(port, channel, 1);
            formatter.slotPitchBend(port, channel, 0, 64);
            formatter.slotAftertouch(port, channel, 1);
            formatter.slotPolyAftertouch(port, channel, 1, 2);
        }
        formatter.slotCC("x", 18, 1, 2);
        QVERIFY(receiver.packets.isEmpty());
        // Builds the exact warning line expected for a port and channel.
        const auto warning = [](const char *port, int channel) {
            return QString("WARNING: MIDI channel %1 is outside 1..16, messages to \"%2\" on it "
                           "are not sent")
                .arg(channel)
                .arg(QLatin1String(port));
        };
        QCOMPARE(lines.lines(),
                 QStringList({warning("x", channel), warning("y", channel), warning("x", 18)}));
    }
};

QTEST_GUILESS_MAIN(FormatterTest)
#include "tst_formatter.moc"
