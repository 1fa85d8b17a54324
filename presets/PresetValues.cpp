#include "presets/PresetValues.h"

#include "core/VariantNumbers.h"

#include <QtNumeric>

namespace {

using trevasko::NumberKind;

// A truth value compares as the integer 1 or 0.
NumberKind comparedKind(const QVariant &value)
{
    if (value.metaType().id() == QMetaType::Bool)
        return NumberKind::Signed;
    return trevasko::numberKind(value);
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
    const NumberKind workingKind = comparedKind(working);
    const NumberKind savedKind = comparedKind(saved);
    if (workingKind != NumberKind::None && savedKind != NumberKind::None)
        return numbersEqual(working, workingKind, saved, savedKind);
    if (working.metaType() == saved.metaType())
        return working == saved;
    QVariant converted = saved;
    if (!converted.convert(working.metaType()))
        return false;
    return working == converted;
}
