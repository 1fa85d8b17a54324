#pragma once

#include <QString>

// The style sheets of the main form and its overlay boxes. Sizes the look
// gives in points are written in pixels, so the form keeps its proportions
// whatever the screen's resolution.
namespace AppStyle {

QString mainWindow();
QString connectedLabelInitial();
QString saveClean();
QString saveDirty();
// Either of them while a write of the library (or another big write) is
// under way: its text in the look's blue.
QString saveUnderWay(bool dirty);
QString dimOverlay();
// Over the form while it is disabled (before the first recall): its dark
// panels and light texts dim, as a disabled button's do.
QString disabledFormVeil();
// The menu bar sits in the window and takes the window's dark background;
// its texts must be light, and disabled items must look disabled.
QString menuBar();

// The connection status label; connected is green, not connected red.
QString connectionStatus(bool connected);

// The firmware boxes share one sheet; the progress box swaps the tool-tip
// rule for its progress bar, and the about box has no tool-tip rule.
QString firmwareBox(const QString &formName);
QString firmwareProgressBox();
QString aboutBox();
QString saveAsBox();
QString deleteBox();
// The question put when the window closes with unsaved presets.
QString questionBox();

} // namespace AppStyle
