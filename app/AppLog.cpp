/*
 * Defines the lcApp logging category "trevasko.app", with debug and higher messages enabled by
 * default.
 */
#include "app/AppLog.h"

Q_LOGGING_CATEGORY(lcApp, "trevasko.app", QtDebugMsg)
