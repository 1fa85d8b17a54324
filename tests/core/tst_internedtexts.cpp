/*
 * Tests InternedTexts::intern and the sharing it gives JsonReader's results. Equal texts come back
 * sharing one buffer, and edits made through a copy detach from it, so the interned text never
 * changes. Maps loaded and then edited do not leak into the next parse. Texts that are too long,
 * or that arrive once the table is full, come back with the buffer they were given. The last test
 * fills the table for the rest of the process, so it must stay declared last.
 */
#include "core/InternedTexts.h"
#include "core/JsonReader.h"

#include <QTest>
#include <QVariantMap>

class TestInternedTexts : public QObject
{
    Q_OBJECT

private slots:
    void equalTextsShareOneCopyThatEditsLeaveAlone();
    void libraryEditedAfterLoadingLeavesTheNextLoadAlone();
    // Fills the table for the rest of this process: last.
    void textsPastTheBoundsComeBackAsGiven();
};

void TestInternedTexts::equalTextsShareOneCopyThatEditsLeaveAlone()
{
    // One input is built from a literal and one from Latin-1, so they have different buffers.
    // Equal constData after interning shows that both came back as the one shared copy.
    const QString name = InternedTexts::intern(QStringLiteral("key1_modline1_source"));
    const QString again = InternedTexts::intern(QString::fromLatin1("key1_modline1_source"));
    QCOMPARE(again.constData(), name.constData());
    QCOMPARE(name, QStringLiteral("key1_modline1_source"));

    // Writing through operator[] on a copy that shares the interned buffer has to detach it first.
    // The checks below show the interned text itself was not written in place.
    QString edited = name;
    edited[0] = u'X';
    edited.append(QStringLiteral("_more"));
    QString replaced = name;
    replaced.replace(QStringLiteral("source"), QStringLiteral("target"));
    QCOMPARE(edited, QStringLiteral("Xey1_modline1_source_more"));
    QCOMPARE(replaced, QStringLiteral("key1_modline1_target"));
    QCOMPARE(name, QStringLiteral("key1_modline1_source"));
    QCOMPARE(InternedTexts::intern(QStringLiteral("key1_modline1_source")),
             QStringLiteral("key1_modline1_source"));

    // Whatever null state this empty input has, the interned result must have the same, so intern
    // may not turn one kind of empty string into the other.
    const QString empty = QString::fromLatin1("");
    QCOMPARE(InternedTexts::intern(empty).isNull(), empty.isNull());
}

void TestInternedTexts::libraryEditedAfterLoadingLeavesTheNextLoadAlone()
{
    const QByteArray text = R"({ "Preset_000" : { "key1_name" : "1KEY", "key1_source" : "None" },
                                 "Preset_001" : { "key1_name" : "1KEY", "key1_source" : "X Live" } })";
    const QVariantMap loaded = JsonReader().parse(text).toMap();
    // Every change is made on copies taken from loaded: a key renamed by append and a value edited
    // by index. Any in-place write to a shared interned buffer would then show in the second
    // parse.
    QVariantMap working = loaded;
    QVariantMap preset = working.value("Preset_000").toMap();
    QString renamed = preset.firstKey();
    renamed.append(u'2');
    preset.insert(renamed, preset.take(preset.firstKey()));
    QString value = preset.value("key1_source").toString();
    value[0] = u'M';
    preset.insert("key1_source", value);
    working.insert("Preset_000", preset);

    QCOMPARE(preset, (QVariantMap{{"key1_name2", "1KEY"}, {"key1_source", "Mone"}}));
    const QVariantMap again = JsonReader().parse(text).toMap();
    QCOMPARE(again, loaded);
    QCOMPARE(again.value("Preset_000").toMap(),
             (QVariantMap{{"key1_name", "1KEY"}, {"key1_source", "None"}}));
}

void TestInternedTexts::textsPastTheBoundsComeBackAsGiven()
{
    // A text of exactly kMostCharacters characters is already past the bound, so intern hands back
    // the very buffer it received.
    const QString tooLong(InternedTexts::kMostCharacters, u'a');
    QCOMPARE(InternedTexts::intern(tooLong).constData(), tooLong.constData());

    // These texts fill the table. After that, a new text comes back with its own buffer, while one
    // already held, such as "text 7", still comes back as the table's copy.
    for (qsizetype i = 0; i < InternedTexts::kMostTexts; ++i)
        InternedTexts::intern(QStringLiteral("text %1").arg(i));
    const QString past = QStringLiteral("past the last place");
    QCOMPARE(InternedTexts::intern(past).constData(), past.constData());
    const QString kept = QStringLiteral("text 7");
    QVERIFY(InternedTexts::intern(kept).constData() != kept.constData());

    // The reader goes on with texts of its own.
    QCOMPARE(JsonReader().parse(R"({ "p0" : { "new name" : "new text" } })").toMap(),
             (QVariantMap{{"p0", QVariantMap{{"new name", "new text"}}}}));
}

QTEST_GUILESS_MAIN(TestInternedTexts)
#include "tst_internedtexts.moc"
