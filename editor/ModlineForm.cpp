/*
 * Sets up the modline row forms of key rows and nav pad rows, leaving each destination page's
 * fields, channel and port unbuilt until a stack first shows the page. A form's setupUi runs its
 * Designer file, then setupStrip, fills its menus and ends in finishForm. Later pages arrive
 * through the stacks' currentChanged connections in buildOutputPart, whose flags keep tab order
 * and retranslation to built widgets. Event filters hold back style and font changes that would
 * make a combo box build its drop-down list early.
 */
#include "editor/ModlineForm.h"

#include "core/MenuVocabularies.h"
#include "core/SystemNames.h"
#include "widgets/FormParts.h"
#include "widgets/StyleSheets.h"

#include <QCoreApplication>
#include <QEvent>

namespace {

using FormParts::font;

QFont tahoma()
{
    return font("Tahoma", 8);
}

// Keeps a font change from reaching a combo box that has no drop-down list
// yet: the box answers one by building its list at once, to hand it the new
// font. A list made later inherits the box's font anyway.
class QuietFontChange : public QObject
{
protected:
    // Returns true for every font change, so the watched box never receives one; all other events
    // pass through.
    bool eventFilter(QObject *, QEvent *event) override
    {
        return event->type() == QEvent::FontChange;
    }
};

// Keeps style and font changes from reaching the strip's combo boxes while
// the strip is set up. Designer's stack pages are filled before the stack
// takes them, and taking a page restyles what it holds: a combo box answers
// either change by building its drop-down list at once. A list made later
// is styled as it is made.
class QuietMenuRestyles : public QObject
{
public:
    // Installed on the application, it sees the events of every object while it lives, so each
    // user keeps it in a short block scope.
    QuietMenuRestyles() { QCoreApplication::instance()->installEventFilter(this); }
    ~QuietMenuRestyles() override { QCoreApplication::instance()->removeEventFilter(this); }

protected:
    // Only combo boxes lose the two events; other widgets in the strip still receive them.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        return (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange) &&
               qobject_cast<QComboBox *>(watched);
    }
};

void setMenuFont(QComboBox *box)
{
    // One static filter serves every box. It sits on the box only for this setFont, so the box
    // keeps the new font without the change event, and later changes reach it as usual.
    static QuietFontChange quiet;
    box->installEventFilter(&quiet);
    box->setFont(tahoma());
    box->removeEventFilter(&quiet);
}

// Replaces whatever the Designer file or an earlier fill put in the menu rather than adding to it.
void setItems(QComboBox *box, const QStringList &items)
{
    box->clear();
    box->insertItems(0, items);
}

// The ports a port menu offers until its row's model hands it a list.
QStringList designPorts()
{
    return {trevasko::kExpanderName, trevasko::kDevicePort1Name};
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
    // Adds the key digits 1 to kKeyCount - 1 in order, then Key 0 after them, as keyLabel shows
    // the tenth key as 0; Other Key Pressed closes the block.
    for (int digit = 1; digit < trevasko::kKeyCount; ++digit)
        items << QStringLiteral("Key %1 Pressed").arg(digit);
    items << QStringLiteral("Key 0 Pressed") << QStringLiteral("Other Key Pressed");
    items << MenuVocabularies::modlineOutputSources() << MenuVocabularies::midiInputSources();
    for (char letter = 'A'; letter <= 'H'; ++letter)
        items << QStringLiteral("OSC %1").arg(QLatin1Char(letter));
    return items;
}

// Ten entries; a nav row takes only the first seven, Lin to Toggle, leaving out the counter ones.
QStringList tableDesignItems()
{
    return {QStringLiteral("Lin"),         QStringLiteral("Sin"),
            QStringLiteral("Cos"),         QStringLiteral("Exp"),
            QStringLiteral("Log"),         QStringLiteral("Custom"),
            QStringLiteral("Toggle"),      QStringLiteral("Counter Inc"),
            QStringLiteral("Counter Dec"), QStringLiteral("Counter Set")};
}

} // namespace

QString Ui_modlineFormBase::enableSheet(int modlineIndex)
{
    // An index with no sheet yields an empty string, which leaves the switch with no sheet of its
    // own.
    return StyleSheets::shared().modlineEnableSheets.value(modlineIndex);
}

