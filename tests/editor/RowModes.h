#pragma once

// The main window's mode switch for one modline row, as the rigs that stand
// in for the window apply it: the row's model takes the mode, then the
// mode's menus, and the row shows them.

#include "core/MenuVocabularies.h"
#include "editor/ModlineRow.h"
#include "hosted/ModlineRowModel.h"

#include <QString>

enum class RowKind { Key, Nav };

inline void applyRowMode(ModlineRow *row, const QString &mode, RowKind kind)
{
    const bool hosted = mode == QLatin1String("hosted");
    const bool key = kind == RowKind::Key;
    using V = MenuVocabularies;
    row->slotSetMode(mode);
    if (hosted)
        row->model().setMenus(key ? V::hostedKeySources() : V::hostedNavSources(),
                         V::hostedDestinations(),
                         key ? V::hostedKeyTables() : V::hostedNavTables());
    else
        row->model().setMenus(key ? V::standaloneKeySources() : V::standaloneNavSources(),
                         V::standaloneDestinations(), V::standaloneTables());
}
