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
        m_used = buffer.size();
    }
    ~Output() { m_buffer.truncate(m_used); }

    char *reserve(qsizetype bytes)
    {
        if (m_used + bytes > m_buffer.size())
            m_buffer.resize(std::max(m_used + bytes, m_buffer.size() * 2 + 4096));
        return m_buffer.data() + m_used;
    }
    void commit(char *end) { m_used = end - m_buffer.constData(); }

    void append(const char *text, qsizetype length)
    {
        char *p = reserve(length);
        std::memcpy(p, text, size_t(length));
        commit(p + length);
    }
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
    char *p = out.reserve(24);
    out.commit(std::to_chars(p, p + 24, value).ptr);
}

bool appendValue(Output &out, const QVariant &value, int level);

template <typename Map> bool appendObject(Output &out, const Map &map, int level)
{
    out.append("{ ");
    bool first = true;
    for (auto it = map.constKeyValueBegin(); it != map.constKeyValueEnd(); ++it) {
        if (!first)
            out.append(", ");
        first = false;
        appendString(out, it->first);
        out.append(" : ");
        if (!appendValue(out, it->second, level + 1))
            return false;
    }
    out.append(" }");
    return true;
}

bool appendArray(Output &out, const QVariantList &list, int level)
{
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
        QVariantMap sorted;
        for (auto it = hash.cbegin(); it != hash.cend(); ++it)
            sorted.insert(it.key(), it.value());
        return appendObject(out, sorted, level);
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        return appendArray(out, value.toList(), level);
    default:
        if (value.canConvert<QString>()) {
            appendString(out, value.toString());
            return true;
        }
        out.append("null");
        return true;
    }
}

} // namespace

QByteArray JsonWriter::formatReal(double value)
{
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
    if (!written)
        return QByteArray();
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
    return appendValue(out, value, enclosingLevels + 1);
}
