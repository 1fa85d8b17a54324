#pragma once

#include "presets/PresetTypes.h"

#include <QByteArray>

#include <optional>

// The file text of a preset library, byte for byte what JsonWriter writes
// for it, made without expanding a held preset (HeldPreset): its text goes
// in as it is held. A large library's members are written by a few threads
// (ParallelParts), each into its own place of the one text.
class LibraryText
{
public:
    // Nothing when a member holds a value no file can carry.
    static std::optional<QByteArray> compose(const PresetLibrary &library);
};
