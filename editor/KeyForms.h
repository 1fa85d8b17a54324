#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>
#include <QWidget>

// The key's box on the main form: its name field, the button that opens the
// key's window and the background that selects the key for copy and paste.
// One member per widget, named by its object name. Connects nothing.
class Ui_keyBoxForm
{
public:
    static constexpr int kWidth = 101;
    static constexpr int kHeight = 64;

    QFrame *keyBoxFrame = nullptr;
    QToolButton *keyBackground = nullptr;
    QToolButton *openWindow = nullptr;
    QLineEdit *keyName = nullptr;

    void setupUi(QWidget *keyBoxForm);
    void retranslateUi(QWidget *keyBoxForm);

    // Font sizes the look gives in points are written as pixels.
    static QString boxSheet();
};

// The header of a key's window above its six modline rows: the counter
// group, the display-settings switch, the key's label, the column captions,
// the name, display mode and prefix (seen in the wide window only), and the
// buttons that add and delete rows. Connects nothing.
class Ui_keyWindowForm
{
public:
    static constexpr int kWidth = 1150;
    static constexpr int kHeight = 410;

    QCheckBox *ledDisplayCheckBox = nullptr;
    QFrame *keyWindowInstanceLabel_background = nullptr;
    QLabel *keyWindowInstanceLabel = nullptr;
    QLabel *label = nullptr;
    QLabel *initsBracketLabel = nullptr;
    QLabel *label_3 = nullptr;
    QLabel *label_4 = nullptr;
    QLabel *dataSourcesBracketLabel = nullptr;
    QLabel *dataModifiersBracketLabel = nullptr;
    QLabel *label_7 = nullptr;
    QLabel *label_8 = nullptr;
    QLabel *outputSettingsBracketLabel = nullptr;
    QComboBox *leddisplaymode = nullptr;
    QLineEdit *keyname = nullptr;
    QLineEdit *displayprefix = nullptr;
    QLabel *label_2 = nullptr;
    QLabel *label_5 = nullptr;
    QLabel *label_6 = nullptr;
    QToolButton *addmodline = nullptr;
    QToolButton *deletemodline = nullptr;
    QLabel *label_20 = nullptr;
    QLabel *label_21 = nullptr;
    QLabel *label_19 = nullptr;
    QSpinBox *counterMax = nullptr;
    QLabel *label_22 = nullptr;
    QCheckBox *counterWrap = nullptr;
    QSpinBox *counterMin = nullptr;
    QFrame *frame = nullptr;

    void setupUi(QWidget *keyWindowForm);
    void retranslateUi(QWidget *keyWindowForm);

    static QString windowSheet();
    static QString ledDisplaySwitchSheet();
    static QString counterSpinSheet();
    static QString imageSheet(const QString &image);
};
