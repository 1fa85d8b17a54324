// The writer's promise: it writes nothing the reader would refuse, and
// refuses nothing the reader would take.

#include "core/JsonReader.h"
#include "core/JsonWriter.h"

#include <QTest>

namespace {

enum class Shape { EmptyArrays, ScalarInArrays, ScalarInObjects, EmptyObjects, Mixed };

// levels containers around an innermost value.
QVariant nested(Shape shape, int levels)
{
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
        JsonReader().parse(compactText(value), &readable);
        bool written = false;
        const QByteArray text = JsonWriter().serialize(value, &written);
        QCOMPARE(written, readable);
        QCOMPARE(JsonWriter::fitsInFile(value), readable);
        if (written) {
            bool readBack = false;
            QCOMPARE(JsonReader().parse(text, &readBack), value);
            QVERIFY(readBack);
        } else {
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
            JsonReader().parse(compactText(QVariantMap{{QStringLiteral("Preset_000"), preset}}),
                               &readable);
            QCOMPARE(JsonWriter::fitsInFile(preset, 1), readable);
        }
    }
};

QTEST_GUILESS_MAIN(TestJsonWriter)
#include "tst_jsonwriter.moc"
