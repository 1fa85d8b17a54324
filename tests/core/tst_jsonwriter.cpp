// The writer's promise: it writes nothing the reader would refuse, and
// refuses nothing the reader would take.

#include "core/JsonReader.h"
#include "core/JsonWriter.h"

#include <QTest>

namespace {

// The five ways nested() stacks containers. Mixed alternates, with arrays at even steps counted
// from the innermost value outward.
enum class Shape { EmptyArrays, ScalarInArrays, ScalarInObjects, EmptyObjects, Mixed };

// levels containers around an innermost value.
QVariant nested(Shape shape, int levels)
{
    // An empty innermost container counts as one of the levels, so an empty shape wraps one time
    // fewer. For example, nested(EmptyObjects, 1) is {} and nested(ScalarInObjects, 1) is {"a":1}.
    QVariant value;
    switch (shape) {
    case Shape::EmptyArrays:
        value = QVariantList();
        --levels;
        break;
    case Shape::EmptyObjects:
        value = QVariantMap();
        --levels;
        break;
    default:
        value = quint64(1);
    }
    // Each pass wraps the current value in one more container. Mixed with 3 levels gives
    // {"a":[{"a":[1]}]}, with the arrays at i = 0 and i = 2.
    for (int i = 0; i < levels; ++i) {
        const bool array = shape == Shape::EmptyArrays || shape == Shape::ScalarInArrays ||
                           (shape == Shape::Mixed && i % 2 == 0);
        if (array)
            value = QVariantList{value};
        else
            value = QVariantMap{{QStringLiteral("a"), value}};
    }
    return value;
}

// The same value in compact JSON, built without the writer.
QByteArray compactText(const QVariant &value)
{
    // Only lists, maps and the quint64 scalar reach this, so the default branch prints just that
    // number.
    switch (value.typeId()) {
    case QMetaType::QVariantList: {
        QByteArray text = "[";
        for (const QVariant &item : value.toList())
            text += compactText(item);
        return text + ']';
    }
    case QMetaType::QVariantMap: {
        QByteArray text = "{";
        const QVariantMap map = value.toMap();
        // QVariantMap iterates in sorted key order. Every map from nested() has the single key
        // "a", so the order never changes the text.
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            text += '"' + it.key().toUtf8() + "\":" + compactText(it.value());
        return text + '}';
    }
    default:
        return value.toString().toUtf8();
    }
}

} // namespace

class TestJsonWriter : public QObject
{
    Q_OBJECT

private slots:
    void writesExactlyWhatTheReaderTakes_data()
    {
        // Shape is stored as an int column and cast back at the fetch.
        QTest::addColumn<int>("shape");
        QTest::addColumn<int>("levels");
        const struct
        {
            Shape shape;
            const char *name;
        } shapes[] = {
            {Shape::EmptyArrays, "empty arrays"},
            {Shape::ScalarInArrays, "scalar in arrays"},
            {Shape::ScalarInObjects, "scalar in objects"},
            {Shape::EmptyObjects, "empty objects"},
            {Shape::Mixed, "mixed"},
        };
        for (const auto &s : shapes) {
            // The expected outcome at each depth comes from the reader's verdict, not from a
            // constant here. These values sit on both sides of 1024, with 1 and 3000 far from it.
            for (int levels : {1, 1022, 1023, 1024, 1025, 3000})
                QTest::addRow("%s %d", s.name, levels) << int(s.shape) << levels;
        }
    }
    void writesExactlyWhatTheReaderTakes()
    {
        QFETCH(int, shape);
        QFETCH(int, levels);
        const QVariant value = nested(Shape(shape), levels);
        bool readable = false;
        // The reader judges text built by compactText, not by the writer, so its verdict does not
        // depend on the code under test.
        JsonReader().parse(compactText(value), &readable);
        bool written = false;
        const QByteArray text = JsonWriter().serialize(value, &written);
        // Both the writer's success flag and fitsInFile must agree with the reader on every shape
        // and depth.
        QCOMPARE(written, readable);
        QCOMPARE(JsonWriter::fitsInFile(value), readable);
        if (written) {
            bool readBack = false;
            // A written value must read back equal to the original, whatever layout the writer
            // chose.
            QCOMPARE(JsonReader().parse(text, &readBack), value);
            QVERIFY(readBack);
        } else {
            // On refusal the writer returns a null array, not merely an empty one.
            QVERIFY(text.isNull());
        }
    }

    void aValueFitsOneLevelLessUnderAnObject()
    {
        // A preset is one level deeper in its library than in a file of
        // its own.
        for (int levels = 1020; levels < 1030; ++levels) {
            const QVariant preset = nested(Shape::ScalarInObjects, levels);
            bool readable = false;
            // Wrapping the preset under the key "Preset_000" adds exactly one object level. This
            // is the level that fitsInFile's second argument accounts for.
            JsonReader().parse(compactText(QVariantMap{{QStringLiteral("Preset_000"), preset}}),
                               &readable);
            QCOMPARE(JsonWriter::fitsInFile(preset, 1), readable);
        }
    }

