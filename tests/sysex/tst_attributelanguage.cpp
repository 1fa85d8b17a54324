/*
 * These tests check the attribute statement language that fills an image context. Statements are
 * built as atom lists and run through attribute_process or the variadic attribute call. The test
 * then reads the resulting preset records, string pool and settings block byte by byte. init gives
 * every test function a fresh context from trevasko_init and a console capture, and cleanup
 * releases both, so cursors and console text start empty. Most tests select a preset, a key and a
 * modline first, because modline and key writes go through those cursors.
 */
#include "SysExTestUtil.h"

#include "sysex/AttributeLanguage.h"
#include "sysex/ImageBuilder.h"
#include "sysex/NameTables.h"

#include <QTest>

#include <cmath>
#include <limits>

namespace {
// Statement helpers: words are symbols, numbers integers, R() reals.
struct Real
{
    float value;
};
// R() marks a number as real so that Word builds a float atom; Word has no float constructor of
// its own.
Real R(float v)
{
    return {v};
}

// The implicit constructors let one braced list mix words and numbers, as in {"set", "Modline",
// 2}.
struct Word
{
    Atom atom;
    Word(const char *text)
        : atom(atom_sym(gensym(text)))
    {}
    Word(int value)
        : atom(atom_long(value))
    {}
    // A separate long long constructor lets extremeIntegersKeepTheirLowByte pass the ends of the
    // 64-bit range unchanged.
    Word(long long value)
        : atom(atom_long(value))
    {}
    Word(Real value)
        : atom(atom_float(value.value))
    {}
};

// Copies the words into a local array of eight atoms, which every statement here fits. It returns
// attribute_process's result, which the tests read as whether the statement matched a known
// pattern.
bool run(ImageContext *c, std::initializer_list<Word> words)
{
    Atom atoms[8];
    int n = 0;
    for (const Word &w : words)
        atoms[n++] = w.atom;
    return attribute_process(c, n, atoms);
}

// Slots are zero-based: "set Modline 2" on key 3 writes at header + 3 key areas + 1 modline
// record.
const unsigned char *modlineRecord(ImageContext *c, int imageKey, int slot)
{
    return c->currentPreset->record + kPresetHeaderSize + imageKey * kKeyAreaSize +
           slot * kModlineRecordSize;
}

// Key records form their own table at kKeyRecordOffset, apart from the per-key modline areas.
const unsigned char *keyRecord(ImageContext *c, int imageKey)
{
    return c->currentPreset->record + kKeyRecordOffset + imageKey * kKeyRecordSize;
}
} // namespace

