#include "settings/SettingsForm.h"

#include "widgets/FormParts.h"

#include <QComboBox>
#include <QCoreApplication>

namespace {

constexpr const char *lineLetters = "ABCDEFGH";

QString tr(const char *text)
{
    return QCoreApplication::translate("settingsForm", text);
}

QString lowerLetter(int line)
{
    return QString(QLatin1Char(char('a' + line)));
}

using FormParts::label;
using FormParts::raisedPanel;

// A settings spin box: whole numbers, centred, typed or stepped with the
// arrow keys (no step buttons).
QSpinBox *
newSpinBox(QWidget *parent, const QString &name, const QRect &geometry, int min, int max, int value)
{
    QSpinBox *box = FormParts::named(new QSpinBox(parent), name, geometry);
    box->setAlignment(Qt::AlignCenter);
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    box->setRange(min, max);
    box->setValue(value);
    return box;
}

// A bold label: its own sheet, since the font rules of the window's and the
// pages' sheets take precedence over a font set on the widget.
void makeBold(QLabel *label, int px)
{
    label->setStyleSheet(QStringLiteral("QLabel { font: bold %1px \"Futura\"; }").arg(px));
}

// A panel's title across its top.
QLabel *newTitle(QFrame *panel, const char *name, const QRect &geometry)
{
    QLabel *title = label(panel, name, geometry);
    title->setAlignment(Qt::AlignCenter);
    makeBold(title, 12);
    return title;
}

// A column's caption, broken into lines where it is too wide.
QLabel *newColumnHead(QFrame *panel, const char *name, const QRect &geometry)
{
    QLabel *head = label(panel, name, geometry);
    head->setAlignment(Qt::AlignCenter);
    head->setWordWrap(true);
    return head;
}

// Rules the window's sheets share, so that its fields look alike on every
// page.
const char *const kSpinBoxRule = "QSpinBox {\n"
                                 "  font: 9px \"Futura\";\n"
                                 "  color: white;\n"
                                 "  background: rgb(25,25,25);\n"
                                 "  border: 1px solid rgb(0,174,239);\n"
                                 "}\n";
const char *const kLineEditFocusRule = "QLineEdit:focus {\n"
                                       "  background: rgb(0,174,239);\n"
                                       "  border: 1px solid white;\n"
                                       "}\n";
const char *const kMenuListRules = "QComboBox QListView {\n"
                                   "  background-color: rgb(40,40,40);\n"
                                   "  alternate-background-color: rgb(90,90,90);\n"
                                   "  selection-background-color: rgb(0,174,239);\n"
                                   "}\n"
                                   "QComboBox::drop-down {\n"
                                   "  width: 14px;\n"
                                   "  border: none;\n"
                                   "}\n"
                                   "QComboBox::down-arrow {\n"
                                   "  image: url(:/resources/modline_combobox_menu_arrows.png);\n"
                                   "}\n";

QString windowStyleSheet()
{
    return QStringLiteral("QWidget#settingsForm {\n"
                          "  background: rgb(60,60,60);\n"
                          "  border: 3px solid rgb(0,174,239);\n"
                          "}\n"
                          "QLabel {\n"
                          "  color: white;\n"
                          "  font: 10px \"Futura\";\n"
                          "  border: none;\n"
                          "  background: none;\n"
                          "}\n") +
           QLatin1String(kSpinBoxRule) +
           QStringLiteral("QLineEdit {\n"
                          "  border: 1px solid rgb(0,174,239);\n"
                          "}\n") +
           QLatin1String(kLineEditFocusRule) +
           QStringLiteral("QCheckBox {\n"
                          "  background: rgb(0,174,239);\n"
                          "}\n"
                          "QComboBox {\n"
                          "  font: 8px \"Tahoma\";\n"
                          "  color: white;\n"
                          "  background: rgb(18,18,18);\n"
                          "  border: 1px solid rgb(0,174,239);\n"
                          "}\n") +
           QLatin1String(kMenuListRules) +
           QStringLiteral("QPushButton {\n"
                          "  font: 12px \"Futura\";\n"
                          "  color: white;\n"
                          "  background: rgb(58,58,60);\n"
                          "  border: 2px solid rgb(0,174,239);\n"
                          "}\n"
                          "QSlider::groove:horizontal {\n"
                          "  border: none;\n"
                          "  height: 4px;\n"
                          "}\n"
                          "QSlider::sub-page:horizontal {\n"
                          "  background: rgb(230,0,134);\n"
                          "}\n"
                          "QSlider::add-page:horizontal {\n"
                          "  background: rgb(0,174,239);\n"
                          "}\n"
                          "QSlider::handle:horizontal {\n"
                          "  background: white;\n"
                          "  width: 3px;\n"
                          "  margin: -6px 0px;\n"
                          "}\n"
                          "QSlider::groove:vertical {\n"
                          "  border: none;\n"
                          "  width: 4px;\n"
                          "}\n"
                          "QSlider::sub-page:vertical {\n"
                          "  background: rgb(0,174,239);\n"
                          "}\n"
                          "QSlider::add-page:vertical {\n"
                          "  background: rgb(230,0,134);\n"
                          "}\n"
                          "QSlider::handle:vertical {\n"
                          "  background: white;\n"
                          "  height: 2px;\n"
                          "  margin: 0px -3px;\n"
                          "}\n"
                          "QToolTip {\n"
                          "  font: 10px \"Futura\";\n"
                          "  color: white;\n"
                          "  background: rgba(40,40,40,140);\n"
                          "  border: 1px solid rgb(120,120,120);\n"
                          "}\n");
}

QString stackStyleSheet()
{
    return QStringLiteral("QStackedWidget, QStackedWidget > QWidget {\n"
                          "  background: transparent;\n"
                          "  border: none;\n"
                          "}\n"
                          "QFrame#frame_2 {\n"
                          "  border: none;\n"
                          "}\n"
                          "QLabel {\n"
                          "  color: white;\n"
                          "  font: 10px \"Futura\";\n"
                          "  background: transparent;\n"
                          "}\n"
                          "QSpinBox {\n"
                          "  font: 9px \"Futura\";\n"
                          "  color: white;\n"
                          "  background: black;\n"
                          "  border: 1px solid rgb(0,174,239);\n"
                          "}\n"
                          "QSpinBox:focus {\n"
                          "  border: 1px solid white;\n"
                          "}\n"
                          "QLineEdit, QComboBox {\n"
                          "  font: 9px \"Futura\";\n"
                          "  color: white;\n"
                          "  background: rgb(18,18,18);\n"
                          "  border: 1px solid rgb(0,174,239);\n"
                          "}\n") +
           QLatin1String(kLineEditFocusRule) +
           QStringLiteral(
               "QCheckBox::indicator {\n"
               "  width: 11px;\n"
               "  height: 11px;\n"
               "}\n"
               "QCheckBox::indicator:unchecked { image: url(:/resources/toggle_off.png); }\n"
               "QCheckBox::indicator:checked { image: url(:/resources/toggle_on.png); }\n"
               "QCheckBox::indicator:unchecked:focus"
               " { image: url(:/resources/toggle_focus_off.png); }\n"
               "QCheckBox::indicator:checked:focus"
               " { image: url(:/resources/toggle_focus_on.png); }\n"
               "QCheckBox::indicator:unchecked:pressed { image: url(:/resources/toggle_on.png); }\n"
               "QCheckBox::indicator:checked:pressed { image: url(:/resources/toggle_off.png); }\n"
               "QRadioButton {\n"
               "  color: rgba(255,255,255,250);\n"
               "  font: 10px \"Futura\";\n"
               "}\n"
               "QRadioButton::indicator {\n"
               "  width: 16px;\n"
               "  height: 16px;\n"
               "}\n"
               "QRadioButton::indicator:unchecked"
               " { image: url(:/resources/radiobutton_unchecked.png); }\n"
               "QRadioButton::indicator:checked"
               " { image: url(:/resources/radiobutton_checked.png); }\n"
               "QRadioButton::indicator:pressed"
               " { image: url(:/resources/radiobutton_pressed.png); }\n");
}

// A check box or radio button drawn only by its indicator images, which fill
// it. Missing states fall back to the plain ones; focus changes nothing.
QString imageButtonStyleSheet(const char *kind,
                              QSize size,
                              const QString &unchecked,
                              const QString &uncheckedPressed,
                              const QString &checked,
                              const QString &checkedPressed,
                              const QString &uncheckedDisabled = {},
                              const QString &checkedDisabled = {})
{
    const QString k = QLatin1String(kind);
    const auto url = [](const QString &file) {
        return QStringLiteral("image: url(:/resources/%1);").arg(file);
    };
    QString sheet = QStringLiteral("%1 { border: none; background: transparent; spacing: 0px; }\n"
                                   "%1::indicator { width: %2px; height: %3px; }\n")
                        .arg(k)
                        .arg(size.width())
                        .arg(size.height());
    sheet += QStringLiteral("%1::indicator:unchecked { %2 }\n").arg(k, url(unchecked));
    sheet +=
        QStringLiteral("%1::indicator:unchecked:pressed { %2 }\n").arg(k, url(uncheckedPressed));
    sheet += QStringLiteral("%1::indicator:checked { %2 }\n").arg(k, url(checked));
    sheet += QStringLiteral("%1::indicator:checked:pressed { %2 }\n").arg(k, url(checkedPressed));
    if (!uncheckedDisabled.isEmpty()) {
        sheet += QStringLiteral("%1::indicator:unchecked:disabled { %2 }\n")
                     .arg(k, url(uncheckedDisabled));
        sheet +=
            QStringLiteral("%1::indicator:checked:disabled { %2 }\n").arg(k, url(checkedDisabled));
    }
    return sheet;
}

QString tabStyleSheet(const char *tab)
{
    const QString on = QStringLiteral("settingsWindow_tab_%1_enabled.png").arg(QLatin1String(tab));
    const QString off =
        QStringLiteral("settingsWindow_tab_%1_disabled.png").arg(QLatin1String(tab));
    return imageButtonStyleSheet("QRadioButton", {61, 23}, off, off, on, on);
}

QString
switchStyleSheet(const char *image, const char *offWord, const char *onWord, bool withDisabled)
{
    const auto file = [image](const char *word, const char *state) {
        return QStringLiteral("%1_%2_%3.png")
            .arg(QLatin1String(image), QLatin1String(word), QLatin1String(state));
    };
    return imageButtonStyleSheet("QCheckBox", {243, 28}, file(offWord, "inactive"),
                                 file(offWord, "active"), file(onWord, "inactive"),
                                 file(onWord, "active"),
                                 withDisabled ? file(offWord, "disabled") : QString(),
                                 withDisabled ? file(onWord, "disabled") : QString());
}

QString keySafetyStyleSheet(const char *image)
{
    const auto file = [image](const char *state) {
        return QStringLiteral("keysafety_%1_%2.png")
            .arg(QLatin1String(image), QLatin1String(state));
    };
    return imageButtonStyleSheet("QRadioButton", {123, 21}, file("inactive"), file("pressed"),
                                 file("active"), file("pressed"));
}

QString panelFrameStyleSheet(const char *name)
{
    return QStringLiteral("QFrame#%1 {\n"
                          "  background: rgba(100,100,100,200);\n"
                          "}\n"
                          "QLabel {\n"
                          "  color: white;\n"
                          "  background: transparent;\n"
                          "}\n")
        .arg(QLatin1String(name));
}

QString inputFrameStyleSheet(const char *name, bool focusBorder)
{
    return QStringLiteral("QFrame#%1 { background: rgba(100,100,100,200); }\n"
                          "QFrame#%1:disabled { background: rgba(100,100,100,75); }\n"
                          "QLabel {\n"
                          "  color: white;\n"
                          "  font: 10px \"Futura\";\n"
                          "  background: transparent;\n"
                          "}\n"
                          "QLabel:disabled { color: rgba(255,255,255,50); }\n")
               .arg(QLatin1String(name)) +
           QLatin1String(kSpinBoxRule) +
           QStringLiteral("QSpinBox:disabled {\n"
                          "  color: rgba(255,255,255,50);\n"
                          "  border: 1px solid rgba(0,174,230,75);\n"
                          "  background: rgba(25,25,25,75);\n"
                          "}\n"
                          "QSpinBox:focus { %1 }\n"
                          "QCheckBox {\n"
                          "  font: 10px \"Futura\";\n"
                          "  background: transparent;\n"
                          "}\n"
                          "QComboBox {\n"
                          "  font: 9px \"Tahoma\";\n"
                          "  color: white;\n"
                          "  background: rgb(18,18,18);\n"
                          "  border: 1px solid rgb(0,174,239);\n"
                          "}\n"
                          "QComboBox:disabled {\n"
                          "  font: 8px \"Tahoma\";\n"
                          "  border: 1px solid rgba(0,174,239,75);\n"
                          "  background: rgba(18,18,18,75);\n"
                          "}\n")
               .arg(focusBorder ? QStringLiteral("border: 1px solid white;")
                                : QStringLiteral("border: none;")) +
           QLatin1String(kMenuListRules) +
           QStringLiteral("QLineEdit {\n"
                          "  font: 9px \"Futura\";\n"
                          "  color: white;\n"
                          "  background: rgba(25,25,25,255);\n"
                          "  border: 1px solid rgb(0,174,239);\n"
                          "}\n") +
           QLatin1String(kLineEditFocusRule) +
           QStringLiteral("QLineEdit:disabled {\n"
                          "  color: rgba(255,255,255,50);\n"
                          "  background: rgba(25,25,25,75);\n"
                          "  border: 1px solid rgba(0,174,239,75);\n"
                          "}\n");
}

QString calibrationButtonStyleSheet(int px)
{
    return QStringLiteral("QToolButton {\n"
                          "  font: %1px \"Futura\";\n"
                          "  color: white;\n"
                          "  background: rgb(40, 40, 40);\n"
                          "  border: 2px solid rgb(230,0,134);\n"
                          "}\n"
                          "QToolButton:pressed {\n"
                          "  background: rgb(230, 0, 134);\n"
                          "  border: none;\n"
                          "}\n")
        .arg(px);
}

} // namespace

