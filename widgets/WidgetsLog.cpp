/*
 * Defines the widgets log category, with debug messages on by default.
 */
#include "widgets/WidgetsLog.h"

Q_LOGGING_CATEGORY(lcWidgets, "trevasko.widgets", QtDebugMsg)
