#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <utility>

// The factory presets of the two modes: every entry a preset holds, with its
// type and factory value. Both are produced from one table of entry families,
// so the hosted preset is by construction the standalone one plus the entries
// only hosted mode uses, with the same types and values.
class FactoryPreset
{
public:
    enum class Mode { Standalone, Hosted };

    // Every entry of the mode's factory preset, in the order the builders set
    // them: the preset entries, then per key 1 to 10 the key entries and
    // modline blocks 1 to 6, then the nav entries and nav modline blocks 1 to
    // 6. Integers are ints, "gain" a double 1.0, texts QStrings.
    static QList<std::pair<QString, QVariant>> entries(Mode mode);

    // Sets every entry of the mode's factory preset in map, adding the missing
    // ones and replacing the value and type of present ones; entries under
    // other names stay.
    static void setEntries(QVariantMap &map, Mode mode);
};