const char *Ui_settingsForm::keyFieldName(KeyField field)
{
    static const char *const names[KeyFieldCount] = {"xdead",  "ydead",    "xaccel",
                                                     "yaccel", "onthresh", "offthresh"};
    return names[field];
}

const Ui_settingsForm::KeyField Ui_settingsForm::keyColumnOrder[KeyFieldCount] = {
    XDead, XAccel, YDead, YAccel, OnThresh, OffThresh};

const char *Ui_settingsForm::directionName(Direction direction)
{
    static const char *const names[DirectionCount] = {"north", "south", "east", "west"};
    return names[direction];
}

QRadioButton *Ui_settingsForm::tabButton(int page) const
{
    switch (page) {
    case 0:
        return settingsglobalbutton;
    case 1:
        return settingskeybutton;
    case 2:
        return settingsinputbutton;
    case 3:
        return settingspedalbutton;
    default:
        return nullptr;
    }
}

void Ui_settingsForm::setupUi(QWidget *settingsForm)
{
    if (settingsForm->objectName().isEmpty())
        settingsForm->setObjectName(QStringLiteral("settingsForm"));
    settingsForm->resize(320, 492);
    settingsForm->setStyleSheet(windowStyleSheet());

    label_28 = label(settingsForm, "label_28", {10, 8, 300, 25});
    label_28->setStyleSheet(QStringLiteral("QLabel {\n"
                                           "  font: 16px \"Futura\";\n"
                                           "  border-bottom: 2px solid white;\n"
                                           "  padding-bottom: 3px;\n"
                                           "}\n"));

    settingsViews = new QStackedWidget(settingsForm);
    settingsViews->setObjectName(QStringLiteral("settingsViews"));
    settingsViews->setGeometry(11, 81, 300, 402);
    settingsViews->setStyleSheet(stackStyleSheet());
    setupGlobalPage();
    setupKeysPage();
    setupInputsPage();
    setupPedalPage();

    setupTabs(settingsForm);
    setTabOrder();
    retranslateUi(settingsForm);
}

