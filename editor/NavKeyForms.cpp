#include "editor/NavKeyForms.h"

#include "core/MenuVocabularies.h"
#include "editor/HeaderForms.h"
#include "widgets/FormParts.h"

namespace {

using FormParts::font;
using FormParts::named;

const char *const kToolTipRule =
    "QToolTip { font: 10px \"Futura\"; color: white; background: rgba(40, 40, 40, 140);"
    " border: 1px solid rgb(120, 120, 120); padding: 2px; }\n";

// A caption or bracket drawn by its image alone.
QLabel *imageLabel(QWidget *parent, const char *name, const QRect &geometry, const char *image)
{
    return FormParts::imageLabel(parent, name, geometry,
                                 QStringLiteral("QLabel { border: none; padding: 0px; background: "
                                                "none; background-image: url(:/resources/%1); }")
                                     .arg(QLatin1String(image)));
}

using FormParts::textLabel;

} // namespace

QString Ui_navBoxForm::boxSheet()
{
    return HeaderForms::boxSheet("QPushButton", "openkeywindowNav") + QLatin1String(kToolTipRule);
}

void Ui_navBoxForm::setupUi(QWidget *navBoxForm)
{
    if (navBoxForm->objectName().isEmpty())
        navBoxForm->setObjectName(QStringLiteral("navBoxForm"));
    navBoxForm->resize(kWidth, kHeight);
    navBoxForm->setStyleSheet(boxSheet());

    openNavWindow = named(new QPushButton(navBoxForm), "openNavWindow", QRect(7, 13, 38, 38));
    openNavWindow->setFont(font("Futura", 10));
    keyName = named(new QLineEdit(navBoxForm), "keyName", QRect(52, 21, 40, 26));
    keyName->setMaxLength(4);
    keyName->setAlignment(Qt::AlignCenter);

    retranslateUi(navBoxForm);
}

void Ui_navBoxForm::retranslateUi(QWidget *navBoxForm)
{
    navBoxForm->setWindowTitle(QStringLiteral("Form"));
    openNavWindow->setText(QString());
    openNavWindow->setToolTip(QStringLiteral("Open this key's modulation window."));
    keyName->setToolTip(QStringLiteral("<b>Key Name</b><p>Set the name of this key."));
}

QString Ui_navKeyWindowForm::windowSheet()
{
    return HeaderForms::windowSheet({.borderSelector = "QWidget#navKeyWindowForm",
                                     .outlineFocusedMenu = false,
                                     .borderSelectedItem = false}) +
           QLatin1String(kToolTipRule);
}

QString Ui_navKeyWindowForm::modeRadioSheet()
{
    return QStringLiteral(
        "QRadioButton { color: rgba(255, 255, 255, 250); font: 10px \"Futura\"; border: none;"
        " background: none; }\n"
        "QRadioButton::indicator { width: 16px; height: 16px; }\n"
        "QRadioButton::indicator:unchecked { image: url(:/resources/radiobutton_unchecked.png); }\n"
        "QRadioButton::indicator:unchecked:hover"
        " { image: url(:/resources/radiobutton_unchecked.png); }\n"
        "QRadioButton::indicator:checked { image: url(:/resources/radiobutton_checked.png); }\n"
        "QRadioButton::indicator:checked:hover { image: url(:/resources/radiobutton_checked.png); "
        "}\n"
        "QRadioButton::indicator:unchecked:pressed"
        " { image: url(:/resources/radiobutton_pressed.png); }\n"
        "QRadioButton::indicator:checked:pressed"
        " { image: url(:/resources/radiobutton_pressed.png); }\n");
}

QString Ui_navKeyWindowForm::counterSpinSheet()
{
    return QStringLiteral(
        "QSpinBox { font: 9px \"Futura\"; color: white; background-color: rgb(20, 20, 20);"
        " border: 1px solid rgb(0,174,239); }\n"
        "QSpinBox:focus { border: 1px solid white; }\n"
        "QSpinBox:disabled { background-color: rgba(20, 20, 20, 75);"
        " border: 1px solid rgba(0, 174, 239, 75); color: rgba(255, 255, 255, 75); }\n");
}

