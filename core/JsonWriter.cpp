/*
 * Writes QVariant trees as JSON in one fixed layout: "{ " and " }" around objects, "[ " and " ]"
 * around arrays, ", " between items and " : " after names, with object members in key order.
 * appendValue picks the form by number kind first, then by meta type, and recurses through
 * appendObject and appendArray with a level that may not pass JsonWriter::kMaxLevels. Any failure,
 * such as too deep a nesting or a non-finite real, fails the whole serialization. Output writes
 * through raw pointers into space reserved beforehand. LayoutCheck walks a text to tell whether it
 * is byte for byte what this writer lays out, and can hand back the text of one top-level member's
 * value.
 */
#include "core/JsonWriter.h"

#include "core/VariantNumbers.h"

#include <QVariantHash>
#include <QVariantList>
#include <QVariantMap>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// Appends to a byte array without a capacity check per character: callers
// reserve the worst case of a piece, write through a raw pointer, and the
// array is cut to the used length at the end.
class Output
{
public:
    explicit Output(QByteArray &buffer)
        : m_buffer(buffer)
    {
        // Counting starts at the buffer's current size, so bytes already in it are kept and
        // appended to.
        m_used = buffer.size();
    }
    // The reserved but unused tail is only cut off here, so the buffer has its final size only
    // once the Output is gone.
    ~Output() { m_buffer.truncate(m_used); }

    // The pointer returned is valid only until the next reserve, because resize may reallocate.
    // Growth is at least double plus 4096, e.g. used 10, size 0, 2 bytes wanted: resized to 4096.
    char *reserve(qsizetype bytes)
    {
        if (m_used + bytes > m_buffer.size())
            m_buffer.resize(std::max(m_used + bytes, m_buffer.size() * 2 + 4096));
        return m_buffer.data() + m_used;
    }
    // end must lie within the space the last reserve returned; the used length is taken from it.
    void commit(char *end) { m_used = end - m_buffer.constData(); }

    void append(const char *text, qsizetype length)
    {
        char *p = reserve(length);
        std::memcpy(p, text, size_t(length));
        commit(p + length);
    }
    // N - 1 leaves out the literal's terminating zero, so append("{ ") writes two bytes.
    template <qsizetype N> void append(const char (&text)[N]) { append(text, N - 1); }

private:
    QByteArray &m_buffer;
    qsizetype m_used = 0;
};

const char hexDigits[] = "0123456789abcdef";

void appendString(Output &out, const QString &text)
{
    // Worst case: every unit becomes a six-character escape.
    char *p = out.reserve(text.size() * 6 + 2);
    *p++ = '"';
    for (QChar qc : text) {
        const char16_t c = qc.unicode();
        // Printable ASCII and 0x7F are copied; only quote and backslash get a backslash first.
        if (c >= 0x20 && c < 0x80) {
            if (c == '"' || c == '\\')
                *p++ = '\\';
            *p++ = char(c);
            continue;
        }
        switch (c) {
        case '\b':
            *p++ = '\\';
            *p++ = 'b';
            continue;
        case '\f':
            *p++ = '\\';
            *p++ = 'f';
            continue;
        case '\n':
            *p++ = '\\';
            *p++ = 'n';
            continue;
        case '\r':
            *p++ = '\\';
            *p++ = 'r';
            continue;
        case '\t':
            *p++ = '\\';
            *p++ = 't';
            continue;
        default:
            // Above U+007F by the format; the other control characters too,
            // because a raw one would make the file unreadable to any
            // conforming parser, ours included.
            *p++ = '\\';
            *p++ = 'u';
            *p++ = hexDigits[(c >> 12) & 0xf];
            *p++ = hexDigits[(c >> 8) & 0xf];
            *p++ = hexDigits[(c >> 4) & 0xf];
            *p++ = hexDigits[c & 0xf];
        }
    }
    *p++ = '"';
    out.commit(p);
}

template <typename Integer> void appendInteger(Output &out, Integer value)
{
    // 24 bytes cover the longest 64-bit integer with its sign: 20 digits unsigned, or a minus and
    // 19 digits signed.
    char *p = out.reserve(24);
    out.commit(std::to_chars(p, p + 24, value).ptr);
}

