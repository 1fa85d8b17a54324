#include "editor/ModlineForm.h"

#include "core/MenuVocabularies.h"
#include "core/SystemNames.h"
#include "widgets/FormParts.h"
#include "widgets/StyleSheets.h"

#include <QEvent>

namespace {

constexpr int kRowY = 19;
constexpr int kRowHeight = 18;
constexpr int kPageHeight = 18;
constexpr int kCaptionHeight = 16;

using FormParts::font;
using FormParts::named;

QFont tahoma()
{
    return font("Tahoma", 8);
}

// A widget's own sheet goes on before anything else of it: every later step
// (a font, a combo box's list, a spin box's line edit) is then made under
// its final style once, rather than restyled when the sheet arrives.
template <typename W> W *styled(W *widget, const QString &sheet)
{
    if (!sheet.isEmpty())
        widget->setStyleSheet(sheet);
    return widget;
}

// Polishing a widget hands its palette down to every widget below it that
// is not yet polished. A container polished before it holds anything hands
// it to no one; each widget made in it then takes the container's palette
// as it is made, and is polished once, after its own settings (finishForm).
template <typename W> W *polishedEmpty(W *container)
{
    container->ensurePolished();
    return container;
}

// What every number box of the forms shows alike.
void setNumberBoxLook(QAbstractSpinBox *box)
{
    box->setFont(tahoma());
    box->setFrame(true);
    box->setAlignment(Qt::AlignCenter);
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
}

QSpinBox *spinBox(QWidget *parent,
                  const char *name,
                  const QRect &geometry,
                  int minimum,
                  int maximum,
                  const QString &sheet = QString())
{
    auto *box = styled(named(new QSpinBox(parent), name, geometry), sheet);
    setNumberBoxLook(box);
    box->setMinimum(minimum);
    box->setMaximum(maximum);
    return box;
}

QSpinBox *pageSpinBox(QWidget *page, const char *name, int x, int width)
{
    return spinBox(page, name, QRect(x, 0, width, kPageHeight), 0, 127);
}

// Channel boxes offer 0 as well as 1..16: only the maximum is set.
QSpinBox *channelBox(QWidget *page, const char *name)
{
    QSpinBox *box = pageSpinBox(page, name, 69, 30);
    box->setMaximum(16);
    return box;
}

// Keeps a font change from reaching a combo box that has no drop-down list
// yet: the box answers one by building its list at once, to hand it the new
// font. A list made later inherits the box's font anyway.
class QuietFontChange : public QObject
{
protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        return event->type() == QEvent::FontChange;
    }
};

QComboBox *
comboBox(QWidget *parent, const char *name, const QRect &geometry, const QString &sheet = QString())
{
    static QuietFontChange quiet;
    auto *box = styled(named(new QComboBox(parent), name, geometry), sheet);
    box->installEventFilter(&quiet);
    box->setFont(tahoma());
    box->removeEventFilter(&quiet);
    return box;
}

// The rest of a port menu's look is the value pages' stack sheet.
QComboBox *portBox(QWidget *page, const char *name)
{
    QComboBox *box =
        comboBox(page, name, QRect(104, 0, 116, kPageHeight), Ui_modlineFormBase::portMenuSheet());
    box->setMaxVisibleItems(16);
    box->setMinimumContentsLength(100);
    return box;
}

QLabel *makeLabel(QWidget *parent,
                  const char *name,
                  const QRect &geometry,
                  Qt::Alignment alignment = {},
                  const QString &sheet = QString())
{
    auto *result = styled(named(new QLabel(parent), name, geometry), sheet);
    if (alignment)
        result->setAlignment(alignment);
    return result;
}

QLabel *caption(QWidget *page, const char *name, int x, int width)
{
    return makeLabel(page, name, QRect(x, 0, width, kCaptionHeight));
}

QLabel *portCaption(QWidget *page, const char *name)
{
    return makeLabel(page, name, QRect(113, 0, 72, kCaptionHeight), Qt::AlignCenter);
}

// A page is styled and polished before it holds anything, so its sheet is
// applied to each of its widgets once, as that widget is made.
QWidget *page(QStackedWidget *stack, const char *name, const QString &sheet = QString())
{
    // Created without a parent; the stack takes it.
    auto *result = new QWidget();
    result->setObjectName(QLatin1String(name));
    stack->addWidget(result);
    return polishedEmpty(styled(result, sheet));
}

// Rules the sheets share.
const char *const kSpinRule = "{ font: 8px \"Tahoma\"; border: 1px solid rgb(0,174,239);"
                              " background-color: rgb(18, 18, 18); color: white;"
                              " padding: 1px 1px 1px 3px; }\n";
const char *const kSpinFocusRule = "{ border: 1px solid white; outline: none; }\n";
const char *const kLineEditDeclarations =
    "font: 8px \"Tahoma\"; background: rgb(18, 18, 18); border: 1px solid rgb(0,174,239);"
    " border-radius: 0px; color: white; padding-left: 2px; padding-bottom: 2px;";
