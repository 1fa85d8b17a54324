/*
 * Defines the editors' logging category "trevasko.editor", which prints debug messages and above
 * by default.
 */
#include "editor/EditorLog.h"

Q_LOGGING_CATEGORY(lcEditor, "trevasko.editor", QtDebugMsg)