void Ui_settingsForm::setupTabs(QWidget *settingsForm)
{
    tabsframe = raisedPanel(settingsForm, "tabsframe", {18, 40, 285, 35});
    tabsframe->setStyleSheet(QStringLiteral("QFrame#tabsframe {\n"
                                            "  background: rgb(80,80,80);\n"
                                            "  border: none;\n"
                                            "}\n"));
    const struct
    {
        QRadioButton **button;
        const char *name;
        const char *image;
        int x;
    } tabs[] = {
        {&settingsglobalbutton, "settingsglobalbutton", "global", 8},
        {&settingskeybutton, "settingskeybutton", "keys", 77},
        {&settingsinputbutton, "settingsinputbutton", "input", 146},
        {&settingspedalbutton, "settingspedalbutton", "pedal", 216},
    };
    // Siblings: auto-exclusive, so exactly one tab is selected.
    for (const auto &tab : tabs) {
        auto *button = new QRadioButton(tabsframe);
        button->setObjectName(QLatin1String(tab.name));
        button->setGeometry(tab.x, 6, 61, 23);
        button->setStyleSheet(tabStyleSheet(tab.image));
        *tab.button = button;
    }
    settingsglobalbutton->setChecked(true);
}

void Ui_settingsForm::setupGlobalPage()
{
    settingsglobalpage = new QWidget();
    settingsglobalpage->setObjectName(QStringLiteral("settingsglobalpage"));
    // In the stack before it is filled: its widgets are styled once, as
    // they are made, not all again when the page joins the styled stack.
    settingsViews->addWidget(settingsglobalpage);

    const struct
    {
        QCheckBox **box;
        const char *name;
        int y;
        const char *image;
        const char *offWord;
        const char *onWord;
        bool withDisabled;
    } switches[] = {
        {&backlighting_enable, "backlighting_enable", 20, "backlighting", "off", "on", false},
        {&scenechange_enable, "scenechange_enable", 55, "scenechanging", "off", "on", true},
        {&sensorresponse_checkbox, "sensorresponse_checkbox", 90, "sensorresponse", "max",
         "average", false},
    };
    for (const auto &s : switches) {
        auto *box = new QCheckBox(settingsglobalpage);
        box->setObjectName(QLatin1String(s.name));
        box->setGeometry(29, s.y, 243, 28);
        box->setChecked(true);
        box->setStyleSheet(switchStyleSheet(s.image, s.offWord, s.onWord, s.withDisabled));
        *s.box = box;
    }

    frame_2 = raisedPanel(settingsglobalpage, "frame_2", {29, 141, 243, 81});
    label_27 = label(frame_2, "label_27", {-2, 19, 61, 34});
    label_27->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    makeBold(label_27, 12);
    label_62 = label(frame_2, "label_62", {69, 5, 39, 66});
    label_62->setStyleSheet(
        QStringLiteral("QLabel { image: url(:/resources/keysafety_bracket_wider.png); }"));

    const struct
    {
        QRadioButton **button;
        const char *name;
        int y;
        const char *image;
    } safety[] = {
        {&keylockoutmode, "keylockoutmode", 2, "singlekey"},
        {&adjacentkeymode, "adjacentkeymode", 27, "adjacentlockout"},
        {&multiplekeymode, "multiplekeymode", 52, "allkeys"},
    };
    // Siblings in frame_2: auto-exclusive among themselves only.
    for (const auto &s : safety) {
        auto *button = new QRadioButton(frame_2);
        button->setObjectName(QLatin1String(s.name));
        button->setGeometry(119, s.y, 123, 21);
        button->setStyleSheet(keySafetyStyleSheet(s.image));
        *s.button = button;
    }
    multiplekeymode->setChecked(true);

    label_69 = label(settingsglobalpage, "label_69", {30, 233, 56, 20});
    label_69->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    makeBold(label_69, 12);
    label_139 = label(settingsglobalpage, "label_139", {11, 254, 17, 20});
    label_138 = label(settingsglobalpage, "label_138", {270, 255, 17, 20});
    for (QLabel *sign : {label_139, label_138}) {
        sign->setAlignment(Qt::AlignCenter);
        makeBold(sign, 14);
    }

    global_gain_slider = new QSlider(Qt::Horizontal, settingsglobalpage);
    global_gain_slider->setObjectName(QStringLiteral("global_gain_slider"));
    global_gain_slider->setGeometry(30, 254, 240, 20);
    global_gain_slider->setRange(0, 500);
    global_gain_slider->setSingleStep(1);
    global_gain_slider->setPageStep(10);
    global_gain_slider->setValue(250);
    global_gain_slider->setTickPosition(QSlider::TicksAbove);
    // The value follows the handle only once it is released.
    global_gain_slider->setTracking(false);

    global_gain_resetbutton = new QToolButton(settingsglobalpage);
    global_gain_resetbutton->setObjectName(QStringLiteral("global_gain_resetbutton"));
    global_gain_resetbutton->setGeometry(30, 280, 240, 16);
    global_gain_resetbutton->setStyleSheet(QStringLiteral("QToolButton {\n"
                                                          "  font: 7px \"Droid Sans Mono\";\n"
                                                          "  color: white;\n"
                                                          "  background: rgb(40,40,40);\n"
                                                          "  border: 2px solid rgb(0,174,239);\n"
                                                          "}\n"
                                                          "QToolButton:pressed {\n"
                                                          "  background: rgb(230,0,134);\n"
                                                          "}\n"));
}