const char *const kCheckBoxDeclarations = "font: 8px \"Tahoma\"; background: none; color: white;"
                                          " padding:0, 3, 0, 0; border: none; border-radius: 0px;";
const char *const kComboDeclarations = "font: 8px \"Tahoma\"; border: 1px solid rgb(0,174,239);"
                                       " background: rgb(18, 18, 18); color: white;"
                                       " padding: 1px 3px 1px 4px;";
const char *const kListViewDeclarations =
    "background-color: rgb(40, 40, 40); border: transparent; font: 9px \"Tahoma\";"
    " padding-left: 3px; padding-right: 3px;";
const char *const kItemSelectedRule =
    "QComboBox::item:selected { border: 1px solid transparent; background: rgb(0,174,239); }\n";
const char *const kIndicatorRule =
    "QComboBox::indicator { background-color: transparent;"
    " selection-background-color: transparent; color: transparent; selection-color: white; }\n";
const char *const kDropDownRule =
    "QComboBox::drop-down { width: 1px; height: 1px; subcontrol-origin: margin;"
    " subcontrol-position: right center; border-left-width: 0px; border-right-width: 0px;"
    " border-top-width: 0px; border-bottom-width: 0px; }\n";
const char *const kDownArrowRule =
    "QComboBox::down-arrow { border: none; background: none;"
    " image: url(:/resources/modline_combobox_menu_arrows.png); padding-right: 10px; }\n";

// The row sheet's seven combo box rules.
QString comboRules()
{
    return QStringLiteral("QComboBox { %1 }\n").arg(QLatin1String(kComboDeclarations)) +
           QStringLiteral("QComboBox QListView { %1 min-width: 35px; }\n")
               .arg(QLatin1String(kListViewDeclarations)) +
           QStringLiteral("QComboBox::item:alternate { background: rgb(90, 90, 90); }\n") +
           QLatin1String(kItemSelectedRule) + QLatin1String(kIndicatorRule) +
           QLatin1String(kDropDownRule) + QLatin1String(kDownArrowRule);
}

QString spinRules(const char *spinFocusSelector, const char *doubleFocusSelector)
{
    return QStringLiteral("QSpinBox ") + QLatin1String(kSpinRule) +
           QLatin1String(spinFocusSelector) + QLatin1Char(' ') + QLatin1String(kSpinFocusRule) +
           QStringLiteral("QDoubleSpinBox ") + QLatin1String(kSpinRule) +
           QLatin1String(doubleFocusSelector) + QLatin1Char(' ') + QLatin1String(kSpinFocusRule);
}

// The rules of the menus on the value pages from the list view on.
QString devicePageListRules()
{
    return QStringLiteral("QComboBox QListView { %1 min-width: 65px; min-height: 25px; }\n")
               .arg(QLatin1String(kListViewDeclarations)) +
           QStringLiteral(
               "QComboBox QAbstractItemView::item { min-height: 65px; min-width: 65px; }\n") +
           QLatin1String(kItemSelectedRule) + QLatin1String(kIndicatorRule) +
           QLatin1String(kDropDownRule) + QLatin1String(kDownArrowRule);
}

QStringList sourceDesignItems()
{
    QStringList items{QStringLiteral("None"),
                      QStringLiteral("Pressure Live"),
                      QStringLiteral("X Live"),
                      QStringLiteral("Y Live"),
                      QStringLiteral("Pressure Latch"),
                      QStringLiteral("X Latch"),
                      QStringLiteral("Y Latch"),
                      QStringLiteral("X Increment"),
                      QStringLiteral("Y Increment"),
                      QStringLiteral("Foot On"),
                      QStringLiteral("Foot Off"),
                      QStringLiteral("Top"),
                      QStringLiteral("Bottom"),
                      QStringLiteral("Fast Trig"),
                      QStringLiteral("Dbl Trig"),
                      QStringLiteral("Long Trig"),
                      QStringLiteral("Off Trig"),
                      QStringLiteral("Delta Trig"),
                      QStringLiteral("Fast Trig Latch"),
                      QStringLiteral("Dbl Trig Latch"),
                      QStringLiteral("Long Trig Latch"),
                      QStringLiteral("Pedal"),
                      QStringLiteral("Nav Y"),
                      QStringLiteral("Nav Yx10 & Key"),
                      QStringLiteral("Any Key Value"),
                      QStringLiteral("Prev Key Value"),
                      QStringLiteral("This Key Value")};
    for (int digit = 1; digit < trevasko::kKeyCount; ++digit)
        items << QStringLiteral("Key %1 Pressed").arg(digit);
    items << QStringLiteral("Key 0 Pressed") << QStringLiteral("Other Key Pressed");
    items << MenuVocabularies::modlineOutputSources() << MenuVocabularies::midiInputSources();
    for (char letter = 'A'; letter <= 'H'; ++letter)
        items << QStringLiteral("OSC %1").arg(QLatin1Char(letter));
    return items;
}