void Ui_modlineFormBase::setupStrip(QWidget *form, int modlineIndex)
{
    {
        // Bounded by the braces, the filter is gone before the sheet and fonts below are set.
        const QuietMenuRestyles quiet;
        Ui_modlineStrip::setupUi(form);
    }
    enable->setStyleSheet(enableSheet(modlineIndex));
    setFonts();

    setItems(initmode, MenuVocabularies::initModes());

    // Both stacks report page switches to the same builder; whichever switches first builds the
    // part and the other finds it built. The stack is each connection's context, and the handles
    // are kept so the destructor can cut them.
    for (int i = 0; i < 2; ++i) {
        QStackedWidget *stack = i == 0 ? deviceViews : deviceViewLabels;
        m_pageShown[i] = QObject::connect(stack, &QStackedWidget::currentChanged, stack,
                                          [this](int page) { buildOutputPart(page); });
    }
}

Ui_modlineFormBase::~Ui_modlineFormBase()
{
    // The lambdas capture this, a plain form object, so a stack outliving the form must not call
    // back into it.
    for (const QMetaObject::Connection &connection : m_pageShown)
        QObject::disconnect(connection);
}

void Ui_modlineFormBase::buildEveryOutputPart()
{
    // Walks every value-stack page; buildOutputPart returns at once for pages already built and
    // builds nothing for page 0, which holds neither fields nor output.
    for (int page = 0; page < deviceViews->count(); ++page)
        buildOutputPart(page);
}

void Ui_modlineFormBase::buildOutputPart(int pageIndex)
{
    if (pageIndex < 0 || pageIndex >= kPageCount || m_pageBuilt[pageIndex])
        return;
    // The flag is set before the recursion below, so the note pages' calls into each other stop
    // after one step: showing page 1 marks it, builds page 2 (whose call back to 1 returns at
    // once), then builds page 1's own fields, so the callback runs twice.
    m_pageBuilt[pageIndex] = true;
    // The two note pages share one velocity: the live page's box mirrors
    // the set page's, the one that stores. Neither is built without the
    // other, so an edit on either is stored.
    constexpr int kNoteSetPage = 1;
    constexpr int kNoteLivePage = 2;
    if (pageIndex == kNoteSetPage)
        buildOutputPart(kNoteLivePage);
    else if (pageIndex == kNoteLivePage)
        buildOutputPart(kNoteSetPage);
    // A page may have fields, an output or both: page 7 has only fields, page 5 only a channel and
    // port, page 1 both; page 0 has neither and leaves without renewing the tab order or calling
    // back.
    bool built = setupPageFields(pageIndex);
    // Each page occurs at most once in kOutputPages, and the slot index i, not the page, picks the
    // Designer instances used.
    for (int i = 0; i < kOutputPageCount; ++i) {
        if (kOutputPages[i] != pageIndex || m_outputBuilt[i])
            continue;
        m_outputBuilt[i] = true;
        setupOutput(i);
        built = true;
    }
    if (!built)
        return;
    // Renewed after each build, since the new widgets were null in the previous order.
    applyTabOrder();
    if (m_onOutputPartBuilt)
        m_onOutputPartBuilt();
}

