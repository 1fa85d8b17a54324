#pragma once

// The system's fixed words and counts. Port names are matched by the device
// link, stored in presets and shown in menus, so they are spelled once here.

#include <QLatin1StringView>

namespace trevasko {

// What every endpoint name of the device contains.
inline constexpr QLatin1StringView kDeviceName{"TRCOM"};
// The device's own port (sensor stream, LEDs, display, system-exclusive).
inline constexpr QLatin1StringView kDevicePort1Name{"TRCOM Port 1"};
inline constexpr QLatin1StringView kDevicePort2Name{"TRCOM Port 2"};
// The nav rows offer port 1 spelled in capitals in standalone mode; a row
// stores the name it offers, so presets hold both spellings.
inline constexpr QLatin1StringView kNavDevicePort1Name{"TRCOM PORT 1"};
// What the user sees for the device's second port.
inline constexpr QLatin1StringView kExpanderName{"Trevasko Expander"};
// The program's own virtual MIDI source (hosted mode).
inline constexpr QLatin1StringView kShareName{"Trevasko Share"};

// What an unused setlist slot holds, and a name no preset may take.
inline constexpr QLatin1StringView kEmptySetlistSlot{"[EMPTY]"};

inline constexpr QLatin1StringView kHostedMode{"hosted"};
inline constexpr QLatin1StringView kStandaloneMode{"standalone"};

inline constexpr int kKeyCount = 10;       // foot keys, indexes 0..9
inline constexpr int kModlineCount = 6;    // rows per key and on the nav pad
inline constexpr int kInputLineCount = 8;  // external MIDI input lines, "MIDI A".."MIDI H"
inline constexpr int kOscInputCount = 8;   // OSC inputs, A..H
inline constexpr int kSetlistSlotCount = 16;
inline constexpr int kMaxPresets = 1000;
inline constexpr int kDisplayChars = 4;    // the device's alphanumeric display

} // namespace trevasko
