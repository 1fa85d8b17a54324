#pragma once

#include <QIcon>

// The application-wide look: the Fusion style without focus rectangles,
// the look's font families mapped onto families installed on this system,
// rich tooltips laid out by their own line breaks, combo box lists as wide
// as their items, and every window's icon, which the desktop matches to the
// installed menu entry by its name.
class AppLook
{
public:
    // Call once, after the QApplication exists and before any window.
    static void apply();
    // The program's icon in the sizes drawn for it.
    static QIcon windowIcon();
    // The installed menu entry's name, without ".desktop".
    static const char *const kDesktopEntryName;
    // The families the style sheets name, and what stands in for them.
    static const char *const kSheetSansFamily;
    static const char *const kSheetMonoFamily;
    static const char *const kSheetSmallFamily;
    static const char *const kInstalledSansFamily;
    static const char *const kInstalledMonoFamily;
    static const char *const kInstalledSmallFamily;
};
