/*
 * Defines the core logging category, enabling debug and higher messages by default.
 */
#include "core/CoreLog.h"

Q_LOGGING_CATEGORY(lcCore, "trevasko.core", QtDebugMsg)
