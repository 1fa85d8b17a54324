#pragma once

#include <QLoggingCategory>

// The MIDI services' debug lines ("trevasko.midi"). On by default, like
// plain debug output; the program's message pattern prints no category, so each
// line reads as its text.
Q_DECLARE_LOGGING_CATEGORY(lcMidi)
