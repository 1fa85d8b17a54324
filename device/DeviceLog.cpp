/*
 * Defines the "trevasko.device" category, with debug lines and above enabled.
 */
#include "device/DeviceLog.h"

Q_LOGGING_CATEGORY(lcDevice, "trevasko.device", QtDebugMsg)
