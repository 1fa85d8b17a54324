/*
 * Tests MidiParse's sensor updates and SysExAssembler's reassembly of system-exclusive messages.
 * MidiParse reads only the start of a packet and emits signalUpdateSensor(cc, value) for a channel
 * 1 control change. SysExAssembler::feed takes a packet, a flag for whether non-system-exclusive
 * packets are handed on, one callback for each finished message and one for each handed-on packet.
 * Each message may span packets and is kept open between feed() calls, as inMessage() shows. The
 * tests cover restarts, real-time bytes, status bytes that cut a message short and the kMaxMessage
 * length bound.
 */
#include "device/MidiParse.h"
#include "device/SysExAssembler.h"

#include <QSignalSpy>
#include <QTest>

namespace {

MIDIPacket packetOf(const QByteArray &bytes)
{
    return MIDIPacket::fromBytes(reinterpret_cast<const quint8 *>(bytes.constData()),
                                 int(bytes.size()));
}

// Feeds byte strings as packets and records what comes out.
struct AssemblyRecord
{
    SysExAssembler assembler;
    QList<QByteArray> messages;
    QList<QByteArray> handedOn;

    // hosted defaults to true, which makes ordinary packets reach handedOn.
    void feed(const QByteArray &bytes, bool hosted = true)
    {
        assembler.feed(
            packetOf(bytes), hosted, [this](const QByteArray &m) { messages.append(m); },
            [this](const MIDIPacket &p) {
                handedOn.append(
                    QByteArray(reinterpret_cast<const char *>(p.data.data()), p.length));
            });
    }
};

} // namespace

class MidiParseTest : public QObject
{
    Q_OBJECT

private slots:
    void sensorUpdatesComeFromTheFirstChannelOneControlChange_data()
    {
        QTest::addColumn<QByteArray>("packet");
        QTest::addColumn<int>("updates");
        QTest::addColumn<int>("cc");
        QTest::addColumn<int>("value");
        // B0 is a channel 1 control change, so 0x28 gives cc 40 and 0x40 gives value 64.
        QTest::newRow("control change") << QByteArray::fromHex("B02840") << 1 << 40 << 64;
        QTest::newRow("note after it is not read")
            << QByteArray::fromHex("B02840903C7F") << 1 << 40 << 64;
        QTest::newRow("channel 2") << QByteArray::fromHex("B12840") << 0 << 0 << 0;
        QTest::newRow("too short") << QByteArray::fromHex("B028") << 0 << 0 << 0;
        // Only the packet's first message is read, so a control change after system-exclusive
        // bytes is ignored.
        QTest::newRow("sysex first") << QByteArray::fromHex("F07DF7B02840") << 0 << 0 << 0;
        QTest::newRow("note on") << QByteArray::fromHex("90287F") << 0 << 0 << 0;
        // A system-exclusive event may carry such bytes.
        QTest::newRow("status for a number") << QByteArray::fromHex("B09040") << 0 << 0 << 0;
        QTest::newRow("status for a value") << QByteArray::fromHex("B028F8") << 0 << 0 << 0;
    }
    void sensorUpdatesComeFromTheFirstChannelOneControlChange()
    {
        QFETCH(QByteArray, packet);
        QFETCH(int, updates);
        MidiParse parser;
        QSignalSpy spy(&parser, &MidiParse::signalUpdateSensor);
        const MIDIPacket p = packetOf(packet);
        parser.slotParsePacket(&p);
        // A null packet adds no update to the count.
        parser.slotParsePacket(nullptr);
        QCOMPARE(spy.size(), updates);
        if (updates) {
            QFETCH(int, cc);
            QFETCH(int, value);
            QCOMPARE(spy.at(0).at(0).toInt(), cc);
            QCOMPARE(spy.at(0).at(1).toInt(), value);
        }
    }

    void messagesAreAssembledAcrossPackets()
    {
        AssemblyRecord r;
        r.feed(QByteArray::fromHex("F0001B"));
        r.feed(QByteArray::fromHex("487A"));
        QVERIFY(r.assembler.inMessage());
        r.feed(QByteArray::fromHex("01F7"));
        // A finished message keeps both its F0 and F7, and none of its packets are handed on.
        QCOMPARE(r.messages, QList<QByteArray>{QByteArray::fromHex("F0001B487A01F7")});
        QVERIFY(r.handedOn.isEmpty());
        QVERIFY(!r.assembler.inMessage());
    }

    void channelPacketsAreHandedOnOnlyWhenAsked()
    {
        AssemblyRecord r;
        r.feed(QByteArray::fromHex("B02840"), true);
        r.feed(QByteArray::fromHex("B02841"), false);
        // Only the packet fed with hosted set to true reaches handedOn.
        QCOMPARE(r.handedOn, QList<QByteArray>{QByteArray::fromHex("B02840")});
        // A message and a stray end: the end closes nothing.
        r.feed(QByteArray::fromHex("F7"));
        // An F7 with no open message yields nothing.
        QVERIFY(r.messages.isEmpty());
    }

    void theAssemblyIsBounded()
    {
        AssemblyRecord r;
        // An F0 inside an open message starts it afresh.
        r.feed(QByteArray::fromHex("F00102F00304F7"));
        // Real-time bytes never enter the buffer.
        r.feed(QByteArray::fromHex("F005F806FEF7"));
        QCOMPARE(r.messages, (QList<QByteArray>{QByteArray::fromHex("F00304F7"),
                                                QByteArray::fromHex("F00506F7")}));

        // A channel status byte ends an unfinished message; its packet is an
        // ordinary one.
        r.messages.clear();
        r.feed(QByteArray::fromHex("F00102"));
        r.feed(QByteArray::fromHex("B02840"));
        // The trailing 03 F7 cannot complete the message, which the channel status already closed.
        r.feed(QByteArray::fromHex("03F7"));
        QVERIFY(r.messages.isEmpty());
        QCOMPARE(r.handedOn.value(0), QByteArray::fromHex("B02840"));
        // So does a system common one.
        r.feed(QByteArray::fromHex("F001F30203F7"));
        QVERIFY(r.messages.isEmpty());
        QCOMPARE(r.handedOn.last(), QByteArray::fromHex("F001F30203F7"));
    }

    void overlongMessagesAreDiscardedAndTheNextOneStillArrives()
    {
        const auto message = [](int length) {
            QByteArray bytes(length, 0x11);
            bytes[0] = char(0xF0);
            bytes[length - 1] = char(0xF7);
            return bytes;
        };
        AssemblyRecord r;
        // A message of exactly kMaxMessage bytes, fed in 256-byte slices, still comes out whole.
        const QByteArray longest = message(SysExAssembler::kMaxMessage);
        for (int i = 0; i < longest.size(); i += 256)
            r.feed(longest.mid(i, 256));
        QCOMPARE(r.messages.size(), 1);
        QCOMPARE(r.messages.first(), longest);

        r.messages.clear();
        QTest::ignoreMessage(QtWarningMsg,
                             "WARNING: Incoming SysEx longer than 4096 bytes discarded.");
        const QByteArray tooLong = message(SysExAssembler::kMaxMessage + 1);
        for (int i = 0; i < tooLong.size(); i += 256)
            r.feed(tooLong.mid(i, 256));
        QVERIFY(r.messages.isEmpty());
        // Once the overlong message is discarded, the assembler takes the next F0 as a fresh
        // start.
        r.feed(QByteArray::fromHex("F001F7"));
        QCOMPARE(r.messages, QList<QByteArray>{QByteArray::fromHex("F001F7")});
    }
};

QTEST_GUILESS_MAIN(MidiParseTest)
#include "tst_midiparse.moc"
