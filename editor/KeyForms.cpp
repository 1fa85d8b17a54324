#include "editor/KeyForms.h"

#include "core/MenuVocabularies.h"
#include "editor/HeaderForms.h"
#include "widgets/FormParts.h"

namespace {

using FormParts::font;
using FormParts::named;

const char *const kToolTipRule =
    "QToolTip { font: 10px \"Futura\"; color: rgb(255, 255, 255);"
    " background: rgba(40, 40, 40, 140); border: 1px solid rgb(120, 120, 120); padding: 2px; }\n";

QLabel *imageLabel(QWidget *parent, const char *name, const QRect &geometry, const char *image)
{
    return FormParts::imageLabel(parent, name, geometry,
                                 Ui_keyWindowForm::imageSheet(QLatin1String(image)));
}

QLabel *captionLabel(QWidget *parent, const char *name, const QRect &geometry)
{
    QLabel *label = FormParts::textLabel(parent, name, geometry, font("Tahoma", 8));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QLabel *counterCaption(QWidget *parent, const char *name, const QRect &geometry)
{
    return FormParts::textLabel(parent, name, geometry, font("Futura", 9));
}

} // namespace

// ---- key box

QString Ui_keyBoxForm::boxSheet()
{
    return HeaderForms::boxSheet("QToolButton", "openkeywindow1") + QLatin1String(kToolTipRule);
}

void Ui_keyBoxForm::setupUi(QWidget *keyBoxForm)
{
    if (keyBoxForm->objectName().isEmpty())
        keyBoxForm->setObjectName(QStringLiteral("keyBoxForm"));
    keyBoxForm->resize(kWidth, kHeight);
    keyBoxForm->setAutoFillBackground(false);
    keyBoxForm->setStyleSheet(boxSheet());

    keyBoxFrame = FormParts::raisedPanel(keyBoxForm, "keyBoxFrame", QRect(0, 0, kWidth, kHeight));

    keyBackground =
        named(new QToolButton(keyBoxFrame), "keyBackground", QRect(0, 0, kWidth, kHeight));
    keyBackground->setStyleSheet(QStringLiteral("image: none;"));

    openWindow = named(new QToolButton(keyBoxFrame), "openWindow", QRect(7, 13, 40, 40));
    openWindow->setFont(font("Futura", 10));

    keyName = named(new QLineEdit(keyBoxFrame), "keyName", QRect(52, 21, 40, 26));
    keyName->setMaxLength(4);
    keyName->setAlignment(Qt::AlignCenter);
    keyName->setInputMethodHints(Qt::ImhNone);
    keyName->setStyleSheet(QStringLiteral("QLineEdit\n{\n\tpadding-top: 1px;\n}"));

    retranslateUi(keyBoxForm);
}

void Ui_keyBoxForm::retranslateUi(QWidget *keyBoxForm)
{
    keyBoxForm->setWindowTitle(QStringLiteral("Form"));
    keyBackground->setToolTip(
        QStringLiteral("Click this key box to<br> select it for copy/paste functionality"));
    keyBackground->setText(QString());
    openWindow->setToolTip(QStringLiteral("Open this key's modulation window."));
    openWindow->setText(QString());
    keyName->setToolTip(QStringLiteral("<b>Key Name</b><p>Set the name of this key."));
}

// ---- key window

QString Ui_keyWindowForm::windowSheet()
{
    return HeaderForms::windowSheet({.borderSelector = "QFrame#frame",
                                     .outlineFocusedMenu = true,
                                     .borderSelectedItem = true}) +
           QLatin1String(kToolTipRule);
}

QString Ui_keyWindowForm::ledDisplaySwitchSheet()
{
    const QString off =
        QStringLiteral("image: url(:/resources/keyWindow_ledSettings_toggle_off.png)");
    const QString on =
        QStringLiteral("image: url(:/resources/keyWindow_ledSettings_toggle_on.png)");
    return QStringLiteral("QCheckBox { color: rgba(255, 255, 255, 0); font: 10px \"Futura\"; }\n"
                          "QCheckBox::indicator { width: 165px; height: 20px; }\n"
                          "QCheckBox::indicator:unchecked { %1; }\n"
                          "QCheckBox::indicator:unchecked:pressed { %2; }\n"
                          "QCheckBox::indicator:checked { %2; }\n"
                          "QCheckBox::indicator:checked:pressed { %1; }\n")
        .arg(off, on);
}

QString Ui_keyWindowForm::counterSpinSheet()
{
    return QStringLiteral(
        "QSpinBox { font: 9px \"Futura\"; color: white; background: rgb(20, 20, 20);"
        " border: 1px solid rgb(0,174,239); }\n"
        "QSpinBox:focus { border: 1px solid white; }\n"
        "QSpinBox:disabled { color: rgba(255, 255, 255, 75); background: rgba(20, 20, 20, 75);"
        " border: 1px solid rgba(0, 174, 239, 75); }\n");
}

QString Ui_keyWindowForm::imageSheet(const QString &image)
{
    return QStringLiteral("QLabel { border: none; padding: 0px; image: url(:/resources/%1); }")
        .arg(image);
}

void Ui_keyWindowForm::setupUi(QWidget *keyWindowForm)
{
    if (keyWindowForm->objectName().isEmpty())
        keyWindowForm->setObjectName(QStringLiteral("keyWindowForm"));
    keyWindowForm->resize(kWidth, kHeight);
    keyWindowForm->setStyleSheet(windowSheet());
    QWidget *w = keyWindowForm;

    ledDisplayCheckBox = named(new QCheckBox(w), "ledDisplayCheckBox", QRect(760, 19, 160, 24));
    ledDisplayCheckBox->setChecked(false);
    ledDisplayCheckBox->setStyleSheet(ledDisplaySwitchSheet());

    keyWindowInstanceLabel_background =
        named(new QFrame(w), "keyWindowInstanceLabel_background", QRect(430, 17, 25, 25));
    keyWindowInstanceLabel_background->setFixedSize(25, 25);
    keyWindowInstanceLabel_background->setFrameShape(QFrame::StyledPanel);
    keyWindowInstanceLabel_background->setStyleSheet(QStringLiteral(
        "QFrame { border: none; padding: 0px;"
        " background-image: url(:/resources/modline_window_label_background.png); }"));

    keyWindowInstanceLabel = named(new QLabel(w), "keyWindowInstanceLabel", QRect(430, 17, 25, 25));
    keyWindowInstanceLabel->setFixedSize(25, 25);
    keyWindowInstanceLabel->setFont(font("Futura", 12));
    keyWindowInstanceLabel->setContextMenuPolicy(Qt::NoContextMenu);
    keyWindowInstanceLabel->setLineWidth(0);
    keyWindowInstanceLabel->setAlignment(Qt::AlignCenter);

    label = named(new QLabel(w), "label", QRect(10, 53, 915, 16));
    label->setStyleSheet(QStringLiteral("QLabel { border-top: 2px solid white; }"));

    initsBracketLabel = imageLabel(w, "initsBracketLabel", QRect(38, 82, 53, 11),
                                   "keyWindow_inits_label_bracket.png");
    label_3 = imageLabel(w, "label_3", QRect(48, 64, 31, 11), "keyWindow_inits_label.png");
    label_4 = imageLabel(w, "label_4", QRect(106, 64, 95, 11), "keyWindow_dataSources_label.png");
    dataSourcesBracketLabel = imageLabel(w, "dataSourcesBracketLabel", QRect(106, 82, 95, 11),
                                         "keyWindow_dataSources_label_bracket.png");
    dataModifiersBracketLabel = imageLabel(w, "dataModifiersBracketLabel", QRect(250, 82, 318, 11),
                                           "keyWindow_dataModifiers_label_bracket.png");
    label_7 =
        imageLabel(w, "label_7", QRect(341, 63, 108, 13), "keyWindow_dataModifiers_label.png");
    label_8 =
        imageLabel(w, "label_8", QRect(705, 63, 113, 14), "keyWindow_outputSettings_label.png");
    outputSettingsBracketLabel =
        imageLabel(w, "outputSettingsBracketLabel", QRect(614, 82, 304, 11),
                   "keyWindow_outputSettings_label_bracket.png");

    leddisplaymode = named(new QComboBox(w), "leddisplaymode", QRect(1044, 73, 60, 18));
    keyname = named(new QLineEdit(w), "keyname", QRect(976, 73, 60, 18));
    keyname->setMaxLength(4);
    displayprefix = named(new QLineEdit(w), "displayprefix", QRect(1111, 73, 30, 18));
    displayprefix->setMaxLength(2);
    label_2 = captionLabel(w, "label_2", QRect(976, 58, 60, 16));
    label_5 = captionLabel(w, "label_5", QRect(1044, 58, 60, 16));
    label_6 = captionLabel(w, "label_6", QRect(1111, 58, 30, 16));

    addmodline = HeaderForms::rowButton(w, "addmodline", 9, "keyWindow_addModline_button");
    deletemodline =
        HeaderForms::rowButton(w, "deletemodline", 35, "keyWindow_deleteModline_button");

    label_20 = counterCaption(w, "label_20", QRect(32, 9, 21, 16));
    label_21 = counterCaption(w, "label_21", QRect(64, 9, 21, 16));
    label_19 = counterCaption(w, "label_19", QRect(10, 10, 16, 39));
    label_19->setStyleSheet(imageSheet(QStringLiteral("counter_label.png")));
    counterMax =
        HeaderForms::counterBox(w, "counterMax", QRect(60, 25, 30, 18), 127, counterSpinSheet());
    label_22 = counterCaption(w, "label_22", QRect(93, 9, 31, 16));
    counterWrap = named(new QCheckBox(w), "counterWrap", QRect(96, 25, 23, 20));
    counterWrap->setStyleSheet(HeaderForms::counterWrapSheet());
    counterMin =
        HeaderForms::counterBox(w, "counterMin", QRect(27, 25, 30, 18), 127, counterSpinSheet());

    frame = FormParts::raisedPanel(w, "frame", QRect(0, 0, kWidth, kHeight));

    // The border frame lies beneath everything else.
    frame->raise();
    for (QWidget *widget : std::initializer_list<QWidget *>{ledDisplayCheckBox,
                                                            keyWindowInstanceLabel_background,
                                                            keyWindowInstanceLabel,
                                                            label,
                                                            initsBracketLabel,
                                                            label_3,
                                                            label_4,
                                                            dataSourcesBracketLabel,
                                                            dataModifiersBracketLabel,
                                                            label_7,
                                                            label_8,
                                                            outputSettingsBracketLabel,
                                                            leddisplaymode,
                                                            keyname,
                                                            displayprefix,
                                                            label_2,
                                                            label_5,
                                                            label_6,
                                                            addmodline,
                                                            deletemodline,
                                                            label_20,
                                                            label_21,
                                                            label_19,
                                                            counterMax,
                                                            label_22,
                                                            counterWrap,
                                                            counterMin})
        widget->raise();

    FormParts::setTabChain({counterMin, counterMax, counterWrap, ledDisplayCheckBox, keyname,
                            leddisplaymode, displayprefix, addmodline});

    retranslateUi(keyWindowForm);
}

void Ui_keyWindowForm::retranslateUi(QWidget *keyWindowForm)
{
    keyWindowForm->setWindowTitle(QStringLiteral("Form"));
    ledDisplayCheckBox->setToolTip(
        QStringLiteral("Show/Hide the LED and display options for this key."));
    ledDisplayCheckBox->setText(QStringLiteral("CheckBox"));
    keyWindowInstanceLabel->setText(QStringLiteral("#"));
    label->setText(QString());
    leddisplaymode->clear();
    leddisplaymode->insertItems(0, MenuVocabularies::displayModes());
    label_2->setText(QStringLiteral("Key Name"));
    label_5->setText(QStringLiteral("Display Mode"));
    label_6->setText(QStringLiteral("Prefix"));
    addmodline->setToolTip(QStringLiteral("Add a modline (maximum of 6)"));
    addmodline->setText(QString());
    deletemodline->setToolTip(QStringLiteral("Delete the bottom modline (minimum of 2)"));
    deletemodline->setText(QString());
    label_20->setText(QStringLiteral("Min"));
    label_21->setText(QStringLiteral("Max"));
    label_19->setToolTip(QStringLiteral("<b>Key Counter:</b><p>Increments between the "
                                        "specified<br> min and max values.<p><b>(Hosted mode "
                                        "only)</b>"));
    label_19->setText(QStringLiteral("<html><head/><body><p><br/></p></body></html>"));
    counterMax->setToolTip(QStringLiteral(
        "Sets the maximum value for the key counter.<br>No values above this number will be "
        "output."));
    label_22->setText(QStringLiteral("Wrap"));
    counterWrap->setToolTip(QStringLiteral(
        "When checked, the key counter<br> will loop back to the minimum <br>value once the "
        "maximum <br>value is exceeded (and vice versa).<p>When unchecked, the counter will "
        "stop <br>once the minimum or maximum <br>values are reached."));
    counterWrap->setText(QString());
    counterMin->setToolTip(QStringLiteral(
        "Sets the minimum value for the key counter.<br>No values below this number will be "
        "output."));
}