bool appendValue(Output &out, const QVariant &value, int level);

template <typename Map> bool appendObject(Output &out, const Map &map, int level)
{
    // An empty map comes out as "{  }", "{ " then " }", which LayoutCheck's object expects.
    out.append("{ ");
    bool first = true;
    for (auto it = map.constKeyValueBegin(); it != map.constKeyValueEnd(); ++it) {
        if (!first)
            out.append(", ");
        first = false;
        appendString(out, it->first);
        out.append(" : ");
        // On failure the partial text is left in the buffer; serialize throws it away.
        if (!appendValue(out, it->second, level + 1))
            return false;
    }
    out.append(" }");
    return true;
}

bool appendArray(Output &out, const QVariantList &list, int level)
{
    // An empty list comes out as "[  ]".
    out.append("[ ");
    bool first = true;
    for (const QVariant &item : list) {
        if (!first)
            out.append(", ");
        first = false;
        if (!appendValue(out, item, level + 1))
            return false;
    }
    out.append(" ]");
    return true;
}

bool appendValue(Output &out, const QVariant &value, int level)
{
    // serialize starts at level 1, so a scalar at level kMaxLevels + 1 fails as well as a
    // container there.
    if (level > JsonWriter::kMaxLevels)
        return false;
    switch (trevasko::numberKind(value)) {
    case trevasko::NumberKind::Signed:
        appendInteger(out, value.toLongLong());
        return true;
    case trevasko::NumberKind::Unsigned:
        appendInteger(out, value.toULongLong());
        return true;
    case trevasko::NumberKind::Real: {
        const double real = value.toDouble();
        // Infinity and NaN have no JSON form, so the whole write fails rather than write something
        // unreadable.
        if (!std::isfinite(real))
            return false;
        const QByteArray text = JsonWriter::formatReal(real);
        out.append(text.constData(), text.size());
        return true;
    }
    case trevasko::NumberKind::None:
        break;
    }
    switch (value.metaType().id()) {
    case QMetaType::UnknownType:
    // An invalid QVariant, which the reader gives for null, is written back as null.
    case QMetaType::Nullptr:
        out.append("null");
        return true;
    case QMetaType::Bool:
        if (value.toBool())
            out.append("true");
        else
            out.append("false");
        return true;
    case QMetaType::QString:
        appendString(out, *static_cast<const QString *>(value.constData()));
        return true;
    case QMetaType::QVariantMap:
        return appendObject(out, *static_cast<const QVariantMap *>(value.constData()), level);
    case QMetaType::QVariantHash: {
        const QVariantHash &hash = *static_cast<const QVariantHash *>(value.constData());
        // Hash order is unspecified; copying into a map gives key order, so the same hash always
        // gives the same text, and the order LayoutCheck expects.
        QVariantMap sorted;
        for (auto it = hash.cbegin(); it != hash.cend(); ++it)
            sorted.insert(it.key(), it.value());
        return appendObject(out, sorted, level);
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        // toList turns a QStringList into a list of string variants.
        return appendArray(out, value.toList(), level);
    default:
        // A value held in a form of its own that stands for an object (a
        // preset kept as text) is written as that object.
        if (value.canConvert<QVariantMap>())
            return appendObject(out, value.toMap(), level);
        if (value.canConvert<QString>()) {
            appendString(out, value.toString());
            return true;
        }
        // Any other type becomes null rather than a failure.
        out.append("null");
        return true;
    }
}

// Whether a text is laid out exactly as appendValue lays out what the reader
// reads from it. Only a subset of what the writer may write is taken: names
// of printable ASCII without escapes (so that their byte order is the map's
// order) and no more than kDeepest levels; anything else is a no, which
// only costs the caller the slower way.
class LayoutCheck
{
public:
    LayoutCheck(const char *begin, const char *end)
        : m_p(begin)
        , m_end(end)
    {}

    // The wanted value is written only if that name is met among the top object's members. No byte
    // may follow the value, not even whitespace.
    bool whole(QByteArrayView wantedName, QByteArrayView *wantedValue)
    {
        m_wantedName = wantedName;
        m_wantedValue = wantedValue;
        return value(0) && m_p == m_end;
    }

private:
    // Depth counts containers, with the top value at 0, so at most 64 containers may nest.
    static constexpr int kDeepest = 64;

    bool take(const char *text, size_t length)
    {
        // The length check comes before memcmp, so nothing past m_end is read.
        if (size_t(m_end - m_p) < length || std::memcmp(m_p, text, length) != 0)
            return false;
        m_p += length;
        return true;
    }
    template <size_t N> bool take(const char (&text)[N]) { return take(text, N - 1); }
    bool at(char c) const { return m_p < m_end && *m_p == c; }

    bool value(int depth)
    {
        if (m_p >= m_end)
            return false;
        switch (*m_p) {
        case '{':
            // Anything not starting with a container, string or keyword goes to number, which
            // rejects it if no digit follows.
            return depth < kDeepest && object(depth + 1);
        case '[':
            return depth < kDeepest && array(depth + 1);
        case '"':
            return string();
        case 't':
            return take("true");
        case 'f':
            return take("false");
        case 'n':
            return take("null");
        default:
            return number();
        }
    }

    bool object(int depth)
    {
        if (!take("{ "))
            return false;
        if (take(" }"))
            return true;
        const char *previous = nullptr;
        size_t previousLength = 0;
        for (;;) {
            // m_p + 1 skips the opening quote. After plainName, m_p is past the closing quote, so
            // for "ab" name points at a, m_p is name + 3 and the length is 2.
            const char *name = m_p + 1;
            if (!plainName())
                return false;
            const size_t length = size_t(m_p - name - 1);
            // Strictly ascending: the map's order, and no repeated name.
            if (previous) {
                // The common prefix is compared bytewise and on a tie the shorter name must come
                // first: "a" then "ab" passes; "ab" then "a" gives order 0 with previousLength 2
                // >= 1 and fails.
                const int order = std::memcmp(previous, name, std::min(previousLength, length));
                if (order > 0 || (order == 0 && previousLength >= length))
                    return false;
            }
            previous = name;
            previousLength = length;
            if (!take(" : "))
                return false;
            const char *valueBegin = m_p;
            if (!value(depth))
                return false;
            // Only members of the top object count; since names are strictly ascending, at most
            // one can match. The view runs from the value's first byte to just past its last.
            if (depth == 1 && m_wantedValue &&
                QByteArrayView(name, qsizetype(length)) == m_wantedName)
                *m_wantedValue = QByteArrayView(valueBegin, m_p - valueBegin);
            if (take(" }"))
                return true;
            if (!take(", "))
                return false;
        }
    }

    bool array(int depth)
    {
        if (!take("[ "))
            return false;
        if (take(" ]"))
            return true;
        for (;;) {
            if (!value(depth))
                return false;
            if (take(" ]"))
                return true;
            if (!take(", "))
                return false;
        }
    }

    // Any escape or non-ASCII byte in a name fails the whole check, since bytewise order would no
    // longer match the map's order.
    bool plainName()
    {
        if (!take("\""))
            return false;
        for (; m_p < m_end; ++m_p) {
            const auto c = static_cast<unsigned char>(*m_p);
            if (c == '"') {
                ++m_p;
                return true;
            }
            if (c < 0x20 || c > 0x7e || c == '\\')
                return false;
        }
        return false;
    }

    static int hexDigit(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    }

    bool string()
    {
        // value() has already seen the opening quote.
        ++m_p;
        while (m_p < m_end) {
            const auto c = static_cast<unsigned char>(*m_p++);
            if (c == '"')
                return true;
            if (c == '\\') {
                if (m_p >= m_end)
                    return false;
                const char escaped = *m_p++;
                // strchr also matches the terminating zero, hence the test that escaped is not
                // '\0'. "\/" is refused, as the writer never writes it.
                if (std::strchr("\"\\bfnrt", escaped) && escaped != '\0')
                    continue;
                if (escaped != 'u' || m_end - m_p < 4)
                    return false;
                int code = 0;
                for (int i = 0; i < 4; ++i) {
                    const int digit = hexDigit(*m_p++);
                    if (digit < 0)
                        return false;
                    code = code * 16 + digit;
                }
                // What the writer escapes this way: the control characters
                // without a short escape, and what lies above U+007F (but
                // not halves of pairs, which are left to the slow way).
                const bool shortEscape =
                    code == '\b' || code == '\f' || code == '\n' || code == '\r' || code == '\t';
                if ((code < 0x20 && !shortEscape) ||
                    (code >= 0x80 && (code < 0xd800 || code > 0xdfff)))
                    continue;
                return false;
            }
            // Raw control characters and non-ASCII bytes never come from the writer.
            if (c < 0x20 || c >= 0x80)
                return false;
        }
        return false;
    }

    bool number()
    {
        const char *begin = m_p;
        const bool negative = at('-');
        if (negative)
            ++m_p;
        const char *digits = m_p;
        while (m_p < m_end && *m_p >= '0' && *m_p <= '9')
            ++m_p;
        const size_t count = size_t(m_p - digits);
        // "0" passes but "01" fails.
        if (count == 0 || (*digits == '0' && count > 1))
            return false;
        bool real = false;
        // Any of . e E + - or further digits makes the number a real; it passes only if formatReal
        // gives back exactly the same text: "1.5" passes, "1.50" and "1e5" (written "100000.0")
        // fail.
        while (m_p < m_end && (std::strchr(".eE+-", *m_p) || (*m_p >= '0' && *m_p <= '9')) &&
               *m_p != '\0') {
            real = true;
            ++m_p;
        }
        if (real) {
            double parsed = 0;
            const auto [end, error] = std::from_chars(begin, m_p, parsed);
            if (error != std::errc() || end != m_p || !std::isfinite(parsed))
                return false;
            return JsonWriter::formatReal(parsed) == QByteArrayView(begin, m_p - begin);
        }
        // "-0" reads as the integer 0, written without its sign.
        if (negative && *digits == '0')
            return false;
        if (negative) {
            qint64 parsed = 0;
            // from_chars reports out of range for values past qint64 or quint64, e.g.
            // "18446744073709551616", so those fail.
            return std::from_chars(begin, m_p, parsed).ec == std::errc();
        }
        quint64 parsed = 0;
        return std::from_chars(begin, m_p, parsed).ec == std::errc();
    }

    const char *m_p;
    const char *m_end;
    QByteArrayView m_wantedName;
    QByteArrayView *m_wantedValue = nullptr;
};

} // namespace

