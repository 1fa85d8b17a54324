/*
 * Defines the MIDI logging category "trevasko.device.midi", which prints debug messages and above
 * by default.
 */
#include "device/midi/MidiLog.h"

Q_LOGGING_CATEGORY(lcMidi, "trevasko.device.midi", QtDebugMsg)