void Ui_settingsForm::setupKeysPage()
{
    settingskeypage = new QWidget();
    settingskeypage->setObjectName(QStringLiteral("settingskeypage"));
    settingsViews->addWidget(settingskeypage);

    keys_frame = raisedPanel(settingskeypage, "keys_frame", {8, 5, 281, 271});
    keys_frame->setStyleSheet(panelFrameStyleSheet("keys_frame"));
    label_2 = newTitle(keys_frame, "label_2", {0, 5, 281, 20});

    static const int columnX[KeyFieldCount] = {37, 77, 117, 157, 197, 237};
    static const char *const headNames[KeyFieldCount] = {"label_13", "label_14", "label_16",
                                                         "label_15", "label_17", "label_18"};
    for (int column = 0; column < KeyFieldCount; ++column) {
        keyColumnHeads[column] =
            newColumnHead(keys_frame, headNames[column], {columnX[column], 30, 31, 26});
    }
    for (int key = 0; key < keyCount; ++key) {
        const int y = 60 + 20 * key;
        QLabel *row = label(keys_frame, QStringLiteral("label_%1").arg(3 + key), {10, y, 16, 18});
        row->setAlignment(Qt::AlignCenter);
        keyRowLabels[key] = row;
        for (int column = 0; column < KeyFieldCount; ++column) {
            const KeyField field = keyColumnOrder[column];
            const QString name = QStringLiteral("key%1_settings_%2")
                                     .arg(key + 1)
                                     .arg(QLatin1String(keyFieldName(field)));
            keySettings[key][field] =
                newSpinBox(keys_frame, name, {columnX[column], y, 30, 18}, 0, 127, 0);
        }
    }

    frame = raisedPanel(settingskeypage, "frame", {8, 286, 281, 100});
    frame->setStyleSheet(panelFrameStyleSheet("frame"));
    label_19 = newTitle(frame, "label_19", {1, 7, 281, 16});
    static const char *const navHeadNames[DirectionCount] = {"label_22", "label_20", "label_21",
                                                             "label_25"};
    static const int navX[DirectionCount] = {58, 98, 138, 178};
    for (int d = 0; d < DirectionCount; ++d) {
        navColumnHeads[d] =
            newColumnHead(frame, navHeadNames[d], {navX[d], 32, d == North ? 31 : 30, 18});
    }
    label_26 = newColumnHead(frame, "label_26", {214, 32, 41, 26});
    label_23 = label(frame, "label_23", {11, 52, 41, 18});
    label_24 = label(frame, "label_24", {11, 72, 51, 18});
    for (QLabel *label : {label_23, label_24})
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (int d = 0; d < DirectionCount; ++d) {
        const QString prefix =
            QStringLiteral("nav_%1_settings_").arg(QLatin1String(directionName(Direction(d))));
        navOnThresh[d] =
            newSpinBox(frame, prefix + QLatin1String("onthresh"), {navX[d], 52, 30, 18}, 0, 127, 0);
        navOffThresh[d] = newSpinBox(frame, prefix + QLatin1String("offthresh"),
                                     {navX[d], 72, 30, 18}, 0, 127, 0);
    }
    nav_settings_yaccel =
        newSpinBox(frame, QStringLiteral("nav_settings_yaccel"), {220, 62, 30, 18}, 0, 127, 0);
}

