#include "presets/PresetValues.h"

#include <QtNumeric>

namespace {

enum class NumberKind { None, Signed, Unsigned, Real };

NumberKind numberKind(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::SChar:
    case QMetaType::Char:
        return NumberKind::Signed;
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UChar:
        return NumberKind::Unsigned;
    case QMetaType::Double:
    case QMetaType::Float:
        return NumberKind::Real;
    default:
        return NumberKind::None;
    }
}

bool numbersEqual(const QVariant &a, NumberKind kindA, const QVariant &b, NumberKind kindB)
{
    // Two reals of one type are the same kind of value and compare exactly;
    // the fuzzy comparison is only for a real against another kind of number.
    if (a.metaType() == b.metaType() && kindA == NumberKind::Real)
        return a.toDouble() == b.toDouble();
    if (kindA == NumberKind::Real || kindB == NumberKind::Real)
        return qFuzzyCompare(a.toDouble(), b.toDouble());
    if (kindA == kindB) {
        if (kindA == NumberKind::Signed)
            return a.toLongLong() == b.toLongLong();
        return a.toULongLong() == b.toULongLong();
    }
    const QVariant &signedSide = kindA == NumberKind::Signed ? a : b;
    const QVariant &unsignedSide = kindA == NumberKind::Signed ? b : a;
    const qint64 s = signedSide.toLongLong();
    return s >= 0 && quint64(s) == unsignedSide.toULongLong();
}

} // namespace

bool PresetValues::equal(const QVariant &working, const QVariant &saved)
{
    if (!working.isValid() || !saved.isValid())
        return working.isValid() == saved.isValid();
    const NumberKind workingKind = numberKind(working);
    const NumberKind savedKind = numberKind(saved);
    if (workingKind != NumberKind::None && savedKind != NumberKind::None)
        return numbersEqual(working, workingKind, saved, savedKind);
    if (working.metaType() == saved.metaType())
        return working == saved;
    QVariant converted = saved;
    if (!converted.convert(working.metaType()))
        return false;
    return working == converted;
}
