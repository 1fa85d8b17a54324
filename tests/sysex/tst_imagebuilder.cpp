/*
 * Exercises the preset image builder end to end: attribute commands are fed as atom lists through
 * attribute_process to set up presets, keys and modlines, then "download" composes a presets image
 * and a settings image into global buffers. The helpers decode those buffers with unpackPayload
 * and payloadBlocks and pick preset records apart by the offsets in their headers. The tests cover
 * record layout, modline reordering and trimming, size limits, refused builds and the .c/.syx
 * debug export. Each test gets a fresh context and console capture, and cleanup frees the global
 * image and settings buffers.
 */
#include "SysExTestUtil.h"

#include "sysex/AttributeLanguage.h"
#include "sysex/DebugExport.h"
#include "sysex/ImageBuilder.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
using StoredList = QList<QPair<int, int>>;

// Lets a braced list mix text and numbers: text becomes a symbol atom and a number becomes a long
// atom.
struct Word
{
    Atom atom;
    Word(const char *text)
        : atom(atom_sym(gensym(text)))
    {}
    Word(int value)
        : atom(atom_long(value))
    {}
};

// The words go into a four-slot array, so every call here passes at most four words; count and
// atoms then go to attribute_process.
void run(ImageContext *c, std::initializer_list<Word> words)
{
    Atom atoms[4];
    int n = 0;
    for (const Word &w : words)
        atoms[n++] = w.atom;
    attribute_process(c, n, atoms);
}

// Switches on modline `slot` (1-based) of key `key` fed by source.
void modline(ImageContext *c, int key, int slot, const char *source, int on = 1, int min = 0)
{
    // The slot is chosen under the key selected first, and On, Source and Min are then set on that
    // slot; min doubles as a tag in the reference tests.
    run(c, {"key", key});
    run(c, {"set", "Modline", slot});
    run(c, {"set", "On", on});
    run(c, {"set", "Source", source});
    run(c, {"set", "Min", min});
}

QByteArray imageBytes()
{
    return QByteArray(reinterpret_cast<const char *>(image), imageLength);
}

QByteArray settingsBytes()
{
    return QByteArray(reinterpret_cast<const char *>(settings), settingsLength);
}

// The blocks of the newest presets image: info block, then one per preset.
QList<QByteArray> imageBlocks()
{
    int type = 0;
    bool ok = false;
    const auto blocks = payloadBlocks(unpackPayload(imageBytes()), &type, &ok);
    // Anything other than a clean type-9 decode yields an empty list, so size checks in callers
    // fail rather than index into garbage.
    if (!ok || type != 9)
        return {};
    return blocks;
}

// (source, min) of each stored modline record of a preset record.
StoredList storedModlines(const QByteArray &record)
{
    StoredList out;
    // The 16-bit value at offset 5 marks where the modline records end; each record contributes
    // its source byte and its byte at offset 6, which holds min.
    const int end = be16(record, 5);
    for (int at = kPresetHeaderSize; at + kModlineRecordSize <= end; at += kModlineRecordSize)
        out.append({quint8(record[at]), quint8(record[at + 6])});
    return out;
}
} // namespace

class TestImageBuilder : public QObject
{
    Q_OBJECT

    ImageContext *c = nullptr;
    ConsoleCapture *console = nullptr;

private slots:
    void init()
    {
        console = new ConsoleCapture;
        c = trevasko_init();
    }
    // Freeing the global image and settings buffers keeps one test's output from showing through
    // in the next, for example in the null checks after a dropped image.
    void cleanup()
    {
        trevasko_free(c);
        delete console;
        free_standalone_image();
        free_standalone_settings();
    }

