/*
 * Tests JsonReader, JsonTextReader, JsonWriter and JsonFile. The writer's one-line layout puts
 * spaces inside brackets and around colons and writes members in the map's key order. It gives
 * reals a point or an exponent, escapes controls and non-ASCII characters, and fails on non-finite
 * reals. The reader types numbers by their spelling, keeps the last of repeated names, and accepts
 * raw controls in strings and one leading byte-order mark. It rejects anything that is not exactly
 * one value. Large texts read from files or devices must match parse of the same bytes. JsonFile
 * replaces files whole and keeps unreadable copies under names that do not collide.
 */
#include "core/JsonFile.h"
#include "core/JsonReader.h"
#include "core/JsonWriter.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <limits>

class TestJson : public QObject
{
    Q_OBJECT

private slots:
    void writesTheOneLineLayout_data();
    void writesTheOneLineLayout();
    void refusesNonFiniteReals();
    void readsNumbersByTheirSpelling_data();
    void readsNumbersByTheirSpelling();
    void readsOtherValues();
    void readsWhatTheFileFormatAllows_data();
    void readsWhatTheFileFormatAllows();
    void rejectsWhatIsNotOneJsonValue_data();
    void rejectsWhatIsNotOneJsonValue();
    void keepsTheLastOfRepeatedNamesAmongSimilarObjects();
    void sharesRepeatedNames();
    void tellsApartNamesAndTextsThatDifferInOneByte_data();
    void tellsApartNamesAndTextsThatDifferInOneByte();
    void nestingLimitIsTheSameForEveryRoot();
    void readsLargeLibraryExactly();
    void readsLargeLibraryFromDisk();
    void keptMembersAreNotParsed_data();
    void keptMembersAreNotParsed();
    void textReaderReadsEachTextAsTheReaderDoes();
    void rejectsLargeLibraryWithOneFault_data();
    void rejectsLargeLibraryWithOneFault();
    void readsLargeLibraryWithByteOrderMarkAndRawControls();
    void readsFilesOfEveryLayoutFromDisk_data();
    void readsFilesOfEveryLayoutFromDisk();
    void roundTripsEscapesAndReals();
    void keepsUfeffInsideTheDocument_data();
    void keepsUfeffInsideTheDocument();
    void readsFromDevice();
    void atomicWriteReplacesAndReportsOpenFailure();
    void unreadableCopiesNeverOverwriteEachOther();
};

// Each row pairs a value with the exact bytes the writer must give. An empty container has two
// spaces between its brackets, and members are written as "name" : value joined by ", ".
void TestJson::writesTheOneLineLayout_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QByteArray>("expected");

    QVariantMap preset;
    // Inserted out of order. QVariantMap keeps its keys sorted, so "a" is written before "b" and
    // Preset_000 before Preset_001.
    preset.insert("b", 60);
    preset.insert("a", true);
    preset.insert("gain", 1.0);
    QVariantMap library;
    library.insert("Preset_001", QVariantMap());
    library.insert("Preset_000", preset);

    QTest::newRow("empty object") << QVariant(QVariantMap()) << QByteArray("{  }");
    QTest::newRow("nested, sorted")
        << QVariant(library)
        << QByteArray(
               R"({ "Preset_000" : { "a" : true, "b" : 60, "gain" : 1.0 }, "Preset_001" : {  } })");
    // Reals get six significant digits and always show that they are reals. For example, 1.0 keeps
    // its ".0", 1.23456789 becomes 1.23457 and 1234567.0 becomes 1.23457e+06. Both 1e20 and 1.5e-7
    // get a signed two-digit exponent.
    QTest::newRow("reals")
        << QVariant(
               QVariantList{1.0, 0.5, 1.23456789, -2.0, 1e20, 1.5e-7, 100000.0, 1234567.0, 0.0})
        << QByteArray("[ 1.0, 0.5, 1.23457, -2.0, 1e+20, 1.5e-07, 100000.0, 1.23457e+06, 0.0 ]");
    // The top of the quint64 range and the bottom of qint64's are written digit for digit, so no
    // value passes through a double.
    QTest::newRow("integers") << QVariant(QVariantList{qint64(-5), quint64(18446744073709551615ull),
                                                       0,
                                                       qint64(std::numeric_limits<qint64>::min())})
                              << QByteArray(
                                     "[ -5, 18446744073709551615, 0, -9223372036854775808 ]");
    QTest::newRow("escapes") << QVariant(QString::fromUtf8(
                                    "q\"b\\s/\b\f\n\r\t\x01\x7f caf\u00e9 \u20ac \U0001F600"))
                             << QByteArray(R"("q\"b\\s/\b\f\n\r\t\u0001)"
                                           "\x7f"
                                           R"( caf\u00e9 \u20ac \ud83d\ude00")");
    // A null QVariant is written as null, and a null QString as an empty string.
    QTest::newRow("null, false, empty text") << QVariant(QVariantList{QVariant(), false, QString()})
                                             << QByteArray(R"([ null, false, "" ])");
    QTest::newRow("empty array") << QVariant(QVariantList()) << QByteArray("[  ]");
}