void Ui_settingsForm::setupInputsPage()
{
    settingsinputpage = new QWidget();
    settingsinputpage->setObjectName(QStringLiteral("settingsinputpage"));
    settingsViews->addWidget(settingsinputpage);
    setupMidiFrame();
    setupOscFrame();
}

void Ui_settingsForm::setupMidiFrame()
{
    midiinputframe = raisedPanel(settingsinputpage, "midiinputframe", {1, 5, 296, 216});
    midiinputframe->setStyleSheet(inputFrameStyleSheet("midiinputframe", true));

    newTitle(midiinputframe, "midiinputtitle", {9, 5, 281, 20});
    const struct
    {
        const char *name;
        int x;
        int width;
    } heads[] = {{"midienablehead", 7, 31},    {"mididevicehead", 67, 31},
                 {"midichannelhead", 137, 16}, {"miditypehead", 158, 61},
                 {"midinumberhead", 229, 16},  {"midivaluehead", 261, 31}};
    for (const auto &head : heads) {
        QLabel *label = FormParts::label(midiinputframe, head.name, {head.x, 25, head.width, 16});
        if (QLatin1String(head.name) == QLatin1String("midinumberhead"))
            label->setAlignment(Qt::AlignCenter);
    }

    for (int line = 0; line < lineCount; ++line) {
        const int y = 42 + 21 * line;
        const QString prefix = QStringLiteral("midi%1_settings_").arg(lowerLetter(line));
        MidiRow &row = midiRows[line];
        row.letter = label(midiinputframe, QStringLiteral("midi%1_label").arg(lowerLetter(line)),
                           {7, y, 16, 18});
        row.enable = new QCheckBox(midiinputframe);
        row.enable->setObjectName(prefix + QLatin1String("enable"));
        row.enable->setGeometry(19, y, 16, 18);
        row.device = new QComboBox(midiinputframe);
        row.device->setObjectName(prefix + QLatin1String("device"));
        row.device->setGeometry(38, y, 91, 18);
        row.device->addItem(QString());
        row.channel = newSpinBox(midiinputframe, prefix + QLatin1String("channel"),
                                 {133, y, 21, 18}, 1, 16, 1);
        row.messagetype = new QComboBox(midiinputframe);
        row.messagetype->setObjectName(prefix + QLatin1String("messagetype"));
        row.messagetype->setGeometry(158, y, 61, 18);
        for (int i = 0; i < 3; ++i)
            row.messagetype->addItem(QString());
        row.number = newSpinBox(midiinputframe, prefix + QLatin1String("number"), {223, y, 31, 18},
                                0, 127, 0);
        row.inputvalue = newSpinBox(midiinputframe, prefix + QLatin1String("inputvalue"),
                                    {258, y, 31, 18}, 0, 127, 0);
    }
}