    // With no presets the image is one seven-byte info block: 6 preamble + 7 + 4 = 17 payload
    // bytes, padded to 21, make three 8-byte groups, so 18 + 24 + 1 = 43 bytes; settings still
    // come out at 171.
    void emptySetlist()
    {
        run(c, {"download"});
        QCOMPARE(imageLength, 43);
        const auto blocks = imageBlocks();
        QCOMPARE(blocks.size(), 1);
        QCOMPARE(blocks[0], hex("00000000000000"));
        QCOMPARE(settingsLength, 171);
        QVERIFY(console->text.startsWith("download\n"));
    }

    void settingsImage()
    {
        // The settings image is type 9 too, with its own info block and one settings block; the
        // checks find Dead_Y's 44 at byte 43 and 16 at byte 15 after the keynum set.
        run(c, {"preset", 0});
        run(c, {"preset", 1});
        run(c, {"set", "key", "keynum", 3});
        run(c, {"set", "Dead_Y", 44});
        run(c, {"download"});
        QCOMPARE(settingsLength, 171);
        int type = 0;
        bool ok = false;
        const auto blocks = payloadBlocks(unpackPayload(settingsBytes()), &type, &ok);
        QVERIFY(ok);
        QCOMPARE(type, 9);
        QCOMPARE(blocks.size(), 2);
        // Bytes 3..6 keep what the presets image left: two presets.
        QCOMPARE(blocks[0], hex("00020000000200"));
        QCOMPARE(blocks[1].size(), kSettingsBlockSize);
        QCOMPARE(int(quint8(blocks[1][24 + 16 + 3])), 44);
        QCOMPARE(int(quint8(blocks[1][15])), 16);
        // The presets info block differs from the settings one only in byte 1.
        QCOMPARE(imageBlocks()[0], hex("00000000000200"));
    }

    void recordLayout()
    {
        run(c, {"preset", 0});
        run(c, {"set", "Scene_Name", "SC"});
        modline(c, 2, 1, "Pressure Live");
        modline(c, 2, 2, "X Live");
        modline(c, 2, 3, "Pedal");
        modline(c, 2, 5, "Key 3 Pressed"); // fourth stored modline
        run(c, {"key", 11});
        run(c, {"set", "Key_Name", "NAV"});
        modline(c, 11, 1, "Nav Y");
        run(c, {"download"});
        const auto blocks = imageBlocks();
        QCOMPARE(blocks.size(), 2);
        const QByteArray record = blocks[1];
        // m counts the stored modlines: four on key 2 and one on key 11.
        const int m = 5;
        QCOMPARE(be16(record, 3), 1);
        // The header offsets chain: offset 5 ends the modline records at 87 + 21 × 5 = 192, offset
        // 7 ends a 4-byte list at 196, offset 9 ends a 2-byte list at 198, and offset 11 gives the
        // full length.
        QCOMPARE(be16(record, 5), 87 + 21 * m);
        QCOMPARE(be16(record, 7), 87 + 21 * m + 4);
        QCOMPARE(be16(record, 9), 87 + 21 * m + 4 + 2);
        QCOMPARE(be16(record, 11), record.size());
        // The first list holds (key, position) pairs 02 03 and 0A 04, for Key 3 Pressed at
        // position 3 and Nav Y on key 11 at position 4. The second holds 02 02, for Pedal at
        // position 2.
        QCOMPARE(record.mid(be16(record, 5), 4), hex("0203 0A04"));
        QCOMPARE(record.mid(be16(record, 7), 2), hex("0202"));
        // The name pool starts with a zero byte, then holds each name with its terminating zero.
        QCOMPARE(record.mid(be16(record, 9)), QByteArray("\0SC\0NAV\0", 8));
        // The six-byte entries from offset 21 hold per-key data: the entry at index 2 counts 4
        // modlines, and the one at index 10 counts 1, with its 16-bit field at +2 giving 4, where
        // that key's modline starts.
        QCOMPARE(int(record[21 + 6 * 2]), 4);
        QCOMPARE(int(record[21 + 6 * 10]), 1);
        QCOMPARE(be16(record, 21 + 6 * 10 + 2), 4);
        QCOMPARE(record.left(3), hex("000000"));
        QCOMPARE(record.mid(13, 8), QByteArray(8, '\0'));
    }

