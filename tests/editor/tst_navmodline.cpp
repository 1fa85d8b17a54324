// The nav pad's rows against a real preset library: their form, storing
// edits under "nav_modline%1_" names, recalling presets, the init value,
// deletion, the display radios and the hosted chain they feed.

#include "NavRig.h"

#include "editor/ModlineForm.h"

#include "MenuItems.h"

#include <QImage>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <functional>

namespace {

// Row 2 sends CC 7 on "Trevasko Share" for "Nav Y".
QVariantMap ccRow(int row)
{
    return {{navEntry(row, "enable"), true},
            {navEntry(row, "source"), "Nav Y"},
            {navEntry(row, "gain"), 1.0},
            {navEntry(row, "table"), "Linear"},
            {navEntry(row, "min"), 0},
            {navEntry(row, "max"), 127},
            {navEntry(row, "destination"), "CC"},
            {navEntry(row, "cc"), 7},
            {navEntry(row, "channel"), 1},
            {navEntry(row, "device"), "Trevasko Share"},
            {QStringLiteral("nav_modlinemode"), 0}};
}

} // namespace

class TestNavModline : public QObject
{
    Q_OBJECT

private slots:
    void init() { registerMidiMetaTypes(); }

    void form();
    void formSheetsAndImages();
    void construction();
    void editsStoreOneEntryEach();
    void recallRoundTripsInEitherMode();
    void initValueFiresOncePerPreset();
    void deletedRowGoesQuietAtOnce();
    void displayRadiosFeedTheNavDisplay();
    void modeSwitchRefillsMenusAndStoresNothing();
};

void TestNavModline::form()
{
    QWidget container;
    Ui_navModlineForm f;
    f.setupUi(&container);
    QCOMPARE(container.objectName(), QStringLiteral("navModlineForm"));
    QCOMPARE(container.size(), QSize(967, 42));

    // The strip lies 2 pixels right of and 1 above a key row's; the panel
    // over the pages' right end does not move; no LED columns.
    QCOMPARE(f.enable->geometry(), QRect(4, 16, 20, 25));
    QCOMPARE(f.source->geometry(), QRect(99, 18, 97, 18));
    QCOMPARE(f.deviceViews->geometry(), QRect(688, 18, 244, 18));
    QCOMPARE(f.deviceViewLabels->geometry(), QRect(697, 1, 198, 18));
    QCOMPARE(f.label_45->geometry(), QRect(608, 1, 77, 16));
    QCOMPARE(f.label_4->geometry(), QRect(914, 0, 20, 42));
    QCOMPARE(f.modlinedisplayenable->geometry(), QRect(944, 18, 20, 20));
    QVERIFY(!container.findChild<QComboBox *>(QStringLiteral("ledgreen")));

    QCOMPARE(itemsOf(f.source), MenuVocabularies::hostedNavSources());
    QCOMPARE(itemsOf(f.table),
             (QStringList{"Lin", "Sin", "Cos", "Exp", "Log", "Custom", "Toggle"}));
    QCOMPARE(f.destination->count(), 13);
    QCOMPARE(itemsOf(f.notedevice), (QStringList{"Trevasko Expander", "TRCOM Port 1"}));
    QCOMPARE(f.deviceViews->currentIndex(), 1);
    QCOMPARE(f.deviceViewLabels->currentIndex(), 10);

    for (const auto &[box, low, high] :
         {std::tuple{f.offset, -127, 127}, std::tuple{f.slew, 0, 5000},
          std::tuple{f.delay, 0, 5000}, std::tuple{f.raw, 0, 127}, std::tuple{f.polychannel, 0, 16},
          std::tuple{f.initvalue, 0, 127}}) {
        QCOMPARE(box->minimum(), low);
        QCOMPARE(box->maximum(), high);
        QCOMPARE(box->buttonSymbols(), QAbstractSpinBox::NoButtons);
    }
    QCOMPARE(f.gain->decimals(), 2);
    QCOMPARE(f.gain->singleStep(), 1.0);
    QVERIFY(f.result->isReadOnly() && f.outputvalue->isReadOnly() && !f.raw->isReadOnly());
    QVERIFY(f.instanceLabel->geometry().top() >= 42);

    // Tab runs along the strip to the display switch, then page by page,
    // once every page is set up.
    f.buildEveryOutputPart();
    auto nextStop = [](QWidget *widget) {
        do
            widget = widget->nextInFocusChain();
        while (widget->focusPolicy() == Qt::NoFocus);
        return widget;
    };
    QCOMPARE(nextStop(f.destination), f.modlinedisplayenable);
    QCOMPARE(nextStop(f.modlinedisplayenable), f.notenumber);
    QCOMPARE(nextStop(f.notedevice), f.notelivenumber);
}