void setItems(QComboBox *box, const QStringList &items)
{
    box->clear();
    box->insertItems(0, items);
}

} // namespace

QString Ui_modlineFormBase::rowSheet()
{
    return QStringLiteral(
               "QWidget { background: rgb(80, 80, 80); }\n"
               "QStackedWidget { background: none; border-left: 2px solid rgb(0,174,239);"
               " border-right: 2px solid rgb(0,174,239); }\n"
               "QLabel { background: none; color: white; font: 8px \"Tahoma\"; border: none; }\n"
               "QLabel:hover { border: none; }\n") +
           spinRules("QSpinBox:focus", "QDoubleSpinBox::focus") +
           QStringLiteral("QLineEdit { %1 }\n").arg(QLatin1String(kLineEditDeclarations)) +
           QStringLiteral("QLineEdit:focus { %1 background: rgb(0,174,239);"
                          " border: 1px solid white; }\n")
               .arg(QLatin1String(kLineEditDeclarations)) +
           QStringLiteral("QCheckBox { %1 }\n").arg(QLatin1String(kCheckBoxDeclarations)) +
           QStringLiteral("QCheckBox:focus { background: none; }\n") + comboRules() +
           QStringLiteral(
               "QRadioButton { background: none; }\n"
               "QRadioButton::indicator:unchecked"
               " { image: url(:/resources/modline_display_enable_off.png); }\n"
               "QRadioButton::indicator:unchecked:pressed"
               " { image: url(:/resources/modline_display_enable_on.png); }\n"
               "QRadioButton::indicator:checked"
               " { image: url(:/resources/modline_display_enable_on.png); }\n"
               "QRadioButton::indicator:checked:pressed"
               " { image: url(:/resources/modline_display_enable_off.png); }\n"
               "QToolTip { font: 10px \"Futura\"; color: rgb(255, 255, 255);"
               " background: rgba(40, 40, 40, 140); border: 1px solid rgb(120, 120, 120);"
               " padding: 2px; width: 22px; }\n");
}

QString Ui_modlineFormBase::initModeSheet()
{
    return comboRules() +
           QStringLiteral("QComboBox:disabled { background-color: rgba(20, 20, 20, 75);"
                          " border-color: rgba(0, 174, 239, 75);"
                          " color: rgba(255, 255, 255, 75); }\n");
}

QString Ui_modlineFormBase::initValueSheet()
{
    return QStringLiteral("QSpinBox { color: white; border: 1px solid rgb(0,174,239);"
                          " background-color: rgb(20, 20, 20); padding:0, 1, 0, 0; }\n"
                          "QSpinBox::focus { border: 1px solid rgb(255,255,255); outline: none; }\n"
                          "QSpinBox:disabled { background-color: rgba(20, 20, 20, 75);"
                          " border-color: rgba(0, 174, 239, 75); font: 10px \"Futura\";"
                          " color: rgba(255, 255, 255, 75); }\n");
}

QString Ui_modlineFormBase::liveValueSheet()
{
    return QStringLiteral("QSpinBox { border: 1px solid rgba(236, 0, 140, 255);"
                          " color: rgba(255, 255, 255, 255); }\n"
                          "QSpinBox:focus { border: 1px solid rgb(255,255,255); }\n");
}

QString Ui_modlineFormBase::displayValueSheet()
{
    return QStringLiteral("QSpinBox { border: 1px solid rgba(236, 0, 140, 90);"
                          " color: rgba(255, 255, 255, 90); }\n");
}

QString Ui_modlineFormBase::tableSheet()
{
    return QStringLiteral("QComboBox { %1 }\n").arg(QLatin1String(kComboDeclarations)) +
           QStringLiteral("QComboBox QListView { %1 min-width: 55px; }\n")
               .arg(QLatin1String(kListViewDeclarations));
}

QString Ui_modlineForm::greenLedSheet()
{
    return QStringLiteral("QComboBox { padding-right: 7px; }\n"
                          "QComboBox QListView { %1 min-width: 65px; }\n")
        .arg(QLatin1String(kListViewDeclarations));
}

QString Ui_modlineForm::redLedSheet()
{
    return QStringLiteral("QComboBox { padding-right: 7px; }\n"
                          "QComboBox QListView { min-width: 67px; }\n");
}

