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
    if (m_entry.typeId() != QMetaType::QString)
        return number();
    // The toolkit's own text-to-integer reading (what QVariant::toInt does
    // with a text), taken at 64 bits so a larger integer is bounded, not
    // wrapped as that conversion would.
    bool isInteger = false;
    const qlonglong value = m_entry.toString().toLongLong(&isInteger, 10);
    if (isInteger)
        return double(value);
    reject("an integer");
    return std::nullopt;
}

double EntryReader::numberInRange(double min, double max, double scale) const
{
    return bounded(number(), min, max, scale);
}

int EntryReader::integerInRange(int min, int max, double scale) const
{
    const std::optional<double> value = scale == 1.0 ? numberOrIntegerText() : number();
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
    qCWarning(lcCore).noquote() << line;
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
