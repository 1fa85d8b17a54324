#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <utility>

// The settings the system itself defines: global switches, each key's dead
// zones, accelerations and thresholds, the nav pad's thresholds, the eight
// MIDI input lines and the OSC inputs. The names are those of the settings
// window's widgets; what the window edits with check boxes and radio buttons
// is held here as the integers 0 and 1, and "global_gain" is the only real.
class FactorySettings
{
public:
    // Every entry in the order the families are built: global, keys 1 to
    // 10, nav pad, MIDI input lines A to H, OSC inputs A to H, OSC address
    // and ports.
    static QList<std::pair<QString, QVariant>> entries();

    // Sets every factory entry in map, adding the missing ones and replacing
    // the value and type of present ones; entries under other names stay.
    static void setEntries(QVariantMap &map);

    // The factory settings map on its own.
    static QVariantMap map();

    // A settings document whose "Global" member is the factory map: what
    // the build ships as the settings file.
    static QVariantMap document();
};
