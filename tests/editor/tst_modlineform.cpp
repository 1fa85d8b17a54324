// The modline row's form as a user meets it: names, kinds, ranges, menus,
// pages and captions; its style sheets and the images they name.

#include "editor/ModlineForm.h"
#include "widgets/StyleSheets.h"

#include "LogCapture.h"
#include "MenuItems.h"

#include <QFrame>
#include <QImage>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

// Collects the object names of a widget's direct children that are widgets, in the order
// children() gives them. Grandchildren are not searched, and callers sort the result before
// comparing.
QStringList childNames(const QWidget *parent)
{
    QStringList names;
    for (const QObject *child : parent->children()) {
        // Layouts and other QObjects that are not widgets are also children of a page; without
        // this filter they would add their names to the list.
        if (child->isWidgetType())
            names << child->objectName();
    }
    return names;
}

// Every sheet a key row's form and the style sheet loader set.
QStringList allSheets()
{
    // The loader's sheet lists are gathered next to the sheets the form sets, so the image check
    // sees both sources.
    StyleSheets loaded;
    QWidget row;
    Ui_modlineForm form;
    form.setupUi(&row);
    // The existing init comment says this sets up every page's fields, channel and port. Calling
    // it here lets findChildren below also reach the sheets on those widgets.
    form.buildEveryOutputPart();
    // The row's own sheet comes first, then every descendant's, since findChildren searches
    // recursively. Widgets without a sheet add empty strings, and the url pattern finds nothing in
    // those.
    QStringList sheets{row.styleSheet()};
    for (const QWidget *widget : row.findChildren<QWidget *>())
        sheets << widget->styleSheet();
    // Going by styleSheetLoaderReadsEverySheet, this appends 6 enable sheets, 10 open-window
    // sheets and the two box sheets.
    sheets << loaded.modlineEnableSheets << loaded.openWindowSheets << loaded.boxSelectedSheet
           << loaded.boxNotSelectedSheet;
    return sheets;
}

} // namespace

// QTest runs init before each test slot and cleanup after it, so every slot gets a freshly built
// row and none sees another slot's changes.
class TestModlineForm : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        container = new QWidget;
        // Replacing the unique_ptr frees the previous form object. The form holds only pointers
        // into container's widgets, which the previous cleanup already deleted.
        m_form = std::make_unique<Ui_modlineForm>();
        m_form->setupUi(container);
        // Every page's fields, channel and port, as showing each page would
        // set them up.
        m_form->buildEveryOutputPart();
    }
    // Deleting the container destroys every widget the form points at. m_form stays alive until
    // the next init, so its pointers must not be used between these two calls.
    void cleanup() { delete container; }

    void container_();
    void numberBoxes_data();
    void numberBoxes();
    void menus();
    void pagesFollowTheDestinationMenu();
    void captions();
    void previewsAndDecorations();
    void tabOrder();
    void styleSheetLoaderReadsEverySheet();
    void sheetsParseWithoutWarnings();
    void everyImageTheSheetsNameExists();

private:
    // The container owns all the form's widgets; init creates it and cleanup deletes it.
    QWidget *container = nullptr;
    // Its members are plain pointers into container's children.
    std::unique_ptr<Ui_modlineForm> m_form;
};

// Checks the name, size and title setupUi gives an unnamed container, then that an existing name
// is left alone.
void TestModlineForm::container_()
{
    QCOMPARE(container->objectName(), QStringLiteral("modlineForm"));
    QCOMPARE(container->size(), QSize(1132, 42));
    QCOMPARE(container->windowTitle(), QStringLiteral("Form"));

    // A container that already has a name keeps it.
    QWidget named;
    named.setObjectName(QStringLiteral("row"));
    Ui_modlineForm other;
    other.setupUi(&named);
    QCOMPARE(named.objectName(), QStringLiteral("row"));
}

