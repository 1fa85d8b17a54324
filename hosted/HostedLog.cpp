/*
 * Defines the hosted engine's logging category, with debug messages on by default.
 */
#include "hosted/HostedLog.h"

Q_LOGGING_CATEGORY(lcHosted, "trevasko.hosted", QtDebugMsg)