void TestNavModline::formSheetsAndImages()
{
    QWidget window;
    window.resize(1000, 60);
    auto *row = new QWidget(&window);
    Ui_navModlineForm f;
    f.setupUi(row);
    QVERIFY(row->styleSheet().contains(QLatin1String("rgb(25, 25, 25)")));
    QVERIFY(f.raw->styleSheet().contains(QLatin1String("rgba(236, 0, 140, 90)")));
    QCOMPARE(f.initvalue->styleSheet(), QString());

    static const QRegularExpression url(QStringLiteral("url\\(\\s*([^)\\s]+)\\s*\\)"));
    int images = 0;
    for (QWidget *widget : row->findChildren<QWidget *>()) {
        for (const QRegularExpressionMatch &match : url.globalMatch(widget->styleSheet())) {
            QVERIFY2(!QImage(match.captured(1)).isNull(), qPrintable(match.captured(1)));
            ++images;
        }
    }
    QVERIFY(images > 0);
}

void TestNavModline::construction()
{
    NavRig rig({navPreset("A")});
    for (int m = 0; m < 6; ++m) {
        NavModline *row = rig.nav.modline(m);
        QCOMPARE(row->form().instanceLabel->text(), QString::number(m + 1));
        QVERIFY(row->form().enable->styleSheet().contains(
            QStringLiteral("modline_enable%1_toggle_on").arg(m + 1)));
        QCOMPARE(row->objectName(), QString());
        QCOMPARE(row->chain().keyIndex(), -1);
        QCOMPARE(row->entryName(QStringLiteral("gain")), navEntry(m + 1, "gain"));
    }
    QCOMPARE(rig.nav.modline(0)->form().deviceViews->currentIndex(), 0);
}

void TestNavModline::editsStoreOneEntryEach()
{
    NavRig rig({navPreset("A")});
    NavModline *row = rig.nav.modline(2);
    const Ui_navModlineForm &f = row->form();
    QSignalSpy stores(&row->front(), &ModlineRowFront::signalStoreValue);
    QSignalSpy checks(&rig.library.library, &PresetInterface::signalPresetDirty);

    struct Edit
    {
        std::function<void()> act;
        const char *field;
        QVariant value;
    };
    const QList<Edit> edits{
        {[&] { f.gain->setValue(0.5); }, "gain", 0.5},
        {[&] { f.bankmsb->setValue(5); }, "bankmsb", 5},
        {[&] { f.controlchannel->setValue(9); }, "channel", 9},
        // The live velocity mirrors the stored one: one store.
        {[&] { f.notelivevelocity->setValue(80); }, "velocity", 80},
        {[&] { f.initmode->setCurrentText(QStringLiteral("Always")); }, "initmode", "Always"},
        {[&] { f.destination->setCurrentText(QStringLiteral("Y Inc Set")); }, "destination",
         "Y Inc Set"},
        {[&] { f.source->setCurrentText(QStringLiteral("Nav S Trig Dbl")); }, "source",
         "Nav S Trig Dbl"},
        {[&] { f.polydevice->setCurrentText(QStringLiteral("Trevasko Share")); }, "device",
         "Trevasko Share"},
    };
    for (const Edit &edit : edits) {
        stores.clear();
        checks.clear();
        edit.act();
        QVERIFY2(stores.count() == 1, edit.field);
        QCOMPARE(stores.last(), (QVariantList{navEntry(3, edit.field), edit.value, -1}));
        QCOMPARE(checks.count(), 1);
        QCOMPARE(rig.working(navEntry(3, edit.field)), edit.value);
    }
    QCOMPARE(f.notevelocity->value(), 80);
    // "Y Inc Set" has no page of its own.
    QCOMPARE(f.deviceViews->currentIndex(), 0);
    QCOMPARE(row->chain().transformValues().source, QStringLiteral("Nav S Trig Dbl"));

    // The previews store nothing and leave the preset as it is.
    rig.library.library.slotStoreValue(QStringLiteral("preset_name"), "A", -1);
    stores.clear();
    f.raw->setValue(50);
    f.outputvalue->setValue(60);
    QCOMPARE(stores.count(), 0);

    // In standalone mode a nav row stores its delay, not its init fields.
    rig.applyMode(QStringLiteral("standalone"));
    f.delay->setValue(300);
    QCOMPARE(stores.last(), (QVariantList{navEntry(3, "delay"), 300, -1}));
    f.initvalue->setValue(9);
    QCOMPARE(stores.last().at(0).toString(), navEntry(3, "delay"));
}

