/*
 * Checks how MidiStreamParser cuts a raw MIDI byte stream into one packet per message, both in one
 * shot through split and incrementally through feed on a parser object that keeps partial state
 * between calls. The table rows pin the rules for running status, real-time bytes, stray data
 * bytes and sysex, while the last two tests show a message or a long sysex carried across several
 * feeds.
 */
#include "midi/MidiStreamParser.h"

#include <QTest>

class TestMidiStreamParser : public QObject
{
    Q_OBJECT

private:
    // Renders each packet as spaced uppercase hex, so bytes B0 28 40 become "B0 28 40" and packet
    // lists compare as readable strings; only the first length bytes of each packet's data are
    // used.
    static QStringList hexPackets(const MIDIPacketList &packets)
    {
        QStringList out;
        for (const MIDIPacket &packet : packets)
            out.append(QByteArray(reinterpret_cast<const char *>(packet.data.data()), packet.length)
                           .toHex(' ')
                           .toUpper());
        return out;
    }

private slots:
    void splitsIntoMessages_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QStringList>("packets");

        QTest::newRow("two messages in one packet")
            << QByteArray::fromHex("B02840903C7F") << QStringList{"B0 28 40", "90 3C 7F"};
        // A single 90 status byte is followed by three note and velocity pairs, and each pair
        // comes out with the status repeated, giving three 3-byte packets.
        QTest::newRow("running status written out")
            << QByteArray::fromHex("903C7F3D7F3E00")
            << QStringList{"90 3C 7F", "90 3D 7F", "90 3E 00"};
        QTest::newRow("two-byte messages")
            << QByteArray::fromHex("C005D040") << QStringList{"C0 05", "D0 40"};
        // The F8 arriving between B0 and its data bytes is emitted at once as its own packet, and
        // the control change around it still completes afterwards.
        QTest::newRow("real-time inside a message")
            << QByteArray::fromHex("B0F8287F") << QStringList{"F8", "B0 28 7F"};
        QTest::newRow("data without status dropped")
            << QByteArray::fromHex("2840B0017F") << QStringList{"B0 01 7F"};
        // B0 28 is still waiting for its last data byte when C0 arrives, so it is discarded rather
        // than emitted short.
        QTest::newRow("unfinished message cut by a status")
            << QByteArray::fromHex("B028C001") << QStringList{"C0 01"};
        QTest::newRow("stray F7 and undefined bytes dropped")
            << QByteArray::fromHex("F7F4F5B0017F") << QStringList{"B0 01 7F"};
        // After F3 05 there is no running status left to reuse, so the trailing 28 40 is dropped.
        QTest::newRow("system common cancels running status")
            << QByteArray::fromHex("903C7FF3052840") << QStringList{"90 3C 7F", "F3 05"};
        QTest::newRow("sysex then channel message")
            << QByteArray::fromHex("F0010203F7B0287F") << QStringList{"F0 01 02 03 F7", "B0 28 7F"};
        // A sysex with no F7 is closed by the next status byte and emitted as far as it got.
        QTest::newRow("sysex ended by a status")
            << QByteArray::fromHex("F00102B0287F") << QStringList{"F0 01 02", "B0 28 7F"};
    }

    void splitsIntoMessages()
    {
        QFETCH(QByteArray, input);
        QFETCH(QStringList, packets);
        QCOMPARE(hexPackets(MidiStreamParser::split(input)), packets);
    }

    void longSysexComesInFragmentsAcrossFeeds()
    {
        QByteArray message(600, '\x11');
        message[0] = char(0xF0);
        message[599] = char(0xF7);

        MidiStreamParser parser;
        MIDIPacketList packets;
        // Fed in odd fragments, as a device would deliver it.
        parser.feed(message.left(100), packets);
        parser.feed(message.mid(100, 300), packets);
        parser.feed(message.mid(400), packets);

        // Fragments end at 256 bytes and with what has arrived.
        QList<int> lengths;
        for (const MIDIPacket &packet : packets)
            lengths.append(packet.length);
        // Feeds of 100, 300 and 200 bytes: the first and last pass through whole, while the
        // 300-byte feed is cut into 256 and 44, so the lengths sum back to 600.
        QCOMPARE(lengths, (QList<int>{100, 256, 44, 200}));
        QByteArray joined;
        for (const MIDIPacket &packet : packets)
            joined.append(reinterpret_cast<const char *>(packet.data.data()), packet.length);
        QCOMPARE(joined, message);
    }

    void messageSplitAcrossFeedsIsJoined()
    {
        MidiStreamParser parser;
        MIDIPacketList packets;
        parser.feed(QByteArray::fromHex("B0"), packets);
        // B0 and 28 alone are not a complete message, so nothing is emitted until the third byte
        // arrives on a later feed.
        parser.feed(QByteArray::fromHex("28"), packets);
        QVERIFY(packets.isEmpty());
        parser.feed(QByteArray::fromHex("40"), packets);
        QCOMPARE(hexPackets(packets), QStringList{"B0 28 40"});
    }
};

QTEST_GUILESS_MAIN(TestMidiStreamParser)
#include "tst_midistreamparser.moc"
