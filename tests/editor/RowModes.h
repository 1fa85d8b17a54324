#pragma once

// The main window's mode switch for one key or the nav pad, as the rigs that
// stand in for the window apply it, through the hosted engine's steps: the
// owner's engine takes the mode, then its rows the mode's menus; the views
// show what their engine then holds.

#include "core/MenuVocabularies.h"
#include "hosted/ModlineOwnerEngine.h"

#include <QString>

enum class RowKind { Key, Nav };

inline void applyOwnerMode(ModlineOwnerEngine &engine, const QString &mode, RowKind kind)
{
    const bool hosted = mode == QLatin1String("hosted");
    const bool key = kind == RowKind::Key;
    using V = MenuVocabularies;
    engine.setMode(mode);
    if (hosted)
        engine.setRowMenus(key ? V::hostedKeySources() : V::hostedNavSources(),
                           V::hostedDestinations(),
                           key ? V::hostedKeyTables() : V::hostedNavTables());
    else
        engine.setRowMenus(key ? V::standaloneKeySources() : V::standaloneNavSources(),
                           V::standaloneDestinations(), V::standaloneTables());
}