void Ui_settingsForm::setupOscFrame()
{
    oscinputframe = raisedPanel(settingsinputpage, "oscinputframe", {1, 230, 296, 169});
    oscinputframe->setStyleSheet(inputFrameStyleSheet("oscinputframe", false));
    oscinputframe->setEnabled(false);

    newTitle(oscinputframe, "oscinputtitle", {6, 4, 281, 20});
    const struct
    {
        const char *name;
        int x;
        Qt::Alignment alignment;
    } heads[] = {
        {"oscenablehead1", 6, Qt::AlignLeft | Qt::AlignVCenter},
        {"oscenablehead2", 153, Qt::AlignLeft | Qt::AlignVCenter},
        {"oscprefixhead1", 56, Qt::AlignLeft | Qt::AlignVCenter},
        {"oscprefixhead2", 205, Qt::AlignLeft | Qt::AlignVCenter},
        {"oscvaluehead1", 110, Qt::AlignCenter},
        {"oscvaluehead2", 260, Qt::AlignLeft | Qt::AlignVCenter},
    };
    for (const auto &head : heads)
        label(oscinputframe, head.name, {head.x, 23, 31, 16})->setAlignment(head.alignment);

    for (int input = 0; input < oscCount; ++input) {
        const bool right = input >= 4;
        const int y = 41 + 20 * (input % 4);
        const QString prefix = QStringLiteral("osc%1_input_").arg(lowerLetter(input));
        OscRow &row = oscRows[input];
        row.letter = label(oscinputframe, QStringLiteral("osc%1_label").arg(lowerLetter(input)),
                           {right ? 153 : 7, y, 16, 18});
        row.enable = new QCheckBox(oscinputframe);
        row.enable->setObjectName(prefix + QLatin1String("enable"));
        row.enable->setGeometry(right ? 166 : 18, y + 1, 16, 18);
        row.route = new QLineEdit(oscinputframe);
        row.route->setObjectName(prefix + QLatin1String("route"));
        row.route->setGeometry(right ? 182 : 35, y, 71, 18);
        row.value = newSpinBox(oscinputframe, prefix + QLatin1String("value"),
                               {right ? 257 : 110, y, 31, 18}, 0, 127, 0);
    }

    label(oscinputframe, "oscaddresslabel", {18, 125, 95, 16});
    static const int ipValues[4] = {127, 0, 0, 1};
    for (int n = 0; n < 4; ++n)
        osc_ip[n] = newSpinBox(oscinputframe, QStringLiteral("osc_ip_%1").arg(n + 1),
                               {16 + 30 * n, 143, 31, 18}, 0, 255, ipValues[n]);
    label(oscinputframe, "oscoutportlabel", {174, 125, 41, 16});
    osc_out_port = newSpinBox(oscinputframe, QStringLiteral("osc_out_port"), {166, 143, 51, 18}, 0,
                              65536, 32123);
    label(oscinputframe, "oscinportlabel", {246, 125, 41, 16});
    osc_in_port = newSpinBox(oscinputframe, QStringLiteral("osc_in_port"), {236, 143, 51, 18}, 0,
                             65536, 32124);
}

