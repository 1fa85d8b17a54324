/*
 * Checks how the receiver turns a type-5 identity packet into a FirmwareStatus record. It also
 * covers the type-12 debug text path, the reply accessor and the build compatibility check. Each
 * case builds a message with buildPacket and identityBlock, pushes it through feed into either an
 * ImageContext's device record or a standalone FirmwareStatus, then reads build, error and version
 * back. The receiver and the completion flag are global, so init resets both before every test
 * function.
 */
#include "SysExTestUtil.h"

#include <QTest>

class TestFirmwareIdentity : public QObject
{
    Q_OBJECT

private slots:
    // Receiver state and the completion flag outlive a test function, so each one starts from
    // sx_init with a cleared flag and nothing left from a previous case can leak in.
    void init()
    {
        sx_init();
        sysex_completion_flag_clear();
    }

    // The four flag characters stand for bytes 8 to 11 of the block, with B marking a set byte;
    // outside build 4, error is the one-based position of the first B, so ".B.." gives 2 and
    // "BBBB" gives 1.
    void identity_data()
    {
        QTest::addColumn<QByteArray>("block");
        QTest::addColumn<int>("build");
        QTest::addColumn<int>("error");
        QTest::addColumn<QByteArray>("version");
        // For build 4 the version is VG and the text is not used; a B at byte 10 gives error 1, at
        // byte 11 gives 2, and a B at byte 8 alone leaves 0.
        QTest::newRow("build 4 is VG whatever the text")
            << identityBlock(4, "....", "ignored text") << 4 << 0 << QByteArray("VG");
        QTest::newRow("build 4, B at byte 10")
            << identityBlock(4, "..B.", "") << 4 << 1 << QByteArray("VG");
        QTest::newRow("build 4, B at byte 11")
            << identityBlock(4, "...B", "") << 4 << 2 << QByteArray("VG");
        QTest::newRow("build 4, B at byte 8 only")
            << identityBlock(4, "B...", "") << 4 << 0 << QByteArray("VG");
        // The version keeps at most 19 characters, so a 23-character text is cut after S.
        QTest::newRow("19 characters") << identityBlock(0x43, "....", "ABCDEFGHIJKLMNOPQRSTUVW")
                                       << 67 << 0 << QByteArray("ABCDEFGHIJKLMNOPQRS");
        QTest::newRow("text ends at 0") << identityBlock(0x44, "....", QByteArray("1.2\0junk", 8))
                                        << 68 << 0 << QByteArray("1.2");
        QTest::newRow("B second") << identityBlock(0x43, ".B..", "v") << 67 << 2 << QByteArray("v");
        QTest::newRow("four B") << identityBlock(0x43, "BBBB", "v") << 67 << 1 << QByteArray("v");
        QTest::newRow("B fourth") << identityBlock(0x43, "...B", "v") << 67 << 4 << QByteArray("v");
        QTest::newRow("no B") << identityBlock(0x43, "bbbb", "v") << 67 << 0 << QByteArray("v");
        // The build field is read big-endian, 0x12 then 0x34 giving 4660; an empty text leaves the
        // version empty.
        QTest::newRow("big-endian build")
            << identityBlock(0x1234, "....", "") << 0x1234 << 0 << QByteArray();
        // Read only as far as received: a 15-byte block gives 3 characters.
        QTest::newRow("short text block")
            << identityBlock(0x43, "....", "abcdef", 15) << 67 << 0 << QByteArray("abc");
    }
    void identity()
    {
        QFETCH(QByteArray, block);
        QFETCH(int, build);
        QFETCH(int, error);
        QFETCH(QByteArray, version);
        // A full context is used so the test can also show that the identity lands in device and
        // leaves file at zero.
        ImageContext *context = trevasko_init();
        feed(context, &context->device, buildPacket(5, {block}));
        QCOMPARE(context->device.build, build);
        QCOMPARE(context->device.error, error);
        QCOMPARE(QByteArray(context->device.version), version);
        QCOMPARE(context->file.build, 0);
        // Recording an identity raises no completion type.
        QCOMPARE(sysex_completion_type(), 0);
        trevasko_free(context);
    }

