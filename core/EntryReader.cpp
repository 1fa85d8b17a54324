#include "core/EntryReader.h"

#include "core/CoreLog.h"

#include <QStringList>

#include <cmath>
#include <limits>

namespace {

bool isNumberType(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

bool isBlank(QChar c)
{
    // The blanks the toolkit's own number conversions skip around a number.
    switch (c.unicode()) {
    case ' ':
    case '\t':
    case '\n':
    case '\v':
    case '\f':
    case '\r':
        return true;
    default:
        return false;
    }
}

// A text holding a decimal number as one writes it: blanks around it, an
// optional sign, ASCII digits and, for a real, at most one point among
// them, with a digit on at least one side. Checked here, character by
// character, before the toolkit converts it: its conversions take more
// than this (a real's exponent, "nan" and "inf") and stop at a NUL, so
// "64\0" would read as 64. A real must also be finite once read, so a
// hundred-digit text is no real either.
std::optional<double> decimalText(const QString &text, bool withPoint)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text.at(begin)))
        ++begin;
    while (end > begin && isBlank(text.at(end - 1)))
        --end;
    const QStringView body = QStringView(text).sliced(begin, end - begin);
    qsizetype i = 0;
    if (i < body.size() && (body.at(i) == u'+' || body.at(i) == u'-'))
        ++i;
    bool digits = false;
    bool point = false;
    for (; i < body.size(); ++i) {
        const QChar c = body.at(i);
        if (c >= u'0' && c <= u'9') {
            digits = true;
        } else if (c == u'.' && withPoint && !point) {
            point = true;
        } else {
            return std::nullopt;
        }
    }
    if (!digits)
        return std::nullopt;
    bool converted = false;
    if (!withPoint) {
        // At 64 bits, so a larger integer is bounded, not wrapped, as a
        // conversion to int would.
        const qlonglong value = body.toLongLong(&converted, 10);
        return converted ? std::optional<double>(double(value)) : std::nullopt;
    }
    const double value = body.toDouble(&converted);
    return converted && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

} // namespace

EntryReader::EntryReader(const QVariant &entry, const QString &name, const QString &noun)
    : m_entry(entry)
    , m_name(name)
    , m_noun(noun)
{}

EntryReader EntryReader::quiet(const QVariant &entry)
{
    EntryReader reader(entry, QString(), QString());
    reader.m_reported = true;
    return reader;
}

std::optional<double> EntryReader::number() const
{
    if (!m_entry.isValid())
        return std::nullopt;
    if (isNumberType(m_entry)) {
        const double value = m_entry.toDouble();
        if (std::isfinite(value))
            return value;
    }
    reject("a finite number");
    return std::nullopt;
}

std::optional<double> EntryReader::numberOrIntegerText() const
{
    return numberOrText(false);
}

std::optional<double> EntryReader::numberOrRealText() const
{
    return numberOrText(true);
}

std::optional<double> EntryReader::numberOrText(bool real) const
{
    if (m_entry.typeId() != QMetaType::QString)
        return number();
    const std::optional<double> value = decimalText(m_entry.toString(), real);
    if (!value)
        reject(real ? "a real" : "an integer");
    return value;
}

double EntryReader::numberInRange(double min, double max, double scale) const
{
    return bounded(numberOrRealText(), min, max, scale);
}

int EntryReader::integerInRange(int min, int max, double scale) const
{
    const std::optional<double> value = scale == 1.0 ? numberOrIntegerText() : numberOrRealText();
    return int(std::lround(bounded(value, min, max, scale)));
}

double EntryReader::bounded(std::optional<double> value, double min, double max, double scale) const
{
    if (!value)
        return qBound(min, 0.0, max);
    const double scaled = *value * scale;
    // Within 32 bits a number is one a field could have been given, and the
    // field clamps it; beyond them it is no value for any field.
    constexpr double kLowest = std::numeric_limits<qint32>::min();
    constexpr double kHighest = std::numeric_limits<qint32>::max();
    if (scaled < kLowest || scaled > kHighest) {
        report(QStringLiteral("WARNING: the %1 \"%2\" holds %3, outside %4 to %5; the window "
                              "shows the nearest end")
                   .arg(m_noun, m_name)
                   .arg(*value)
                   .arg(min / scale)
                   .arg(max / scale));
    }
    return qBound(min, scaled, max);
}

bool EntryReader::truth() const
{
    if (!m_entry.isValid())
        return false;
    if (m_entry.typeId() == QMetaType::Bool)
        return m_entry.toBool();
    if (isNumberType(m_entry) && std::isfinite(m_entry.toDouble()))
        return m_entry.toDouble() != 0;
    reject("a truth value");
    return false;
}

std::optional<QString> EntryReader::text() const
{
    if (!m_entry.isValid())
        return std::nullopt;
    if (m_entry.typeId() == QMetaType::QString)
        return m_entry.toString();
    reject("a text");
    return std::nullopt;
}

void EntryReader::report(const QString &line) const
{
    if (m_reported)
        return;
    m_reported = true;
    if (EntryWarnings::s_current)
        EntryWarnings::s_current->m_lines.append(line);
    else
        EntryWarnings::print(line);
}

void EntryReader::reject(const char *wanted) const
{
    report(
        QStringLiteral("WARNING: the %1 \"%2\" is not %3 (%4); the window shows it as missing")
            .arg(m_noun, m_name, QLatin1String(wanted), QLatin1String(m_entry.metaType().name())));
}

QString EntryReader::choice(const QStringList &items) const
{
    const std::optional<QString> value = text();
    return value && items.contains(*value) ? *value : QString();
}

thread_local EntryWarnings *EntryWarnings::s_current = nullptr;

EntryWarnings::EntryWarnings()
    : m_previous(s_current)
{
    s_current = this;
}

EntryWarnings::~EntryWarnings()
{
    s_current = m_previous;
}

void EntryWarnings::print(const QString &line)
{
    qCWarning(lcCore).noquote() << line;
}