void TestJson::writesTheOneLineLayout()
{
    QFETCH(QVariant, value);
    QFETCH(QByteArray, expected);
    // ok starts false, so passing shows that serialize set it true.
    bool ok = false;
    QCOMPARE(JsonWriter().serialize(value, &ok), expected);
    QVERIFY(ok);
}

void TestJson::refusesNonFiniteReals()
{
    // Infinity and NaN have no JSON spelling. serialize returns a null array and sets ok false; ok
    // starts true so that the write to it is observed.
    QVariantMap map;
    map.insert("gain", std::numeric_limits<double>::infinity());
    bool ok = true;
    QVERIFY(JsonWriter().serialize(map, &ok).isNull());
    QVERIFY(!ok);
    map.insert("gain", std::numeric_limits<double>::quiet_NaN());
    QVERIFY(JsonWriter().serialize(map, &ok).isNull());
    QVERIFY(!ok);
}

void TestJson::readsNumbersByTheirSpelling_data()
{
    // The metatype is compared as well as the value, because QVariant comparison could find
    // numbers of different types equal. A bare digit run reads as quint64, a leading minus as
    // qint64, and a point or exponent as double, so "1.0" stays a double.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("whole") << QByteArray("60") << QVariant(quint64(60));
    QTest::newRow("zero") << QByteArray("0") << QVariant(quint64(0));
    QTest::newRow("negative") << QByteArray("-7") << QVariant(qint64(-7));
    // Twenty digits that fit only an unsigned 64-bit integer are read as quint64 without loss.
    QTest::newRow("above signed range")
        << QByteArray("18446744073709551615") << QVariant(quint64(18446744073709551615ull));
    QTest::newRow("whole real") << QByteArray("1.0") << QVariant(1.0);
    QTest::newRow("exponent") << QByteArray("1e3") << QVariant(1000.0);
    QTest::newRow("negative real") << QByteArray("-0.25") << QVariant(-0.25);
}

void TestJson::readsNumbersByTheirSpelling()
{
    QFETCH(QByteArray, text);
    QFETCH(QVariant, expected);
    bool ok = false;
    const QVariant value = JsonReader().parse(text, &ok);
    QVERIFY(ok);
    QCOMPARE(value.metaType(), expected.metaType());
    QCOMPARE(value, expected);
}

void TestJson::readsOtherValues()
{
    bool ok = false;
    // Whitespace is skipped at both ends and around the colon, CR LF included. The second "a"
    // replaces the first, so the map ends with two keys.
    const QVariant value = JsonReader().parse(
        "\n{ \"b\" : [true, null, \"caf\\u00e9\"],\r\n \"a\":{}, \"a\" : \"last wins\" }  ", &ok);
    QVERIFY(ok);
    QCOMPARE(value.metaType().id(), QMetaType::QVariantMap);
    const QVariantMap map = value.toMap();
    QCOMPARE(map.keys(), (QStringList{"a", "b"}));
    QCOMPARE(map.value("a"), QVariant(QStringLiteral("last wins")));
    const QVariantList list = map.value("b").toList();
    QCOMPARE(list.size(), 3);
    QCOMPARE(list.at(0).metaType().id(), QMetaType::Bool);
    // JSON null reads as an invalid QVariant.
    QVERIFY(!list.at(1).isValid());
    QCOMPARE(list.at(2).toString(), QString::fromUtf8("caf\u00e9"));
}

void TestJson::readsWhatTheFileFormatAllows_data()
{
    // Texts are stored with control characters other than the five with
    // short escapes as they are, and an editor may have put a byte-order
    // mark before the text.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QVariant>("expected");
    // The bytes 0x01 to 0x1f, 31 of them, go raw into one string. They are expected back as the
    // same characters read as Latin-1.
    QByteArray controls;
    for (char c = 1; c < 0x20; ++c)
        controls += c;
    QTest::newRow("every raw control character in a string")
        << "[\"" + controls + "\"]" << QVariant(QVariantList{QString::fromLatin1(controls)});
    QTest::newRow("raw control characters among escapes")
        << QByteArray("\"\\t\x01\\\"\x1f\\\\\x02\"")
        << QVariant(QStringLiteral("\t\x01\"\x1f\\\x02"));
    QTest::newRow("raw control characters in a name and its value")
        << QByteArray("{ \"a\x01\" : \"\x7f\x1b[0m\", \"b\" : 1 }")
        << QVariant(QVariantMap{{QStringLiteral("a\x01"), QStringLiteral("\x7f\x1b[0m")},
                                {QStringLiteral("b"), quint64(1)}});
    // A byte-order mark is skipped only as the very first bytes; whitespace may still follow it
    // before the value.
    QTest::newRow("byte-order mark before an object")
        << QByteArray("\xef\xbb\xbf{ \"a\" : 1 }") << QVariant(QVariantMap{{"a", quint64(1)}});
    QTest::newRow("byte-order mark and space before a number")
        << QByteArray("\xef\xbb\xbf 7") << QVariant(quint64(7));
    QTest::newRow("byte-order mark and raw control character")
        << QByteArray("\xef\xbb\xbf[\"\x01\"]") << QVariant(QVariantList{QStringLiteral("\x01")});
}

