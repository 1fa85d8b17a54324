#pragma once

#include <QLoggingCategory>

// The hosted engine's debug lines. On by default, like plain debug output;
// benchmarks switch the category off so printing does not dominate.
Q_DECLARE_LOGGING_CATEGORY(lcHosted)