// It ends with the rules of the port menus and the MMC function menu,
// which every value page would otherwise repeat for its own menus.
QString Ui_modlineFormBase::valueStackSheet()
{
    return QStringLiteral("QWidget { background: rgba(0, 0, 0, 0); border: none; }\n"
                          "QLabel { background: rgba(0, 0, 0, 0); border: none; }\n") +
           spinRules("QSpinBox:focus", "QDoubleSpinBox:focus") +
           QStringLiteral("QLineEdit { %1 border: 1px solid rgba(0,174,239,255); }\n")
               .arg(QLatin1String(kLineEditDeclarations)) +
           QStringLiteral("QLineEdit:focus { %1 background: rgba(0,174,239,0);"
                          " border: 1px solid white; }\n")
               .arg(QLatin1String(kLineEditDeclarations)) +
           QStringLiteral("QCheckBox { %1 background:rgba(0,174,239,0); }\n")
               .arg(QLatin1String(kCheckBoxDeclarations)) +
           QStringLiteral("QCheckBox:focus { background:rgba(0,174,239,0); }\n") +
           QStringLiteral("QComboBox { %1 padding-right: 7px; }\n")
               .arg(QLatin1String(kComboDeclarations)) +
           devicePageListRules();
}

QString Ui_modlineFormBase::labelStackSheet()
{
    return QStringLiteral("QStackedWidget { border: none; }\n"
                          "QWidget { background: rgba(0, 0, 0, 0); }\n"
                          "QLabel { background: rgba(0, 0, 0, 0); }\n");
}

QString Ui_modlineFormBase::noteLiveLabelSheet()
{
    return QStringLiteral("QComboBox { padding-right: 7px; }\n"
                          "QComboBox QListView { %1 min-width: 65px; min-height: 25px; }\n"
                          "QComboBox QAbstractItemView::item { min-height: 65px;"
                          " min-width: 65px; }\n")
        .arg(QLatin1String(kListViewDeclarations));
}

QString Ui_modlineFormBase::numberLabelSheet()
{
    return QStringLiteral("QLabel { color: white; font: 8px \"Futura\"; border: none; }\n");
}

QString Ui_modlineFormBase::dimHeaderSheet()
{
    return QStringLiteral("QLabel { color: rgba(255, 255, 255, 90); }\n");
}

QString Ui_modlineFormBase::dividerSheet()
{
    return QStringLiteral("background: rgb(60, 60, 60);");
}

QString Ui_modlineFormBase::arrowSheet()
{
    return QStringLiteral(
        "background: none; image: url(:/resources/modline_led_display_arrow.png);");
}

QString Ui_modlineFormBase::borderSheet()
{
    return QStringLiteral("QLabel { border-right: 4px solid rgb(0,174,239); }\n");
}

QString Ui_modlineFormBase::portMenuSheet()
{
    return QStringLiteral("QComboBox { icon-size: 8px; }\n"
                          "QComboBox QListView { icon-size: 8px; }\n");
}

QString Ui_modlineFormBase::enableSheet(int modlineIndex)
{
    return StyleSheets::shared().modlineEnableSheets.value(modlineIndex);
}

void Ui_modlineFormBase::setupStrip(QWidget *form, const Strip &strip)
{
    const QPoint shift = strip.shift;
    auto at = [shift](int x, int y, int width, int height) {
        return QRect(x, y, width, height).translated(shift);
    };
    auto rowBox = [&](const char *name, int x, int width, int minimum, int maximum,
                      const QString &sheet = QString()) {
        return spinBox(form, name, at(x, kRowY, width, kRowHeight), minimum, maximum, sheet);
    };
    auto preview = [&](const char *name, int x, int width, const QString &sheet) {
        QSpinBox *box = rowBox(name, x, width, 0, 127, sheet);
        box->setReadOnly(true);
        box->setFocusPolicy(Qt::NoFocus);
        return box;
    };
    auto operatorLabel = [&](const char *name, int x) {
        QLabel *result = makeLabel(form, name, at(x, kRowY, 8, kRowHeight));
        result->setFont(tahoma());
        return result;
    };

    enable = styled(named(new QCheckBox(form), "enable", at(2, 17, 20, 25)), strip.enableSheet);
    enable->setTristate(false);
    enable->setFont(font("Futura", 10));

    // Lies below the row's 42 pixels: the number the user sees is drawn in
    // the enable switch's images.
    instanceLabel =
        makeLabel(form, "instanceLabel", at(8, 43, 18, 18), Qt::AlignCenter, numberLabelSheet());
    instanceLabel->setFont(font("Futura", 8));

    initmode = comboBox(form, "initmode", at(25, kRowY, 39, kRowHeight), initModeSheet());
    initvalue = rowBox("initvalue", 66, 22, 0, 127, strip.initValueSheet);
    initvalue->setFocusPolicy(Qt::WheelFocus);
    source = comboBox(form, "source", at(97, kRowY, 97, kRowHeight));
    source->setFocusPolicy(Qt::WheelFocus);
    raw = rowBox("raw", 201, 27, 0, 127, strip.rawSheet);
    label = operatorLabel("label", 233);

    gain = named(new QDoubleSpinBox(form), "gain", at(243, kRowY, 29, kRowHeight));
    setNumberBoxLook(gain);
    gain->setDecimals(2);
    gain->setMinimum(-127.0);
    gain->setMaximum(127.0);
    gain->setSingleStep(1.0);

    label_2 = operatorLabel("label_2", 275);
    offset = rowBox("offset", 285, 28, -127, 127);
    label_3 = operatorLabel("label_3", 317);
    result = preview("result", 327, 28, displayValueSheet());
    table = comboBox(form, "table", at(365, kRowY, 60, kRowHeight), tableSheet());
    min = rowBox("min", 430, 30, 0, 127);
    min->setFocusPolicy(Qt::WheelFocus);
    max = rowBox("max", 462, 30, 0, 127);
    slew = rowBox("slew", 494, 30, 0, 5000);
    outputvalue = preview("outputvalue", 569, 27, displayValueSheet());
    destination = comboBox(form, "destination", at(608, kRowY, 77, kRowHeight));

    deviceViews = polishedEmpty(
        styled(named(new QStackedWidget(form), "deviceViews", at(686, kRowY, 244, kRowHeight)),
               valueStackSheet()));
    setupValuePages();

    deviceViewLabels = polishedEmpty(
        styled(named(new QStackedWidget(form), "deviceViewLabels", at(695, 2, 198, 18)),
               labelStackSheet()));
    setupLabelPages();

    delay = rowBox("delay", 526, 30, 0, 5000);

    setupHeaderLabels(form, shift);

    // The right end of the pages is covered where both kinds of row end.
    label_4 = makeLabel(form, "label_4", QRect(914, 0, 20, 42), {}, dividerSheet());
    hide_border_bleed =
        makeLabel(form, "hide_border_bleed", QRect(916, 0, 10, 42), {}, borderSheet());
    hide_border_bleed->setEnabled(false);
}