// There is one data row per spin box, each with the range it must have.
void TestModlineForm::numberBoxes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");

    // These fourteen boxes all share the range 0 to 127.
    for (const char *name :
         {"initvalue", "raw", "result", "min", "max", "outputvalue", "notenumber", "notevelocity",
          "notelivenumber", "notelivevelocity", "cc", "bankmsb", "mmcdeviceid", "polynote"})
        QTest::newRow(name) << name << 0 << 127;
    // offset is the only box in the table with a negative minimum.
    QTest::newRow("offset") << "offset" << -127 << 127;
    QTest::newRow("slew") << "slew" << 0 << 5000;
    QTest::newRow("delay") << "delay" << 0 << 5000;
    // 0 is a channel the user can choose.
    for (const char *name : {"notechannel", "notelivechannel", "controlchannel", "bankchannel",
                             "programchannel", "bendchannel", "aftertouchchannel", "polychannel"})
        QTest::newRow(name) << name << 0 << 16;
}

// findChild searches recursively, so boxes on the stack pages are found too, once init has built
// those pages.
void TestModlineForm::numberBoxes()
{
    QFETCH(QString, name);
    QFETCH(int, minimum);
    QFETCH(int, maximum);

    auto *box = container->findChild<QSpinBox *>(name);
    QVERIFY(box);
    // findChild<QSpinBox *> also matches subclasses, so this line pins the exact class.
    QCOMPARE(box->metaObject()->className(), "QSpinBox");
    QCOMPARE(box->minimum(), minimum);
    QCOMPARE(box->maximum(), maximum);
    // The expected value is the minimum when it is positive, otherwise 0. For example, offset
    // (-127..127) must read 0, and slew (0..5000) also reads 0. No row has a positive minimum, so
    // every row currently expects 0.
    QCOMPARE(box->value(), minimum > 0 ? minimum : 0);
    QCOMPARE(box->buttonSymbols(), QAbstractSpinBox::NoButtons);
    QCOMPARE(box->alignment(), Qt::AlignCenter);
    QCOMPARE(box->font().family(), QStringLiteral("Tahoma"));
}

void TestModlineForm::menus()
{
    QCOMPARE(itemsOf(m_form->initmode), (QStringList{"None", "Once", "Always"}));
    const QStringList ledModes{"None",
                               "True",
                               "False",
                               "Flash True",
                               "Flash False",
                               "Flash Fast True",
                               "Flash Fast False",
                               "Blink True",
                               "Blink False",
                               "Off"};
    QCOMPARE(itemsOf(m_form->ledgreen), ledModes);
    QCOMPARE(itemsOf(m_form->ledred), ledModes);
    QCOMPARE(itemsOf(m_form->mmcfunction),
             (QStringList{"Stop", "Play", "Deferred Play", "Fast Forward", "Rewind", "Punch In",
                          "Punch Out", "Pause"}));
    // The source menu is checked by count and three sampled entries rather than in full.
    QCOMPARE(m_form->source->count(), 60);
    QCOMPARE(m_form->source->itemText(17), QStringLiteral("Delta Trig"));
    QCOMPARE(m_form->source->itemText(36), QStringLiteral("Key 0 Pressed"));
    QCOMPARE(m_form->source->itemText(59), QStringLiteral("OSC H"));
    // The table and destination menus are checked only by their sizes.
    QCOMPARE(itemsOf(m_form->table).size(), 10);
    QCOMPARE(itemsOf(m_form->destination).size(), 13);
    QCOMPARE(m_form->initmode->currentIndex(), 0);

    // All nine port menus must carry the same two entries and the same display settings.
    const QList<QComboBox *> ports{m_form->notedevice, m_form->notelivedevice,   m_form->controldevice,
                                   m_form->bankdevice, m_form->programdevice,    m_form->benddevice,
                                   m_form->mmcdevice,  m_form->aftertouchdevice, m_form->polydevice};
    for (QComboBox *port : ports) {
        QCOMPARE(itemsOf(port), (QStringList{"Trevasko Expander", "TRCOM Port 1"}));
        QCOMPARE(port->maxVisibleItems(), 16);
        QCOMPARE(port->minimumContentsLength(), 100);
        QCOMPARE(port->iconSize(), QSize(8, 8));
    }

    // gain is a double spin box with two decimals, unlike the integer boxes checked in
    // numberBoxes.
    QCOMPARE(m_form->gain->metaObject()->className(), "QDoubleSpinBox");
    QCOMPARE(m_form->gain->decimals(), 2);
    QCOMPARE(m_form->gain->minimum(), -127.0);
    QCOMPARE(m_form->gain->maximum(), 127.0);
    QCOMPARE(m_form->gain->singleStep(), 1.0);
    QVERIFY(!m_form->enable->isTristate());
    QCOMPARE(m_form->oscroute->metaObject()->className(), "QLineEdit");
    // 32767 is the default QLineEdit maxLength, so this asserts that no limit was set.
    QCOMPARE(m_form->oscroute->maxLength(), 32767);
}

