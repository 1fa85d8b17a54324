#include "presets/PresetsLog.h"

// Preset messages, with debug messages enabled unless configured otherwise.
Q_LOGGING_CATEGORY(lcPresets, "trevasko.presets", QtDebugMsg)