void Ui_modlineForm::setupUi(QWidget *modlineForm, int modlineIndex)
{
    if (modlineForm->objectName().isEmpty())
        modlineForm->setObjectName(QStringLiteral("modlineForm"));
    modlineForm->resize(kWidth, kHeight);
    polishedEmpty(styled(modlineForm, rowSheet()));

    setupStrip(modlineForm,
               {QPoint(0, 0), liveValueSheet(), initValueSheet(), enableSheet(modlineIndex)});

    label_46 = makeLabel(modlineForm, "label_46", QRect(942, 1, 80, 16), Qt::AlignCenter);
    label_47 = makeLabel(modlineForm, "label_47", QRect(1026, 1, 80, 16), Qt::AlignCenter);
    ledgreen =
        comboBox(modlineForm, "ledgreen", QRect(942, kRowY, 80, kRowHeight), greenLedSheet());
    ledred = comboBox(modlineForm, "ledred", QRect(1026, kRowY, 80, kRowHeight), redLedSheet());
    label_48 = makeLabel(modlineForm, "label_48", QRect(1108, 3, 20, 16), {}, arrowSheet());
    modlinedisplayenable =
        named(new QRadioButton(modlineForm), "modlinedisplayenable", QRect(1112, 18, 20, 20));

    setupStackingAndTabOrder();
    retranslateUi(modlineForm);
    finishForm(modlineForm);
}

void Ui_modlineFormBase::finishForm(QWidget *form)
{
    // Parents before children: each widget is polished under a polished
    // parent, as a window's first show would do it.
    for (QWidget *widget : form->findChildren<QWidget *>())
        widget->ensurePolished();
    // A combo box's drop-down list restyles itself with each palette change
    // of its box: the one list made now (the size policy asks for it) comes
    // after the polish, so it is styled once.
    notedevice->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
}