void TestModlineForm::pagesFollowTheDestinationMenu()
{
    // Page i serves destination i of the destination vocabulary.
    const QList<QPair<QString, QStringList>> pages{
        {"noneDeviceView", {}},
        {"noteSetDeviceView", {"notenumber", "notevelocity", "notechannel", "notedevice"}},
        {"noteLiveDeviceView",
         {"notelivenumber", "notelivevelocity", "notelivechannel", "notelivedevice"}},
        {"controlDeviceView", {"cc", "controlchannel", "controldevice"}},
        {"bankDeviceView", {"bankmsb", "bankchannel", "bankdevice"}},
        {"programDeviceView", {"programchannel", "programdevice"}},
        {"bendDeviceView", {"bendchannel", "benddevice"}},
        {"mmcDeviceView", {"mmcdeviceid", "mmcfunction", "mmcdevice"}},
        {"oscDeviceView", {"oscroute"}},
        {"aftertouchDeviceView", {"aftertouchchannel", "aftertouchdevice"}},
        {"polyDeviceView", {"polynote", "polychannel", "polydevice"}},
    };
    // The views stack and the labels stack must have the same page count, since callers switch
    // both to the same index.
    QCOMPARE(m_form->deviceViews->count(), pages.size());
    QCOMPARE(m_form->deviceViewLabels->count(), pages.size());
    for (int i = 0; i < pages.size(); ++i) {
        QWidget *page = m_form->deviceViews->widget(i);
        QCOMPARE(page->objectName(), pages.at(i).first);
        // Only direct widget children are compared, sorted so creation order does not matter. The
        // "none" page must have no widget children at all.
        QStringList names = childNames(page);
        names.sort();
        QStringList expected = pages.at(i).second;
        expected.sort();
        QCOMPARE(names, expected);
        // The caption pages are checked only by a name ending in "Label".
        QVERIFY(m_form->deviceViewLabels->widget(i)->objectName().endsWith(QLatin1String("Label")));
    }
}

void TestModlineForm::captions()
{
    // The numbered labels are identified here only by the text they show.
    QCOMPARE(m_form->label_13->text(), QStringLiteral("Mode"));
    QCOMPARE(m_form->label_42->text(), QStringLiteral("Smooth"));
    QCOMPARE(m_form->label_45->text(), QStringLiteral("Message Type"));
    QCOMPARE(m_form->label_46->text(), QStringLiteral("Green LED"));
    QCOMPARE(m_form->label_47->text(), QStringLiteral("Red LED"));
    QCOMPARE(m_form->label_15->text(), QStringLiteral("CC#"));
    QCOMPARE(m_form->label_21->text(), QStringLiteral("Output Prefix"));
    QCOMPARE(m_form->label_21->alignment(), Qt::AlignCenter);
    QCOMPARE(m_form->label_26->text(), QStringLiteral("Function"));
    QCOMPARE(m_form->instanceLabel->text(), QStringLiteral("#"));
    // Three labels are checked together as one concatenated string.
    QCOMPARE(m_form->label->text() + m_form->label_2->text() + m_form->label_3->text(),
             QStringLiteral("x+="));
    // Both switches carry no text of their own.
    QCOMPARE(m_form->enable->text(), QString());
    QCOMPARE(m_form->modlinedisplayenable->text(), QString());
}