void TestJson::readsWhatTheFileFormatAllows()
{
    QFETCH(QByteArray, text);
    QFETCH(QVariant, expected);
    bool ok = false;
    const QVariant value = JsonReader().parse(text, &ok);
    QVERIFY(ok);
    QCOMPARE(value, expected);
    // Written back, every control character is escaped.
    const QByteArray written = JsonWriter().serialize(value);
    // Reading the escaped form back must give the same value that the raw form did.
    for (char c : written)
        QVERIFY2(uchar(c) >= 0x20, written.constData());
    QCOMPARE(JsonReader().parse(written), expected);
}

void TestJson::rejectsWhatIsNotOneJsonValue_data()
{
    // Each text is not exactly one value. Some hold a raw NUL, a control outside a string or after
    // a backslash, or a byte-order mark that is doubled, cut short or not first.
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("blank") << QByteArray("  \n");
    QTest::newRow("cut short") << QByteArray(R"({ "a" : 1, )");
    QTest::newRow("trailing text") << QByteArray("{ } x");
    // QByteArrayLiteral keeps the embedded NUL, which the const char * constructor would stop at.
    QTest::newRow("raw NUL in a string") << QByteArrayLiteral("\"a\0b\"");
    QTest::newRow("control character between values") << QByteArray("[1,\x01 2]");
    QTest::newRow("control character after a backslash") << QByteArray("\"a\\\x01\"");
    QTest::newRow("control character as a whole value") << QByteArray("\x01");
    // With the mark skipped, nothing is left to read, as in the empty row.
    QTest::newRow("byte-order mark only") << QByteArray("\xef\xbb\xbf");
    QTest::newRow("byte-order mark twice") << QByteArray("\xef\xbb\xbf\xef\xbb\xbf{ }");
    QTest::newRow("byte-order mark after space") << QByteArray(" \xef\xbb\xbf{ }");
    QTest::newRow("byte-order mark cut short") << QByteArray("\xef\xbb{ }");
    QTest::newRow("byte-order mark inside") << QByteArray("{ \xef\xbb\xbf }");
    // inf is no JSON literal; the writer likewise refuses non-finite reals.
    QTest::newRow("bare word") << QByteArray("inf");
    QTest::newRow("member without value") << QByteArray(R"({ "a" : , "b" : 1 })");
    QTest::newRow("members without comma") << QByteArray(R"({ "a" : 1 "b" : 2 })");
    QTest::newRow("member without colon") << QByteArray(R"({ "a" 1 })");
    QTest::newRow("mismatched brackets") << QByteArray(R"({ "a" : [1, 2 } })");
    QTest::newRow("object left open") << QByteArray(R"({ "a" : { "b" : 1 })");
    QTest::newRow("one brace too many") << QByteArray(R"({ "a" : 1 } })");
    QTest::newRow("two values in a member") << QByteArray(R"({ "a" : 1 2 })");
    QTest::newRow("raw NUL in a name") << QByteArrayLiteral("{ \"a\0\" : 1 }");
    QTest::newRow("control character after a backslash in a name")
        << QByteArray("{ \"\\\x1f\" : 1 }");
    QTest::newRow("bad UTF-8 in a name") << QByteArray("{ \"\xff\" : 1 }");
    QTest::newRow("bad escape in a name") << QByteArray(R"({ "\q" : 1 })");
}

void TestJson::rejectsWhatIsNotOneJsonValue()
{
    QFETCH(QByteArray, text);
    // ok starts true, so failing shows that the reader set it false. The result must also be
    // invalid rather than a partial value.
    bool ok = true;
    QVERIFY(!JsonReader().parse(text, &ok).isValid());
    QVERIFY(!ok);
}

void TestJson::keepsTheLastOfRepeatedNamesAmongSimilarObjects()
{
    // Objects of one depth mostly list the same names in the same order; a
    // name changed at one place must not let a repeated name after it slip
    // in as a new last member.
    const QVariantList objects =
        JsonReader()
            .parse(R"([ { "a" : 1, "c" : 2 }, { "a" : 1, "c" : 2 }, { "c" : 1 },
                        { "c" : 1, "c" : 2 }, { "b" : 1, "a" : 2, "a" : 3, "d" : 4 },
                        { "b" : 1, "a" : 2, "a" : 3, "d" : 4 } ])")
            .toList();
    // Object 3 repeats c right after an object holding only c and keeps the last value, 2. Objects
    // 4 and 5 repeat a between other names, and the second of them has exactly the first's names.
    // Each must keep 3 for a and gain no extra key.
    QCOMPARE(objects.size(), 6);
    QCOMPARE(objects.at(3).toMap(), (QVariantMap{{"c", quint64(2)}}));
    const QVariantMap unordered{{"a", quint64(3)}, {"b", quint64(1)}, {"d", quint64(4)}};
    QCOMPARE(objects.at(4).toMap(), unordered);
    QCOMPARE(objects.at(5).toMap(), unordered);
}

void TestJson::sharesRepeatedNames()
{
    // Equal names and equal text values in different objects come back with the same constData, so
    // each is held once.
    const QVariantMap map = JsonReader()
                                .parse(R"({ "p0" : { "key1_modline1_source" : "None" },
                                            "p1" : { "key1_modline1_source" : "None" } })")
                                .toMap();
    const QVariantMap p0 = map.value("p0").toMap();
    const QVariantMap p1 = map.value("p1").toMap();
    QCOMPARE(p0.firstKey().constData(), p1.firstKey().constData());
    QCOMPARE(p0.first().toString().constData(), p1.first().toString().constData());
}