void Ui_modlineFormBase::setupValuePages()
{

    noneDeviceView = page(deviceViews, "noneDeviceView");

    noteSetDeviceView = page(deviceViews, "noteSetDeviceView");
    notenumber = pageSpinBox(noteSetDeviceView, "notenumber", 5, 30);
    notevelocity = pageSpinBox(noteSetDeviceView, "notevelocity", 37, 30);
    notechannel = channelBox(noteSetDeviceView, "notechannel");
    notedevice = portBox(noteSetDeviceView, "notedevice");

    noteLiveDeviceView = page(deviceViews, "noteLiveDeviceView");
    // Nothing writes it after the form is built.
    notelivenumber = pageSpinBox(noteLiveDeviceView, "notelivenumber", 5, 30);
    notelivenumber->setReadOnly(true);
    notelivevelocity = pageSpinBox(noteLiveDeviceView, "notelivevelocity", 37, 30);
    notelivechannel = channelBox(noteLiveDeviceView, "notelivechannel");
    notelivedevice = portBox(noteLiveDeviceView, "notelivedevice");

    controlDeviceView = page(deviceViews, "controlDeviceView");
    cc = pageSpinBox(controlDeviceView, "cc", 37, 30);
    controlchannel = channelBox(controlDeviceView, "controlchannel");
    controldevice = portBox(controlDeviceView, "controldevice");

    bankDeviceView = page(deviceViews, "bankDeviceView");
    bankmsb = pageSpinBox(bankDeviceView, "bankmsb", 37, 30);
    bankchannel = channelBox(bankDeviceView, "bankchannel");
    bankdevice = portBox(bankDeviceView, "bankdevice");

    programDeviceView = page(deviceViews, "programDeviceView");
    programchannel = channelBox(programDeviceView, "programchannel");
    programdevice = portBox(programDeviceView, "programdevice");

    bendDeviceView = page(deviceViews, "bendDeviceView");
    bendchannel = channelBox(bendDeviceView, "bendchannel");
    benddevice = portBox(bendDeviceView, "benddevice");

    mmcDeviceView = page(deviceViews, "mmcDeviceView");
    mmcdeviceid = pageSpinBox(mmcDeviceView, "mmcdeviceid", 5, 30);
    mmcfunction = comboBox(mmcDeviceView, "mmcfunction", QRect(37, 0, 64, kPageHeight));
    mmcdevice = portBox(mmcDeviceView, "mmcdevice");

    oscDeviceView = page(deviceViews, "oscDeviceView");
    oscroute = named(new QLineEdit(oscDeviceView), "oscroute", QRect(104, 0, 116, kPageHeight));

    aftertouchDeviceView = page(deviceViews, "aftertouchDeviceView");
    aftertouchchannel = channelBox(aftertouchDeviceView, "aftertouchchannel");
    aftertouchdevice = portBox(aftertouchDeviceView, "aftertouchdevice");

    polyDeviceView = page(deviceViews, "polyDeviceView");
    polynote = pageSpinBox(polyDeviceView, "polynote", 37, 30);
    polychannel = channelBox(polyDeviceView, "polychannel");
    polydevice = portBox(polyDeviceView, "polydevice");
}

void Ui_modlineFormBase::setupLabelPages()
{
    noneDeviceLabel = page(deviceViewLabels, "noneDeviceLabel");

    noteSetDeviceLabel = page(deviceViewLabels, "noteSetDeviceLabel");
    label_5 = caption(noteSetDeviceLabel, "label_5", 3, 31);
    label_6 = caption(noteSetDeviceLabel, "label_6", 36, 21);
    label_7 = caption(noteSetDeviceLabel, "label_7", 70, 21);
    label_8 = portCaption(noteSetDeviceLabel, "label_8");

    noteLiveDeviceLabel = page(deviceViewLabels, "noteLiveDeviceLabel", noteLiveLabelSheet());
    label_27 = caption(noteLiveDeviceLabel, "label_27", 3, 31);
    label_11 = caption(noteLiveDeviceLabel, "label_11", 36, 21);
    label_12 = caption(noteLiveDeviceLabel, "label_12", 70, 21);
    label_10 = portCaption(noteLiveDeviceLabel, "label_10");

    controlDeviceLabel = page(deviceViewLabels, "controlDeviceLabel");
    label_15 = caption(controlDeviceLabel, "label_15", 36, 21);
    label_16 = caption(controlDeviceLabel, "label_16", 70, 21);
    label_14 = portCaption(controlDeviceLabel, "label_14");

    bankDeviceLabel = page(deviceViewLabels, "bankDeviceLabel");
    label_18 = caption(bankDeviceLabel, "label_18", 36, 21);
    label_19 = caption(bankDeviceLabel, "label_19", 70, 21);
    label_17 = portCaption(bankDeviceLabel, "label_17");

    programDeviceLabel = page(deviceViewLabels, "programDeviceLabel");
    label_22 = caption(programDeviceLabel, "label_22", 70, 21);
    label_20 = portCaption(programDeviceLabel, "label_20");

    bendDeviceLabel = page(deviceViewLabels, "bendDeviceLabel");
    label_25 = caption(bendDeviceLabel, "label_25", 70, 21);
    label_23 = portCaption(bendDeviceLabel, "label_23");

    mmcDeviceLabel = page(deviceViewLabels, "mmcDeviceLabel");
    label_9 = caption(mmcDeviceLabel, "label_9", 6, 31);
    label_26 = caption(mmcDeviceLabel, "label_26", 42, 41);
    label_24 = portCaption(mmcDeviceLabel, "label_24");

    oscDeviceLabel = page(deviceViewLabels, "oscDeviceLabel");
    label_21 = portCaption(oscDeviceLabel, "label_21");

    aftertouchDeviceLabel = page(deviceViewLabels, "aftertouchDeviceLabel");
    label_30 = caption(aftertouchDeviceLabel, "label_30", 70, 21);
    label_28 = portCaption(aftertouchDeviceLabel, "label_28");

    polyDeviceLabel = page(deviceViewLabels, "polyDeviceLabel");
    label_31 = caption(polyDeviceLabel, "label_31", 35, 31);
    label_32 = caption(polyDeviceLabel, "label_32", 70, 21);
    label_29 = portCaption(polyDeviceLabel, "label_29");
}