bool JsonWriter::isWriterText(QByteArrayView text,
                              QByteArrayView memberName,
                              QByteArrayView *memberValue)
{
    // Cleared first, so it is empty when the member is not met.
    if (memberValue)
        *memberValue = QByteArrayView();
    return LayoutCheck(text.data(), text.data() + text.size()).whole(memberName, memberValue);
}

QByteArray JsonWriter::formatReal(double value)
{
    // Six significant digits, so 1.2345678 becomes "1.23457". ".0" is added only when there is
    // neither point nor exponent: 3.0 gives "3.0", 1e20 stays "1e+20".
    QByteArray text = QByteArray::number(value, 'g', 6);
    if (!text.contains('.') && !text.contains('e'))
        text += ".0";
    return text;
}

QByteArray JsonWriter::serialize(const QVariant &value, bool *ok) const
{
    QByteArray result;
    bool written;
    {
        Output out(result);
        written = appendValue(out, value, 1);
    }
    if (ok)
        *ok = written;
    // On failure the caller gets an empty array and ok, if given, is false.
    if (!written)
        return QByteArray();
    // Drops the spare capacity left by doubling growth.
    result.squeeze();
    return result;
}

bool JsonWriter::fitsInFile(const QVariant &value, int enclosingLevels)
{
    // Writing is the one sure test of what the writer takes, so the rules
    // live in one place; what is asked about is a single preset, and the
    // text made and thrown away is small.
    QByteArray scratch;
    Output out(scratch);
    // Starting at enclosingLevels + 1 checks the value as if nested under that many levels: with 2
    // enclosing levels its root is checked at level 3.
    return appendValue(out, value, enclosingLevels + 1);
}