void TestJson::tellsApartNamesAndTextsThatDifferInOneByte_data()
{
    // Each pair differs in one place: a byte in the first eight, the eighth byte, the last of
    // twenty bytes, a byte within bytes nine to sixteen, one extra trailing byte, one byte against
    // an empty text, and a text holding a two-byte UTF-8 character.
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("in the first eight bytes") << "key1_source"
                                              << "kez1_source";
    QTest::newRow("in the eighth byte") << "key1_sou"
                                        << "key1_sot";
    QTest::newRow("in the bytes after the eighth") << "key1_modline1_source"
                                                   << "key1_modline1_sourcf";
    QTest::newRow("in the second eight bytes") << "key1_modline1_source"
                                               << "key1_modlinf1_source";
    QTest::newRow("one byte longer") << "key1_modline1"
                                     << "key1_modline1_";
    QTest::newRow("one byte and an empty text") << "k"
                                                << "";
    QTest::newRow("beyond ASCII") << "Druck \u00fcber"
                                  << "Druck \u00fcbes";
}

void TestJson::tellsApartNamesAndTextsThatDifferInOneByte()
{
    // The second object's name and text are first compared with the
    // first's, which have the same place.
    QFETCH(QString, first);
    QFETCH(QString, second);
    // %1 fills both the name and the value, so each object's first member has the same name and
    // text. The x member gives the two objects the same shape.
    const QString text = QStringLiteral(R"({ "p0" : { "%1" : "%1", "x" : 1 },
                                            "p1" : { "%2" : "%2", "x" : 1 } })")
                             .arg(first, second);
    bool ok = false;
    const QVariantMap map = JsonReader().parse(text.toUtf8(), &ok).toMap();
    QVERIFY(ok);
    // Each object keeps its own name and text, even though the second compared equal with the
    // first up to the differing byte.
    QCOMPARE(map.value("p0").toMap(), (QVariantMap{{first, first}, {"x", quint64(1)}}));
    QCOMPARE(map.value("p1").toMap(), (QVariantMap{{second, second}, {"x", quint64(1)}}));
}

void TestJson::nestingLimitIsTheSameForEveryRoot()
{
    // An object's members are read one by one; they must not get a level
    // more or less than the same nesting under any other root.
    for (int depth : {1023, 1024, 1025}) {
        // The object's member holds depth - 1 arrays under the root object, so both texts reach
        // the same total depth. Whatever the limit is, both texts must be accepted or both
        // refused.
        const QByteArray array = QByteArray(depth, '[') + QByteArray(depth, ']');
        const QByteArray object =
            "{ \"a\" : " + QByteArray(depth - 1, '[') + QByteArray(depth - 1, ']') + " }";
        bool arrayOk = false;
        bool objectOk = false;
        JsonReader().parse(array, &arrayOk);
        JsonReader().parse(object, &objectOk);
        QCOMPARE(objectOk, arrayOk);
    }
}

// A library large enough to be read on several threads, holding every kind
// of value, names that need escapes and members that are not presets.
static QVariantMap largeLibrary()
{
    QVariantMap library;
    // 300 presets, each with 250 entries and a preset_name. entry % 5 picks the type: 0 gives
    // quint64 n + entry, 1 a real, 2 a negative qint64, 3 a quoted text with é, and 4 a bool. For
    // example, key1_entry_1 is 1.0 because 1 is odd.
    for (int n = 0; n < 300; ++n) {
        QVariantMap preset;
        for (int entry = 0; entry < 250; ++entry) {
            const QString name = QStringLiteral("key%1_entry_%2").arg(entry % 10).arg(entry);
            switch (entry % 5) {
            case 0:
                preset.insert(name, quint64(n + entry));
                break;
            case 1:
                preset.insert(name, entry % 2 ? 1.0 : 0.5);
                break;
            case 2:
                // Always negative, since entry is at least 2 in this case, so the reader must give
                // qint64.
                preset.insert(name, qint64(-n - entry));
                break;
            case 3:
                preset.insert(name, QStringLiteral("Pressure Live \"%1\" caf\u00e9").arg(n % 7));
                break;
            default:
                preset.insert(name, n % 2 == 0);
            }
        }
        preset.insert(QStringLiteral("preset_name"), QStringLiteral("Preset number %1").arg(n));
        // Zero-padded to three digits, so Preset_000 to Preset_299 sort in numeric order, and
        // Preset_299 is the last preset.
        library.insert(QStringLiteral("Preset_%1").arg(n, 3, 10, QLatin1Char('0')), preset);
    }
    // Members that are no presets: a name that needs escapes, a list with null and an empty map,
    // and a top-level zero.
    library.insert(QStringLiteral("caf\u00e9 \"quoted\" \\ name"), QStringLiteral("text"));
    library.insert(QStringLiteral("list"),
                   QVariantList{quint64(1), QVariant(), 2.5, QVariantMap()});
    library.insert(QStringLiteral("zero"), quint64(0));
    return library;
}