    // Reordering and renumbering of modline references; sources are
    // (source index, min) so each record can be followed.
    void references_data()
    {
        QTest::addColumn<QStringList>("sources"); // slots 1..6, "" = off
        QTest::addColumn<StoredList>("stored");
        using L = StoredList;
        // In these rows 13 is Pedal and 6 is X Live, and a reference to an earlier stored modline
        // shows as 38 for position 1 and 39 for position 2; here the Pedal record moves ahead of
        // the slot it feeds.
        QTest::newRow("forward reference moves")
            << QStringList{"Modline 3 Output", "", "Pedal", "", "", ""} << L{{13, 3}, {38, 1}};
        // A modline fed by an off modline is dropped, and so is anything fed only through such a
        // chain.
        QTest::newRow("fed by an off modline")
            << QStringList{"", "Modline 1 Output", "", "", "", ""} << L{};
        QTest::newRow("chain of off feeders")
            << QStringList{"", "Modline 1 Output", "Modline 2 Output", "Pedal", "", ""}
            << L{{13, 4}};
        QTest::newRow("reference unchanged")
            << QStringList{"Pedal", "", "Modline 1 Output", "", "", ""} << L{{13, 1}, {38, 3}};
        QTest::newRow("reference renumbered")
            << QStringList{"Pedal", "", "", "X Live", "Modline 4 Output", ""}
            << L{{13, 1}, {6, 4}, {39, 5}};
        // A self reference is kept and renumbered to the modline's new first position.
        QTest::newRow("self reference stays")
            << QStringList{"", "Modline 2 Output", "", "", "", ""} << L{{38, 2}};
    }
    void references()
    {
        QFETCH(QStringList, sources);
        QFETCH(StoredList, stored);
        run(c, {"preset", 0});
        for (int s = 0; s < 6; ++s) {
            if (!sources[s].isEmpty())
                modline(c, 5, s + 1, sources[s].toUtf8().constData(), 1, s + 1);
        }
        run(c, {"download"});
        const auto blocks = imageBlocks();
        QCOMPARE(blocks.size(), 2);
        QCOMPARE(storedModlines(blocks[1]), stored);
        // The count in key 5's per-key entry must equal the number of stored records.
        QCOMPARE(int(blocks[1][21 + 6 * 5]), stored.size());
        QVERIFY(!console->text.contains("bizarre"));
    }

    void referenceCycle()
    {
        run(c, {"preset", 0});
        modline(c, 4, 1, "Modline 2 Output");
        modline(c, 4, 2, "Modline 1 Output");
        run(c, {"download"});
        // Two modlines feeding each other cannot be ordered; the builder prints this line but
        // still emits the preset record.
        QVERIFY(console->text.contains("******bizarre: can't rearange modlines for key[4]"));
        QCOMPARE(imageBlocks().size(), 2);
    }

    void modlineLimit()
    {
        run(c, {"preset", 0});
        run(c, {"preset", 1});
        // Ten keys with six modlines each ask for 60, more than the 50 a preset record keeps.
        for (int key = 1; key <= 10; ++key) {
            for (int slot = 1; slot <= 6; ++slot)
                modline(c, key, slot, "Key 1 Pressed");
        }
        run(c, {"download"});
        QVERIFY(console->text.contains("\n 1 10\n"));
        const auto blocks = imageBlocks();
        QCOMPARE(blocks.size(), 3);
        const QByteArray record = blocks[2];
        // Trimming leaves 87 + 21 × 50 = 1137 bytes of header and modline records.
        QCOMPARE(be16(record, 5), 87 + 21 * 50);
        QCOMPARE(be16(record, 7) - be16(record, 5), 100); // 50 other-key entries
        // Keys in image order 1..9 are full (54 > 50): key 9 gets 2 of 6,
        // key 10 (image key 0) came first with 6.
        QCOMPARE(int(record[21 + 0]), 6);
        QCOMPARE(int(record[21 + 6 * 8]), 2);
        QCOMPARE(int(record[21 + 6 * 9]), 0);
        // The last other-key entry points at position 0x31, the fiftieth stored modline.
        QCOMPARE(record.mid(be16(record, 7) - 2, 2), hex("0831"));
    }