bool Ui_modlineFormBase::setupPageFields(int pageIndex)
{
    // Both stacks share page indices, so one index picks the value page and its caption page.
    QWidget *values = deviceViews->widget(pageIndex);
    QWidget *captions = deviceViewLabels->widget(pageIndex);
    QList<QAbstractSpinBox *> boxes;
    {
        // The MMC page's menus are created here; the filter keeps style and font changes during
        // the Designer setup from making them build their lists.
        const QuietMenuRestyles quiet;
        switch (pageIndex) {
        case 1:
            m_noteSetPage.setupUi(values);
            // Each page's widgets are copied into the form's members of the same name, which the
            // editor and the chain use; before this they are null.
            notenumber = m_noteSetPage.notenumber;
            notevelocity = m_noteSetPage.notevelocity;
            boxes = {notenumber, notevelocity};
            m_noteSetCaptions.setupUi(captions);
            label_5 = m_noteSetCaptions.label_5;
            label_6 = m_noteSetCaptions.label_6;
            break;
        case 2:
            m_noteLivePage.setupUi(values);
            notelivenumber = m_noteLivePage.notelivenumber;
            notelivevelocity = m_noteLivePage.notelivevelocity;
            boxes = {notelivenumber, notelivevelocity};
            m_noteLiveCaptions.setupUi(captions);
            label_27 = m_noteLiveCaptions.label_27;
            label_11 = m_noteLiveCaptions.label_11;
            break;
        case 3:
            m_controlPage.setupUi(values);
            cc = m_controlPage.cc;
            boxes = {cc};
            m_controlCaptions.setupUi(captions);
            label_15 = m_controlCaptions.label_15;
            break;
        case 4:
            m_bankPage.setupUi(values);
            bankmsb = m_bankPage.bankmsb;
            boxes = {bankmsb};
            m_bankCaptions.setupUi(captions);
            label_18 = m_bankCaptions.label_18;
            break;
        case 7:
            m_mmcPage.setupUi(values);
            mmcdeviceid = m_mmcPage.mmcdeviceid;
            mmcfunction = m_mmcPage.mmcfunction;
            mmcdevice = m_mmcPage.mmcdevice;
            boxes = {mmcdeviceid};
            m_mmcCaptions.setupUi(captions);
            label_9 = m_mmcCaptions.label_9;
            label_26 = m_mmcCaptions.label_26;
            label_24 = m_mmcCaptions.label_24;
            break;
        case 8:
            m_oscPage.setupUi(values);
            oscroute = m_oscPage.oscroute;
            m_oscCaptions.setupUi(captions);
            label_21 = m_oscCaptions.label_21;
            break;
        case 10:
            m_polyPage.setupUi(values);
            polynote = m_polyPage.polynote;
            boxes = {polynote};
            m_polyCaptions.setupUi(captions);
            label_31 = m_polyCaptions.label_31;
            break;
        // Pages 0, 5, 6 and 9 have no fields of their own.
        default:
            return false;
        }
    }
    for (QAbstractSpinBox *box : std::as_const(boxes))
        box->setFont(tahoma());
    if (pageIndex == 7) {
        // The menus take their font through setMenuFont so the change does not build their lists;
        // the device menu shows the design ports until the model gives it a list.
        setMenuFont(mmcfunction);
        setMenuFont(mmcdevice);
        setItems(mmcdevice, designPorts());
        setItems(mmcfunction, MenuVocabularies::mmcFunctions());
    }
    // Shown on a page already on screen, they show at once.
    for (QWidget *page : {values, captions}) {
        for (QWidget *part : page->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            part->show();
    }
    return true;
}

void Ui_modlineFormBase::applyTabOrder() const
{
    // tabOrder lists every widget the form can hold, null where a page is not built; dropping the
    // nulls chains only what exists.
    QList<QWidget *> order = tabOrder();
    order.removeAll(nullptr);
    FormParts::setTabChain(order);
}

// Each output part is set up on its page after the page's own fields, so
// the page holds its fields left to right.
void Ui_modlineFormBase::setupOutput(int i)
{
    // The members are references to the form's own pointers, so assigning output.channel below
    // sets notechannel, bendchannel and so on.
    struct Output
    {
        QWidget *valuePage;
        QWidget *captionPage;
        const char *stem;
        QSpinBox *&channel;
        QComboBox *&device;
        QLabel *&channelCaption;
        const char *channelCaptionName;
        QLabel *&portCaption;
        const char *portCaptionName;
    };
    // One entry per slot, in kOutputPages' order: slot 4 is Program on page 5, slot 6 Aftertouch
    // on page 9, slot 7 Poly on page 10.
    const Output outputs[kOutputPageCount]{
        {noteSetDeviceView, noteSetDeviceLabel, "note", notechannel, notedevice, label_7, "label_7",
         label_8, "label_8"},
        {noteLiveDeviceView, noteLiveDeviceLabel, "notelive", notelivechannel, notelivedevice,
         label_12, "label_12", label_10, "label_10"},
        {controlDeviceView, controlDeviceLabel, "control", controlchannel, controldevice, label_16,
         "label_16", label_14, "label_14"},
        {bankDeviceView, bankDeviceLabel, "bank", bankchannel, bankdevice, label_19, "label_19",
         label_17, "label_17"},
        {programDeviceView, programDeviceLabel, "program", programchannel, programdevice, label_22,
         "label_22", label_20, "label_20"},
        {bendDeviceView, bendDeviceLabel, "bend", bendchannel, benddevice, label_25, "label_25",
         label_23, "label_23"},
        {aftertouchDeviceView, aftertouchDeviceLabel, "aftertouch", aftertouchchannel,
         aftertouchdevice, label_30, "label_30", label_28, "label_28"},
        {polyDeviceView, polyDeviceLabel, "poly", polychannel, polydevice, label_32, "label_32",
         label_29, "label_29"},
    };
    const Output &output = outputs[i];
    const QString stem = QLatin1String(output.stem);

    Ui_modlineOutputFields &fields = m_outputFields[i];
    // The same output Designer file is set up on every page, so its widgets share generic names;
    // the stem renames them, e.g. "bend" gives bendchannel and benddevice, the names the editor
    // tells fields apart by.
    fields.setupUi(output.valuePage);
    output.channel = fields.channel;
    output.channel->setObjectName(stem + QLatin1String("channel"));
    output.channel->setFont(tahoma());
    output.device = fields.device;
    output.device->setObjectName(stem + QLatin1String("device"));
    setMenuFont(output.device);
    setItems(output.device, designPorts());
    // The port menus' size policy makes the one drop-down list a row
    // holds; set after the page's polish, if the page came later.
    if (output.device == notedevice)
        notedevice->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);

    Ui_modlineOutputCaptions &captions = m_outputCaptions[i];
    // Caption labels take their names from the table, label_7 and label_8 for Note Set.
    captions.setupUi(output.captionPage);
    output.channelCaption = captions.channelCaption;
    output.channelCaption->setObjectName(QLatin1String(output.channelCaptionName));
    output.portCaption = captions.portCaption;
    output.portCaption->setObjectName(QLatin1String(output.portCaptionName));
    // Shown on a page already on screen, they show at once.
    for (QWidget *part : {static_cast<QWidget *>(output.channel),
                          static_cast<QWidget *>(output.device),
                          static_cast<QWidget *>(output.channelCaption),
                          static_cast<QWidget *>(output.portCaption)})
        part->show();
}