void TestJson::readsLargeLibraryExactly()
{
    const QVariantMap library = largeLibrary();
    const QByteArray text = JsonWriter().serialize(library);
    QVERIFY(text.size() > 2 * 1024 * 1024);
    bool ok = false;
    const QVariantMap back = JsonReader().parse(text, &ok).toMap();
    QVERIFY(ok);
    // Each value is compared separately, so a failure names the member that differs.
    QCOMPARE(back.keys(), library.keys());
    for (auto it = library.cbegin(); it != library.cend(); ++it)
        QCOMPARE(back.value(it.key()), it.value());
    // Equal values of other types would compare equal too.
    const QVariantMap last = back.value("Preset_299").toMap();
    // In Preset_299, key0_entry_0 is 299 + 0, key1_entry_1 is 1.0 and key2_entry_2 is -(299 + 2),
    // so the three numeric types are each checked.
    QCOMPARE(last.value("key1_entry_1").metaType().id(), QMetaType::Double);
    QCOMPARE(last.value("key0_entry_0").metaType().id(), QMetaType::ULongLong);
    QCOMPARE(last.value("key2_entry_2").metaType().id(), QMetaType::LongLong);
    QCOMPARE(back.value("zero").metaType().id(), QMetaType::ULongLong);
}

// Large enough to be read by several threads; written back, it is the same
// bytes.
void TestJson::readsLargeLibraryFromDisk()
{
    QVariantMap library = largeLibrary();
    const QVariantMap first = library;
    // Three more copies of each preset, with a _copyN suffix, take the text past 8 MiB.
    for (int copy = 1; copy < 4; ++copy) {
        for (auto it = first.cbegin(); it != first.cend(); ++it) {
            if (it.key().startsWith(QLatin1String("Preset_")))
                library.insert(it.key() + QStringLiteral("_copy%1").arg(copy), it.value());
        }
    }
    const QByteArray text = JsonWriter().serialize(library);
    QVERIFY(text.size() > 8 * 1024 * 1024);
    QTemporaryDir dir;
    QFile file(dir.filePath("library.json"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(text), text.size());
    file.close();
    QVERIFY(file.open(QIODevice::ReadOnly));
    bool ok = false;
    const QVariant fromFile = JsonReader().read(file, &ok);
    QVERIFY(ok);
    // The writer spells reals and integers differently, so identical bytes also show that every
    // number kept its type.
    QCOMPARE(JsonWriter().serialize(fromFile.toMap()), text);
    const QVariantMap last = fromFile.toMap().value("Preset_299_copy3").toMap();
    QCOMPARE(last.value("key1_entry_1").metaType().id(), QMetaType::Double);
    QCOMPARE(last.value("key0_entry_0").metaType().id(), QMetaType::ULongLong);
}

void TestJson::keptMembersAreNotParsed_data()
{
    // Presets past this count are removed, so the two rows differ only in how large the text is.
    QTest::addColumn<int>("presets");
    QTest::newRow("read a window at a time") << 3;
    QTest::newRow("read by several threads") << 300;
}

// A member the keeper keeps is its value as the keeper gave it, from the
// member's text as it stands in the file; the others are parsed as ever.
void TestJson::keptMembersAreNotParsed()
{
    QFETCH(int, presets);
    QVariantMap content = largeLibrary();
    for (int n = presets; n < 300; ++n)
        content.remove(QStringLiteral("Preset_%1").arg(n, 3, 10, QLatin1Char('0')));
    QByteArray text = JsonWriter().serialize(content);
    QBuffer buffer(&text);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    JsonReader reader;
    std::atomic<int> asked = 0;
    // The keeper is asked about each top-level member, and the row names say it may be asked from
    // several threads, hence the atomic counter. Returning the raw bytes keeps a preset unparsed;
    // an invalid QVariant lets the reader parse the member itself.
    reader.setMemberKeeper([&asked](const QString &name, QByteArrayView value) {
        ++asked;
        return name.startsWith(QLatin1String("Preset_")) ? QVariant(value.toByteArray())
                                                         : QVariant();
    });
    bool ok = false;
    const QVariantMap back = reader.read(buffer, &ok).toMap();
    QVERIFY(ok);
    // One call for each top-level member, whether it was kept or not.
    QCOMPARE(asked.load(), content.size());
    QCOMPARE(back.keys(), content.keys());
    for (auto it = content.cbegin(); it != content.cend(); ++it) {
        // A kept preset equals the writer's bytes for that preset, because the member's text in
        // the file is exactly what serialize produced.
        if (it.key().startsWith(QLatin1String("Preset_")))
            QCOMPARE(back.value(it.key()), QVariant(JsonWriter().serialize(it.value())));
        else
            QCOMPARE(back.value(it.key()), it.value());
    }
}

// One reader after another text, each like the one before or not: what it
// keeps from one text must never show in the next.
void TestJson::textReaderReadsEachTextAsTheReaderDoes()
{
    // The texts change names and shapes from one to the next and include a repeated key, a raw
    // control, an array root and a text cut short. State carried between parses would show here as
    // a wrong value.
    const QByteArray texts[] = {
        "{ \"a\" : 1, \"b\" : \"x\", \"c\" : { \"d\" : 0.5 } }",
        "{ \"a\" : 2, \"b\" : \"x\", \"c\" : { \"d\" : 1.5 } }",
        "{ \"a\" : 3, \"bb\" : \"y\", \"c\" : { \"e\" : true } }",
        "{ \"b\" : \"caf\\u00e9\", \"a\" : -4, \"a\" : 5 }",
        "{ \"a\" : \"raw \x01 control\" }",
        "[ 1, \"x\", null ]",
        "{ \"a\" : ",
        "{ \"a\" : 6, \"b\" : \"x\", \"c\" : {  } }",
    };
    JsonTextReader reader;
    // Seventy rounds run every text through the same reader again and again, each time after a
    // different text.
    for (int round = 0; round < 70; ++round) {
        for (const QByteArray &text : texts) {
            // A fresh JsonReader's result is the reference. ok starts opposite to the expected
            // flag, so the text reader has to write it.
            bool expectedOk = false;
            const QVariant expected = JsonReader().parse(text, &expectedOk);
            bool ok = !expectedOk;
            QCOMPARE(reader.parse(text, &ok), expected);
            QCOMPARE(ok, expectedOk);
        }
    }
}

void TestJson::rejectsLargeLibraryWithOneFault_data()
{
    // Each fault sits deep inside the last preset, which another thread
    // than the first reads.
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    // In Preset_299, entry 245 is 299 + 245 = 544 and entry 244 is the bool 299 % 2 == 0, that is
    // false. Its texts hold 299 % 7 = 5, so each from text occurs in the last preset.
    QTest::newRow("bad number") << QByteArray(R"("key5_entry_245" : 544)")
                                << QByteArray(R"("key5_entry_245" : 5.4.4)");
    QTest::newRow("missing comma")
        << QByteArray(R"("key5_entry_245" : 544, )") << QByteArray(R"("key5_entry_245" : 544 )");
    QTest::newRow("NUL in a string")
        << QByteArray(R"("Pressure Live \"5\")") << QByteArrayLiteral("\"Pressure\0Live \\\"5\\\"");
    QTest::newRow("unclosed string")
        << QByteArray(R"("key5_entry_245")") << QByteArray(R"("key5_entry_245)");
    QTest::newRow("stray bracket")
        << QByteArray(R"("key5_entry_245" : 544)") << QByteArray(R"("key5_entry_245" : 544])");
    QTest::newRow("bad literal") << QByteArray(R"("key4_entry_244" : false)")
                                 << QByteArray(R"("key4_entry_244" : fals)");
}

void TestJson::rejectsLargeLibraryWithOneFault()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QByteArray text = JsonWriter().serialize(largeLibrary());
    // lastIndexOf finds the occurrence in the last preset, and lying past the middle of the text
    // shows that it is not in an early one.
    const qsizetype at = text.lastIndexOf(from);
    QVERIFY(at > text.size() / 2);
    text.replace(at, from.size(), to);
    bool ok = true;
    QVERIFY(!JsonReader().parse(text, &ok).isValid());
    QVERIFY(!ok);

    // Cut short or followed by more, the text is no JSON value either.
    text = JsonWriter().serialize(largeLibrary());
    // Dropping the final brace or adding a second value must fail on the large path as well.
    QVERIFY(!JsonReader().parse(text.left(text.size() - 1), &ok).isValid());
    QVERIFY(!ok);
    QVERIFY(!JsonReader().parse(text + " 1", &ok).isValid());
    QVERIFY(!ok);
}