class TestAttributeLanguage : public QObject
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
    void cleanup()
    {
        trevasko_free(c);
        c = nullptr;
        delete console;
        console = nullptr;
    }

    // A new context carries product flag 1 and build 67, has no presets and has an all-zero
    // settings block.
    void newContext()
    {
        QCOMPARE(c->productFlag, 1);
        QCOMPARE(c->buildNumber, 67);
        QVERIFY(!c->presets);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(c->settings), kSettingsBlockSize),
                 QByteArray(kSettingsBlockSize, '\0'));
    }

    // Blanks and underscores compare equal and case is ignored, but the whole string must match: a
    // prefix or an extra character differs.
    void nameComparison_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("equal");
        QTest::newRow("blank vs underscore") << "Pressure Live"
                                             << "Pressure_Live" << true;
        QTest::newRow("case") << "pressure live"
                              << "Pressure_Live" << true;
        QTest::newRow("prefix only") << "Pressure"
                                     << "Pressure_Live" << false;
        QTest::newRow("longer") << "Pressure_Live_"
                                << "Pressure_Live" << false;
        QTest::newRow("blank vs letter") << "A B"
                                         << "AXB" << false;
        QTest::newRow("empty") << ""
                               << "" << true;
    }
    void nameComparison()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, equal);
        // Both argument orders are tried so the comparison is shown to be symmetric.
        QCOMPARE(str_space_cmp(a.toUtf8().constData(), b.toUtf8().constData()) == 0, equal);
        QCOMPARE(str_space_cmp(b.toUtf8().constData(), a.toUtf8().constData()) == 0, equal);
    }

    // Each row names the statement, the value text and the byte and mask inside the modline
    // record. An unknown name stores 0, and the translation lookup is exact, so lowercase
    // "nav_y_inc-dec" fails even though name comparison ignores case.
    void lookups_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("byte");
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("value");
        QTest::newRow("Pressure Live") << "Source"
                                       << "Pressure Live" << 0 << 0xFF << 5;
        QTest::newRow("Nav_Y_Inc-Dec") << "Source"
                                       << "Nav_Y_Inc-Dec" << 0 << 0xFF << 9;
        QTest::newRow("Key 0 Pressed") << "Source"
                                       << "Key 0 Pressed" << 0 << 0xFF << 27;
        QTest::newRow("unknown source") << "Source"
                                        << "Nothing Like It" << 0 << 0xFF << 0;
        QTest::newRow("translation is exact") << "Source"
                                              << "nav_y_inc-dec" << 0 << 0xFF << 0;
        QTest::newRow("TRCOM PORT 1") << "Device"
                                      << "TRCOM PORT 1" << 20 << 0x0F << 0;
        QTest::newRow("Trevasko Expander") << "Bend_Device"
                                           << "Trevasko Expander" << 20 << 0x0F << 1;
        QTest::newRow("Note Live") << "Destination"
                                   << "Note Live" << 2 << 0xFF << 2;
        QTest::newRow("Pitch Bend") << "Destination"
                                    << "Pitch Bend" << 2 << 0xFF << 6;
        QTest::newRow("Toggle") << "Table"
                                << "Toggle" << 1 << 0xFF << 6;
        QTest::newRow("Linear is no device table") << "Table"
                                                   << "Linear" << 1 << 0xFF << 0;
        QTest::newRow("Flash Fast True") << "LED_Menu_Green"
                                         << "Flash Fast True" << 3 << 0xFF << 5;
        QTest::newRow("Blink False") << "LED_Menu_Red"
                                     << "blink false" << 4 << 0xFF << 8;
        QTest::newRow("MMC Deferred Play") << "MMC_Function"
                                           << "Deferred Play" << 18 << 0xFF << 3;
        QTest::newRow("GarageBand Loop") << "Garageband_Function"
                                         << "Loop" << 18 << 0xFF << 5;
        QTest::newRow("HUI unknown is Play") << "HUI_Function"
                                             << "???" << 18 << 0xFF << 0;
        QTest::newRow("HUI Prev Bank") << "HUI_Function"
                                       << "Prev Bank" << 18 << 0xFF << 8;
    }
    void lookups()
    {
        QFETCH(QString, statement);
        QFETCH(QString, name);
        QFETCH(int, byte);
        QFETCH(int, mask);
        QFETCH(int, value);
        run(c, {"preset", 0});
        run(c, {"key", 3});
        run(c, {"set", "Modline", 2});
        run(c, {"set", "Display_Linked", 1}); // high nibble of byte 20 stays
        QVERIFY(run(c, {"set", statement.toUtf8().constData(), name.toUtf8().constData()}));
        // "Modline 2" selected slot 1 of image key 3.
        const unsigned char *m = modlineRecord(c, 3, 1);
        QCOMPARE(m[byte] & mask, value);
        QCOMPARE(int(m[20] >> 4), 1);
    }

    // Slew is two bytes from byte 7: 25 gives 3, 9 gives 1 and 5000 gives 0x01F5. Channels are
    // stored one lower, so Channel 1 gives 0 and Control_Channel 0 gives FF; HUI_Track 3 likewise
    // gives 2. Velocity 0x1FF keeps its low byte FF. Display_Linked 300 leaves F in the high
    // nibble.
    void modlineValues_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<qint64>("value");
        QTest::addColumn<int>("byte");
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("slew 0") << "Slew" << qint64(0) << 7 << hex("0000");
        QTest::newRow("slew 25") << "Slew" << qint64(25) << 7 << hex("0003");
        QTest::newRow("slew 9") << "Slew" << qint64(9) << 7 << hex("0001");
        QTest::newRow("slew 5000") << "Slew" << qint64(5000) << 7 << hex("01F5");
        QTest::newRow("channel 1") << "Channel" << qint64(1) << 17 << hex("00");
        QTest::newRow("channel 0") << "Control_Channel" << qint64(0) << 17 << hex("FF");
        QTest::newRow("note number") << "Note_Number" << qint64(60) << 19 << hex("3C");
        QTest::newRow("velocity low byte") << "Velocity" << qint64(0x1FF) << 18 << hex("FF");
        QTest::newRow("min") << "Min" << qint64(12) << 6 << hex("0C");
        QTest::newRow("max") << "Max" << qint64(127) << 5 << hex("7F");
        QTest::newRow("HUI track") << "HUI_Track" << qint64(3) << 19 << hex("02");
        QTest::newRow("display linked 300") << "Display_Linked" << qint64(300) << 20 << hex("F0");
    }
    void modlineValues()
    {
        QFETCH(QString, field);
        QFETCH(qint64, value);
        QFETCH(int, byte);
        QFETCH(QByteArray, stored);
        run(c, {"preset", 0});
        run(c, {"key", 1});
        // Modline 6 is the last slot (index 5); guardedStatements shows that 7 is refused.
        run(c, {"set", "Modline", 6});
        QVERIFY(run(c, {"set", field.toUtf8().constData(), (long long)value}));
        const unsigned char *m = modlineRecord(c, 1, 5);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(m + byte), stored.size()), stored);
    }

    // Values are signed 16.16 fixed point, big-endian: 1.0 is 00010000 and 0.5 is 00008000. Values
    // out of range saturate, so 32768, one past the largest, gives 7FFFFFFF, while -32768 is
    // exactly the smallest; NaN stores 0.
    void fixedPoint_data()
    {
        QTest::addColumn<float>("value");
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("1.0") << 1.0f << hex("00010000");
        QTest::newRow("-1.0") << -1.0f << hex("FFFF0000");
        QTest::newRow("0.5") << 0.5f << hex("00008000");
        QTest::newRow("40000") << 40000.0f << hex("7FFFFFFF");
        QTest::newRow("-40000") << -40000.0f << hex("80000000");
        QTest::newRow("32768") << 32768.0f << hex("7FFFFFFF");
        QTest::newRow("-32768") << -32768.0f << hex("80000000");
        QTest::newRow("NaN") << std::numeric_limits<float>::quiet_NaN() << hex("00000000");
        QTest::newRow("-inf") << -std::numeric_limits<float>::infinity() << hex("80000000");
    }
    void fixedPoint()
    {
        QFETCH(float, value);
        QFETCH(QByteArray, stored);
        unsigned char out[4];
        float_fix(out, value);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(out), 4), stored);
        run(c, {"preset", 0});
        run(c, {"key", 2});
        run(c, {"set", "Modline", 1});
        run(c, {"set", "Gain", R(value)});
        run(c, {"set", "Offset", R(value)});
        run(c, {"set", "Global_Gain", R(value)});
        const unsigned char *m = modlineRecord(c, 2, 0);
        // Gain lands at byte 9, Offset at byte 13 and Global_Gain in the first four settings
        // bytes, all with float_fix's encoding.
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(m + 9), 4), stored);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(m + 13), 4), stored);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(c->settings), 4), stored);
    }

    void limits()
    {
        run(c, {"preset", 0});
        run(c, {"key", 4});
        run(c, {"set", "Nav_Modline_Mode", 2});
        run(c, {"set", "Display_Mode", 300});
        // Display_Mode 300 is stored as F in the low nibble, and Nav_Modline_Mode 2 sits in the
        // high nibble, giving 0x2F.
        QCOMPARE(int(keyRecord(c, 4)[1]), 0x2F);
        run(c, {"set", "Display_Mode", 3});
        QCOMPARE(int(keyRecord(c, 4)[1]), 0x23); // the nav nibble stays
        run(c, {"set", "Nav_Modline_Mode", 1});
        QCOMPARE(int(keyRecord(c, 4)[1]), 0x13);
        QVERIFY(console->text.contains("Nav Modline Mode [1]"));
        // Settings records are 8 bytes each from offset 24; keynum 2 selects record 1, so offsets
        // here are 24 + 8 + field.
        run(c, {"set", "key", "keynum", 2});
        run(c, {"set", "Dead_X", 400});
        run(c, {"set", "Rot_Slew", 256});
        run(c, {"set", "On_Sens", 0x10A});
        run(c, {"set", "pedalFilterLength", 9});
        // Dead_X 400 and Rot_Slew 256 both store 255, On_Sens 0x10A keeps only its low byte 0x0A,
        // and pedalFilterLength 9 puts 5 at settings byte 21.
        QCOMPARE(int(c->settings[24 + 8 + 1]), 255);
        QCOMPARE(int(c->settings[24 + 8 + 0]), 255);
        QCOMPARE(int(c->settings[24 + 8 + 5]), 0x0A);
        QCOMPARE(int(c->settings[21]), 5);
    }

    void extremeIntegersKeepTheirLowByte()
    {
        // Numbers come from preset files anyone can edit: the ones that
        // subtract or add run at the ends of the 64-bit range too.
        const long long lowest = std::numeric_limits<long long>::min();
        const long long highest = std::numeric_limits<long long>::max();
        run(c, {"preset", 0});
        run(c, {"key", 1});
        run(c, {"set", "Modline", 1});
        // The lowest long long leaves FF both as a channel (stored one lower) and as a HUI track.
        run(c, {"set", "Channel", lowest});
        QCOMPARE(int(modlineRecord(c, 1, 0)[17]), 0xFF);
        run(c, {"set", "HUI_Track", lowest});
        QCOMPARE(int(modlineRecord(c, 1, 0)[19]), 0xFF);
        run(c, {"set", "Slew", lowest});
        run(c, {"set", "pedalEdges", lowest, highest});
        QCOMPARE(int(c->settings[16]), 0x02); // highest + 3, low byte
        QCOMPARE(int(c->settings[17]), 0xFD); // lowest - 3, low byte
    }

    // Keys 1–9 keep their number, 10 and 0 map to image key 0, and 11 or more map to 10, the same
    // index that "key nav" selects.
    void keyNumbers_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("imageKey");
        QTest::newRow("1") << 1 << 1;
        QTest::newRow("9") << 9 << 9;
        QTest::newRow("10") << 10 << 0;
        QTest::newRow("11") << 11 << 10;
        QTest::newRow("0") << 0 << 0;
        QTest::newRow("99") << 99 << 10;
    }
    void keyNumbers()
    {
        QFETCH(int, key);
        QFETCH(int, imageKey);
        run(c, {"key", key});
        QCOMPARE(c->imageKeyIndex, imageKey);
        // Each key statement prints exactly one translation line.
        QCOMPARE(console->text, QString("xlate key[%1] to key[%2]\n").arg(key).arg(imageKey));
        run(c, {"key", "nav"});
        QCOMPARE(c->imageKeyIndex, 10);
    }

    // The pool starts with a 0 byte, so offset 0 is an empty text. The scene name "SCN" goes at 1,
    // key 10's empty name at 5, "1KEY" at 6 and "AB" at 11. A leading quote is dropped, and a lone
    // quote stores offset 0 like an empty prefix, for a total of 14 bytes.
    void names()
    {
        run(c, {"preset", 0});
        run(c, {"set", "Scene_Name", "SCN"});
        run(c, {"key", 10});
        run(c, {"set", "Key_Name", ""});
        run(c, {"set", "Prefix_Name", ""});
        run(c, {"set", "Prefix_Name", "\""});
        run(c, {"key", 1});
        run(c, {"set", "Key_Name", "1KEY"});
        run(c, {"set", "Prefix_Name", "\"AB"});
        PresetNode *node = c->currentPreset;
        // Record bytes 3–4 hold the scene name's pool offset.
        QCOMPARE(be16(QByteArray(reinterpret_cast<const char *>(node->record), 5), 3), 1);
        // Key 10: an empty name still gets its own 0 byte; empty prefixes
        // store no offset and take no space.
        QCOMPARE((keyRecord(c, 0)[2] << 8) | keyRecord(c, 0)[3], 5);
        QCOMPARE((keyRecord(c, 0)[4] << 8) | keyRecord(c, 0)[5], 0);
        QCOMPARE((keyRecord(c, 1)[2] << 8) | keyRecord(c, 1)[3], 6);
        QCOMPARE((keyRecord(c, 1)[4] << 8) | keyRecord(c, 1)[5], 11);
        QCOMPARE(node->poolLength, 14);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(node->pool), 14),
                 QByteArray("\0SCN\0\0001KEY\0AB\0", 14));
    }

    // The pool never overruns: a name is cut to what fits, and a full pool
    // gives offset 0 (an empty text), each with a warning.
    void poolBounded()
    {
        run(c, {"preset", 0});
        const QByteArray big(300, 'N');
        run(c, {"key", 1});
        run(c, {"set", "Key_Name", big.constData()});
        // Leading 0 plus 300 Ns plus terminator gives 302.
        QCOMPARE(c->currentPreset->poolLength, 302);
        run(c, {"key", 2});
        run(c, {"set", "Key_Name", big.constData()});
        // The second name starts at 302 and is cut to 197 Ns so that its terminator lands at byte
        // 499, the last of 500.
        QCOMPARE(c->currentPreset->poolLength, 500);
        QCOMPARE(int(c->currentPreset->pool[499]), 0);
        QCOMPARE((keyRecord(c, 2)[2] << 8) | keyRecord(c, 2)[3], 302);
        run(c, {"key", 3});
        run(c, {"set", "Key_Name", "X"});
        QCOMPARE((keyRecord(c, 3)[2] << 8) | keyRecord(c, 3)[3], 0);
        QCOMPARE(c->currentPreset->poolLength, 500);
        QCOMPARE(console->text.count("WARNING: string pool full"), 2);
    }

    // Only the exact "set On N" shape matches. An extra number, a real where an integer is wanted,
    // an integer for Gain, an unknown word and "set key keynum" without a number all fail.
    // Pedal_Table accepts any rest, including none.
    void patterns_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<bool>("matches");
        QTest::newRow("set On N") << 0 << true;
        QTest::newRow("set On N N") << 1 << false;
        QTest::newRow("set On real") << 2 << false;
        QTest::newRow("set Gain int") << 3 << false;
        QTest::newRow("Pedal_Table rest") << 4 << true;
        QTest::newRow("Pedal_Table alone") << 5 << true;
        QTest::newRow("unknown word") << 6 << false;
        QTest::newRow("set key keynum") << 7 << false;
    }
    void patterns()
    {
        QFETCH(int, which);
        QFETCH(bool, matches);
        run(c, {"preset", 0});
        run(c, {"key", 1});
        run(c, {"set", "Modline", 1});
        bool matched = false;
        switch (which) {
        case 0:
            matched = run(c, {"set", "On", 1});
            break;
        case 1:
            matched = run(c, {"set", "On", 1, 1});
            break;
        case 2:
            matched = run(c, {"set", "On", R(1)});
            break;
        case 3:
            matched = run(c, {"set", "Gain", 1});
            break;
        case 4:
            matched = run(c, {"set", "Pedal_Table", 1, "x"});
            break;
        case 5:
            matched = run(c, {"set", "Pedal_Table"});
            break;
        case 6:
            matched = run(c, {"set", "Bogus", 1});
            break;
        case 7:
            matched = run(c, {"set", "key", "keynum"});
            break;
        }
        QCOMPARE(matched, matches);
        // Key 1's first modline flag sits at on[6]; only case 0 may have set it.
        QCOMPARE(int(c->currentPreset->on[6]), which == 0 ? 1 : 0);
    }

    // Key records 9 and 10 are reached through keynum 10 and nav. The global fields then land at
    // settings bytes 4, 11, 12, 14, 15 and 20, as the 18-byte comparison from byte 4 shows.
    void settingsRecords()
    {
        run(c, {"set", "key", "keynum", 10});
        run(c, {"set", "Accel_Y", 7});
        run(c, {"set", "key", "nav"});
        run(c, {"set", "Accel_Y", 9});
        QCOMPARE(int(c->settings[24 + 8 * 9 + 4]), 7);
        QCOMPARE(int(c->settings[24 + 8 * 10 + 4]), 9);
        run(c, {"set", "North_On_Thresh", 1});
        run(c, {"set", "West_Off_Thresh", 8});
        run(c, {"set", "Key_Mode", 1});
        run(c, {"set", "EL_Mode", 1});
        run(c, {"set", "ProgramChangeInput", 16});
        run(c, {"set", "pedalHysteresis", 4});
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(c->settings + 4), 18),
                 hex("01 00 00 00 00 00 00 08 01 00 01 10 00 00 00 00 04 00"));
    }

    // Byte 16 holds low + 3 and byte 17 holds high − 3. The next two bytes hold 32768 divided by
    // their difference. For 200 and 10: 13 and 197, span 184, 32768 / 184 = 178 = 0x00B2. For 10
    // and 3: 6 and 7, span 1, giving 0x8000. For 7 and 3: span −2, giving 0xC000. A zero span
    // stores 0.
    void pedalEdges_data()
    {
        QTest::addColumn<int>("high");
        QTest::addColumn<int>("low");
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("10..200") << 200 << 10 << hex("0DC5 00B2");  // 32768 / 184 = 178
        QTest::newRow("reversed") << 10 << 200 << hex("CB07 FF59"); // 32768 / -196 = -167
        QTest::newRow("span 1") << 10 << 3 << hex("0607 8000");
        QTest::newRow("span -2") << 7 << 3 << hex("0604 C000");
        QTest::newRow("zero span") << 9 << 3 << hex("0606 0000");
    }
    void pedalEdges()
    {
        QFETCH(int, high);
        QFETCH(int, low);
        QFETCH(QByteArray, stored);
        run(c, {"set", "pedalEdges", high, low});
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(c->settings + 16), 4), stored);
    }

    // Selecting preset 1 on an empty context creates nodes for presets 0 and 1 and no more.
    void duplicatePreset()
    {
        run(c, {"preset", 1});
        QVERIFY(c->presets && c->presets->next && !c->presets->next->next);
        run(c, {"key", 1});
        run(c, {"set", "Modline", 1});
        run(c, {"set", "On", 1});
        run(c, {"set", "Min", 5});
        run(c, {"set", "Key_Name", "K"});
        // Byte 15 is zeroed first so that the 16 checked below is seen to come from the duplicate
        // handling.
        c->settings[15] = 0;
        console->text.clear();
        run(c, {"preset", 1});
        QVERIFY(console->text.contains(
            "--------------------  Error: Duplicate scene[1] -------------------\n"));
        QVERIFY(console->text.contains("download preset[1]"));
        QCOMPARE(int(c->settings[15]), 16);
        PresetNode *node = c->presets->next;
        // Byte 6 of key 1's first modline is Min, set to 5 above; selecting the preset again
        // clears it.
        QCOMPARE(int(node->record[kPresetHeaderSize + kKeyAreaSize + 6]), 0); // records cleared
        QCOMPARE(int(node->on[6]), 1);                                        // flags kept
        // The pool keeps its leading 0 plus "K" and its terminator.
        QCOMPARE(node->poolLength, 3);                                        // pool kept
        run(c, {"preset", 0});
        // Preset 0 already exists as a node, so selecting it also counts as a duplicate.
        QVERIFY(console->text.contains("Duplicate scene[0]"));
    }

    // Out-of-range cursors and statements without a preset are ignored
    // with a warning and change nothing.
    void guardedStatements_data()
    {
        QTest::addColumn<int>("which");
        QTest::newRow("modline 0") << 0;
        QTest::newRow("modline 7") << 1;
        QTest::newRow("keynum 12") << 2;
        QTest::newRow("keynum 0") << 3;
        QTest::newRow("key -1") << 4;
        QTest::newRow("preset -1") << 5;
        QTest::newRow("preset 1000") << 6;
        QTest::newRow("name without preset") << 7;
        QTest::newRow("modline value without modline") << 8;
    }
    void guardedStatements()
    {
        QFETCH(int, which);
        // Rows 5 to 8 run with no preset at all; row 8 thus has no modline selected.
        if (which < 5) {
            run(c, {"preset", 0});
            run(c, {"key", 2});
            run(c, {"set", "Modline", 3});
        }
        const int keyBefore = c->imageKeyIndex;
        const int recordBefore = c->settingsRecordIndex;
        unsigned char *modlineBefore = c->currentModline;
        console->text.clear();
        switch (which) {
        case 0:
            run(c, {"set", "Modline", 0});
            break;
        case 1:
            run(c, {"set", "Modline", 7});
            break;
        case 2:
            run(c, {"set", "key", "keynum", 12});
            break;
        case 3:
            run(c, {"set", "key", "keynum", 0});
            break;
        case 4:
            run(c, {"key", -1});
            break;
        case 5:
            run(c, {"preset", -1});
            break;
        case 6:
            run(c, {"preset", 1000});
            break;
        case 7:
            run(c, {"set", "Key_Name", "X"});
            break;
        case 8:
            run(c, {"set", "Min", 3});
            break;
        }
        QVERIFY2(console->text.contains("WARNING: "), qPrintable(console->text));
        QCOMPARE(c->imageKeyIndex, keyBefore);
        QCOMPARE(c->settingsRecordIndex, recordBefore);
        QCOMPARE(c->currentModline, modlineBefore);
        // For the preset rows, a refused index must not create any preset node.
        if (which >= 5)
            QVERIFY(!c->presets);
    }

    // cleanup frees only the context, so this test calls the two standalone free functions itself
    // after the download.
    void cursorsClearedAfterDownload()
    {
        run(c, {"preset", 0});
        run(c, {"key", 1});
        run(c, {"set", "Modline", 1});
        run(c, {"download"});
        QVERIFY(!c->presets && !c->currentPreset && !c->currentModline);
        console->text.clear();
        run(c, {"set", "Min", 1});
        QVERIFY(console->text.startsWith("WARNING: "));
        free_standalone_image();
        free_standalone_settings();
    }

    void variadicAttribute()
    {
        // The count is the number of type/value pairs. A_LONG takes a long long, hence 0LL.
        // A_FLOAT is passed a double because variadic arguments promote float.
        attribute(c, 2, A_SYM, "preset", A_LONG, 0LL);
        attribute(c, 2, A_SYM, "key", A_LONG, 3LL);
        attribute(c, 3, A_SYM, "set", A_SYM, "Modline", A_LONG, 1LL);
        attribute(c, 3, A_SYM, "set", A_SYM, "Gain", A_FLOAT, 2.0);
        attribute(c, 3, A_SYM, "set", A_SYM, "Source", A_SYM, "Pedal");
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(modlineRecord(c, 3, 0) + 9), 4),
                 hex("00020000"));
        // Source "Pedal" stores 13 in byte 0 of the modline record.
        QCOMPARE(int(modlineRecord(c, 3, 0)[0]), 13);
        console->text.clear();
        // An unknown type code prints exactly this message, with no newline.
        attribute(c, 2, A_SYM, "set", 7, 1LL);
        QCOMPARE(console->text, QString("attribute: unknown type 7"));
        // gensym interns text: equal strings from different buffers return the same symbol
        // pointer.
        QVERIFY(gensym("same") == gensym(QByteArray("same").constData()));
    }
};

QTEST_GUILESS_MAIN(TestAttributeLanguage)
#include "tst_attributelanguage.moc"