void TestNavModline::recallRoundTripsInEitherMode()
{
    const QVariantMap a{{navEntry(1, "initvalue"), 99},
                        {navEntry(1, "initmode"), "Once"},
                        {navEntry(1, "delay"), 250},
                        {navEntry(1, "gain"), -1.25},
                        {navEntry(1, "source"), "Nav Y Decade"},
                        {navEntry(1, "destination"), "MMC"},
                        {navEntry(1, "mmcfunction"), "Pause"},
                        {navEntry(1, "channel"), 9},
                        {navEntry(1, "device"), "Trevasko Share"},
                        {navEntry(2, "source"), "Pressure Live"}};
    NavRig rig({navPreset("A", a), navPreset("B")});
    const Ui_navModlineForm &f = rig.nav.modline(0)->form();
    QSignalSpy stores(&rig.nav.modline(0)->front(), &ModlineRowFront::signalStoreValue);
    rig.recall(1);
    rig.recall(0);
    QCOMPARE(stores.count(), 0);
    QVERIFY(!rig.library.isDirty());
    QCOMPARE(f.gain->value(), -1.25);
    QCOMPARE(f.source->currentText(), QStringLiteral("Nav Y Decade"));
    QCOMPARE(f.deviceViews->currentWidget(), f.mmcDeviceView);
    for (QSpinBox *channel : rig.nav.modline(0)->widgets().channelBoxes())
        QCOMPARE(channel->value(), 9);
    for (QComboBox *port : rig.nav.modline(0)->widgets().portMenus())
        QCOMPARE(port->currentText(), QStringLiteral("Trevasko Share"));
    // A key source is no nav source: the menu is left empty.
    QCOMPARE(rig.nav.modline(1)->form().source->currentIndex(), -1);

    // Standalone recalls the init fields and the delay too (they show
    // disabled), and the stored port when it is offered.
    rig.applyMode(QStringLiteral("standalone"));
    rig.recall(1);
    rig.recall(0);
    QVERIFY(!f.initvalue->isEnabled() && !f.initmode->isEnabled() && !f.delay->isEnabled());
    QCOMPARE(f.initvalue->value(), 99);
    QCOMPARE(f.initmode->currentText(), QStringLiteral("Once"));
    QCOMPARE(f.delay->value(), 250);
    QCOMPARE(f.mmcdevice->currentIndex(), -1);

    // A preset without the row's entries leaves it off, at 0 and empty.
    rig.library.library.workingLibrary[LibraryFixture::presetString(1)] =
        QVariantMap{{QStringLiteral("preset_name"), QStringLiteral("B")}};
    rig.recall(1);
    QVERIFY(!f.enable->isChecked());
    QCOMPARE(f.gain->value(), 0.0);
    QCOMPARE(f.delay->value(), 0);
    QCOMPARE(f.table->currentIndex(), -1);
    QCOMPARE(f.destination->currentIndex(), -1);
}

void TestNavModline::initValueFiresOncePerPreset()
{
    QVariantMap once = ccRow(2);
    once.insert(navEntry(2, "initmode"), "Once");
    once.insert(navEntry(2, "initvalue"), 64);
    QVariantMap always = once;
    always.insert(navEntry(2, "initmode"), "Always");
    NavRig rig({navPreset("A", once), navPreset("B"), navPreset("C", always)});
    QCOMPARE(rig.log.take(), QStringList{"Trevasko Share: B0 07 40"});
    rig.recall(1);
    rig.recall(0);
    QCOMPARE(rig.log.take(), QStringList());
    rig.recall(2);
    rig.recall(2);
    QCOMPARE(rig.log.take().size(), 2);
    rig.applyMode(QStringLiteral("standalone"));
    rig.recall(2);
    QCOMPARE(rig.log.take(), QStringList());
}