    // A build that runs past the codec's limit is dropped, never cut.
    void overflowedImageNotProduced()
    {
        // 600 presets push the encoded image past the encoder's length limit.
        for (int p = 0; p < 600; ++p)
            run(c, {"preset", p});
        run(c, {"download"});
        // A null pointer and zero length show the whole image was dropped, while the settings
        // image is still built.
        QVERIFY(!image);
        QCOMPARE(imageLength, 0);
        QVERIFY(console->text.contains("WARNING: presets image longer than 49999 bytes"));
        QCOMPARE(settingsLength, 171);
    }

    void largestComposedImageFits()
    {
        // 16 presets of 50 modlines, 100 bytes of lists, a full pool.
        for (int p = 0; p < 16; ++p) {
            run(c, {"preset", p});
            for (int key = 1; key <= 10; ++key) {
                run(c, {"key", key});
                run(c, {"set", "Key_Name", QByteArray(60, 'n').constData()});
                for (int slot = 1; slot <= 5; ++slot)
                    modline(c, key, slot, "Other Key Pressed");
            }
        }
        run(c, {"download"});
        QVERIFY(image);
        // The composed worst case stays at or below 31875 bytes, under the 49999-byte limit, with
        // the info block plus 16 preset blocks.
        QVERIFY(imageLength <= 31875);
        QCOMPARE(imageBlocks().size(), 17);
    }

    void wrongBuild()
    {
        // firmware_compatable refuses build 66, so download prints the warning and builds neither
        // image.
        c->buildNumber = 66;
        run(c, {"preset", 0});
        run(c, {"download"});
        QVERIFY(console->text.contains("not compatable with build num 66\n"));
        QVERIFY(!image && !settings);
    }

    void debugExport()
    {
        // A named download writes into HOME, so HOME points at a temporary directory and is
        // restored right after the download, before any check can return early and leave it
        // changed.
        QTemporaryDir home;
        const QByteArray oldHome = qgetenv("HOME");
        qputenv("HOME", home.path().toLocal8Bit());
        run(c, {"preset", 0});
        modline(c, 1, 1, "Pedal");
        run(c, {"preset", 1});
        run(c, {"download", "trace_1"});
        qputenv("HOME", oldHome);
        QVERIFY(console->text.contains("download_file_open[" + home.path() + "/trace_1.c]"));
        QFile syx(home.filePath("trace_1.syx"));
        QVERIFY(syx.open(QIODevice::ReadOnly));
        // The .syx file holds exactly the presets image bytes.
        QCOMPARE(syx.readAll(), imageBytes());
        QFile cfile(home.filePath("trace_1.c"));
        QVERIFY(cfile.open(QIODevice::ReadOnly));
        const QString text = QString::fromLatin1(cfile.readAll());
        // The three arrays are standalone_info, scenes and standalone_settings.
        QCOMPARE(text.count("code const unsigned char "), 3);
        QVERIFY(text.startsWith(
            "\ncode const unsigned char standalone_info[]={\n/*0000*/\t0x00,0x00,0x00,0x02\n\t};"));
        // Each part of a record starts a line; the position keeps counting.
        QVERIFY(text.contains("\ncode const unsigned char scenes[]={\n/*0000*/\t0x00,"));
        // Offsets are hex and keep running across parts, so seven bytes at 0x50 are followed by a
        // line at 0x57.
        QVERIFY(text.contains(",\n/*0050*/\t0x00,0x00,0x00,0x00,0x00,0x00,0x00,\n/*0057*/\t0x0d,"));
        // Pedal list (key 1, position 0), the one-byte pool, then the second
        // preset's header.
        QVERIFY(text.contains(",\n/*006c*/\t0x01,0x00,\n/*006e*/\t0x00,\n/*006f*/\t0x00,"));
        QVERIFY(text.endsWith("\n\t};"));
        QVERIFY(text.contains("standalone_settings[]={\n/*0000*/\t"));
    }