void TestModlineForm::previewsAndDecorations()
{
    // Both previews are read-only and take no focus, which keeps them out of the Tab order that
    // tabOrder expects.
    for (QSpinBox *preview : {m_form->result, m_form->outputvalue}) {
        QVERIFY(preview->isReadOnly());
        QCOMPARE(preview->focusPolicy(), Qt::NoFocus);
    }
    QVERIFY(!m_form->raw->isReadOnly());
    // notelivenumber is read-only but still focusable; it appears in tabOrder's expected chain.
    QVERIFY(m_form->notelivenumber->isReadOnly());
    QVERIFY(!m_form->hide_border_bleed->isEnabled());
    // The number label lies below the visible 42 pixels.
    QVERIFY(m_form->instanceLabel->geometry().top() >= 42);
    // The border label covers everything else in the row.
    QCOMPARE(container->children().last(), m_form->hide_border_bleed);
}

// Follows nextInFocusChain from enable until it wraps back to enable. Only names in the expected
// list are kept, so unnamed widgets, labels and containers in the chain are ignored. No shown
// window is needed, and widgets on hidden pages are still listed.
void TestModlineForm::tabOrder()
{
    // Tab runs along the row, through the pages' boxes, to the LED menus and
    // the display switch (the previews take no focus).
    const QStringList expected{"enable",
                               "initmode",
                               "initvalue",
                               "source",
                               "raw",
                               "gain",
                               "offset",
                               "table",
                               "min",
                               "max",
                               "slew",
                               "delay",
                               "destination",
                               "polynote",
                               "notenumber",
                               "notelivenumber",
                               "notevelocity",
                               "notelivevelocity",
                               "cc",
                               "bankmsb",
                               "mmcdeviceid",
                               "mmcfunction",
                               "oscroute",
                               "notechannel",
                               "notelivechannel",
                               "controlchannel",
                               "programchannel",
                               "bankchannel",
                               "bendchannel",
                               "polychannel",
                               "aftertouchchannel",
                               "notedevice",
                               "notelivedevice",
                               "controldevice",
                               "bankdevice",
                               "programdevice",
                               "benddevice",
                               "mmcdevice",
                               "aftertouchdevice",
                               "polydevice",
                               "ledgreen",
                               "ledred",
                               "modlinedisplayenable"};
    QStringList chain;
    QWidget *widget = m_form->enable;
    // A do-while records enable itself before stepping on; the loop stops when the circular chain
    // returns to enable.
    do {
        if (expected.contains(widget->objectName()))
            chain << widget->objectName();
        widget = widget->nextInFocusChain();
    } while (widget != m_form->enable);
    // QCOMPARE on the lists checks order as well as membership.
    QCOMPARE(chain, expected);
}

void TestModlineForm::styleSheetLoaderReadsEverySheet()
{
    StyleSheets sheets;
    QCOMPARE(sheets.modlineEnableSheets.size(), 6);
    QCOMPARE(sheets.openWindowSheets.size(), 10);
    // n runs from 1 to 6 and indexes the list at n - 1. For example, n = 4 reads entry 3, which
    // must name modline_enable4_toggle_on.png and modline_enable4_toggle_off.png.
    for (int n = 1; n <= 6; ++n) {
        const QString sheet = sheets.modlineEnableSheets.at(n - 1);
        QVERIFY(sheet.contains(QStringLiteral("modline_enable%1_toggle_on.png").arg(n)));
        QVERIFY(sheet.contains(QStringLiteral("modline_enable%1_toggle_off.png").arg(n)));
    }
    // Entry 9, the tenth open-window sheet, names the tenth key's active image.
    QVERIFY(sheets.openWindowSheets.at(9).contains(QLatin1String("openkeywindow10_active.png")));
    QVERIFY(sheets.boxSelectedSheet.contains(QLatin1String("rgb(120, 120, 120)")));
    QVERIFY(sheets.boxNotSelectedSheet.contains(QLatin1String("rgb(60, 60, 60)")));
    // A resource path that does not exist reads as an empty string.
    QCOMPARE(StyleSheets::readSheet(QStringLiteral(":/resources/no_such.qss")), QString());
}