    // Bytes 8..11 must have arrived before anything is recorded.
    void blockTooShortForIdentity()
    {
        ConsoleCapture console;
        FirmwareStatus status;
        // The fourth argument caps the block at 11 bytes, one short of the flag at byte 11, so the
        // record stays zero and a warning is printed.
        feed(nullptr, &status, buildPacket(5, {identityBlock(0x43, "BBBB", "", 11)}));
        QCOMPARE(status.build, 0);
        QCOMPARE(QByteArray(status.version), QByteArray());
        QVERIFY(console.text.startsWith("WARNING: "));
    }

    void lastGoodIdentityWins()
    {
        // A type-6 packet sits between the identities and must not disturb the record; the third
        // identity is damaged, so only the second counts.
        QByteArray file = buildPacket(5, {identityBlock(0x41, "....", "first")});
        file += buildPacket(6, {QByteArray(40, '\x7F')});
        file += buildPacket(5, {identityBlock(0x42, "....", "second")});
        QByteArray corrupt = buildPacket(5, {identityBlock(0x43, "....", "third")});
        // Flipping the low bit of one encoded byte makes the third packet fail its check, so the
        // build stays at the second packet's 0x42 instead of being cleared or overwritten.
        corrupt[30] = char(corrupt[30] ^ 0x01);
        file += corrupt;
        FirmwareStatus status;
        feed(nullptr, &status, file);
        QCOMPARE(status.build, 0x42);
        QCOMPARE(QByteArray(status.version), QByteArray("second"));
    }

    void noIdentityLeavesRecordZero()
    {
        FirmwareStatus status;
        // A well-formed type-6 packet leaves the identity fields at their zeroed start.
        feed(nullptr, &status, buildPacket(6, {QByteArray(10, '\x01')}));
        QCOMPARE(status.build, 0);
        QCOMPARE(status.version[0], '\0');
    }

    void debugText()
    {
        ConsoleCapture console;
        FirmwareStatus status;
        // Type-12 text is printed after a "hw debug: " prefix up to its first zero byte, and it
        // sets no completion type.
        feed(nullptr, &status, buildPacket(12, {QByteArray("hello\0rest", 10)}));
        QCOMPARE(console.text, QString("hw debug: hello"));
        QCOMPARE(sysex_completion_type(), 0);
    }

    void statusGetCopiesOnlyAReply()
    {
        // With a debug completion pending, fw_status_get returns that type and leaves build at -5,
        // and fw_process_midi(nullptr) returns false; the flag is cleared afterwards for later
        // tests.
        sysex_set_completion(SX_COMPLETE_DEBUG);
        std::int32_t build = -5;
        QCOMPARE(fw_status_get(&build, nullptr, nullptr), int(SX_COMPLETE_DEBUG));
        QCOMPARE(build, -5);
        QVERIFY(!fw_process_midi(nullptr));
        sysex_completion_flag_clear();
    }

    void compatibleBuilds_data()
    {
        QTest::addColumn<int>("build");
        QTest::addColumn<bool>("compatible");
        // Only 67 and 68 pass; the builds on either side and a negative build are refused.
        QTest::newRow("66") << 66 << false;
        QTest::newRow("67") << 67 << true;
        QTest::newRow("68") << 68 << true;
        QTest::newRow("69") << 69 << false;
        QTest::newRow("-1") << -1 << false;
    }
    void compatibleBuilds()
    {
        QFETCH(int, build);
        QFETCH(bool, compatible);
        QCOMPARE(firmware_compatable(build), compatible);
    }
};

QTEST_GUILESS_MAIN(TestFirmwareIdentity)
#include "tst_firmwareidentity.moc"