void Ui_modlineFormBase::setFonts()
{
    // Spin boxes and labels take the pixel font directly; the four strip menus go through
    // setMenuFont.
    enable->setFont(font("Futura", 10));
    instanceLabel->setFont(font("Futura", 8));
    for (QLabel *operatorLabel : {label, label_2, label_3})
        operatorLabel->setFont(tahoma());
    for (QAbstractSpinBox *box : std::initializer_list<QAbstractSpinBox *>{initvalue,
                                                                           raw,
                                                                           gain,
                                                                           offset,
                                                                           result,
                                                                           min,
                                                                           max,
                                                                           slew,
                                                                           delay,
                                                                           outputvalue})
        box->setFont(tahoma());
    for (QComboBox *menu : {initmode, source, table, destination})
        setMenuFont(menu);
}

QList<QWidget *> Ui_modlineFormBase::stripTabOrder() const
{
    return {enable, initmode, initvalue, source, raw,   gain,        offset,     result,
            table,  min,      max,       slew,   delay, outputvalue, destination};
}

void Ui_modlineFormBase::retranslateStrip(QWidget *form)
{
    Ui_modlineStrip::retranslateUi(form);
    // Each page's file is retranslated only if built; unbuilt ones have null widgets.
    const auto retranslate = [form](bool built, auto &page, auto &captions) {
        if (!built)
            return;
        page.retranslateUi(form);
        captions.retranslateUi(form);
    };
    retranslate(m_pageBuilt[1], m_noteSetPage, m_noteSetCaptions);
    retranslate(m_pageBuilt[2], m_noteLivePage, m_noteLiveCaptions);
    retranslate(m_pageBuilt[3], m_controlPage, m_controlCaptions);
    retranslate(m_pageBuilt[4], m_bankPage, m_bankCaptions);
    retranslate(m_pageBuilt[7], m_mmcPage, m_mmcCaptions);
    retranslate(m_pageBuilt[8], m_oscPage, m_oscCaptions);
    retranslate(m_pageBuilt[10], m_polyPage, m_polyCaptions);
    for (int i = 0; i < kOutputPageCount; ++i) {
        if (!m_outputBuilt[i])
            continue;
        m_outputFields[i].retranslateUi(form);
        m_outputCaptions[i].retranslateUi(form);
    }
}