void Ui_settingsForm::setupPedalPage()
{
    settingspedalpage = new QWidget();
    settingspedalpage->setObjectName(QStringLiteral("settingspedalpage"));

    startcalibration_button = new QToolButton(settingspedalpage);
    startcalibration_button->setObjectName(QStringLiteral("startcalibration_button"));
    startcalibration_button->setGeometry(10, 20, 281, 45);
    startcalibration_button->setStyleSheet(calibrationButtonStyleSheet(16));

    pedal_frame = raisedPanel(settingspedalpage, "pedal_frame", {10, 85, 281, 145});
    pedal_frame->setStyleSheet(QStringLiteral("QFrame { background: rgb(100,100,100); }\n"));
    pedal_frame_2 = raisedPanel(pedal_frame, "pedal_frame_2", {143, 20, 145, 115});

    // Stacked in this order, the last on top.
    const QString noBackground =
        QStringLiteral("QLabel { background: transparent; image: url(:/resources/%1); }");
    pedal_top = label(pedal_frame_2, "pedal_top", {15, 52, 109, 23});
    pedal_top->setStyleSheet(noBackground.arg(QStringLiteral("pedal_top.png")));
    pedal_arrow = label(pedal_frame_2, "pedal_arrow", {114, 37, 21, 37});
    pedal_arrow->setStyleSheet(noBackground.arg(QStringLiteral("pedal_arrow.png")));
    calibrationcomplete = label(pedal_frame_2, "calibrationcomplete", {20, 87, 96, 20});
    calibrationcomplete->setStyleSheet(QStringLiteral("QLabel { font: 12px \"Futura\"; }"));
    calibrationcomplete->setAlignment(Qt::AlignCenter);
    pedal_base = label(pedal_frame_2, "pedal_base", {15, 63, 109, 23});
    pedal_base->setStyleSheet(noBackground.arg(QStringLiteral("pedal_base.png")));
    rockyourpedal = label(pedal_frame_2, "rockyourpedal", {18, -9, 101, 51});
    rockyourpedal->setStyleSheet(QStringLiteral("QLabel { background: transparent; }"));
    rockyourpedal->setAlignment(Qt::AlignCenter);
    rockyourpedal->setWordWrap(true);

    livepedalvalue = new QSlider(Qt::Vertical, pedal_frame);
    livepedalvalue->setObjectName(QStringLiteral("livepedalvalue"));
    livepedalvalue->setGeometry(133, 15, 10, 115);
    livepedalvalue->setEnabled(false);
    livepedalvalue->setRange(0, 127);
    livepedalvalue->setValue(1);

    pedalLiveWidget = new QWidget(pedal_frame);
    pedalLiveWidget->setObjectName(QStringLiteral("pedalLiveWidget"));
    pedalLiveWidget->setGeometry(9, 15, 115, 115);
    pedalLiveWidget->setStyleSheet(QStringLiteral("background: rgba(0,0,0,0);"));

    pedalsmoothing_label = label(settingspedalpage, "pedalsmoothing_label", {10, 237, 55, 16});
    pedalsmoothing = new QSlider(Qt::Horizontal, settingspedalpage);
    pedalsmoothing->setObjectName(QStringLiteral("pedalsmoothing"));
    pedalsmoothing->setGeometry(10, 255, 281, 20);
    pedalsmoothing->setRange(1, 100);
    pedalsmoothing->setValue(10);
    pedalsmoothing->setTickPosition(QSlider::TicksAbove);

    label_65 = label(settingspedalpage, "label_65", {10, 284, 281, 6});
    label_65->setStyleSheet(QStringLiteral("QLabel { border-top: 2px solid white; }"));

    resetcalibration_button = new QToolButton(settingspedalpage);
    resetcalibration_button->setObjectName(QStringLiteral("resetcalibration_button"));
    resetcalibration_button->setGeometry(10, 295, 281, 20);
    resetcalibration_button->setStyleSheet(calibrationButtonStyleSheet(9));

    settingsViews->addWidget(settingspedalpage);
}

