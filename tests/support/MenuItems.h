#pragma once

#include <QComboBox>
#include <QStringList>

// A menu's items as the user reads them, top to bottom.
inline QStringList itemsOf(const QComboBox *menu)
{
    QStringList items;
    for (int i = 0; i < menu->count(); ++i)
        items << menu->itemText(i);
    return items;
}
