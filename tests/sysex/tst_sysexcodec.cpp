/*
 * Checks the SysEx codec on both sides: the encoder that buildPacket and repack drive through
 * midi_sx_* calls, and the byte-at-a-time receiver sx_process with its states. Messages built here
 * have an 18-byte header, then the payload in 8-byte groups of seven 7-bit bytes plus a byte of
 * their high bits, then F7. The payload is a type, a length field and a preamble checksum, then
 * each block followed by the next block's length field (0 after the last) and a checksum over
 * both. The payload is zero-padded to a multiple of seven. Decoded payloads are altered and
 * re-encoded with repack to reach the receiver's rejection paths.
 */
#include "SysExTestUtil.h"

#include "sysex/SysExCommands.h"

#include <QTest>

class TestSysExCodec : public QObject
{
    Q_OBJECT

private slots:
    // Receiver and completion state are global, so each test starts from sx_init with the flag
    // cleared.
    void init()
    {
        sx_init();
        sysex_completion_flag_clear();
    }

    void checksum_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("crc");
        // 0x29B1 is the usual check value for CRC-16 with start FFFF and polynomial 0x1021; the AB
        // row shows where this one departs.
        QTest::newRow("123456789") << QByteArray("123456789") << 0x29B1;
        QTest::newRow("four zeros") << hex("00000000") << 0x84C0;
        // A byte at or above 0x80 is widened as signed: standard E571 ^ EEF0.
        QTest::newRow("AB") << hex("AB") << 0x0B81;
        // These are the worked example's checksums: 0x08A5 for type 4 with length 5, and 0xFBAC
        // for block 01 followed by length field 0.
        QTest::newRow("type 4 preamble") << hex("00040005") << 0x08A5;
        QTest::newRow("type 9 preamble") << hex("0009000B") << 0xAB3A;
        QTest::newRow("block 01 + field 0") << hex("010000") << 0xFBAC;
    }
    void checksum()
    {
        QFETCH(QByteArray, data);
        QFETCH(int, crc);
        QCOMPARE(int(crc_of(reinterpret_cast<const unsigned char *>(data.constData()),
                            int(data.size()))),
                 crc);
    }

    void workedExample()
    {
        // The payload 00 04 00 05 08 A5 01, 00 00 FB AC plus three padding zeros fills two groups.
        // Each group's eighth byte holds the stripped high bits, bit i for byte i: A5 at index 5
        // gives 0x20, and FB and AC at 2 and 3 give 0x0C.
        const QByteArray message = buildPacket(4, {hex("01")});
        QCOMPARE(message.size(), 35);
        QCOMPARE(message, hex("F0 001B487A0100 00000000000000000000 01"
                              " 0004000508250120 00007B2C0000000C F7"));
    }

    // Every fixed message the device is sent comes out of the encoder byte
    // for byte.
    void fixedMessages_data()
    {
        QTest::addColumn<QByteArray>("constant");
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("block");
        auto row = [](const char *name, const unsigned char *c, int len, int type,
                      const char *block) {
            QTest::newRow(name) << QByteArray(reinterpret_cast<const char *>(c), len) << type
                                << hex(block);
        };
        row("standalone_off", _fw_standalone_off, 43, 9, "00030000000000");
        row("standalone_on", _fw_standalone_on, 43, 9, "00030100000000");
        row("nav_standalone_off", _fw_nav_standalone_off, 43, 9, "00090000000000");
        row("nav_standalone_on", _fw_nav_standalone_on, 43, 9, "00090100000000");
        row("nav_standalone_on_persist", _fw_nav_standalone_on_persist, 43, 9, "00090101000000");
        row("tether_on", _fw_tether_on, 43, 9, "00040100000000");
        row("tether_off", _fw_tether_off, 43, 9, "00040000000000");
        row("nav_tether_on", _fw_nav_tether_on, 43, 9, "00080100000200");
        row("nav_tether_off", _fw_nav_tether_off, 43, 9, "00080000000200");
        row("scenechange_on_persist", _fw_scenechange_on_persist, 43, 9, "00080101000000");
        row("scenechange_off_persist", _fw_scenechange_off_persist, 43, 9, "00080001000000");
        row("backlight_on", _backlight_on, 35, 4, "01");
        row("backlight_off", _backlight_off, 35, 4, "00");
    }
    void fixedMessages()
    {
        QFETCH(QByteArray, constant);
        QFETCH(int, type);
        QFETCH(QByteArray, block);
        QCOMPARE(buildPacket(type, {block}), constant);
        // sysex_command_length returns 0 for these copies though it returns 35 and 43 for the
        // arrays themselves, so it goes by which array it is handed rather than by its bytes.
        QCOMPARE(
            sysex_command_length(reinterpret_cast<const unsigned char *>(constant.constData())), 0);
    }

    void commandLengths()
    {
        QCOMPARE(sysex_command_length(_backlight_off), 35);
        QCOMPARE(sysex_command_length(_fw_nav_tether_off), 43);
        QCOMPARE(sysex_command_length(_fw_query_syx_trevasko), 67);
        QCOMPARE(int(sizeof _fw_query_syx_trevasko), 67);
    }

    void firmwareQuery()
    {
        // After the identification come zeros up to byte 57, the 01 byte, and one group carrying
        // type 0, length field 0, checksum 0x84C0 (the four-zeros row) and a padding zero; F7 ends
        // it.
        const QByteArray query(reinterpret_cast<const char *>(_fw_query_syx_trevasko), 67);
        QCOMPARE(query.left(6), hex("F0001B487A01"));
        QCOMPARE(query.mid(6, 51), QByteArray(51, '\0'));
        QCOMPARE(query.mid(57), hex("01 0000000004400030 F7"));
        // Type 0 has no handler on this side: read back, the query is
        // ignored without a word.
        ConsoleCapture console;
        // F7 is held back so the ignoring state can still be seen; type 0 draws no console output.
        for (char c : query.left(66))
            sx_process(nullptr, quint8(c));
        QVERIFY(sx_ignoring());
        QCOMPARE(sysex_completion_type(), 0);
        QVERIFY(console.text.isEmpty());
    }

    void padding_data()
    {
        QTest::addColumn<int>("blockLength");
        QTest::addColumn<int>("messageLength");
        QTest::addColumn<int>("paddingBytes");
        // preamble 6 + block + 4: a multiple of seven needs no padding.
        QTest::newRow("14 payload bytes") << 4 << 35 << 0;
        QTest::newRow("15 payload bytes") << 5 << 43 << 6;
        QTest::newRow("empty block") << 0 << 35 << 4;
    }
    void padding()
    {
        QFETCH(int, blockLength);
        QFETCH(int, messageLength);
        QFETCH(int, paddingBytes);
        const QByteArray message = buildPacket(6, {QByteArray(blockLength, '\x11')});
        QCOMPARE(message.size(), messageLength);
        const QByteArray payload = unpackPayload(message);
        QCOMPARE(payload.size(), 10 + blockLength + paddingBytes);
        QCOMPARE(payload.right(paddingBytes), QByteArray(paddingBytes, '\0'));
        // Every byte after the header, F7 aside, must stay below 0x80 to be SysEx data.
        for (int i = 18; i < message.size() - 1; ++i)
            QVERIFY(quint8(message[i]) < 0x80);
    }

    void twoBlocks()
    {
        const QByteArray first = hex("0102AB");
        const QByteArray second = hex("FF00");
        const QByteArray payload = unpackPayload(buildPacket(12, {first, second}));
        // Each length field is block length plus 4: 7 at offset 2 for the three-byte first block,
        // and 6 at offset 9, right after it, for the second.
        QCOMPARE(be16(payload, 2), 3 + 4);
        QCOMPARE(be16(payload, 6 + 3), 2 + 4);
        int type = 0;
        bool ok = false;
        const auto blocks = payloadBlocks(payload, &type, &ok);
        QVERIFY(ok);
        QCOMPARE(type, 12);
        QCOMPARE(blocks, (QList<QByteArray>{first, second}));
        // The second block's checksum starts afresh from FFFF.
        QCOMPARE(be16(payload, 6 + 3 + 4 + 2 + 2),
                 int(crc_of(reinterpret_cast<const unsigned char *>("\xFF\x00\x00\x00"), 4)));
    }

    // Round trip through the receiver, one byte at a time, with the block
    // checksum of a byte above 0x80 computed the device's way.
    void receiveIdentityRoundTrip()
    {
        // buildPacket seals the 0xAB byte with the same signed widening the receiver uses, so the
        // block is accepted.
        QByteArray block = identityBlock(0x43, "....", "ver\xAB");
        const QByteArray message = buildPacket(5, {block});
        FirmwareStatus status;
        feed(nullptr, &status, message);
        QCOMPARE(status.build, 67);
        QCOMPARE(QByteArray(status.version), QByteArray("ver\xAB"));
        QCOMPARE(sysex_completion_type(), 0);
        // After F7 the receiver is back in SX_IDLE.
        QCOMPARE(sx_state(), SX_IDLE);
    }

    // A message handed over in pieces (as the device link assembles it from
    // several packet lists) is read exactly like one handed over whole.
    void splitMessage()
    {
        const QByteArray message = buildPacket(5, {identityBlock(0x44, ".B..", "split", 60)});
        FirmwareStatus status;
        // Nothing is recorded while the block is still incomplete, even across the piece
        // boundaries.
        feed(nullptr, &status, message.left(5));
        feed(nullptr, &status, message.mid(5, 40));
        QCOMPARE(status.build, 0);
        feed(nullptr, &status, message.mid(45));
        QCOMPARE(status.build, 68);
        // ".B.." gives error 2, as in the identity tests.
        QCOMPARE(status.error, 2);
        QCOMPARE(QByteArray(status.version), QByteArray("split"));
    }

    void standardChecksumRejected()
    {
        // The same block sealed with the standard CCITT step is refused.
        const QByteArray block = identityBlock(0x43, "....", "\xAB\xAB");
        QByteArray message = buildPacket(5, {block});
        QByteArray payload = unpackPayload(message);
        auto standard = [](const QByteArray &data) {
            quint16 crc = 0xFFFF;
            for (char ch : data) {
                crc ^= quint16(quint8(ch)) << 8;
                for (int i = 0; i < 8; ++i)
                    crc = (crc & 0x8000) ? quint16((crc << 1) ^ 0x1021) : quint16(crc << 1);
            }
            return crc;
        };
        // Over 0xAB bytes the unsigned widening of the standard step gives a different checksum
        // for the block and its following length field; that value overwrites the checksum slot.
        const quint16 wrong = standard(payload.mid(6, block.size() + 2));
        QVERIFY(wrong != be16(payload, 6 + block.size() + 2));
        payload[6 + block.size() + 2] = char(wrong >> 8);
        payload[6 + block.size() + 3] = char(wrong & 0xFF);
        FirmwareStatus status;
        // Leaving off F7 keeps the receiver in the ignoring state it fell into rather than
        // returning it to idle.
        feed(nullptr, &status, withoutEnd(repack(payload)));
        QCOMPARE(status.build, 0);
        QVERIFY(sx_ignoring());
    }

    void ignoredMessages_data()
    {
        QTest::addColumn<QByteArray>("message");
        QByteArray good = buildPacket(5, {identityBlock(0x43, "....", "x")});
        // Each row breaks one thing in a good identity packet: an identification byte, an
        // unhandled type, a status byte inside the data, or an early F7. Every row must leave the
        // record zero and print nothing.
        QByteArray badId = good;
        badId[4] = char(0x7B);
        QTest::newRow("identification 7B") << badId;
        QByteArray badId2 = good;
        badId2[5] = char(0x02);
        QTest::newRow("identification 02") << badId2;
        QTest::newRow("type 13") << buildPacket(13, {identityBlock(0x43, "....", "x")});
        QTest::newRow("type 3") << buildPacket(3, {identityBlock(0x43, "....", "x")});
        QByteArray cut = good;
        cut.insert(40, char(0xB0)); // a status byte ends the message
        QTest::newRow("cut by status byte") << cut;
        QTest::newRow("cut by F7") << good.left(50) + hex("F7");
    }
    void ignoredMessages()
    {
        QFETCH(QByteArray, message);
        ConsoleCapture console;
        FirmwareStatus status;
        feed(nullptr, &status, message);
        QCOMPARE(status.build, 0);
        QVERIFY(console.text.isEmpty());
    }

    void corruptedPreamble()
    {
        // Flipping a bit of the preamble checksum is reported on the console as exactly "bad crc".
        QByteArray payload = unpackPayload(buildPacket(5, {identityBlock(0x43, "....", "x")}));
        payload[5] = char(payload[5] ^ 1);
        ConsoleCapture console;
        FirmwareStatus status;
        feed(nullptr, &status, repack(payload));
        QCOMPARE(console.text, QString("bad crc"));
        QCOMPARE(status.build, 0);
    }

    void corruptedBlockRecordsNothing()
    {
        QByteArray payload = unpackPayload(buildPacket(5, {identityBlock(0x43, "....", "x")}));
        // Changing a block byte after sealing breaks the block checksum, so the receiver turns to
        // ignoring and records nothing.
        payload[6 + 3] = char(0x44);
        FirmwareStatus status;
        feed(nullptr, &status, withoutEnd(repack(payload)));
        QCOMPARE(status.build, 0);
        QVERIFY(sx_ignoring());
    }

    void shortLengthFieldIgnored_data()
    {
        QTest::addColumn<int>("field");
        QTest::newRow("1") << 1;
        QTest::newRow("2") << 2;
        QTest::newRow("3") << 3;
    }
    void shortLengthFieldIgnored()
    {
        QFETCH(int, field);
        // Lengths 1 to 3 are below the 4 that even an empty block needs, so the packet is ignored
        // despite a valid preamble checksum.
        QByteArray payload = hex("0005");
        payload.append(char(0));
        payload.append(char(field));
        const quint16 crc = crc_of(reinterpret_cast<const unsigned char *>(payload.constData()), 4);
        payload.append(char(crc >> 8));
        payload.append(char(crc & 0xFF));
        payload.append(QByteArray(20, '\x01'));
        FirmwareStatus status;
        feed(nullptr, &status, withoutEnd(repack(payload)));
        QVERIFY(sx_ignoring());
        QCOMPARE(status.build, 0);
    }

    void packetWithoutBlocks()
    {
        // Length field 0 with a valid checksum means no blocks: the receiver returns to
        // SX_PACKET_SEARCH and raises no completion.
        QByteArray payload = hex("00050000");
        const quint16 crc = crc_of(reinterpret_cast<const unsigned char *>(payload.constData()), 4);
        payload.append(char(crc >> 8));
        payload.append(char(crc & 0xFF));
        const QByteArray message = repack(payload);
        for (char c : message.left(message.size() - 1))
            sx_process(nullptr, quint8(c));
        QCOMPARE(sx_state(), SX_PACKET_SEARCH);
        QCOMPARE(sysex_completion_type(), 0);
    }

    // A preamble and the first data byte share a group: the data byte is
    // consumed as soon as the group is complete (the worked example's
    // single-byte block is exactly that).
    void dataInPreambleGroup()
    {
        const QByteArray message = buildPacket(12, {QByteArray("A")});
        ConsoleCapture console;
        // The 18 header bytes and the first group bring preamble bytes 0 to 5 and 'A' together, so
        // SX_DATA is reached with 'A' already stored.
        for (int i = 0; i < 18 + 8; ++i)
            sx_process(nullptr, quint8(message[i]));
        QCOMPARE(sx_state(), SX_DATA);
        QCOMPARE(get_sysex_debug()[0], quint8('A'));
        FirmwareStatus status;
        feed(nullptr, &status, message.mid(18 + 8));
        QCOMPARE(console.text, QString("hw debug: A"));
    }

    // The receive buffer holds 200 bytes: a longer block is checked whole
    // but stored only as far as it fits, and the text is read no further.
    void longBufferedBlockBounded()
    {
        QByteArray text(300, 'x');
        // The y at 150 shows that the stored bytes keep their positions within the first 200.
        text[150] = 'y';
        ConsoleCapture console;
        FirmwareStatus status;
        feed(nullptr, &status, buildPacket(12, {text}));
        QCOMPARE(console.text, QString("hw debug: ") + QString(text.left(200)));
        QCOMPARE(sysex_received_length(), 200);
    }

    void encoderOverflow()
    {
        midi_sx_header(1, 0, 0);
        QVERIFY(!midi_sx_overflowed());
        // Filling to 49999 bytes is allowed; the overflow is flagged only when close would add F7
        // beyond that, and the length then stays 49999.
        midi_buffer_put_nulls(kSysExMaxMessageLength - kSysExHeaderLength);
        QCOMPARE(midi_sx_length(), 49999);
        QVERIFY(!midi_sx_overflowed());
        midi_sx_close();
        QCOMPARE(midi_sx_length(), 49999);
        QVERIFY(midi_sx_overflowed());
        // A new header clears the flag and restarts the message at 17 bytes.
        midi_sx_header(1, 0, 0);
        QVERIFY(!midi_sx_overflowed());
        QCOMPARE(midi_sx_length(), 17);
    }

private:
    // Drops the trailing F7 so the receiver stays in whatever state the message body left it in.
    static QByteArray withoutEnd(const QByteArray &message)
    {
        return message.left(message.size() - 1);
    }

    static QByteArray repack(const QByteArray &payload)
    {
        // Lays the payload out like buildPacket's messages: a 17-byte header plus the 01 byte make
        // the 18, a fresh chunk starts the groups, flush finishes the last group, and close adds
        // F7.
        midi_sx_header(1, 0, 0);
        midi_buffer_put_core(0x01);
        midi_chunk_init();
        for (char c : payload)
            midi_sx_encode_char(quint8(c));
        midi_sx_flush();
        midi_sx_close();
        return currentMessage();
    }
};

QTEST_GUILESS_MAIN(TestSysExCodec)
#include "tst_sysexcodec.moc"
