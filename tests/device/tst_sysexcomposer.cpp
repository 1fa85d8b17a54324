/*
 * Checks the composer that turns a preset list and a settings document into device statements and
 * images, and that reads the firmware file and identity replies. Helpers from SysExTestUtil frame
 * and unpack packets. Sends are captured through signalSendSysEx: texts() reduces statements to
 * strings for comparison, and presetRecords() with poolText() read names back out of a sent
 * presets image. Each test gets its own contents directory with no firmware file, so a test that
 * needs one writes it before constructing a SysExComposer.
 */
#include "../sysex/SysExTestUtil.h"

#include "device/SysExComposer.h"
#include "core/ResourcePaths.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {
// One captured signalSendSysEx emission; the bytes are copied out of the raw pointer inside the
// handler, so they stay readable after the emission returns.
struct Sent
{
    QString id;
    QByteArray bytes;
    QString destination;
};

// Turns each statement into the text statementText gives it, so whole runs of statements can be
// compared as a QStringList.
QStringList texts(const QList<AttributeStatement> &statements)
{
    QStringList out;
    for (const auto &s : statements)
        out << SysExComposer::statementText(s);
    return out;
}

// Puts the given settings under "Global" beside one more top-level entry, so the composer reads a
// document with more than the Global section in it.
QVariantMap settingsDocument(const QVariantMap &global)
{
    return {{QStringLiteral("Global"), global}, {QStringLiteral("Other"), 1}};
}

// The preset record blocks of a presets image.
QList<QByteArray> presetRecords(const QByteArray &image)
{
    // payloadBlocks reports the block type and success through these two out-parameters; the type
    // is not used here.
    int type = 0;
    bool ok = false;
    QList<QByteArray> blocks = payloadBlocks(unpackPayload(image), &type, &ok);
    // A payload that fails to unpack, or has no blocks, yields an empty list, so a caller's record
    // count check fails instead of indexing into nothing.
    if (!ok || blocks.isEmpty())
        return {};
    // The first block comes before the preset records, so it is dropped and index 0 is the first
    // preset.
    blocks.removeFirst();
    return blocks;
}

QByteArray poolText(const QByteArray &record, int offset)
{
    // The big-endian 16-bit value at byte 9 is where the record's text pool starts.
    const int pool = be16(record, 9);
    // QByteArray(const char *) reads up to the first NUL, so this returns one pool string. For
    // example, with the pool at 200 and an offset of 4, it returns the text starting at byte 204.
    return QByteArray(record.constData() + pool + offset);
}

QByteArray syxFile(const QList<QByteArray> &identityBlocks)
{
    // The identity packets sit between a leading type-6 packet and a trailing type-7 packet of
    // filler bytes, so the composer has to find the identity among other messages.
    QByteArray file = buildPacket(6, {QByteArray(30, '\x55')});
    for (const QByteArray &block : identityBlocks)
        file += buildPacket(5, {block});
    file += buildPacket(7, {QByteArray(100, '\x22')});
    return file;
}
} // namespace

class TestSysExComposer : public QObject
{
    Q_OBJECT

    QTemporaryDir contents;

