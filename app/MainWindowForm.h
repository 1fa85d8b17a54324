#pragma once

#include "ui_MainWindowForm.h"

#include <QMainWindow>

// The main window's face: a fixed 690 x 279 form without layouts, drawn in
// its Designer file. Every widget sits at a fixed pixel position; the key
// boxes and the nav box are placed on the central widget later by their
// owners. What the file cannot say is added here: the sheets the look
// shares with what the window changes at run time, and fonts in pixels.
class Ui_MainWindow : public Ui_MainWindowDesign
{
public:
    static constexpr int kFormWidth = 690;
    static constexpr int kFormHeight = 279;

    void setupUi(QMainWindow *mainWindow);
};
