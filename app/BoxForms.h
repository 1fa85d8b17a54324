#pragma once

// The forms of the main window's overlay boxes, made by uic from their
// Designer files. Each is set up on a plain hidden child panel of the main
// window and sizes that panel; the widgets sit at fixed pixel positions.
// The panels' sheets share their rules with the rest of the look and are
// given by OverlayBoxes before a form is set up.

#include "ui_AboutBox.h"
#include "ui_DeleteBox.h"
#include "ui_FirmwareCompleteBox.h"
#include "ui_FirmwareOutOfDateBox.h"
#include "ui_FirmwareProgressBox.h"
#include "ui_FirmwareUpdateBox.h"
#include "ui_SaveAsBox.h"
