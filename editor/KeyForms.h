#pragma once

#include "ui_KeyBoxForm.h"
#include "ui_KeyWindowForm.h"

#include <QWidget>

// The key's box on the main form: its name field, the button that opens the
// key's window and the background that selects the key for copy and paste.
// One member per widget, named by its object name. Connects nothing.
//
// Both forms are Designer files; what a Designer file cannot hold is set
// here: fonts in pixels (it holds points only) and the display modes, which
// are the system's vocabulary. Every member is null until setupUi.
class Ui_keyBoxForm : public Ui_keyBoxFormDesign
{
public:
    static constexpr int kWidth = 101;
    static constexpr int kHeight = 64;

    Ui_keyBoxForm()
        : Ui_keyBoxFormDesign()
    {}

    void setupUi(QWidget *keyBoxForm);
};

// The header of a key's window above its six modline rows: the counter
// group, the display-settings switch, the key's label, the column captions,
// the name, display mode and prefix (seen in the wide window only), and the
// buttons that add and delete rows. Connects nothing.
class Ui_keyWindowForm : public Ui_keyWindowFormDesign
{
public:
    static constexpr int kWidth = 1150;
    static constexpr int kHeight = 410;

    Ui_keyWindowForm()
        : Ui_keyWindowFormDesign()
    {}

    void setupUi(QWidget *keyWindowForm);
};