    // Writes Resources/Trevasko.syx under the temporary contents directory. The QVERIFY here only
    // ends this helper if the open fails, so the calling test goes on and fails on its own checks.
    void writeFirmware(const QByteArray &bytes)
    {
        QDir(contents.path()).mkpath(QStringLiteral("Resources"));
        QFile f(contents.filePath(QStringLiteral("Resources/Trevasko.syx")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

private slots:
    void init()
    {
        // Set before every test, so each composer built afterwards resolves Resources/Trevasko.syx
        // inside the temporary directory.
        ResourcePaths::setContentsDirOverride(contents.path());
        // Removes the file a previous test wrote, so that firmwareMissing and the tests that write
        // nothing start with no firmware.
        QFile::remove(contents.filePath(QStringLiteral("Resources/Trevasko.syx")));
    }
    void cleanupTestCase() { ResourcePaths::setContentsDirOverride({}); }

    void statementOrder()
    {
        // Settings with no multiplekeymode entry: keylockoutmode alone gives "set Key_Mode 0", and
        // ProgramChangeInput is emitted with 16 even though no entry supplies it.
        QVariantMap global{{"sensorresponse_checkbox", 2},
                           {"global_gain", 1.5},
                           {"keylockoutmode", true},
                           {"backlighting_enable", true},
                           {"key1_settings_xdead", 11},
                           {"key10_settings_offthresh", 7},
                           {"nav_north_settings_onthresh", 30},
                           {"nav_settings_yaccel", 4}};
        QVariantMap preset{{"preset_displayname", "SHOW"},
                           {"1_key_name", "1KEY"},
                           {"1_key_prefix", "P1"},
                           {"1_key_displaymode", "Immed Param"},
                           {"key1_modline1_enable", true},
                           {"key1_modline1_source", "Pressure Live"},
                           {"key1_modline1_gain", 2.0},
                           {"key1_modline1_offset", -1.0},
                           {"key1_modline1_table", "Linear"},
                           {"key1_modline1_min", 0},
                           {"key1_modline1_max", 127},
                           {"key1_modline1_slew", 20},
                           {"key1_modline1_destination", "CC"},
                           {"key1_modline1_cc", 7},
                           {"key1_modline1_channel", 2},
                           {"key1_modline1_note", 60},
                           {"key1_modline1_device", "TRCOM Port 1"},
                           {"key1_modline1_ledred", "Off"},
                           {"key1_modline1_ledgreen", "True"},
                           {"key1_modline1_displaylinked", true},
                           {"nav_modlinemode", 1},
                           {"nav_name", "NAV"},
                           {"nav_displaymode", "Always"},
                           {"nav_prefix", "NP"},
                           {"nav_modline1_source", "Nav Y Inc-Dec"},
                           {"nav_modline1_destination", "Program"}};
        const QStringList s =
            texts(SysExComposer::composeStatements({preset}, settingsDocument(global)));

        // Five global statements come first, then one seven-statement block per key: a "set key
        // keynum N" header followed by six sensor settings.
        const QStringList head{"set Key_Response 2",
                               "set Global_Gain 1.5f",
                               "set Key_Mode 0",
                               "set EL_Mode 0",
                               "set ProgramChangeInput 16",
                               "set key keynum 1",
                               "set Dead_X 11",
                               "set Accel_X 0",
                               "set Dead_Y 0",
                               "set Accel_Y 0",
                               "set On_Sens 0",
                               "set Off_Sens 0",
                               "set key keynum 2"};
        QCOMPARE(s.mid(0, head.size()), head);
        // Index 5 + 9·7 + 6 = 74 skips the five globals and keys 1–9, then goes six statements
        // into key 10's block, where Off_Sens is, so key10_settings_offthresh 7 lands here.
        QCOMPARE(s[5 + 9 * 7 + 6], QString("set Off_Sens 7"));
        // The nav settings block starts after ten seven-statement key blocks, at index 75. It
        // holds a header, eight thresholds and Accel_Y, and "preset 0" follows at index 85.
        const int nav = 5 + 70;
        QCOMPARE(
            s.mid(nav, 11),
            (QStringList{"set key \"nav\"", "set North_On_Thresh 30", "set North_Off_Thresh 0",
                         "set South_On_Thresh 0", "set South_Off_Thresh 0", "set East_On_Thresh 0",
                         "set East_Off_Thresh 0", "set West_On_Thresh 0", "set West_Off_Thresh 0",
                         "set Accel_Y 4", "preset 0"}));
        const int p = nav + 10;
        // Key statements give floats an f suffix (2.0 → "2f") and booleans as 1 or 0. A CC
        // destination sends Control_Number and Channel but not the note, even though
        // key1_modline1_note is set. Unset modline 2 starts with "On 0" and an empty Source.
        const QStringList key1{"preset 0",
                               "set Scene_Name \"SHOW\"",
                               "key 1",
                               "set Key_Name \"1KEY\"",
                               "set Prefix_Name \"P1\"",
                               "set Display_Mode 4",
                               "set Modline 1",
                               "set On 1",
                               "set Source \"Pressure Live\"",
                               "set Gain 2f",
                               "set Offset -1f",
                               "set Table \"Linear\"",
                               "set Min 0",
                               "set Max 127",
                               "set Slew 20",
                               "set Destination \"CC\"",
                               "set Control_Number 7",
                               "set Channel 2",
                               "set Device \"TRCOM Port 1\"",
                               "set LED_Menu_Red \"Off\"",
                               "set LED_Menu_Green \"True\"",
                               "set Display_Linked 1",
                               "set Modline 2",
                               "set On 0",
                               "set Source \"\""};
        QCOMPARE(s.mid(p, key1.size()), key1);
        // Key 2 has an empty display mode: no statement.
        const int key2 = int(s.indexOf("key 2"));
        QCOMPARE(s.mid(key2, 4), (QStringList{"key 2", "set Key_Name \"\"", "set Prefix_Name \"\"",
                                              "set Modline 1"}));
        const int navPreset = int(s.indexOf("key 11"));
        // The nav pad is "key 11". Nav_Modline_Mode comes first and Display_Mode comes before
        // Prefix_Name, the reverse of the key order. Spaces in the source become underscores
        // ("Nav_Y_Inc-Dec").
        QCOMPARE(s.mid(navPreset, 9),
                 (QStringList{"key 11", "set Nav_Modline_Mode 1", "set Key_Name \"NAV\"",
                              "set Display_Mode 1", "set Prefix_Name \"NP\"", "set Modline 1",
                              "set On 0", "set Source \"Nav_Y_Inc-Dec\"", "set Gain 0f"}));
        // Nav rows send no LED statements; a Program destination sends the channel.
        QCOMPARE(s.mid(navPreset + 14, 5),
                 (QStringList{"set Destination \"Program\"", "set Channel 0", "set Device \"\"",
                              "set Display_Linked 0", "set Modline 2"}));
        QCOMPARE(s.last(), QString("download"));
        // Ten keys of three statements and six 14-statement rows, key 1 with a
        // display mode and two CC parameters; the nav pad with five and six
        // 12-statement rows, one with a channel; "download".
        QCOMPARE(s.size(), p + 2 + (10 * (3 + 6 * 14) + 1 + 2) + (5 + 6 * 12 + 1) + 1);
    }

    void navSourceShownInDoubleQuotesOnTheConsole()
    {
        // ignoreMessage both hides the debug line and fails the test if it is not printed. The
        // logged source keeps its spaces, unlike the underscored statement text.
        QTest::ignoreMessage(QtDebugMsg, "nav source \"Nav Y Inc-Dec\"");
        SysExComposer::composeStatements({{{"nav_modline1_source", "Nav Y Inc-Dec"}}},
                                         settingsDocument({}));
    }

    void keyMode_data()
    {
        QTest::addColumn<bool>("adjacent");
        QTest::addColumn<bool>("lockout");
        QTest::addColumn<bool>("multiple");
        QTest::addColumn<QString>("statement");
        // Lockout with multiple also set gives 0, multiple alone gives 1, and any row with
        // adjacent set, or with all three off, gives no Key_Mode statement.
        QTest::newRow("lockout") << false << true << true << "set Key_Mode 0";
        QTest::newRow("multiple") << false << false << true << "set Key_Mode 1";
        QTest::newRow("adjacent") << true << true << false << "";
        QTest::newRow("none") << false << false << false << "";
    }
    void keyMode()
    {
        QFETCH(bool, adjacent);
        QFETCH(bool, lockout);
        QFETCH(bool, multiple);
        QFETCH(QString, statement);
        const QStringList s = texts(SysExComposer::composeStatements(
            {}, settingsDocument({{"adjacentkeymode", adjacent},
                                  {"keylockoutmode", lockout},
                                  {"multiplekeymode", multiple}})));
        // filter collects every statement containing Key_Mode, so a duplicate statement would fail
        // the comparison as well as a wrong one.
        const QStringList modes = s.filter("Key_Mode");
        QCOMPARE(modes, statement.isEmpty() ? QStringList() : QStringList{statement});
    }

    void backlight_data()
    {
        QTest::addColumn<QVariant>("enable");
        QTest::addColumn<QString>("statement");
        QTest::newRow("true") << QVariant(true) << "set EL_Mode 0";
        QTest::newRow("false") << QVariant(false) << "set EL_Mode 1";
        // A missing backlighting_enable gives the same EL_Mode 1 as an explicit false, and exactly
        // one EL_Mode statement is expected in each case.
        QTest::newRow("missing") << QVariant() << "set EL_Mode 1";
    }
    void backlight()
    {
        QFETCH(QVariant, enable);
        QFETCH(QString, statement);
        QVariantMap global;
        if (enable.isValid())
            global["backlighting_enable"] = enable;
        const QStringList s = texts(SysExComposer::composeStatements({}, settingsDocument(global)));
        QCOMPARE(s.filter("EL_Mode"), QStringList{statement});
    }

    void destinationParameters_data()
    {
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QStringList>("parameters");
        QTest::newRow("Note Set") << "Note Set"
                                  << QStringList{"set Note_Number 60", "set Note_Velocity 100",
                                                 "set Channel 3"};
        // Both note destinations send note number, velocity and channel. MMC sends nothing, even
        // though mmcid and mmcfunction are present in the preset.
        QTest::newRow("Note Live")
            << "Note Live"
            << QStringList{"set Note_Number 60", "set Note_Velocity 100", "set Channel 3"};
        QTest::newRow("CC") << "CC" << QStringList{"set Control_Number 7", "set Channel 3"};
        QTest::newRow("Bank") << "Bank" << QStringList{"set Channel 3"};
        QTest::newRow("Pitch Bend") << "Pitch Bend" << QStringList{"set Channel 3"};
        QTest::newRow("MMC") << "MMC" << QStringList{};
        QTest::newRow("None") << "None" << QStringList{};
    }
    void destinationParameters()
    {
        QFETCH(QString, destination);
        QFETCH(QStringList, parameters);
        QVariantMap preset{{"key4_modline3_destination", destination},
                           {"key4_modline3_note", 60},
                           {"key4_modline3_velocity", 100},
                           {"key4_modline3_channel", 3},
                           {"key4_modline3_cc", 7},
                           {"key4_modline3_mmcid", 5},
                           {"key4_modline3_mmcfunction", "Play"}};
        // An empty settings document, so every key's statements come only from this preset's
        // key4/modline3 entries.
        const QStringList s = texts(SysExComposer::composeStatements({preset}, {}));
        // The search starts at "key 4", so a Destination statement in an earlier key's rows cannot
        // be matched. at > 0 then confirms that one was found after that point.
        const int at =
            int(s.indexOf("set Destination \"" + destination + "\"", s.indexOf("key 4")));
        QVERIFY(at > 0);
        QCOMPARE(s.mid(at + 1, parameters.size()), parameters);
        // The destination-specific parameters sit directly between Destination and Device, with
        // nothing else in between.
        QCOMPARE(s[at + 1 + parameters.size()], QString("set Device \"\""));
    }

    // The images: presets in list order, key 10 at image key 0, the nav pad
    // at image key 10, the nav increment source stored as Y_Increment.
    void composeAndSend()
    {
        SysExComposer composer;
        QList<Sent> sent;
        connect(&composer, &SysExComposer::signalSendSysEx, this,
                [&](QString id, unsigned char *bytes, int length, QString destination) {
                    sent.append({id, QByteArray(reinterpret_cast<const char *>(bytes), length),
                                 destination});
                });
        QSignalSpy complete(&composer, &SysExComposer::signalUpdateComplete);
        const QVariantMap slot2{{"preset_displayname", "TWO"},
                                {"10_key_name", "0KEY"},
                                {"nav_name", "NAV"},
                                {"nav_modline2_enable", 1},
                                {"nav_modline2_source", "Nav Y Inc-Dec"}};
        const QVariantMap slot5{{"preset_displayname", "FIVE"},
                                {"key3_modline1_enable", true},
                                {"key3_modline1_source", "Modline 3 Output"},
                                {"key3_modline3_enable", true},
                                {"key3_modline3_source", "Pedal"}};
        // The records follow list order, not slot number: records[0] is the "TWO" preset and
        // records[1] is "FIVE".
        composer.slotComposeAttributeListFromSetlist({slot2, slot5},
                                                     settingsDocument({{"global_gain", 1.0}}));
        QCOMPARE(sent.size(), 2);
        QCOMPARE(complete.size(), 1);
        QCOMPARE(sent[0].id, QString("standalone presets image"));
        QCOMPARE(sent[1].id, QString("standalone settings image"));
        QCOMPARE(sent[0].destination, QString("TRCOM Port 1"));
        QCOMPARE(sent[1].destination, QString("TRCOM Port 1"));
        // The settings image is 171 bytes here and also with empty settings in
        // emptySetlistStillSends.
        QCOMPARE(sent[1].bytes.size(), 171);
        const auto records = presetRecords(sent[0].bytes);
        QCOMPARE(records.size(), 2);
        QCOMPARE(poolText(records[0], be16(records[0], 3)), QByteArray("TWO"));
        QCOMPARE(poolText(records[1], be16(records[1], 3)), QByteArray("FIVE"));
        // The offsets used here treat 21 as the start of per-key entries of six bytes each, with a
        // name offset two bytes in. So image key 0 sits at 21, the nav pad (image key 10) at 21 +
        // 60, and image key 3 at 21 + 18.
        QCOMPARE(poolText(records[0], be16(records[0], 21 + 2)), QByteArray("0KEY"));
        QCOMPARE(poolText(records[0], be16(records[0], 21 + 60 + 2)), QByteArray("NAV"));
        QCOMPARE(int(records[0][21 + 60]), 1);
        QCOMPARE(int(quint8(records[0][87])), 9);
        QCOMPARE(int(records[1][21 + 18]), 2);
        QCOMPARE(int(quint8(records[1][87])), 13);
        QCOMPARE(int(quint8(records[1][87 + 21])), 38);
        QCOMPARE(records[1].mid(be16(records[1], 7), 2), hex("0300"));
    }

    void emptySetlistStillSends()
    {
        SysExComposer composer;
        QList<int> lengths;
        connect(&composer, &SysExComposer::signalSendSysEx, this,
                [&](QString, unsigned char *, int length, QString) { lengths << length; });
        // An empty list and an empty document still produce both images, 43 and 171 bytes long, in
        // presets-then-settings order.
        composer.slotComposeAttributeListFromSetlist({}, {});
        QCOMPARE(lengths, (QList<int>{43, 171}));
    }

    void secondCompositionRefusedDuringSend()
    {
        SysExComposer composer;
        QStringList ids;
        connect(&composer, &SysExComposer::signalSendSysEx, this,
                [&](QString id, unsigned char *, int, QString) {
                    ids << id;
                    QVERIFY(composer.isComposing());
                    // A new composition started from inside a send handler, while isComposing() is
                    // true, must be ignored. The lists below show that only the first run's two
                    // images and one completion came out, and that composing is over afterwards.
                    composer.slotComposeAttributeListFromSetlist({{}, {}}, {});
                });
        QSignalSpy complete(&composer, &SysExComposer::signalUpdateComplete);
        composer.slotComposeAttributeListFromSetlist({}, {});
        QCOMPARE(ids, (QStringList{"standalone presets image", "standalone settings image"}));
        QCOMPARE(complete.size(), 1);
        QVERIFY(!composer.isComposing());
    }

    void firmwareFile_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("build");
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("kept");
        // The build comes from the identity block's first argument, 0x43 = 67, and the version
        // from its text.
        const QByteArray good = syxFile({identityBlock(0x43, "....", "2.1.0")});
        QTest::newRow("valid") << good << 67 << "2.1.0" << true;
        // With two valid identity packets, the later one wins: 0x44 gives build 68 and version
        // "b".
        QTest::newRow("last good identity")
            << syxFile({identityBlock(0x41, "....", "a"), identityBlock(0x44, "....", "b")}) << 68
            << "b" << true;
        QTest::newRow("empty") << QByteArray() << -1 << "Not Found" << false;
        // Every rejected file reports build −1 and "Not Found", and keeps neither the image nor a
        // length.
        QTest::newRow("unterminated") << good.left(good.size() - 1) << -1 << "Not Found" << false;
        // One stray byte after the last complete message is enough to reject the whole file.
        QTest::newRow("bytes between messages") << good + "x" << -1 << "Not Found" << false;
        QByteArray highByte = good;
        // A byte with its high bit set inside a message body makes the file invalid.
        highByte[40] = char(0x90);
        QTest::newRow("status byte inside") << highByte << -1 << "Not Found" << false;
        QTest::newRow("no identity") << syxFile({}) << -1 << "Not Found" << false;
        QByteArray badIdentity = buildPacket(5, {identityBlock(0x43, "....", "x")});
        // Flipping one bit in a byte of the lone identity packet must fail its check, leaving the
        // file with no valid identity.
        badIdentity[25] = char(badIdentity[25] ^ 1);
        QTest::newRow("identity checksum wrong") << badIdentity << -1 << "Not Found" << false;
    }
    void firmwareFile()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, build);
        QFETCH(QString, version);
        QFETCH(bool, kept);
        writeFirmware(file);
        SysExComposer composer;
        QCOMPARE(composer.embeddedBuild(), build);
        QCOMPARE(composer.embeddedVersion(), version);
        QCOMPARE(composer.hasFirmware(), kept);
        // A kept file is held byte for byte, so the image equals exactly what was written.
        QCOMPARE(composer.firmwareImage(), kept ? file : QByteArray());
        QCOMPARE(composer.firmwareLength(), kept ? int(file.size()) : 0);
    }

