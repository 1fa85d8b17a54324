#pragma once

#include <QLoggingCategory>

// The device link's and composer's debug lines ("trevasko.device"). On by
// default, like plain debug output; the program's message pattern prints no
// category, so each line reads as its text.
Q_DECLARE_LOGGING_CATEGORY(lcDevice)