void TestNavModline::deletedRowGoesQuietAtOnce()
{
    QVariantMap rows = ccRow(4);
    rows.insert(navEntry(3, "enable"), true);
    NavRig rig({navPreset("A", rows)});
    NavKey &nav = rig.nav;
    NavModline *row = nav.modline(3);
    rig.tap(NavDataCooker::North); // "Nav Y" steps to 1
    QCOMPARE(rig.log.take(), QStringList{"Trevasko Share: B0 07 01"});

    // The delete button hides row 4, which stores its enable flag off and
    // sends nothing from then on, without waiting for an edit or a recall.
    nav.windowForm().deletemodline->click();
    QVERIFY(!row->chain().transformValues().enabled);
    QCOMPARE(rig.working(navEntry(4, "enable")), QVariant(false));
    row->chain().slotTransformSource(9, 3, QStringLiteral("Nav Y"));
    QCOMPARE(rig.log.take(), QStringList());
    QCOMPARE(row->chain().lastRaw(), 9);
}

void TestNavModline::displayRadiosFeedTheNavDisplay()
{
    QVariantMap rows = ccRow(2);
    rows.insert(navEntry(5, "displaylinked"), true);
    rows.insert(QStringLiteral("nav_displaymode"), "Immed Param");
    rows.insert(QStringLiteral("nav_prefix"), "Y");
    NavRig rig({navPreset("A", rows), navPreset("B")});
    NavKey &nav = rig.nav;
    QVERIFY(nav.modline(4)->displayRadio()->isChecked());

    // Checking row 2's radio unchecks row 5's through the group: each
    // stores its own link.
    QSignalSpy row2(&nav.modline(1)->front(), &ModlineRowFront::signalStoreValue);
    QSignalSpy row5(&nav.modline(4)->front(), &ModlineRowFront::signalStoreValue);
    nav.modline(1)->displayRadio()->click();
    QCOMPARE(row5.last(), (QVariantList{navEntry(5, "displaylinked"), false, -1}));
    QCOMPARE(row2.last(), (QVariantList{navEntry(2, "displaylinked"), true, -1}));

    // Row 2's output reaches the nav display behind the prefix.
    nav.engine().alphaNumManager().setParamDisplayOpen(true);
    rig.takeShown();
    nav.modline(1)->chain().slotTransformSource(42, 1, QStringLiteral("Nav Y"));
    QCOMPARE(rig.takeShown(), QStringList{"Y 42"});

    // Recalls set the radios exactly as the preset says and store nothing.
    row2.clear();
    row5.clear();
    rig.recall(1);
    for (int m = 0; m < 6; ++m)
        QVERIFY(!nav.modline(m)->displayRadio()->isChecked());
    rig.recall(0);
    QVERIFY(nav.modline(1)->displayRadio()->isChecked());
    QCOMPARE(row2.count() + row5.count(), 0);
}

void TestNavModline::modeSwitchRefillsMenusAndStoresNothing()
{
    NavRig rig({navPreset("A", ccRow(1))});
    const Ui_navModlineForm &f = rig.nav.modline(0)->form();
    QSignalSpy stores(&rig.nav.modline(0)->front(), &ModlineRowFront::signalStoreValue);
    rig.applyMode(QStringLiteral("standalone"));
    QCOMPARE(itemsOf(f.source), MenuVocabularies::standaloneNavSources());
    // The refilled menus show what they showed where the mode offers it;
    // standalone has no "Nav Y", so the source shows nothing rather than
    // another source.
    QCOMPARE(f.source->currentIndex(), -1);
    QCOMPARE(f.table->currentText(), QStringLiteral("Linear"));
    QCOMPARE(f.destination->currentText(), QStringLiteral("CC"));
    QCOMPARE(f.deviceViews->currentIndex(), f.destination->currentIndex());
    QCOMPARE(itemsOf(f.notedevice), (QStringList{"TRCOM PORT 1", "Trevasko Expander"}));
    QCOMPARE(stores.count(), 0);
    // The chain keeps what it cached last until the next edit or recall.
    QCOMPARE(rig.nav.modline(0)->chain().transformValues().source, QStringLiteral("Nav Y"));
}

QTEST_MAIN(TestNavModline)
#include "tst_navmodline.moc"