void Ui_settingsForm::setTabOrder()
{
    QList<QWidget *> order{settingsglobalbutton,    settingskeybutton,   settingsinputbutton,
                           settingspedalbutton,     backlighting_enable, scenechange_enable,
                           sensorresponse_checkbox, keylockoutmode,      adjacentkeymode,
                           multiplekeymode,         global_gain_slider,  global_gain_resetbutton};
    for (int key = 0; key < keyCount; ++key) {
        for (KeyField field : keyColumnOrder)
            order.append(keySettings[key][field]);
    }
    for (QSpinBox *box : navOnThresh)
        order.append(box);
    for (QSpinBox *box : navOffThresh)
        order.append(box);
    order.append(nav_settings_yaccel);
    for (const MidiRow &row : midiRows)
        order << row.enable << row.device << row.channel << row.messagetype << row.number
              << row.inputvalue;
    for (const OscRow &row : oscRows)
        order << row.enable << row.route << row.value;
    for (QSpinBox *box : osc_ip)
        order.append(box);
    order << osc_out_port << osc_in_port;
    order << startcalibration_button << livepedalvalue << pedalsmoothing << resetcalibration_button;
    for (int i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

void Ui_settingsForm::retranslateUi(QWidget *)
{
    label_28->setText(tr("SETTINGS"));

    settingsglobalbutton->setToolTip(
        tr("Click to display settings that <br>apply to the entire Trevasko."));
    settingskeybutton->setToolTip(tr("Click to display settings <br>for individual keys."));
    settingsinputbutton->setToolTip(tr("Click to display MIDI and OSC input settings."));
    settingspedalbutton->setToolTip(tr("Click to display expression pedal calibration."));
    for (int page = 0; page < 4; ++page)
        tabButton(page)->setText(QString());

    backlighting_enable->setToolTip(tr("Turn the Trevasko backlighting on or off."));
    scenechange_enable->setToolTip(tr("Enable/Disable changing <br>scenes with the Nav Pad"));
    sensorresponse_checkbox->setToolTip(
        tr("Set how the Trevasko sensors (one in each corner on each key) determine key "
           "pressure.<p><b>Maximum:</b> "
           "Looks at only the highest valued sensor to determine current pressure "
           "value<p><b>Average:</b> "
           "Averages the four sensors together to determine key pressure value"));
    for (QCheckBox *box : {backlighting_enable, scenechange_enable, sensorresponse_checkbox})
        box->setText(QString());
    frame_2->setToolTip(tr(
        "Set how many keys can be activated simultaneously.<p><b>Single Key Mode:</b> Only one key "
        "can be "
        "activated at a time.<p><b>Adjacent Key Lockout:</b> Keys immediately adjacent to an "
        "activated key "
        "cannot be triggered.<p><b>Multiple Key Mode:</b> Any key can be activated at any time."));
    label_27->setText(
        tr("<html><head/><body><p><span style=\" font-family:'Futura'; font-weight:600;\">Key "
           "Safety</span></p></body></html>"));
    label_62->setText(tr("<html><head/><body><p><br/></p></body></html>"));
    keylockoutmode->setText(tr(" Single Key Mode"));
    adjacentkeymode->setText(tr(" Adjacent Key Lockout"));
    multiplekeymode->setText(tr(" Multiple Key Mode"));
    label_69->setText(tr("Sensitivity"));
    label_139->setText(tr("\u2014"));
    label_138->setText(tr("+"));
    global_gain_resetbutton->setText(tr("RESET SENSITIVITY"));
    global_gain_resetbutton->setToolTip(tr("Return sensitivity slider to its default value"));

    label_2->setText(tr("Keys"));
    static const char *const heads[KeyFieldCount] = {"dead x",      "x inc speed", "dead y",
                                                     "y inc speed", "on thresh",   "off thresh"};
    for (int column = 0; column < KeyFieldCount; ++column)
        keyColumnHeads[column]->setText(tr(heads[column]));
    for (int key = 0; key < keyCount; ++key)
        keyRowLabels[key]->setText(QString::number((key + 1) % 10));
    label_19->setText(tr("Nav Pad"));
    static const char *const navHeads[DirectionCount] = {"N", "S", "E", "W"};
    for (int d = 0; d < DirectionCount; ++d)
        navColumnHeads[d]->setText(tr(navHeads[d]));
    label_26->setText(tr("y inc speed"));
    label_23->setText(tr("on thresh"));
    label_24->setText(tr("off thresh"));

    const auto text = [](QWidget *parent, const char *name, const char *value) {
        if (auto *label =
                parent->findChild<QLabel *>(QLatin1String(name), Qt::FindDirectChildrenOnly))
            label->setText(tr(value));
    };
    text(midiinputframe, "midiinputtitle", "MIDI Input");
    text(midiinputframe, "midienablehead", "enable");
    text(midiinputframe, "mididevicehead", "device");
    text(midiinputframe, "midichannelhead", "ch");
    text(midiinputframe, "miditypehead", "message type");
    text(midiinputframe, "midinumberhead", "#");
    text(midiinputframe, "midivaluehead", "value");
    for (int line = 0; line < lineCount; ++line) {
        const MidiRow &row = midiRows[line];
        row.letter->setText(QString(QLatin1Char(lineLetters[line])));
        row.enable->setText(QString());
        row.device->setItemText(0, tr("IAC Driver Bus"));
        row.messagetype->setItemText(0, tr("Note"));
        row.messagetype->setItemText(1, tr("CC"));
        row.messagetype->setItemText(2, tr("Program Change"));
    }
    text(oscinputframe, "oscinputtitle", "OSC Input");
    text(oscinputframe, "oscenablehead1", "enable");
    text(oscinputframe, "oscenablehead2", "enable");
    text(oscinputframe, "oscprefixhead1", "prefix");
    text(oscinputframe, "oscprefixhead2", "prefix");
    text(oscinputframe, "oscvaluehead1", "value");
    text(oscinputframe, "oscvaluehead2", "value");
    for (int input = 0; input < oscCount; ++input) {
        oscRows[input].letter->setText(QString(QLatin1Char(lineLetters[input])));
        oscRows[input].enable->setText(QString());
    }
    text(oscinputframe, "oscaddresslabel", "Sending IP Address");
    for (QSpinBox *box : osc_ip)
        box->setToolTip(tr("Sets the IP address OSC<br> messages will be sent and received on"));
    text(oscinputframe, "oscoutportlabel", "out port");
    osc_out_port->setToolTip(tr("Sets the port number OSC will be <i>output</i> on"));
    text(oscinputframe, "oscinportlabel", "in port");
    osc_in_port->setToolTip(tr("Sets the port number to <br>listen to for incoming OSC messages"));

    startcalibration_button->setText(tr("START CALIBRATION"));
    startcalibration_button->setToolTip(tr("Begin the expression pedal <br>calibration process."));
    pedal_top->setText(QString());
    pedal_arrow->setText(QString());
    calibrationcomplete->setText(tr("COMPLETE"));
    pedal_base->setText(QString());
    rockyourpedal->setText(tr("ROCK YOUR PEDAL FROM HEEL TO TOE FOR 5 SECONDS"));
    livepedalvalue->setToolTip(tr("Live display of incoming pedal values"));
    pedalsmoothing_label->setText(tr("Smoothing"));
    pedalsmoothing_label->setToolTip(tr("Ranged 1-10, this sets the amount of smoothing applied to "
                                        "the pedal data.<p>Higher values = more "
                                        "smoothing<br>Lower values = less smoothing"));
    pedalsmoothing->setToolTip(
        tr("Adjust the amount of smoothing placed on expression pedal data."));
    label_65->setText(QString());
    resetcalibration_button->setText(tr("RESET CALIBRATION"));
    resetcalibration_button->setToolTip(
        tr("Reset the pedal calibration <br>settings to default values."));
}
