/*
 * Matches MIDI source names to the menu entries that offer them.
 */
#include "device/InputSourceNames.h"

#include "core/SystemNames.h"

bool InputSourceNames::isDevicePort2(const QString &sourceName)
{
    return sourceName.contains(trevasko::kDeviceName) && sourceName.contains(QLatin1Char('2'));
}

bool InputSourceNames::isOfferedAs(const QString &sourceName, const QString &menuName)
{
    // Port 2 answers only to the expander entry, never to its own name.
    if (isDevicePort2(sourceName))
        return menuName == trevasko::kExpanderName;
    return menuName == sourceName;
}