void TestJson::readsLargeLibraryWithByteOrderMarkAndRawControls()
{
    // Read from a file, as a library is, and on several threads: the raw
    // characters sit in the last preset, a name of the first and the value
    // of a member that is no preset.
    QVariantMap library = largeLibrary();
    // A raw control and a tab in a name of Preset_000, controls in Preset_299's preset_name, and
    // zero turned into a text holding a control.
    QVariantMap first = library.value("Preset_000").toMap();
    first.insert(QStringLiteral("name\x1f with\ttab"), QStringLiteral("x"));
    library.insert("Preset_000", first);
    QVariantMap last = library.value("Preset_299").toMap();
    last.insert("preset_name", QStringLiteral("Preset\x01 \x0b\x1e\"299\"\\"));
    library.insert("Preset_299", last);
    library.insert("zero", QStringLiteral("\x02"));

    QByteArray text = "\xef\xbb\xbf" + JsonWriter().serialize(library);
    const struct
    {
        const char *escaped;
        char raw;
    } controls[] = {{"\\u0001", 1},    {"\\u000b", 0xb}, {"\\u001e", 0x1e},
                    {"\\u001f", 0x1f}, {"\\t", '\t'},    {"\\u0002", 2}};
    for (const auto &control : controls)
        text.replace(control.escaped, QByteArray(1, control.raw));
    QVERIFY(!text.contains("\\u000") && !text.contains("\\u001"));
    QTemporaryDir dir;
    QFile file(dir.filePath("library.json"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    QVERIFY(file.open(QIODevice::ReadOnly));
    bool ok = false;
    const QVariantMap back = JsonReader().read(file, &ok).toMap();
    QVERIFY(ok);
    QCOMPARE(back, library);
}

void TestJson::readsFilesOfEveryLayoutFromDisk_data()
{
    // A file is read a piece at a time where one thread reads it: members
    // cross the pieces' edges, one is larger than a piece, and what does not
    // read member by member still reads as a whole or fails as a whole.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("valid");
    // 40 presets of 300 entries each, then Preset_020 is replaced by one 400 KiB string, which is
    // the member larger than a piece.
    QVariantMap library;
    for (int n = 0; n < 40; ++n) {
        QVariantMap preset;
        for (int entry = 0; entry < 300; ++entry)
            preset.insert(QStringLiteral("entry_%1").arg(entry),
                          entry % 3 ? QVariant(n * 0.5) : QVariant(n + entry));
        preset.insert(QStringLiteral("preset_name"), QStringLiteral("Preset \"%1\"").arg(n));
        library.insert(QStringLiteral("Preset_%1").arg(n, 3, 10, QLatin1Char('0')), preset);
    }
    library.insert(QStringLiteral("Preset_020"),
                   QVariantMap{{QStringLiteral("long"), QString(400 * 1024, QLatin1Char('x'))}});
    const QByteArray text = JsonWriter().serialize(library);
    QVERIFY(text.size() > 600 * 1024 && text.size() < 1024 * 1024);
    QTest::newRow("library") << text << true;
    // A mark and a newline come first, and a line break follows every comma.
    QTest::newRow("byte-order mark, line breaks")
        << "\xef\xbb\xbf\n" + QByteArray(text).replace(", ", ",\r\n") + "\n"
        << true;
    QByteArray raw = text;
    // The control goes into Preset_039's name, the last preset, so it sits near the end of the
    // text.
    raw.replace("Preset \\\"39", "Preset\x01\\\"39");
    QVERIFY(raw.contains('\x01'));
    QTest::newRow("raw control character at the end") << raw << true;
    QTest::newRow("an array") << "[ " + text + ", 1 ]" << true;
    QTest::newRow("empty object") << QByteArray("{  }") << true;
    QTest::newRow("cut short") << text.left(text.size() - 3) << false;
    // In Preset_039, entry 99 has 99 % 3 == 0, so its value is the integer 39 + 99 = 138. Writing
    // it as 1 38 puts two values in one member.
    QTest::newRow("fault near the end")
        << QByteArray(text).replace("\"entry_99\" : 138", "\"entry_99\" : 1 38") << false;
    QTest::newRow("text after the object") << text + " {}" << false;
    QTest::newRow("empty") << QByteArray() << false;

    // A larger file is read whole while the threads that will parse it get
    // ready, and whatever it holds, they all go on.
    const QByteArray large = JsonWriter().serialize(largeLibrary());
    QVERIFY(large.size() > 2 * 1024 * 1024);
    QTest::newRow("large library") << large << true;
    QTest::newRow("large, byte-order mark") << "\xef\xbb\xbf" + large << true;
    QTest::newRow("large array") << "[ " + large + " ]" << true;
    // Just two members, one of them 1 MiB of text, so there are fewer members than threads, as the
    // row name says.
    QTest::newRow("large, fewer members than threads")
        << QByteArray(R"({ "a" : ")" + QByteArray(1024 * 1024, 'x') + R"(", "b" : 1 })") << true;
    // In Preset_299, entry 240 is 299 + 240 = 539; writing it as 5 39 breaks a member near the
    // end.
    const QByteArray faulty =
        QByteArray(large).replace("\"key0_entry_240\" : 539", "\"key0_entry_240\" : 5 39");
    QVERIFY(faulty != large);
    QTest::newRow("large, fault near the end") << faulty << false;
    QTest::newRow("large, cut short") << large.left(large.size() - 2) << false;
    // 3 MiB that holds no JSON at all, yet is large enough for the large-file path.
    QTest::newRow("large, not JSON") << QByteArray(3 * 1024 * 1024, 'x') << false;
}

void TestJson::readsFilesOfEveryLayoutFromDisk()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, valid);
    QTemporaryDir dir;
    QFile file(dir.filePath("library.json"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(text), text.size());
    file.close();
    QVERIFY(file.open(QIODevice::ReadOnly));
    // ok and parsedOk start opposite to the expected result. read must report every byte of the
    // file as read, valid or not. Its value must equal parse of the same bytes, which is invalid
    // on failure.
    bool ok = !valid;
    qint64 bytes = 0;
    const QVariant value = JsonReader().read(file, &ok, &bytes);
    QCOMPARE(ok, valid);
    QCOMPARE(bytes, text.size());
    bool parsedOk = !valid;
    QCOMPARE(value, JsonReader().parse(text, &parsedOk));
    QCOMPARE(parsedOk, valid);
}

void TestJson::roundTripsEscapesAndReals()
{
    QVariantMap map;
    map.insert("name", QString::fromUtf8("\u00e9t\u00e9 \"x\"\\ \n \U0001F600 \x02"));
    map.insert("gain", 1.0);
    map.insert("half", 0.5);
    map.insert("int", 60);
    map.insert("flag", true);
    const QByteArray text = JsonWriter().serialize(map);
    // é, the emoji, the newline and 0x02 all come out as escapes, so no byte reaches 0x80.
    for (char c : text)
        QVERIFY2(uchar(c) < 0x80, "the file is plain ASCII");
    const QVariantMap back = JsonReader().parse(text).toMap();
    QCOMPARE(back.value("name"), map.value("name"));
    QCOMPARE(back.value("gain").metaType().id(), QMetaType::Double);
    QCOMPARE(back.value("gain").toDouble(), 1.0);
    QCOMPARE(back.value("half").toDouble(), 0.5);
    // 60, inserted as an int, comes back as quint64 because the reader types numbers by spelling.
    QCOMPARE(back.value("int").metaType().id(), QMetaType::ULongLong);
    QCOMPARE(back.value("int").toInt(), 60);
    QCOMPARE(back.value("flag").metaType().id(), QMetaType::Bool);
    // Serializing the map that was read back must give the first bytes again.
    QCOMPARE(JsonWriter().serialize(back), text);
}

void TestJson::keepsUfeffInsideTheDocument_data()
{
    // Only a byte-order mark before the text is skipped; inside it U+FEFF is
    // a character, first in a string or a name too.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QVariant>("expected");
    const QString mark(QChar(0xFEFF));
    const QVariantMap preset{{QStringLiteral("preset_name"), QStringLiteral("P")}};
    // Escaped, a leading U+FEFF makes a second, distinct name.
    QTest::newRow("names that differ by a first U+FEFF, escaped")
        << QByteArray(R"({ "Preset_000" : { "preset_name" : "P" }, )"
                      R"("\ufeffPreset_000" : { "preset_name" : "P" } })")
        << QVariant(QVariantMap{{QStringLiteral("Preset_000"), preset},
                                {mark + QStringLiteral("Preset_000"), preset}});
    QTest::newRow("the same, raw, after a byte-order mark")
        << QByteArray("\xef\xbb\xbf{ \"Preset_000\" : 1, \"\xef\xbb\xbfPreset_000\" : 2 }")
        << QVariant(QVariantMap{{QStringLiteral("Preset_000"), quint64(1)},
                                {mark + QStringLiteral("Preset_000"), quint64(2)}});
    QTest::newRow("a string that is just U+FEFF")
        << QByteArray(R"({ "a" : "\ufeff" })")
        << QVariant(QVariantMap{{QStringLiteral("a"), mark}});
    // Two marks open the first string, and the second string ends in one after 80 other
    // characters.
    QTest::newRow("two of them first, and one at the end of a long string")
        << QByteArray(R"(["\ufeff\ufeffx", ")" + QByteArray(80, 'y') + R"(\ufeff"])")
        << QVariant(QVariantList{mark + mark + QStringLiteral("x"),
                                 QString(80, QLatin1Char('y')) + mark});
}

void TestJson::keepsUfeffInsideTheDocument()
{
    QFETCH(QByteArray, text);
    QFETCH(QVariant, expected);
    bool ok = false;
    QCOMPARE(JsonReader().parse(text, &ok), expected);
    QVERIFY(ok);
    // The same text, read from a QBuffer, must agree with parse, so the device path also skips
    // only a mark that comes first.
    QByteArray data = text;
    QBuffer buffer(&data);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    QCOMPARE(JsonReader().read(buffer, &ok), expected);
    QVERIFY(ok);
    // Written and read back, it is still there.
    QCOMPARE(JsonReader().parse(JsonWriter().serialize(expected), &ok), expected);
    QVERIFY(ok);
}

void TestJson::readsFromDevice()
{
    QByteArray data(R"({ "a" : 1 })");
    QBuffer buffer(&data);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    bool ok = false;
    qint64 bytes = 0;
    // bytes reports how much was taken from the device, here all of the buffer.
    const QVariant value = JsonReader().read(buffer, &ok, &bytes);
    QVERIFY(ok);
    QCOMPARE(bytes, data.size());
    QCOMPARE(value.toMap().value("a"), QVariant(quint64(1)));
}

void TestJson::atomicWriteReplacesAndReportsOpenFailure()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("file.json");
    // The shorter second write replaces the whole file, leaving no tail of the longer first
    // content. A path in a missing directory gives OpenFailed.
    QCOMPARE(JsonFile::writeAtomically(path, "a longer first content"),
             JsonFile::WriteResult::Written);
    QCOMPARE(JsonFile::writeAtomically(path, "{  }"), JsonFile::WriteResult::Written);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("{  }"));
    QCOMPARE(JsonFile::writeAtomically(dir.filePath("missing/file.json"), "{  }"),
             JsonFile::WriteResult::OpenFailed);
}

void TestJson::unreadableCopiesNeverOverwriteEachOther()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("lib.json");
    auto writeRaw = [](const QString &p, const QByteArray &bytes) {
        QFile f(p);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    // Each call copies the file to a new name and warns with that name, and ignoreMessage makes
    // each warning expected. The first copy is .unreadable; while that exists, the next is
    // .unreadable.2, and the first copy keeps its bytes.
    writeRaw(path, "first");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^WARNING: .*lib\\.json\\.unreadable"));
    QCOMPARE(JsonFile::keepUnreadableCopy(path), path + ".unreadable");
    writeRaw(path, "second");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^WARNING: .*lib\\.json\\.unreadable\\.2"));
    QCOMPARE(JsonFile::keepUnreadableCopy(path), path + ".unreadable.2");
    QFile first(path + ".unreadable");
    QVERIFY(first.open(QIODevice::ReadOnly));
    QCOMPARE(first.readAll(), QByteArray("first"));
}

QTEST_GUILESS_MAIN(TestJson)
#include "tst_json.moc"