    void debugExportRefusals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("symlink");
        // Refused names: one with a path separator, one with a dot, one of 65 characters, and one
        // whose .c path is already a symbolic link.
        QTest::newRow("path separator") << "../x" << false;
        QTest::newRow("dot") << "a.b" << false;
        QTest::newRow("too long") << QString(65, 'a') << false;
        QTest::newRow("symbolic link") << "linked" << true;
    }
    void debugExportRefusals()
    {
        QFETCH(QString, name);
        QFETCH(bool, symlink);
        QTemporaryDir home;
        QTemporaryDir elsewhere;
        const QString target = elsewhere.filePath("target");
        {
            QFile f(target);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("keep");
        }
        // The link points into another directory at a file holding "keep"; the later checks show
        // nothing was written through it and the link stays in place.
        if (symlink)
            QVERIFY(QFile::link(target, home.filePath(name + ".c")));
        const QByteArray oldHome = qgetenv("HOME");
        qputenv("HOME", home.path().toLocal8Bit());
        run(c, {"preset", 0});
        run(c, {"download", name.toUtf8().constData()});
        qputenv("HOME", oldHome);
        QVERIFY(console->text.contains("WARNING: "));
        QFile f(target);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("keep"));
        QVERIFY(QFileInfo(home.filePath(name + ".c")).isSymLink() == symlink);
        // A refused export still leaves the image built.
        QVERIFY(imageLength > 0);
    }

    void debugExportLongPath()
    {
        QTemporaryDir home;
        // A 190-character directory under the temporary path pushes HOME plus the file name past
        // 199 characters.
        const QString deep = home.path() + "/" + QString(190, 'd');
        QVERIFY(QDir().mkpath(deep));
        const QByteArray oldHome = qgetenv("HOME");
        qputenv("HOME", deep.toLocal8Bit());
        run(c, {"download", "x"});
        qputenv("HOME", oldHome);
        QVERIFY(console->text.contains("longer than 199 characters"));
        // No file is created when the path is too long.
        QCOMPARE(QDir(deep).entryList(QDir::Files).size(), 0);
    }

    // Each write_c_data call starts a new line headed by the running hex offset and puts 16 values
    // per line: 20 bytes give lines at 0000 and 0010, the next 2 start at 0014, and a zero-length
    // call adds nothing.
    void cArrayLines()
    {
        QTemporaryDir home;
        const QByteArray oldHome = qgetenv("HOME");
        qputenv("HOME", home.path().toLocal8Bit());
        // The path is taken from HOME when the file is opened, so HOME can be restored before the
        // writes.
        download_file_open(c, "lines");
        qputenv("HOME", oldHome);
        unsigned char data[20];
        for (int i = 0; i < 20; ++i)
            data[i] = quint8(i);
        write_c_title("a", c);
        write_c_data(data, 20, c);
        write_c_data(data, 2, c);
        write_c_data(data, 0, c);
        write_c_end(c);
        write_c_close(c);
        QFile f(home.filePath("lines.c"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(
            QString::fromLatin1(f.readAll()),
            QString(
                "\ncode const unsigned char a[]={"
                "\n/*0000*/"
                "\t0x00,0x01,0x02,0x03,0x04,0x05,0x06,0x07,0x08,0x09,0x0a,0x0b,0x0c,0x0d,0x0e,0x0f,"
                "\n/*0010*/\t0x10,0x11,0x12,0x13,"
                "\n/*0014*/\t0x00,0x01"
                "\n\t};"));
    }
};

QTEST_GUILESS_MAIN(TestImageBuilder)
#include "tst_imagebuilder.moc"