QString Ui_navKeyWindowForm::displaySettingsToggleSheet()
{
    const QString off = QStringLiteral("url(:/resources/keyWindow_ledSettings_toggle_off.png)");
    const QString on = QStringLiteral("url(:/resources/keyWindow_ledSettings_toggle_on.png)");
    return QStringLiteral("QCheckBox { color: rgba(255, 255, 255, 0); font: 10px \"Futura\";"
                          " background: none; border: none; }\n"
                          "QCheckBox::indicator { width: 165px; height: 20px; }\n"
                          "QCheckBox::indicator:unchecked { image: %1; }\n"
                          "QCheckBox::indicator:unchecked:focus { image: %1; }\n"
                          "QCheckBox::indicator:unchecked:pressed { image: %2; }\n"
                          "QCheckBox::indicator:checked { image: %2; }\n"
                          "QCheckBox::indicator:checked:focus { image: %2; }\n"
                          "QCheckBox::indicator:checked:pressed { image: %1; }\n")
        .arg(off, on);
}

void Ui_navKeyWindowForm::setupUi(QWidget *navKeyWindowForm)
{
    QWidget *w = navKeyWindowForm;
    if (w->objectName().isEmpty())
        w->setObjectName(QStringLiteral("navKeyWindowForm"));
    w->resize(kDesignWidth, kDesignHeight);
    w->setStyleSheet(windowSheet());

    const QFont counterFont = font("Futura", 9);
    const QFont captionFont = font("Tahoma", 8);

    showLEDSettings = named(new QCheckBox(w), "showLEDSettings", QRect(760, 24, 160, 24));
    showLEDSettings->setFont(font("Futura", 10));
    showLEDSettings->setStyleSheet(displaySettingsToggleSheet());

    // The white line under the header; the nav pad widens it with the window.
    label = named(new QLabel(w), "label", QRect(9, 53, 915, 16));
    label->setStyleSheet(QStringLiteral("QLabel { border-top: 2px solid white; }"));

    label_3 = imageLabel(w, "label_3", QRect(49, 64, 31, 11), "keyWindow_inits_label.png");
    outputSettingsBracketLabel =
        imageLabel(w, "outputSettingsBracketLabel", QRect(614, 82, 304, 11),
                   "keyWindow_outputSettings_label_bracket.png");
    label_8 =
        imageLabel(w, "label_8", QRect(705, 63, 113, 14), "keyWindow_outputSettings_label.png");
    dataModifiersBracketLabel = imageLabel(w, "dataModifiersBracketLabel", QRect(250, 82, 318, 11),
                                           "keyWindow_dataModifiers_label_bracket.png");
    initsBracketLabel = imageLabel(w, "initsBracketLabel", QRect(39, 82, 53, 11),
                                   "keyWindow_inits_label_bracket.png");
    label_4 = imageLabel(w, "label_4", QRect(106, 64, 95, 11), "keyWindow_dataSources_label.png");
    dataSourcesBracketLabel = imageLabel(w, "dataSourcesBracketLabel", QRect(106, 82, 95, 11),
                                         "keyWindow_dataSources_label_bracket.png");
    label_7 =
        imageLabel(w, "label_7", QRect(341, 63, 108, 13), "keyWindow_dataModifiers_label.png");

    label_2 = named(new QLabel(w), "label_2", QRect(11, 10, 16, 38));
    label_2->setStyleSheet(QStringLiteral("QLabel { image: url(:/resources/mode_label.png); }"));

    // Siblings, so the two exclude each other; neither is checked until a
    // preset is recalled.
    navpadmode_programchange =
        named(new QRadioButton(w), "navpadmode_programchange", QRect(31, 29, 102, 18));
    navpadmode_programchange->setStyleSheet(modeRadioSheet());
    navpadmode_modline = named(new QRadioButton(w), "navpadmode_modline", QRect(31, 9, 102, 18));
    navpadmode_modline->setStyleSheet(modeRadioSheet());

    // An emblem; nothing is connected to it.
    pushButton = named(new QPushButton(w), "pushButton", QRect(430, 17, 25, 25));
    pushButton->setStyleSheet(
        QStringLiteral("QPushButton { background: none; border: none;"
                       " image: url(:/resources/openkeywindowNav_inactive.png); }"));

    displayprefix = named(new QLineEdit(w), "displayprefix", QRect(945, 75, 30, 18));
    displayprefix->setMaxLength(2);
    label_5 = textLabel(w, "label_5", QRect(981, 60, 60, 16), captionFont);
    label_5->setAlignment(Qt::AlignCenter);
    keyname = named(new QLineEdit(w), "keyname", QRect(1046, 75, 60, 18));
    keyname->setMaxLength(4);
    label_6 = textLabel(w, "label_6", QRect(945, 60, 30, 16), captionFont);
    label_6->setAlignment(Qt::AlignCenter);
    leddisplaymode = named(new QComboBox(w), "leddisplaymode", QRect(981, 75, 60, 18));
    label_9 = textLabel(w, "label_9", QRect(1046, 60, 60, 16), captionFont);
    label_9->setAlignment(Qt::AlignCenter);

    deletemodline =
        HeaderForms::rowButton(w, "deletemodline", 35, "keyWindow_deleteModline_button");
    addmodline = HeaderForms::rowButton(w, "addmodline", 9, "keyWindow_addModline_button");

    counterMax = HeaderForms::counterBox(w, "counterMax", QRect(685, 25, 30, 18), kCounterMaxLimit,
                                         counterSpinSheet());
    label_21 = textLabel(w, "label_21", QRect(689, 9, 21, 16), counterFont);
    counterMin = HeaderForms::counterBox(w, "counterMin", QRect(652, 25, 30, 18), kCounterMinLimit,
                                         counterSpinSheet());
    counterWrap = named(new QCheckBox(w), "counterWrap", QRect(724, 25, 23, 20));
    counterWrap->setChecked(false);
    counterWrap->setStyleSheet(HeaderForms::counterWrapSheet());
    label_20 = textLabel(w, "label_20", QRect(657, 9, 21, 16), counterFont);
    counterlabel = textLabel(w, "counterlabel", QRect(632, 10, 16, 39), counterFont);
    counterlabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    counterlabel->setStyleSheet(
        QStringLiteral("QLabel { image: url(:/resources/counter_label.png); }"));
    label_22 = textLabel(w, "label_22", QRect(720, 9, 31, 16), counterFont);

    const QList<QWidget *> tabOrder{navpadmode_modline, navpadmode_programchange,
                                    pushButton,         counterMin,
                                    counterMax,         counterWrap,
                                    showLEDSettings,    displayprefix,
                                    leddisplaymode,     keyname,
                                    addmodline,         deletemodline};
    FormParts::setTabChain(tabOrder);

    retranslateUi(w);
}

