#pragma once

#include <QVariant>

// Value comparison for preset entries. An entry may hold what an editor's
// widget gave (bool, int, double, QString) or what the file reader gave
// (quint64, qint64, double, QString), so equality is by value across kinds:
// - two reals of the same type compare exactly;
// - otherwise truth values, integers of any width and reals are numbers: a
//   truth value counts as 1 or 0; when either side is a real both compare as
//   reals with qFuzzyCompare, otherwise as exact integers (so true == 1 and the
//   int 60 == the quint64 60);
// - values of one other type compare by value;
// - other pairs compare after converting saved to working's type, and are
//   unequal when that conversion fails;
// - two invalid values are equal, an invalid and a valid one are not.
// A saved value that is missing altogether is the caller's business: it is
// never equal to a working value.
class PresetValues
{
public:
    static bool equal(const QVariant &working, const QVariant &saved);
};