    // A text taken for the writer's own is one the writer writes again byte
    // for byte from what the reader reads of it; a text the writer would lay
    // out otherwise is never taken. A few the writer does write are refused
    // too (names with escapes, halves of character pairs): the caller then
    // takes the slower way, which costs time, never bytes.
    void writerTextIsWhatTheWriterWritesAgain_data()
    {
        // taken is the expected isWriterText verdict. writtenAgain is whether the reader accepts
        // the text and the writer reproduces it exactly.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<bool>("writtenAgain");
        const struct
        {
            const char *name;
            const char *text;
            bool taken;
            bool writtenAgain;
        } cases[] = {
            {"object",
             "{ \"a\" : 1, \"b\" : -2, \"c\" : 0.25, \"d\" : \"x\", \"e\" : true, \"f\" : null }",
             true, true},
            {"empty object and array", "{ \"a\" : {  }, \"b\" : [  ] }", true, true},
            {"nested", "{ \"a\" : { \"b\" : [ 1, [ 2.0 ], { \"c\" : false } ] } }", true, true},
            {"escapes", "{ \"a\" : \"q\\\"b\\\\n\\n\\t\\u0001\\u00e9\\u20ac\" }", true, true},
            {"real with exponent", "{ \"a\" : 1e+06, \"b\" : 1.5e-07, \"c\" : -1.0 }", true, true},
            {"negative zero real", "{ \"a\" : -0.0 }", false, false},
            {"largest integers", "{ \"a\" : 18446744073709551615, \"b\" : -9223372036854775808 }",
             true, true},
            {"plain value", "\"text\"", true, true},
            {"spacing", "{\"a\" : 1}", false, false},
            {"space before comma", "{ \"a\" : 1 , \"b\" : 2 }", false, false},
            {"line break", "{ \"a\" : 1\n }", false, false},
            {"trailing space", "{ \"a\" : 1 } ", false, false},
            {"empty object spacing", "{ \"a\" : {} }", false, false},
            {"order", "{ \"b\" : 1, \"a\" : 2 }", false, false},
            {"repeated name", "{ \"a\" : 1, \"a\" : 2 }", false, false},
            {"escaped slash", "{ \"a\" : \"\\/\" }", false, false},
            {"upper-case hex", "{ \"a\" : \"\\u00E9\" }", false, false},
            {"escaped ASCII", "{ \"a\" : \"\\u0041\" }", false, false},
            {"long escape of a short one", "{ \"a\" : \"\\u000a\" }", false, false},
            {"raw UTF-8", "{ \"a\" : \"\xc3\xa9\" }", false, false},
            {"raw control", "{ \"a\" : \"\x01\" }", false, false},
            {"real written shorter", "{ \"a\" : 1.50 }", false, false},
            {"real as integer", "{ \"a\" : 1e6 }", false, false},
            {"real with more digits", "{ \"a\" : 0.1234567 }", false, false},
            {"negative zero", "{ \"a\" : -0 }", false, false},
            {"leading zero", "{ \"a\" : 007 }", false, false},
            {"integer too large", "{ \"a\" : 18446744073709551616 }", false, false},
            {"name with escape", "{ \"\\u00e9\" : 1 }", false, true},
            {"pair of halves", "{ \"a\" : \"\\ud83d\\ude00\" }", false, true},
        };
        for (const auto &c : cases)
            QTest::newRow(c.name) << QByteArray(c.text) << c.taken << c.writtenAgain;
    }
    void writerTextIsWhatTheWriterWritesAgain()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, taken);
        QFETCH(bool, writtenAgain);
        // isWriterText may only be true where writtenAgain is also true. The rows with escaped
        // names and surrogate pairs are false here but true below.
        QCOMPARE(JsonWriter::isWriterText(text), taken);
        bool readable = false;
        const QVariant value = JsonReader().parse(text, &readable);
        const QByteArray again = JsonWriter().serialize(value);
        // For unreadable text the value is invalid, so readable alone makes this false whatever
        // serialize returns.
        QCOMPARE(readable && again == text, writtenAgain);
    }

    // The text of the object's own member asked for, not of one deeper.
    void writerTextGivesAMemberValue()
    {
        // Receives a view into the text of the requested top-level member.
        QByteArrayView value;
        QVERIFY(
            JsonWriter::isWriterText("{ \"a\" : { \"n\" : 1 }, \"n\" : \"x\\\"y\" }", "n", &value));
        // The view keeps the member's raw JSON, quotes and escapes included, not its decoded
        // string. The nested "n" holding 1 is ignored.
        QCOMPARE(value, QByteArrayView("\"x\\\"y\""));
        QVERIFY(JsonWriter::isWriterText("{ \"a\" : { \"n\" : 1 } }", "n", &value));
        // A member that appears only at a deeper level is not found. The text still counts as
        // writer text, and the view comes back empty.
        QVERIFY(value.isEmpty());
    }
};

// Runs the test cases without a GUI application object.
QTEST_GUILESS_MAIN(TestJsonWriter)
#include "tst_jsonwriter.moc"
