#pragma once

#include <QVariantMap>

// One preset: entry name -> integer, real, text or truth value, kept sorted by
// entry name.
using PresetMap = QVariantMap;

// A preset library: preset string ("Preset_000" ...) -> PresetMap held in a
// QVariant. Other keys are kept and written like the presets.
using PresetLibrary = QVariantMap;
