#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QWidget>

// The nav pad's box in the main window: the button that opens the nav
// window and the pad's name. Laid out by absolute positions; connects
// nothing.
class Ui_navBoxForm
{
public:
    static constexpr int kWidth = 101;
    static constexpr int kHeight = 64;

    QPushButton *openNavWindow = nullptr;
    QLineEdit *keyName = nullptr;

    void setupUi(QWidget *navBoxForm);
    void retranslateUi(QWidget *navBoxForm);

    static QString boxSheet();
};

// The header of the "Nav Pad Modulation" window above its six rows: the
// pad's mode, the program counter's limits, the display settings (seen
// only in the wide window) and the buttons that add and delete rows, with
// the column captions of the rows. Connects nothing.
class Ui_navKeyWindowForm
{
public:
    // The form is drawn this wide; the nav pad narrows the window to 935
    // until the display settings are shown.
    static constexpr int kDesignWidth = 1118;
    static constexpr int kDesignHeight = 410;
    // The program counter's maximum stands for a decade of programs
    // (decade x 10 + key), so it stops at 12.
    static constexpr int kCounterMaxLimit = 12;
    static constexpr int kCounterMinLimit = 127;

    QCheckBox *showLEDSettings = nullptr;
    QLabel *label = nullptr;
    QLabel *label_3 = nullptr;
    QLabel *outputSettingsBracketLabel = nullptr;
    QLabel *label_8 = nullptr;
    QLabel *dataModifiersBracketLabel = nullptr;
    QLabel *initsBracketLabel = nullptr;
    QLabel *label_4 = nullptr;
    QLabel *dataSourcesBracketLabel = nullptr;
    QLabel *label_7 = nullptr;
    QLabel *label_2 = nullptr;
    QRadioButton *navpadmode_programchange = nullptr;
    QRadioButton *navpadmode_modline = nullptr;
    QPushButton *pushButton = nullptr;
    QLineEdit *displayprefix = nullptr;
    QLabel *label_5 = nullptr;
    QLineEdit *keyname = nullptr;
    QLabel *label_6 = nullptr;
    QComboBox *leddisplaymode = nullptr;
    QLabel *label_9 = nullptr;
    QToolButton *deletemodline = nullptr;
    QToolButton *addmodline = nullptr;
    QSpinBox *counterMax = nullptr;
    QLabel *label_21 = nullptr;
    QSpinBox *counterMin = nullptr;
    QCheckBox *counterWrap = nullptr;
    QLabel *label_20 = nullptr;
    QLabel *counterlabel = nullptr;
    QLabel *label_22 = nullptr;

    void setupUi(QWidget *navKeyWindowForm);
    void retranslateUi(QWidget *navKeyWindowForm);

    // Font sizes the look gives in points are written as the same number of
    // pixels.
    static QString windowSheet();
    static QString modeRadioSheet();
    static QString counterSpinSheet();
    static QString displaySettingsToggleSheet();
};