    void firmwareMissing()
    {
        SysExComposer composer;
        QCOMPARE(composer.embeddedBuild(), -1);
        QCOMPARE(composer.embeddedVersion(), QString("Not Found"));
        QSignalSpy sends(&composer, &SysExComposer::signalSendSysEx);
        // With no firmware file, an update request sends nothing.
        composer.slotUpdateFirmware();
        QCOMPARE(sends.size(), 0);
    }

    void firmwareUpdateSendsTheFile()
    {
        const QByteArray file = syxFile({identityBlock(0x43, "....", "2.1.0")});
        writeFirmware(file);
        SysExComposer composer;
        QList<Sent> sent;
        connect(&composer, &SysExComposer::signalSendSysEx, this,
                [&](QString id, unsigned char *bytes, int length, QString destination) {
                    sent.append({id, QByteArray(reinterpret_cast<const char *>(bytes), length),
                                 destination});
                });
        composer.slotUpdateFirmware();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].id, QString("update firmware"));
        // The firmware file goes out unchanged, as one send labelled "update firmware".
        QCOMPARE(sent[0].bytes, file);
        QCOMPARE(sent[0].destination, QString("TRCOM Port 1"));
    }

    void connectedVersion_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("build");
        QTest::addColumn<QString>("version");
        // A 21-character version comes back cut to its first 19 characters.
        QTest::newRow("build 67") << buildPacket(5, {identityBlock(0x43, "....",
                                                                   "ABCDEFGHIJKLMNOPQRSTU", 60)})
                                  << 67 << "ABCDEFGHIJKLMNOPQRS";
        // A build of 4 reports "VG" whatever text the identity block carries.
        QTest::newRow("build 4") << buildPacket(5, {identityBlock(4, "....", "anything", 60)}) << 4
                                 << "VG";
        QByteArray bad = buildPacket(5, {identityBlock(0x43, "....", "x", 60)});
        bad[30] = char(bad[30] ^ 2);
        // A bad checksum or a truncated reply reports build 0 and an empty version, not the file's
        // −1 and "Not Found".
        QTest::newRow("bad checksum") << bad << 0 << "";
        QTest::newRow("cut short")
            << buildPacket(5, {identityBlock(0x43, "....", "x", 60)}).left(40) << 0 << "";
    }
    void connectedVersion()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, build);
        QFETCH(QString, version);
        // The firmware file gives the embedded build 68 and version "file", which are reported
        // after the connected values in the same emission.
        writeFirmware(syxFile({identityBlock(0x44, "....", "file")}));
        SysExComposer composer;
        QSignalSpy spy(&composer, &SysExComposer::signalSendBuildNums);
        composer.slotGetConnectedVersion(reply);
        // Exactly one signalSendBuildNums emission per reply, including replies that fail to
        // parse.
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy[0], (QVariantList{build, version, 68, QString("file")}));
        QCOMPARE(composer.connectedBuild(), build);
    }
};

QTEST_GUILESS_MAIN(TestSysExComposer)
#include "tst_sysexcomposer.moc"
