/*
 * Defines the lcMidi logging category, with debug messages enabled by default.
 */
#include "midi/MidiLog.h"

Q_LOGGING_CATEGORY(lcMidi, "trevasko.midi", QtDebugMsg)
