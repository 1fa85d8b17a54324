#pragma once

#include <QLoggingCategory>

// The key and nav pad editors' debug lines ("trevasko.editor"). On by default,
// like plain debug output; the program's message pattern prints no category, so
// each line reads as its text.
Q_DECLARE_LOGGING_CATEGORY(lcEditor)
