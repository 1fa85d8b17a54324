#pragma once

#include <QLoggingCategory>

// The settings' debug lines ("trevasko.settings"). On by default, like plain
// debug output; the program's message pattern prints no category, so each line
// reads as its text.
Q_DECLARE_LOGGING_CATEGORY(lcSettings)
