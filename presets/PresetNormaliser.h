#pragma once

#include "presets/PresetTypes.h"

#include <QString>

class PresetInterface;

// Fits a preset that comes from outside the library (a single-preset file,
// the preset clipboard) to a mode: completes it with every factory entry it
// lacks, converts the device's port 1 and the hosted virtual source into each
// other, and drops every entry the mode's factory preset lacks.
class PresetNormaliser
{
public:
    enum class Report { Silent, DebugLines };

    // "hosted" and "standalone", compared exactly.
    static bool isKnownMode(const QString &mode);

    // Builds the factory preset of mode into the library's defaultPresetMap;
    // false, building nothing, for any other mode text.
    static bool buildFactoryPreset(PresetInterface &library, const QString &mode);

    // With Report::DebugLines every added and every removed entry is written
    // to the debug output, as import does.
    static void
    normalise(PresetMap &preset, const PresetMap &factory, const QString &mode, Report report);
};