void Ui_modlineFormBase::setupHeaderLabels(QWidget *form, QPoint shift)
{
    auto header = [form, shift](const char *name, int x, int width,
                                const QString &sheet = QString()) {
        return makeLabel(form, name, QRect(x, 2, width, 16).translated(shift), Qt::AlignCenter,
                         sheet);
    };
    // Raw, result and the output value are previews: their captions are dim.
    const QString dim = dimHeaderSheet();
    label_13 = header("label_13", 32, 21);
    label_33 = header("label_33", 63, 27);
    label_34 = header("label_34", 129, 31);
    label_35 = header("label_35", 200, 27, dim);
    label_36 = header("label_36", 245, 27);
    label_37 = header("label_37", 285, 27);
    label_38 = header("label_38", 327, 27, dim);
    label_39 = header("label_39", 381, 27);
    label_40 = header("label_40", 430, 27);
    label_41 = header("label_41", 463, 27);
    label_42 = header("label_42", 496, 27);
    label_43 = header("label_43", 527, 27);
    label_44 = header("label_44", 568, 27, dim);
    label_45 = header("label_45", 606, 77);
}

QList<QWidget *> Ui_modlineFormBase::stripTabOrder() const
{
    return {enable, initmode, initvalue, source, raw,   gain,        offset,     result,
            table,  min,      max,       slew,   delay, outputvalue, destination};
}

void Ui_modlineForm::setupStackingAndTabOrder()
{
    // Bottom to top.
    const QList<QWidget *> stacking{enable,
                                    instanceLabel,
                                    initmode,
                                    initvalue,
                                    label,
                                    label_2,
                                    gain,
                                    offset,
                                    label_3,
                                    result,
                                    table,
                                    max,
                                    slew,
                                    destination,
                                    source,
                                    ledgreen,
                                    ledred,
                                    raw,
                                    min,
                                    deviceViews,
                                    outputvalue,
                                    deviceViewLabels,
                                    delay,
                                    label_13,
                                    label_33,
                                    label_34,
                                    label_35,
                                    label_36,
                                    label_37,
                                    label_38,
                                    label_39,
                                    label_40,
                                    label_41,
                                    label_42,
                                    label_43,
                                    label_44,
                                    label_45,
                                    label_46,
                                    label_47,
                                    label_4,
                                    modlinedisplayenable,
                                    label_48,
                                    hide_border_bleed};
    for (QWidget *widget : stacking)
        widget->raise();
    for (QWidget *widget : {static_cast<QWidget *>(mmcdeviceid),
                            static_cast<QWidget *>(mmcfunction), static_cast<QWidget *>(mmcdevice)})
        widget->raise();

    // On from the row: the value pages field by field across the pages,
    // then the LED columns.
    QList<QWidget *> tabOrder = stripTabOrder();
    tabOrder += {polynote,       notenumber,       notelivenumber,
                 notevelocity,   notelivevelocity, cc,
                 bankmsb,        mmcdeviceid,      mmcfunction,
                 oscroute,       notechannel,      notelivechannel,
                 controlchannel, programchannel,   bankchannel,
                 bendchannel,    polychannel,      aftertouchchannel,
                 notedevice,     notelivedevice,   controldevice,
                 bankdevice,     programdevice,    benddevice,
                 mmcdevice,      aftertouchdevice, polydevice,
                 ledgreen,       ledred,           modlinedisplayenable};
    FormParts::setTabChain(tabOrder);
}

