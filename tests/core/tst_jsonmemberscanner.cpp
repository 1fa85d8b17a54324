/*
 * Checks that JsonMemberScanner::scan reports the top-level members of one JSON object as byte
 * offsets into the text, and refuses text that is not exactly one complete object. The first test
 * builds a nested object whose strings hold brackets, quotes and backslashes at many offsets. It
 * then compares each member's name and value spans with the bytes they should cover.
 */
#include "core/JsonMemberScanner.h"

#include <QByteArray>
#include <QTest>

#include <vector>

class TestJsonMemberScanner : public QObject
{
    Q_OBJECT

private slots:
    void findsMembersAroundStringsAtEveryOffset_data();
    void findsMembersAroundStringsAtEveryOffset();
    void rejectsWhatIsNotOneObject_data();
    void rejectsWhatIsNotOneObject();
};

// What the scanner reads must be readable past its end; zeros stand in for
// the parser's padding.
static bool scanPadded(const QByteArray &text, std::vector<JsonMemberScanner::Member> &members)
{
    // The size passed is that of the text alone, so the 64 zero bytes are readable but never
    // counted as input.
    const QByteArray padded = text + QByteArray(64, '\0');
    return JsonMemberScanner::scan(padded.constData(), size_t(text.size()), members);
}

void TestJsonMemberScanner::findsMembersAroundStringsAtEveryOffset_data()
{
    // Brackets, quotes and backslashes inside strings must not end a value,
    // wherever they fall in the blocks the text is searched in.
    QTest::addColumn<QByteArray>("inString");
    QTest::newRow("closing brace") << QByteArray("}");
    QTest::newRow("brackets of both kinds") << QByteArray("]}{[");
    QTest::newRow("escaped quote, brace") << QByteArray(R"(\"})");
    QTest::newRow("escaped backslash") << QByteArray(R"(\\)");
    QTest::newRow("escaped backslash, escaped quote") << QByteArray(R"(\\\"}])");
    // Forty backslashes make twenty escaped pairs, so the final backslash still escapes the quote
    // after it.
    QTest::newRow("many backslashes") << QByteArray(40, '\\') + R"(\"})";
}

void TestJsonMemberScanner::findsMembersAroundStringsAtEveryOffset()
{
    QFETCH(QByteArray, inString);
    // Each extra space moves the special bytes one place further, so 140 shifts place them at many
    // different offsets.
    for (int shift = 0; shift < 140; ++shift) {
        const QByteArray value = "{ \"s\" : \"" + QByteArray(shift, ' ') + inString +
                                 "\", \"t\" : [1, { \"u\" : \"" + inString + "\" }] }";
        const QByteArray text = "{ \"a\" : " + value + ", \"b\" : \"" + inString + "\" }";
        std::vector<JsonMemberScanner::Member> members;
        QVERIFY2(scanPadded(text, members), text.constData());
        // Members inside "a" are not counted; only "a" and "b" come back.
        QCOMPARE(members.size(), size_t(2));
        const auto &a = members[0];
        QCOMPARE(text.mid(qsizetype(a.nameBegin), qsizetype(a.nameEnd - a.nameBegin)),
                 QByteArray("\"a\""));
        QCOMPARE(text.mid(qsizetype(a.valueBegin), qsizetype(a.valueEnd - a.valueBegin)), value);
        const auto &b = members[1];
        // A string value's span includes both of its quotes.
        QCOMPARE(text.mid(qsizetype(b.valueBegin), qsizetype(b.valueEnd - b.valueBegin)),
                 "\"" + inString + "\"");
    }
}

void TestJsonMemberScanner::rejectsWhatIsNotOneObject_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("an array") << QByteArray("[ 1 ]");
    // The brace is inside a string, so the inner object is never closed.
    QTest::newRow("object left open") << QByteArray(R"({ "a" : { "b" : "}" })");
    QTest::newRow("string left open") << QByteArray(R"({ "a" : { "b" : "\" } })");
    QTest::newRow("missing comma") << QByteArray(R"({ "a" : {} "b" : 1 })");
    QTest::newRow("text after the object") << QByteArray(R"({ "a" : {} } {})");
    // Two hundred letters run past the 64 bytes of padding, so the text's length alone must end
    // the scan.
    QTest::newRow("long value left open")
        << QByteArray(R"({ "a" : { "b" : ")" + QByteArray(200, 'x') + R"(" )");
}

void TestJsonMemberScanner::rejectsWhatIsNotOneObject()
{
    QFETCH(QByteArray, text);
    std::vector<JsonMemberScanner::Member> members;
    QVERIFY(!scanPadded(text, members));
}

QTEST_GUILESS_MAIN(TestJsonMemberScanner)
#include "tst_jsonmemberscanner.moc"