void TestModlineForm::sheetsParseWithoutWarnings()
{
    // The capture is created before any widget or sheet exists, so everything below runs while it
    // is in place.
    LogCapture warnings;
    QWidget window;
    window.resize(1200, 200);
    auto *row = new QWidget(&window);
    Ui_modlineForm shown;
    shown.setupUi(row);
    StyleSheets sheets;
    QList<QWidget *> extras;
    for (int n = 0; n < 6; ++n) {
        auto *toggle = new QCheckBox(&window);
        toggle->setGeometry(20 * n, 60, 20, 25);
        // n % 2 alternates the toggles: n = 0 is unchecked and n = 1 is checked. The six enable
        // sheets are therefore drawn in mixed states.
        toggle->setChecked(n % 2);
        toggle->setStyleSheet(sheets.modlineEnableSheets.at(n));
    }
    for (int k = 0; k < 10; ++k) {
        auto *button = new QToolButton(&window);
        button->setGeometry(40 * k, 100, 38, 38);
        button->setStyleSheet(sheets.openWindowSheets.at(k));
    }
    for (const QString &sheet : {sheets.boxSelectedSheet, sheets.boxNotSelectedSheet}) {
        auto *frame = new QFrame(&window);
        frame->setGeometry(420, 100, 80, 60);
        frame->setStyleSheet(sheet);
        // A child tool button inside each frame gives the box sheets a widget to style within it.
        new QToolButton(frame);
    }
    window.show();
    // The window must be exposed before grab() so polishing and painting actually run.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Every stack page and combo box list gets its sheets applied too.
    for (int i = 0; i < Ui_modlineForm::kPageCount; ++i) {
        shown.deviceViews->setCurrentIndex(i);
        shown.deviceViewLabels->setCurrentIndex(i);
        window.grab();
    }
    // Joining the warnings and comparing them with an empty string makes a failure print every
    // warning's text.
    QCOMPARE(warnings.qtWarnings().join(QLatin1Char('\n')), QString());
}

void TestModlineForm::everyImageTheSheetsNameExists()
{
    // Group 1 takes the path between the parentheses without surrounding spaces. For example,
    // "url( :/resources/a.png )" yields ":/resources/a.png". The pattern is static, so it is
    // compiled once.
    static const QRegularExpression url(QStringLiteral("url\\(\\s*([^)\\s]+)\\s*\\)"));
    // A set counts an image named by several sheets only once.
    QSet<QString> images;
    for (const QString &sheet : allSheets()) {
        for (const QRegularExpressionMatch &match : url.globalMatch(sheet))
            images.insert(match.captured(1));
    }
    // Enable badges (12), key badges (20), radio (2), arrows (2).
    QCOMPARE(images.size(), 36);
    for (const QString &image : std::as_const(images)) {
        // QVERIFY2 prints the offending path when a check fails.
        QVERIFY2(image.startsWith(QLatin1String(":/resources/")), qPrintable(image));
        QVERIFY2(!QImage(image).isNull(), qPrintable(image));
    }
    // Beyond existing, two images are also checked for their pixel sizes.
    QCOMPARE(QImage(QStringLiteral(":/resources/openkeywindow10_active.png")).size(),
             QSize(38, 38));
    QCOMPARE(QImage(QStringLiteral(":/resources/modline_enable4_toggle_on.png")).width(), 17);
}

QTEST_MAIN(TestModlineForm)
#include "tst_modlineform.moc"
