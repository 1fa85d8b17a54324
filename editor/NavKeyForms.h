#pragma once

#include "ui_NavBoxForm.h"
#include "ui_NavKeyWindowForm.h"

#include <QWidget>

// The nav pad's box in the main window: the button that opens the nav
// window and the pad's name. Laid out by absolute positions; connects
// nothing.
//
// Both forms are Designer files; what a Designer file cannot hold is set
// here: fonts in pixels (it holds points only) and the display modes, which
// are the system's vocabulary. Every member is null until setupUi.
class Ui_navBoxForm : public Ui_navBoxFormDesign
{
public:
    static constexpr int kWidth = 101;
    static constexpr int kHeight = 64;

    Ui_navBoxForm()
        : Ui_navBoxFormDesign()
    {}

    void setupUi(QWidget *navBoxForm);
};

// The header of the "Nav Pad Modulation" window above its six rows: the
// pad's mode, the program counter's limits, the display settings (seen
// only in the wide window) and the buttons that add and delete rows, with
// the column captions of the rows. The two mode buttons are siblings, so
// they exclude each other; neither is checked until a preset is recalled.
// The button beside the pad's label is an emblem that nothing is connected
// to. The program counter's maximum stands for a decade of programs
// (decade x 10 + key), so counterMax stops at 12. Connects nothing.
class Ui_navKeyWindowForm : public Ui_navKeyWindowFormDesign
{
public:
    // The form is drawn this wide; the nav pad narrows the window to 935
    // until the display settings are shown.
    static constexpr int kDesignWidth = 1118;
    static constexpr int kDesignHeight = 410;

    Ui_navKeyWindowForm()
        : Ui_navKeyWindowFormDesign()
    {}

    void setupUi(QWidget *navKeyWindowForm);
};