void Ui_modlineFormBase::finishForm(QWidget *form)
{
    // This order covers the strip and the form's own widgets; any page built next renews it.
    applyTabOrder();
    // The form, then each widget in it, parents before children, as a
    // window's first show would do it. A combo box's drop-down list
    // restyles itself with each palette change of its box: the one list
    // the note page's port menu makes (its size policy asks for it) comes
    // after the polish, so it is styled once.
    form->ensurePolished();
    // Builds the page the stacks show after Designer setup; if that is page 0, nothing is added.
    buildOutputPart(deviceViews->currentIndex());
}

void Ui_modlineForm::setupUi(QWidget *modlineForm, int modlineIndex)
{
    Ui_modlineFormDesign::setupUi(modlineForm);
    setupStrip(modlineForm, modlineIndex);
    for (QComboBox *led : {ledgreen, ledred})
        setMenuFont(led);
    setItems(source, sourceDesignItems());
    setItems(table, tableDesignItems());
    // One list fills both LED menus, so green and red offer the same modes at the same indices.
    const QStringList ledModes = MenuVocabularies::ledModes();
    setItems(ledgreen, ledModes);
    setItems(ledred, ledModes);


    finishForm(modlineForm);
}

QList<QWidget *> Ui_modlineForm::tabOrder() const
{
    // On from the row: the value pages field by field across the pages,
    // then the LED columns.
    QList<QWidget *> tabOrder = stripTabOrder();
    // Pages built later still appear here as null and are dropped by applyTabOrder.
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
    return tabOrder;
}

void Ui_modlineForm::retranslateUi(QWidget *modlineForm)
{
    Ui_modlineFormDesign::retranslateUi(modlineForm);
    retranslateStrip(modlineForm);
}

void Ui_navModlineForm::setupUi(QWidget *navModlineForm, int modlineIndex)
{
    Ui_navModlineFormDesign::setupUi(navModlineForm);
    // Counted before the strip is set up: children() keeps creation order, so every child past
    // this count belongs to the strip.
    const int ownWidgets = navModlineForm->children().size();
    setupStrip(navModlineForm, modlineIndex);
    // The strip's file places it for a key row.
    for (QObject *child : navModlineForm->children().mid(ownWidgets)) {
        auto *widget = qobject_cast<QWidget *>(child);
        if (widget && widget != label_4 && widget != hide_border_bleed)
            widget->move(widget->pos() + QPoint(2, -1));
    }
    // Only a key row shows live values in its raw box; here it is a dimmed
    // preview like result and output.
    raw->setStyleSheet(result->styleSheet());
    initvalue->setStyleSheet(QString());
    setItems(source, MenuVocabularies::hostedNavSources());
    setItems(table, tableDesignItems().mid(0, 7));


    finishForm(navModlineForm);
    // If a stack moves, its currentChanged reaches the builder connected in setupStrip, building
    // page 1 (and page 2 with it) and page 10.
    deviceViews->setCurrentIndex(1);
    deviceViewLabels->setCurrentIndex(10);
}

QList<QWidget *> Ui_navModlineForm::tabOrder() const
{
    // On from the row: the display switch, then the value pages page by page.
    QList<QWidget *> tabOrder = stripTabOrder();
    // Unlike the key form, the nav order goes page by page: each page's fields, then its channel
    // and port.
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
    return tabOrder;
}

void Ui_navModlineForm::retranslateUi(QWidget *navModlineForm)
{
    Ui_navModlineFormDesign::retranslateUi(navModlineForm);
    retranslateStrip(navModlineForm);
}
