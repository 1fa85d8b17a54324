#pragma once

#include <QVariant>

namespace trevasko {

// How a variant holds a number: an integer of any width, signed or not, or a
// real. A truth value is not a number here: the JSON writer writes it as
// true or false, and whoever counts it as 1 or 0 says so itself.
enum class NumberKind { None, Signed, Unsigned, Real };

inline NumberKind numberKind(const QVariant &value)
{
    switch (value.metaType().id()) {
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

} // namespace trevasko