void Ui_modlineFormBase::retranslateStrip(QWidget *form)
{
    form->setWindowTitle(QStringLiteral("Form"));
    enable->setText(QString());
    instanceLabel->setText(QStringLiteral("#"));
    label->setText(QStringLiteral("x"));
    label_2->setText(QStringLiteral("+"));
    label_3->setText(QStringLiteral("="));
    label_4->setText(QString());
    hide_border_bleed->setText(QString());
    label_48->setText(QString());
    modlinedisplayenable->setText(QString());

    const std::initializer_list<std::pair<QLabel *, const char *>> texts{
        {label_13, "Mode"},        {label_33, "Value"},
        {label_34, "Source"},      {label_35, "Raw"},
        {label_36, "Gain"},        {label_37, "Offset"},
        {label_38, "Result"},      {label_39, "Table"},
        {label_40, "Min"},         {label_41, "Max"},
        {label_42, "Smooth"},      {label_43, "Delay"},
        {label_44, "Value"},       {label_45, "Message Type"},
        {label_5, "Note"},         {label_6, "Vel"},
        {label_7, "Ch"},           {label_8, "Output Port"},
        {label_27, "Note"},        {label_11, "Vel"},
        {label_12, "Ch"},          {label_10, "Output Port"},
        {label_15, "CC#"},         {label_16, "Ch"},
        {label_14, "Output Port"}, {label_18, "MSB"},
        {label_19, "Ch"},          {label_17, "Output Port"},
        {label_22, "Ch"},          {label_20, "Output Port"},
        {label_25, "Ch"},          {label_23, "Output Port"},
        {label_9, "ID"},           {label_26, "Function"},
        {label_24, "Output Port"}, {label_21, "Output Prefix"},
        {label_30, "Ch"},          {label_28, "Output Port"},
        {label_31, "Note"},        {label_32, "Ch"},
        {label_29, "Output Port"}};
    for (const auto &[widget, text] : texts)
        widget->setText(QLatin1String(text));

    const QStringList ports{trevasko::kExpanderName, trevasko::kDevicePort1Name};
    setItems(initmode, MenuVocabularies::initModes());
    for (QComboBox *port : {notedevice, notelivedevice, controldevice, bankdevice, programdevice,
                            benddevice, mmcdevice, aftertouchdevice, polydevice})
        setItems(port, ports);
    setItems(mmcfunction, MenuVocabularies::mmcFunctions());
    // The design items of source, table and destination are the row's to
    // replace with the mode's menus.
    setItems(destination,
             {QStringLiteral("None"), QStringLiteral("Note Set"), QStringLiteral("Note Live"),
              QStringLiteral("CC"), QStringLiteral("Bank"), QStringLiteral("Program"),
              QStringLiteral("OSC"), QStringLiteral("Pitch Bend"), QStringLiteral("MMC"),
              QStringLiteral("Aftertouch"), QStringLiteral("Poly Aftertouch"),
              QStringLiteral("X Inc Set"), QStringLiteral("Y Inc Set")});
}

void Ui_modlineForm::retranslateUi(QWidget *modlineForm)
{
    retranslateStrip(modlineForm);
    label_46->setText(QStringLiteral("Green LED"));
    label_47->setText(QStringLiteral("Red LED"));
    setItems(source, sourceDesignItems());
    setItems(table, {QStringLiteral("Lin"), QStringLiteral("Sin"), QStringLiteral("Cos"),
                     QStringLiteral("Exp"), QStringLiteral("Log"), QStringLiteral("Custom"),
                     QStringLiteral("Toggle"), QStringLiteral("Counter Inc"),
                     QStringLiteral("Counter Dec"), QStringLiteral("Counter Set")});
    const QStringList ledModes = MenuVocabularies::ledModes();
    setItems(ledgreen, ledModes);
    setItems(ledred, ledModes);
}

QString Ui_navModlineForm::navRowSheet()
{
    return rowSheet() +
           QStringLiteral("QWidget#navModlineForm { border: 3px solid rgb(25, 25, 25); }\n");
}

void Ui_navModlineForm::setupUi(QWidget *navModlineForm, int modlineIndex)
{
    if (navModlineForm->objectName().isEmpty())
        navModlineForm->setObjectName(QStringLiteral("navModlineForm"));
    navModlineForm->resize(kWidth, kHeight);
    polishedEmpty(styled(navModlineForm, navRowSheet()));

    // The raw box is a dimmed preview like result and output here.
    setupStrip(navModlineForm,
               {QPoint(2, -1), displayValueSheet(), QString(), enableSheet(modlineIndex)});

    label_48 = makeLabel(navModlineForm, "label_48", QRect(940, 5, 20, 16), {}, arrowSheet());
    modlinedisplayenable =
        named(new QRadioButton(navModlineForm), "modlinedisplayenable", QRect(944, 18, 20, 20));

    // On from the row: the display switch, then the value pages page by page.
    QList<QWidget *> tabOrder = stripTabOrder();
    tabOrder += {modlinedisplayenable,
                 notenumber,
                 notevelocity,
                 notechannel,
                 notedevice,
                 notelivenumber,
                 notelivevelocity,
                 notelivechannel,
                 notelivedevice,
                 cc,
                 controlchannel,
                 controldevice,
                 bankmsb,
                 bankchannel,
                 bankdevice,
                 programchannel,
                 programdevice,
                 bendchannel,
                 benddevice,
                 mmcdeviceid,
                 mmcfunction,
                 mmcdevice,
                 oscroute,
                 aftertouchchannel,
                 aftertouchdevice,
                 polynote,
                 polychannel,
                 polydevice};
    FormParts::setTabChain(tabOrder);

    retranslateUi(navModlineForm);
    finishForm(navModlineForm);
    deviceViews->setCurrentIndex(1);
    deviceViewLabels->setCurrentIndex(10);
}

void Ui_navModlineForm::retranslateUi(QWidget *navModlineForm)
{
    retranslateStrip(navModlineForm);
    setItems(source, MenuVocabularies::hostedNavSources());
    setItems(table, {QStringLiteral("Lin"), QStringLiteral("Sin"), QStringLiteral("Cos"),
                     QStringLiteral("Exp"), QStringLiteral("Log"), QStringLiteral("Custom"),
                     QStringLiteral("Toggle")});
}
