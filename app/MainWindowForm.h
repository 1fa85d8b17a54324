#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>
#include <QWidget>

// The main window's face: a fixed 690 x 279 form without layouts. Every
// widget sits at a fixed pixel position; the key boxes and the nav box are
// placed on the central widget later by their owners.
class Ui_MainWindow
{
public:
    static constexpr int kFormWidth = 690;
    static constexpr int kFormHeight = 279;

    QWidget *centralWidget = nullptr;
    QLabel *connectedLabel = nullptr;
    QFrame *frame_presets = nullptr;
    QFrame *frame_innerpresets = nullptr;
    QToolButton *save = nullptr;
    QToolButton *saveas = nullptr;
    QToolButton *revert = nullptr;
    QToolButton *deletepreset = nullptr;
    QComboBox *presetmenu = nullptr;
    QLabel *presetlabel = nullptr;
    QToolButton *update = nullptr;
    QLabel *label = nullptr;
    QFrame *frame_displayname = nullptr;
    QLineEdit *displayName = nullptr;
    QLabel *presetlabel_3 = nullptr;
    QLabel *label_2 = nullptr;
    QFrame *frame_editormode = nullptr;
    QCheckBox *mode = nullptr;
    QPushButton *opensetlist = nullptr;
    QPushButton *opensettings = nullptr;
    QStatusBar *statusBar = nullptr;

    void setupUi(QMainWindow *mainWindow);
    void retranslateUi(QMainWindow *mainWindow);
};
