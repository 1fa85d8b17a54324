#pragma once

#include <QString>

// The names under which the MIDI input menus offer the external sources: the
// device's port 2 (a source whose display name holds "TRCOM" and "2") as
// "Trevasko Expander", every other source by its own display name. The
// device manager fills the menus by this rule and the input lines match
// packets by it.
class InputSourceNames
{
public:
    static bool isDevicePort2(const QString &sourceName);

    // Whether packets from the source named sourceName belong to the menu
    // entry menuName. Builds no string and takes no lock: the input lines
    // ask it for every packet on the MIDI receive thread.
    static bool isOfferedAs(const QString &sourceName, const QString &menuName);
};
