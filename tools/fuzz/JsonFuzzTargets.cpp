// The JSON reader (with the writer that stores what it reads) and the rule
// recalled entries are read by.

#include "FuzzTargets.h"

#include "core/EntryReader.h"
#include "core/JsonReader.h"
#include "core/JsonWriter.h"

#include <QBuffer>
#include <QIODevice>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <optional>

namespace {

constexpr std::size_t kMostBytes = 1 << 16;

// A pipe's worth of text: sequential, a few bytes at a time.
class TrickleDevice : public QIODevice
{
public:
    TrickleDevice(const QByteArray &bytes, int piece)
        : m_bytes(bytes)
        , m_piece(piece)
    {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 most) override
    {
        const qint64 count = std::min<qint64>({most, m_piece, m_bytes.size() - m_at});
        if (count <= 0)
            return 0; // the end
        std::memcpy(data, m_bytes.constData() + m_at, std::size_t(count));
        m_at += count;
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_piece;
    qint64 m_at = 0;
};

// The entries a text gives: its value and, in an object or array, each
// member's; and the text itself as a text entry, which reaches the rules of
// texts without JSON's quoting.
QVariantList entriesOf(const QByteArray &text)
{
    QVariantList entries;
    bool ok = false;
    const QVariant value = JsonReader().parse(text, &ok);
    if (ok) {
        entries.append(value);
        if (value.typeId() == QMetaType::QVariantMap) {
            const QVariantMap map = value.toMap();
            for (const QVariant &member : map)
                entries.append(member);
        } else if (value.typeId() == QMetaType::QVariantList) {
            entries.append(value.toList());
        }
    }
    entries.append(QString::fromUtf8(text));
    return entries;
}

// The ranges fields have (a 7-bit value, a channel, an offset, a 14-bit
// value, a pitch bend, a time in milliseconds), and one as wide as 32 bits.
struct Range
{
    int min;
    int max;
};
constexpr Range kRanges[] = {
    {0, 127},
    {1, 16},
    {-127, 127},
    {0, 16383},
    {-8192, 8191},
    {0, 60000},
    {std::numeric_limits<int>::min(), std::numeric_limits<int>::max()},
};
// A field's units per value: a whole number, a gain in hundredths, a real
// shown to three places.
constexpr double kScales[] = {1.0, 100.0, 1000.0, 0.1};

// The integer a text holds by the rule its header states, worked out here
// on its own: blanks (ASCII white space) around an optional sign and
// decimal digits, within 64 bits.
std::optional<qint64> integerText(const QString &text)
{
    const auto blank = [](QChar c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); };
    qsizetype begin = 0, end = text.size();
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    const bool negative = begin < end && text[begin] == u'-';
    if (begin < end && (text[begin] == u'-' || text[begin] == u'+'))
        ++begin;
    if (begin == end)
        return std::nullopt;
    // Counted towards the negative end, which holds one more.
    qint64 value = 0;
    for (qsizetype i = begin; i < end; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c - u'0';
        if (value < (std::numeric_limits<qint64>::min() + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative && value == std::numeric_limits<qint64>::min())
        return std::nullopt;
    return negative ? value : -value;
}

void readEntry(const EntryReader &entry, const QVariant &value, Range range, double scale)
{
    if (const std::optional<double> number = entry.number())
        fuzzCheck(std::isfinite(*number), "a number is finite");
    const std::optional<double> integer = entry.numberOrIntegerText();
    fuzzCheck(!integer || std::isfinite(*integer), "an integer entry is finite");
    if (value.typeId() == QMetaType::QString) {
        const std::optional<qint64> expected = integerText(value.toString());
        fuzzCheck(integer.has_value() == expected.has_value() &&
                      (!expected || *integer == double(*expected)),
                  "a text reads as the integer it holds, by the stated rule");
    }
    const double real = entry.numberInRange(range.min, range.max, scale);
    fuzzCheck(real >= range.min && real <= range.max, "a number is read within its range");
    const int inRange = entry.integerInRange(range.min, range.max, scale);
    fuzzCheck(inRange >= range.min && inRange <= range.max, "an integer is read within its range");
    entry.truth();
    const std::optional<QString> text = entry.text();
    fuzzCheck(text.has_value() == (value.typeId() == QMetaType::QString),
              "a text entry, and only one, reads as a text");
    static const QStringList items{QStringLiteral("CC"), QStringLiteral("Note Set"),
                                   QString()};
    const QString choice = entry.choice(items);
    fuzzCheck(choice.isEmpty() || items.contains(choice), "a choice is one of the items");
}

} // namespace

int fuzzJsonReader(const std::uint8_t *data, std::size_t size)
{
    if (size > kMostBytes)
        return 0;
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    const JsonReader reader;
    bool parsed = false;
    const QVariant value = reader.parse(text, &parsed);

    // A file: member by member as its windows arrive.
    QByteArray fileBytes = text;
    QBuffer file(&fileBytes);
    file.open(QIODevice::ReadOnly);
    bool readFromFile = false;
    qint64 bytesRead = -1;
    const QVariant fromFile = reader.read(file, &readFromFile, &bytesRead);
    fuzzCheck(readFromFile == parsed && fromFile == value,
              "a file reads as the same text in memory");
    fuzzCheck(!parsed || bytesRead == qint64(size), "a file read is read to its end");

    // A stream, whose size is known only at its end.
    TrickleDevice stream(text, 1 + int(size % 7));
    bool readFromStream = false;
    const QVariant fromStream = reader.read(stream, &readFromStream);
    fuzzCheck(readFromStream == parsed && fromStream == value,
              "a stream reads as the same text in memory");

    if (!parsed)
        return 0;
    // What is read is written back as files are, and reads again as
    // itself (reals as they are written).
    const JsonWriter writer;
    bool written = false;
    const QByteArray once = writer.serialize(value, &written);
    fuzzCheck(written, "what was read can be written");
    bool reread = false;
    const QVariant again = reader.parse(once, &reread);
    fuzzCheck(reread, "what was written reads");
    fuzzCheck(writer.serialize(again) == once, "what was written reads as itself");
    return 0;
}

// [range][scale][JSON text...]
int fuzzEntryReader(const std::uint8_t *data, std::size_t size)
{
    if (size < 2 || size > kMostBytes)
        return 0;
    const Range range = kRanges[data[0] % std::size(kRanges)];
    const double scale = kScales[data[1] % std::size(kScales)];
    const QByteArray text(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));
    for (const QVariant &value : entriesOf(text)) {
        readEntry(EntryReader(value, QStringLiteral("key1_modline1_gain"),
                              EntryReader::presetEntryNoun()),
                  value, range, scale);
        readEntry(EntryReader::quiet(value), value, range, scale);
    }
    return 0;
}
