#pragma once

#include <QRect>
#include <QString>

class QSpinBox;
class QToolButton;
class QWidget;

// What a key and the nav pad build alike: the sheet of their box on the main
// form, and of their modulation window's header the sheet, the counter boxes
// and the buttons that add and delete rows. Each form adds its own tool tip
// rule to its sheets (the key's writes white as rgb(255, 255, 255)).
namespace HeaderForms {

// The box's open-window button is a buttonClass ("QToolButton",
// "QPushButton") showing "<imageStem>_inactive.png", and
// "<imageStem>_active.png" while pressed.
QString boxSheet(const char *buttonClass, const char *imageStem);

// Where the two windows' sheets differ, on purpose.
struct WindowDifferences
{
    // The widget that draws the window's accent border. A key window draws
    // it on its frame, which lies beneath everything ("QFrame#frame"; combo
    // lists, also frames, keep none); the nav window on itself
    // ("QWidget#navKeyWindowForm"), so that its rows, children of it, do
    // not inherit it.
    const char *borderSelector;
    // Only a key window outlines a focused menu in white and gives a menu's
    // selected item a transparent border.
    bool outlineFocusedMenu;
    bool borderSelectedItem;
};
QString windowSheet(const WindowDifferences &differences);

QString counterWrapSheet();

// A counter limit box from 0 to maximum. The sheet stays each window's own:
// the nav window's sets background-color where the key window's sets
// background.
QSpinBox *counterBox(
    QWidget *parent, const char *name, const QRect &geometry, int maximum, const QString &sheet);

// An add or delete button under the rows, at x. "keyWindow_addModline_button"
// names its not-clicked and clicked images.
QToolButton *rowButton(QWidget *parent, const char *name, int x, const char *imageStem);

} // namespace HeaderForms
