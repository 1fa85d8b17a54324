#pragma once

#include "core/SystemNames.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>

class QWidget;

// How many modline rows a key window or the nav window shows, and the
// window's size that follows from it: rows 1 and 2 always, rows 3 to n
// shown and the rest hidden, the window 128 + 47n high with the add and
// delete buttons under the last shown row, and the display-settings switch
// that widens the window to uncover the LED and display columns.
//
// Key and nav windows share it; their deliberate differences are the
// Geometry (the nav window's wide width is 1118, the key window's 1150) and
// which widgets follow the window's size (a key window's accent frame does,
// the nav window has none).
//
// The rows come from the owner, which may build a row only when it is first
// shown: the layout asks for a row to show (built if need be) and hides only
// the rows that exist.
//
// What the window keeps from the mouse takes no focus either: what the
// narrow window cuts off (the header's name, display mode and prefix, each
// row's LED menus and display switch) and what lies under a cover the owner
// lays over the rows (the nav pad's in program change mode). Tab passes it
// by and no key reaches it unseen. The owner hands over each part it builds
// later (a row, a row's value page) to be treated the same.
class ModlineRowsLayout
{
public:
    static constexpr int kMinRows = 2;
    static constexpr int kRowPitch = 47;
    static constexpr int kNarrowWidth = 935;
    static constexpr int kAddButtonX = 9;
    static constexpr int kDeleteButtonX = 35;
    static constexpr int kButtonSide = 22;

    struct Geometry
    {
        int wideWidth = 1150;
        int narrowWidth = kNarrowWidth;
        // The line under the header runs this much short of the window.
        int headerLineInset = 20;

        static Geometry keyWindow() { return {1150, kNarrowWidth, 20}; }
        static Geometry navWindow() { return {1118, kNarrowWidth, 20}; }
    };

    struct Widgets
    {
        QWidget *window = nullptr;
        // Widgets that take the window's fixed width and height with it.
        QList<QWidget *> sizedWithWindow;
        QWidget *headerLine = nullptr;
        QWidget *addButton = nullptr;
        QWidget *deleteButton = nullptr;
        // Row index (0..5): built first when build is true; nullptr for a row
        // not built yet when build is false.
        std::function<QWidget *(int index, bool build)> row;
    };

    // initialRows is the count before the first recall sets it; a fresh
    // window shows all six rows whatever it is.
    ModlineRowsLayout(const Widgets &widgets, const Geometry &geometry, int initialRows = kMinRows);

    static int windowHeight(int rows) { return 128 + kRowPitch * rows; }
    static int buttonY(int rows) { return 98 + kRowPitch * rows; }
    static int clampRows(int rows);
    // The rows a recalled preset needs: the highest row among 3 to 6 whose
    // enable entry reads true, at least 2. enableEntry holds %1 for the row
    // number ("key3_modline%1_enable", "nav_modline%1_enable"); a missing
    // entry reads false, a stored 0 or 1 as false or true.
    static int rowsForPreset(const QVariantMap &preset, const QString &enableEntry);

    // The count the owner works with.
    int shownRows() const { return m_shownRows; }
    // Whether row index is on screen: the rows of the last showRows, all six
    // before the first.
    bool rowShown(int index) const { return index < m_rowsOnScreen; }

    // Shows n rows and sizes the window for them; any n outside 2..6
    // changes nothing and returns false. Does not change shownRows().
    bool showRows(int n);
    // Moves the count by delta, clamped to 2..6, and shows that many rows.
    void stepRows(int delta);
    // Sets the count for a recalled preset and shows that many rows.
    void showRowsForPreset(const QVariantMap &preset, const QString &enableEntry);
    // Sets the count to the rows a recall needs (clamped to 2..6) and shows
    // that many rows.
    void showRowsNeeded(int rows);

    // Wide with the display settings, narrow without; the height stays.
    // The focus leaves a widget the narrow window cuts off.
    void showDisplaySettings(bool on);
    bool displaySettingsShown() const { return m_wide; }

    // Gives the widgets of part (the window, or a part of it built later)
    // the focus the window allows: none for a widget that lies wholly
    // beyond the narrow window's right edge while the display settings are
    // hidden, or wholly under the cover while it is shown, and its own focus
    // policy back once neither holds.
    void settleFocus(QWidget *part) const;
    // A widget of the window laid over what it keeps from the mouse while
    // shown; the owner settles the window again whenever the cover moves,
    // shows or hides.
    void setCover(const QWidget *cover) { m_cover = cover; }

    // Sets Tab's walk: the header's widgets in the order given, then each
    // row shown from the top, its fields from left to right, then the add
    // and delete buttons. Also the widgets that take no focus now, so they
    // fall in place once they take it again.
    void orderTabs(const QList<QWidget *> &header) const;

private:
    Widgets m_widgets;
    Geometry m_geometry;
    int m_shownRows;
    int m_rowsOnScreen = trevasko::kModlineCount;
    // The owners build their windows narrow.
    bool m_wide = false;
    const QWidget *m_cover = nullptr;
};