void Ui_navKeyWindowForm::retranslateUi(QWidget *navKeyWindowForm)
{
    navKeyWindowForm->setWindowTitle(QStringLiteral("Form"));
    showLEDSettings->setText(QStringLiteral("CheckBox"));
    navpadmode_programchange->setText(QStringLiteral(" program change"));
    navpadmode_modline->setText(QStringLiteral(" modline"));
    pushButton->setText(QString());
    label_5->setText(QStringLiteral("Display Mode"));
    label_6->setText(QStringLiteral("Prefix"));
    label_9->setText(QStringLiteral("Key Name"));
    leddisplaymode->clear();
    leddisplaymode->insertItems(0, MenuVocabularies::displayModes());
    deletemodline->setText(QString());
    addmodline->setText(QString());
    counterMax->setToolTip(QStringLiteral(
        "Sets the maximum value for the key counter.<br>No values above this number will be "
        "output."));
    label_21->setText(QStringLiteral("Max"));
    counterMin->setToolTip(QStringLiteral(
        "Sets the minimum value for the key counter.<br>No values below this number will be "
        "output."));
    counterWrap->setText(QString());
    counterWrap->setToolTip(QStringLiteral(
        "When checked, the key counter<br> will loop back to the minimum <br>value once the "
        "maximum <br>value is exceeded (and vice versa).<p>When unchecked, the counter will stop "
        "<br>once the minimum or maximum <br>values are reached."));
    label_20->setText(QStringLiteral("Min"));
    counterlabel->setText(QStringLiteral("<html><head/><body><p><br/></p></body></html>"));
    counterlabel->setToolTip(
        QStringLiteral("<b>Key Counter:</b><p>Increments between the specified<br> min and max "
                       "values.<p><b>(Hosted mode only)</b>"));
    label_22->setText(QStringLiteral("Wrap"));
}
