// The nav pad against a real preset library: its box and window, storing
// and recalling its header, modline and program change mode with the
// program counter on the display and in the keys' sources, the rows shown
// and the window's size, and its runtime state across presets.

#include "FieldWalk.h"
#include "MenuItems.h"
#include "NavRig.h"
#include "RestyleCount.h"

#include "hosted/DataCooker.h"

#include <QGuiApplication>
#include <QImage>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <functional>

namespace {

// Builds the pad's header entries: pad mode (0 for modline, 1 for program change in these tests)
// and the program counter's minimum, maximum and wrap. The defaults are 0 to 12 without wrap.
QVariantMap navHeader(int padMode, int min = 0, int max = 12, bool wrap = false)
{
    return {{QStringLiteral("nav_modlinemode"), padMode},
            {QStringLiteral("nav_counter_min"), min},
            {QStringLiteral("nav_counter_max"), max},
            {QStringLiteral("nav_counter_wrap"), wrap}};
}

} // namespace

class TestNavKey : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function.
    void init() { registerMidiMetaTypes(); }

    void construction();
    void rowsNeverRecalledShowEachMenusFirstItem();
    void forms();
    void formSheetsParseAndNameImagesThatExist();
    void headerEditsStoreOneEntry();
    void everyFieldEditIsWrittenOnceIntoTheEngine();
    void recallRoundTripsAndStoresNothing();
    void standaloneLeavesTheCounterAlone();
    void programChangeModeCoversTheRows();
    void programChangeModeEndsTheRowsNotes();
    void programCounterText_data();
    void programCounterText();
    void programCounterStepsShowsAndReachesTheKeys_data();
    void programCounterStepsShowsAndReachesTheKeys();
    void rowsShownForEachPattern_data();
    void rowsShownForEachPattern();
    void addAndDeleteRows();
    void runtimeStateAcrossPresets();
};

void TestNavKey::construction()
{
    QWidget mainWindow;
    mainWindow.resize(690, 279);
    ManualTimerService time;
    const EngineServices services{&time, &WorkerHosting::inlineHosting()};
    NavEngine engine(services);
    NavKey nav(engine, services, &mainWindow);

    // The box is placed against the main window's bottom right. 579 + 101 = 680 leaves 10 px to
    // the 690 edge, and 204 + 64 = 268 leaves 11 px to the 279 edge.
    QCOMPARE(nav.geometry(), QRect(579, 204, 101, 64));
    QCOMPARE(nav.navBox()->size(), QSize(101, 64));
    QWidget *window = nav.navWindow();
    QVERIFY(window->isWindow());
    QVERIFY(window->isHidden());
    QCOMPARE(window->size(), QSize(935, 410));
    QCOMPARE(window->minimumSize(), window->maximumSize());
    QCOMPARE(window->windowTitle(), QStringLiteral("Nav Pad Modulation"));
    const Qt::WindowFlags flags = window->windowFlags();
    QVERIFY(flags.testFlag(Qt::Tool) && flags.testFlag(Qt::WindowStaysOnTopHint) &&
            flags.testFlag(Qt::WindowCloseButtonHint));
    const int available = QGuiApplication::primaryScreen()->availableGeometry().height();
    // The window opens at x 170, 150 px below the middle of the primary screen's available height.
    QCOMPARE(window->pos(), QPoint(170, available / 2 + 150));

    // All six rows, one under another, until a recall says otherwise.
    QCOMPARE(nav.shownModlines(), 6);
    for (int m = 0; m < 6; ++m) {
        QCOMPARE(nav.modline(m)->parentWidget(), window);
        // Rows start at y 98 and step by 47. With a height of 42 this leaves 5 px between rows,
        // and row 6 starts at 98 + 5 × 47 = 333.
        QCOMPARE(nav.modline(m)->geometry(), QRect(9, 98 + 47 * m, 967, 42));
        QVERIFY(!nav.modline(m)->isHidden());
        // Each row's display radio has its row index as its id in the exclusive group.
        QCOMPARE(nav.displayRadioGroup().id(nav.modline(m)->displayRadio()), m);
    }
    QVERIFY(nav.displayRadioGroup().exclusive());
    QCOMPARE(nav.engine().alphaNumManager().displayKeyIndex(), 0);
    QCOMPARE(nav.engine().counter(), 0);
    QVERIFY(nav.modlineCover()->isHidden());

    mainWindow.show();
    // The box's button opens the hidden tool window once the main window is shown.
    QTest::mouseClick(nav.boxForm().openNavWindow, Qt::LeftButton);
    QVERIFY(window->isVisible());
}

// A row given its menus but no recall shows each menu's first item, as a
// menu filled with no choice does, and its chain holds them; another mode's
// menus, given to the built rows, keep them.
void TestNavKey::rowsNeverRecalledShowEachMenusFirstItem()
{
    ManualTimerService time;
    const EngineServices services{&time, &WorkerHosting::inlineHosting()};
    NavEngine engine(services);
    NavKey nav(engine, services);
    using V = MenuVocabularies;
    // Returns the source, table and destination menus' texts, followed by the same three values as
    // held in the row's transform chain. The two halves must agree.
    const auto firstItems = [&](int m) {
        const Ui_navModlineForm &f = nav.modline(m)->form();
        const ModlineTransformValues &chain = engine.chain(m).settings().transform;
        return QStringList{f.source->currentText(), f.table->currentText(),
                           f.destination->currentText(), chain.source, chain.table,
                           chain.destination};
    };
    const QStringList none{"None", "Linear", "None", "None", "Linear", "None"};

    // The rows are given hosted menus first and standalone menus second. A row never recalled must
    // keep showing first items through both.
    engine.setMode(QStringLiteral("hosted"));
    engine.setRowMenus(V::hostedNavSources(), V::hostedDestinations(), V::hostedNavTables());
    QCOMPARE(firstItems(0), none);
    QCOMPARE(firstItems(5), none);
    engine.setMode(QStringLiteral("standalone"));
    engine.setRowMenus(V::standaloneNavSources(), V::standaloneDestinations(),
                       V::standaloneTables());
    QCOMPARE(firstItems(3), none);
}

void TestNavKey::forms()
{
    ManualTimerService time;
    const EngineServices services{&time, &WorkerHosting::inlineHosting()};
    NavEngine engine(services);
    NavKey nav(engine, services);
    const Ui_navBoxForm &box = nav.boxForm();
    const Ui_navKeyWindowForm &w = nav.windowForm();

    // Names are cut to four characters, the prefix to two.
    box.keyName->setText(QStringLiteral("NAVPAD"));
    QCOMPARE(box.keyName->text(), QStringLiteral("NAVP"));
    w.keyname->setText(QStringLiteral("ABCDEF"));
    QCOMPARE(w.keyname->text(), QStringLiteral("ABCD"));
    w.displayprefix->setText(QStringLiteral("XYZ"));
    QCOMPARE(w.displayprefix->text(), QStringLiteral("XY"));

    // The counter's maximum is a decade of programs: 0 to 12.
    for (const auto &[spin, value, shown] :
         {std::tuple{w.counterMax, 20, 12}, std::tuple{w.counterMax, -3, 0},
          std::tuple{w.counterMin, 200, 127}, std::tuple{w.counterMin, -1, 0}}) {
        spin->setValue(value);
        QCOMPARE(spin->value(), shown);
    }

    const QStringList modes = itemsOf(w.leddisplaymode);
    QCOMPARE(modes, (QStringList{"None", "Always", "Once", "Initial/Return", "Immed Param"}));
    // QComboBox::findText matches exactly and case-sensitively by default, so the lower-case
    // "none" is not an item.
    QCOMPARE(w.leddisplaymode->findText(QStringLiteral("none")), -1);
    // Both radio labels start with a space.
    QCOMPARE(w.navpadmode_modline->text(), QStringLiteral(" modline"));
    QCOMPARE(w.navpadmode_programchange->text(), QStringLiteral(" program change"));
    QVERIFY(!w.navpadmode_modline->isChecked() && !w.navpadmode_programchange->isChecked());
    // The add button's y of 380 is the six-row height of 410 minus 30.
    QCOMPARE(w.addmodline->geometry(), QRect(9, 380, 22, 22));
    QCOMPARE(box.openNavWindow->toolTip(), QStringLiteral("Open this key's modulation window."));
}

void TestNavKey::formSheetsParseAndNameImagesThatExist()
{
    QStringList warnings;
    // A message handler must be a plain function pointer, so the lambda cannot capture anything.
    // It reaches the warnings list through this static pointer instead.
    static QStringList *sink = nullptr;
    sink = &warnings;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
            // Collects warnings, criticals and fatals, except lines that mention "plugin".
            if (type != QtDebugMsg && type != QtInfoMsg && !text.contains(QLatin1String("plugin")))
                sink->append(text);
        });

    QWidget mainWindow;
    mainWindow.resize(690, 279);
    ManualTimerService time;
    const EngineServices services{&time, &WorkerHosting::inlineHosting()};
    NavEngine engine(services);
    NavKey nav(engine, services, &mainWindow);
    mainWindow.show();
    // Shows the LED settings, opens the window and waits for it to be exposed, so each style sheet
    // gets applied.
    nav.windowForm().showLEDSettings->click();
    nav.slotOpenWindow();
    QVERIFY(QTest::qWaitForWindowExposed(nav.navWindow()));
    // Disabled counter fields take their dimmed look.
    engine.setMode(QStringLiteral("standalone"));
    // Grabbing renders both windows, so any style sheet warnings are raised before the old handler
    // returns.
    nav.navWindow()->grab();
    mainWindow.grab();
    // The previous handler is restored before comparing, so a failure is reported through the
    // normal output.
    qInstallMessageHandler(previous);
    QCOMPARE(warnings.join(QLatin1Char('\n')), QString());

    // Captures the argument of each url(...) in a style sheet, without surrounding whitespace.
    static const QRegularExpression url(QStringLiteral("url\\(\\s*([^)\\s]+)\\s*\\)"));
    QSet<QString> images;
    for (QWidget *widget : nav.findChildren<QWidget *>()) {
        for (const QRegularExpressionMatch &match : url.globalMatch(widget->styleSheet()))
            images.insert(match.captured(1));
    }
    for (const char *image :
         {":/resources/openkeywindowNav_active.png", ":/resources/radiobutton_pressed.png",
          ":/resources/checkbox_off_disabled.png",
          ":/resources/keyWindow_ledSettings_toggle_on.png"})
        QVERIFY2(images.contains(QLatin1String(image)), image);
    // Every image named in any sheet must load from the resources, not only the four required
    // ones.
    for (const QString &image : std::as_const(images))
        QVERIFY2(!QImage(image).isNull(), qPrintable(image));
    QVERIFY(nav.windowForm().counterMin->styleSheet().contains(QLatin1String(":disabled")));
}

// Every field of the pad's header, its mode radios and a nav row, edited as
// the user would: one store per edit (per keystroke) of the field's entry
// and type, each dirty checked, and the engine holds the stored value; a
// recall of the stored preset gives the engine the same.
void TestNavKey::everyFieldEditIsWrittenOnceIntoTheEngine()
{
    // Preset A holds every header entry and every row-2 entry with plain values, so each edit
    // below is a change. Preset B is in program change mode, so recalling it moves the engine away
    // from A.
    const QVariantMap baseline = merged(
        navHeader(0, 0, 5),
        {{"nav_name", "NAV"},
         {"nav_prefix", "Z"},
         {"nav_displaymode", "None"},
         {navEntry(2, "enable"), false},
         {navEntry(2, "initmode"), "None"},
         {navEntry(2, "initvalue"), 0},
         {navEntry(2, "source"), "None"},
         {navEntry(2, "gain"), 1.0},
         {navEntry(2, "offset"), 0},
         {navEntry(2, "table"), "Linear"},
         {navEntry(2, "min"), 0},
         {navEntry(2, "max"), 127},
         {navEntry(2, "slew"), 0},
         {navEntry(2, "delay"), 0},
         {navEntry(2, "destination"), "None"},
         {navEntry(2, "note"), 60},
         {navEntry(2, "velocity"), 100},
         {navEntry(2, "cc"), 1},
         {navEntry(2, "bankmsb"), 0},
         {navEntry(2, "mmcid"), 0},
         {navEntry(2, "mmcfunction"), "Stop"},
         {navEntry(2, "channel"), 1},
         {navEntry(2, "device"), "Trevasko Expander"},
         {navEntry(2, "oscroute"), ""},
         {navEntry(2, "displaylinked"), false}});
    NavRig rig({navPreset("A", baseline), navPreset("B", navHeader(1))});
    NavKey &nav = rig.nav;
    nav.navWindow()->show();
    const auto working = [&rig](const QString &entry) { return rig.working(entry); };
    PresetInterface *library = &rig.library.library;
    NavEngine &engine = nav.engine();

    // Each edit names the widget, the entry suffix joined to "nav_", and the value to set. The
    // lambda reads the engine's side: the pad mode as 1 or 0, and every other field through
    // headerEngineValue.
    walkFieldEdits(
        {{"keyName", "name", "Zq", 4},
         {"keyname", "name", "Ab", 3},
         {"displayprefix", "prefix", "Pq", 3},
         {"leddisplaymode", "displaymode", "Once"},
         {"counterMin", "counter_min", 2},
         {"counterMax", "counter_max", 9},
         {"counterWrap", "counter_wrap", true},
         {"navpadmode_programchange", "modlinemode", 1},
         {"navpadmode_modline", "modlinemode", 0}},
        &nav, &nav.front(), &ModlineOwnerFront::signalRecalled, QStringLiteral("nav_"), library,
        [&engine](const QString &field) {
            if (field == QLatin1String("modlinemode"))
                return QVariant(engine.isProgramChangeMode() ? 1 : 0);
            return headerEngineValue(engine, engine.counterLimits(), field);
        },
        working);
    // The last header edit clicked the modline radio, so the cooker is back in modline mode and
    // the cover is hidden.
    QCOMPARE(engine.navCooker().modlineMode(), QStringLiteral("modline"));
    QVERIFY(!nav.modlineCover()->isVisible());

    // Row index 1 is the second row, so its entries are written as navEntry(2, ...).
    NavModline *row = nav.modline(1);
    // Several widgets write the same entry: notenumber and polynote write "note", notevelocity and
    // notelivevelocity write "velocity", and polychannel and controlchannel write "channel".
    const QList<FieldEdit> rowEdits{
        {"enable", "enable", true},
        {"initmode", "initmode", "Once"},
        {"initvalue", "initvalue", 64},
        {"source", "source", "Nav Y"},
        {"gain", "gain", -1.25},
        {"offset", "offset", -3},
        {"table", "table", "Sine"},
        {"min", "min", 5},
        {"max", "max", 100},
        {"slew", "slew", 250},
        {"delay", "delay", 300},
        {"destination", "destination", "CC"},
        {"notenumber", "note", 70},
        {"polynote", "note", 72},
        {"notevelocity", "velocity", 90},
        {"notelivevelocity", "velocity", 80},
        {"cc", "cc", 7},
        {"bankmsb", "bankmsb", 3},
        {"mmcdeviceid", "mmcid", 127},
        {"mmcfunction", "mmcfunction", "Pause"},
        {"polychannel", "channel", 9},
        {"controlchannel", "channel", 4},
        {"notedevice", "device", "Trevasko Share"},
        {"oscroute", "oscroute", "/n", 2},
        {"modlinedisplayenable", "displaylinked", true},
    };
    // Builds every value page, so each widget named in rowEdits exists before it is edited.
    row->formBase(); // every value page set up
    const auto engineValue = [row](const QString &field) {
        return rowEngineValue(row->model(), field);
    };
    walkFieldEdits(rowEdits, row, &row->front(), &ModlineRowFront::signalShownChanged,
                   navEntry(2, ""), library, engineValue, working);
    // Where two widgets share an entry, the later edit wins. The row shows channel 4 and the last
    // device.
    QVERIFY(rowShowsField(row, QStringLiteral("channel"), 4));
    QVERIFY(rowShowsField(row, QStringLiteral("device"), QStringLiteral("Trevasko Share")));

    // Snapshots the engine after the edits. Recalling B and then A must bring back every value,
    // which shows the stored preset alone reproduces the engine state.
    QHash<QString, QVariant> edited;
    for (const FieldEdit &edit : rowEdits)
        edited.insert(QLatin1String(edit.field), engineValue(QLatin1String(edit.field)));
    rig.recall(1);
    QVERIFY(engine.isProgramChangeMode());
    rig.recall(0);
    for (auto it = edited.cbegin(); it != edited.cend(); ++it)
        QVERIFY2(engineValue(it.key()) == it.value(), qPrintable(it.key()));
    // The last header edit chose modline mode, and the counter maximum of 9 and the prefix were
    // stored with the other edits.
    QVERIFY(!engine.isProgramChangeMode());
    QCOMPARE(engine.counterLimits().max, 9);
    QCOMPARE(engine.displaySettings().prefix, QStringLiteral("Pq"));
}

void TestNavKey::headerEditsStoreOneEntry()
{
    NavRig rig({navPreset("A", navHeader(0))});
    const Ui_navBoxForm &box = rig.nav.boxForm();
    const Ui_navKeyWindowForm &w = rig.nav.windowForm();
    rig.nav.navWindow()->show();
    rig.nav.show();
    // Connecting again adds nothing.
    rig.nav.slotConnectElements();
    QSignalSpy stores(&rig.nav.front(), &ModlineOwnerFront::signalStoreValue);
    QSignalSpy checks(&rig.library.library, &PresetInterface::signalPresetDirty);

    struct Edit
    {
        std::function<void()> act;
        const char *entry;
        QVariant value;
    };
    const QList<Edit> edits{
        {[&] { QTest::keyClicks(w.displayprefix, QStringLiteral("P")); }, "nav_prefix", "P"},
        {[&] { w.leddisplaymode->setCurrentText(QStringLiteral("Once")); }, "nav_displaymode",
         "Once"},
        {[&] { w.counterMin->setValue(3); }, "nav_counter_min", 3},
        {[&] { w.counterMax->setValue(9); }, "nav_counter_max", 9},
        {[&] { w.counterWrap->click(); }, "nav_counter_wrap", true},
        {[&] { w.navpadmode_programchange->click(); }, "nav_modlinemode", 1},
        {[&] { w.navpadmode_modline->click(); }, "nav_modlinemode", 0},
    };
    for (const Edit &edit : edits) {
        stores.clear();
        checks.clear();
        edit.act();
        QVERIFY2(stores.count() == 1, edit.entry);
        // The store carries the entry, its value and -1.
        QCOMPARE(stores.last(), (QVariantList{edit.entry, edit.value, -1}));
        QCOMPARE(checks.count(), 1);
        QCOMPARE(rig.working(QLatin1String(edit.entry)), edit.value);
    }
    QCOMPARE(rig.nav.engine().alphaNumManager().displayMode(), QStringLiteral("Once"));
    QCOMPARE(rig.nav.engine().alphaNumManager().displayPrefix(), QStringLiteral("P"));

    // The name, typed in either field, is stored and shows in both; the
    // display manager gets it either way.
    box.keyName->clear();
    QTest::keyClicks(box.keyName, QStringLiteral("NV"));
    QCOMPARE(w.keyname->text(), QStringLiteral("NV"));
    QCOMPARE(rig.working(QStringLiteral("nav_name")), QVariant("NV"));
    QCOMPARE(rig.nav.engine().alphaNumManager().keyName(), QStringLiteral("NV"));
    QTest::keyClicks(w.keyname, QStringLiteral("Q"));
    QCOMPARE(box.keyName->text(), QStringLiteral("NVQ"));
    QCOMPARE(rig.working(QStringLiteral("nav_name")), QVariant("NVQ"));
    QCOMPARE(rig.nav.engine().alphaNumManager().keyName(), QStringLiteral("NVQ"));
    QVERIFY(rig.library.isDirty());
}

void TestNavKey::recallRoundTripsAndStoresNothing()
{
    // A is in program change mode with limits 2 to 20, wrapping. B's display mode is in lower
    // case. C's pad mode is 2.
    const QVariantMap a =
        merged(navHeader(1, 2, 20, true),
               {{"nav_name", "NAVA"}, {"nav_prefix", "Pa"}, {"nav_displaymode", "Initial/Return"}});
    const QVariantMap b = merged(navHeader(0), {{"nav_displaymode", "immed param"}});
    NavRig rig({navPreset("A", a), navPreset("B", b), navPreset("C", navHeader(2))});
    const Ui_navKeyWindowForm &w = rig.nav.windowForm();
    QSignalSpy stores(&rig.nav.front(), &ModlineOwnerFront::signalStoreValue);

    QCOMPARE(rig.nav.boxForm().keyName->text(), QStringLiteral("NAVA"));
    QCOMPARE(w.keyname->text(), QStringLiteral("NAVA"));
    QCOMPARE(w.displayprefix->text(), QStringLiteral("Pa"));
    QCOMPARE(w.leddisplaymode->currentText(), QStringLiteral("Initial/Return"));
    QVERIFY(w.navpadmode_programchange->isChecked());
    QCOMPARE(w.counterMin->value(), 2);
    // A stored maximum past 12 shows, and reaches the cooker, as 12.
    QCOMPARE(w.counterMax->value(), 12);
    QVERIFY(w.counterWrap->isChecked());

    rig.recall(1);
    QVERIFY(w.navpadmode_modline->isChecked());
    // A display mode outside the menu leaves it empty, and so the manager.
    QCOMPARE(w.leddisplaymode->currentIndex(), -1);
    QCOMPARE(rig.nav.engine().alphaNumManager().displayMode(), QString());
    // A pad mode other than 0 or 1 leaves the radios as they were.
    rig.recall(2);
    QVERIFY(w.navpadmode_modline->isChecked());
    QVERIFY(!w.navpadmode_programchange->isChecked());

    rig.recall(0);
    // Recalls only load values, so no store is made and the library stays clean.
    QCOMPARE(stores.count(), 0);
    QVERIFY(!rig.library.isDirty());
    // The cooker has the limits the fields show: 2 to 12, wrapping.
    for (int i = 0; i < 12; ++i)
        rig.tap(NavDataCooker::North);
    QCOMPARE(rig.nav.engine().navCooker().navCounter(), 12);
    rig.tap(NavDataCooker::North);
    QCOMPARE(rig.nav.engine().navCooker().navCounter(), 2);
}

void TestNavKey::standaloneLeavesTheCounterAlone()
{
    const QString standalone = QStringLiteral("standalone");
    NavRig rig({navPreset("A", merged(navHeader(1, 4, 6), {{"preset_name", "A"}}), standalone),
                navPreset("B", navHeader(1, 1, 2), standalone)},
               standalone);
    const Ui_navKeyWindowForm &w = rig.nav.windowForm();
    // In standalone mode the three counter fields are disabled.
    QVERIFY(!w.counterMin->isEnabled() && !w.counterMax->isEnabled() &&
            !w.counterWrap->isEnabled());
    // Recalls leave the counter fields as they are; the cooker still gets
    // what they show.
    QCOMPARE(w.counterMin->value(), 0);
    rig.recall(1);
    QCOMPARE(w.counterMax->value(), 0);
    // Both the state recall and the engine report an empty current preset name in standalone mode.
    QCOMPARE(rig.nav.engine().stateRecall().currentPresetName(), QString());
    QCOMPARE(rig.nav.engine().currentPresetName(), QString());
    // The cooker works with the limits 0 to 0 that the fields show, so a step leaves the counter
    // at 0.
    rig.tap(NavDataCooker::North);
    QCOMPARE(rig.nav.engine().navCooker().navCounter(), 0);

    // Edits of the disabled fields made by code are not stored.
    QSignalSpy stores(&rig.nav.front(), &ModlineOwnerFront::signalStoreValue);
    // A value set by code on a disabled field is not stored.
    w.counterMin->setValue(5);
    QCOMPARE(stores.count(), 0);
}

// Program change mode serves the rows nothing, so the release of a note a
// row plays would never reach it: the switch ends it, and nothing follows.
void TestNavKey::programChangeModeEndsTheRowsNotes()
{
    // Row 1 plays note 60 at velocity 100 on channel 1 when "Nav N Foot On" fires, after a delay
    // of 50.
    const QVariantMap held{{navEntry(1, "enable"), true},
                           {navEntry(1, "source"), "Nav N Foot On"},
                           {navEntry(1, "gain"), 1.0},
                           {navEntry(1, "table"), "Linear"},
                           {navEntry(1, "min"), 0},
                           {navEntry(1, "max"), 127},
                           {navEntry(1, "destination"), "Note Set"},
                           {navEntry(1, "note"), 60},
                           {navEntry(1, "velocity"), 100},
                           {navEntry(1, "channel"), 1},
                           {navEntry(1, "delay"), 50},
                           {navEntry(1, "device"), "Trevasko Share"}};
    NavRig rig({navPreset("A", merged(navHeader(0), held))});
    NavDataCooker &cooker = rig.nav.engine().navCooker();
    // Drops output from the initial recall, so only this test's messages are checked.
    rig.log.take();
    cooker.slotUpdateVals(NavDataCooker::kSensorBaseCc + NavDataCooker::North, 100);
    // Advancing 60 passes the 50 delay, so the note on is logged.
    rig.time.advance(60);
    QCOMPARE(rig.log.take(), QStringList{"Trevasko Share: 90 3C 64"});

    rig.nav.windowForm().navpadmode_programchange->click();
    // Switching to program change mode logs the note's release at once.
    QCOMPARE(rig.log.take(), QStringList{"Trevasko Share: 80 3C 00"});
    // The sensor's release arrives while the rows get nothing. Switching back and waiting 1000
    // logs no message, and no timer is left running.
    cooker.slotUpdateVals(NavDataCooker::kSensorBaseCc + NavDataCooker::North, 0);
    rig.nav.windowForm().navpadmode_modline->click();
    rig.time.advance(1000);
    QCOMPARE(rig.log.take(), QStringList());
    QCOMPARE(rig.time.activeTimerCount(), 0);
}

void TestNavKey::programChangeModeCoversTheRows()
{
    NavRig rig({navPreset(
        "A", merged(navHeader(0),
                    {{"nav_prefix", "Np"}, {"nav_displaymode", "Always"}, {"nav_name", "NAV"}}))});
    NavKey &nav = rig.nav;
    const Ui_navKeyWindowForm &w = nav.windowForm();
    nav.navWindow()->show();
    QCOMPARE(nav.engine().navCooker().modlineMode(), QStringLiteral("modline"));
    QVERIFY(nav.modlineCover()->isHidden());

    w.navpadmode_programchange->click();
    QCOMPARE(rig.working(QStringLiteral("nav_modlinemode")), QVariant(1));
    QCOMPARE(nav.engine().navCooker().modlineMode(), QStringLiteral("program"));
    QVERIFY(nav.modlineCover()->isVisible());
    // For two rows the cover is 927 wide (935 - 8) and 163 high (222 - 59), starting at 4, 55.
    QCOMPARE(nav.modlineCover()->geometry(), QRect(4, 55, 927, 222 - 59));
    QCOMPARE(nav.modlineCover()->styleSheet(),
             QStringLiteral("background: rgba(0,0,0,100); border: none;"));
    // Counts restyles of the cover from here on.
    RestyleCount coverRestyles(nav.modlineCover());
    // The cover lies over every row and the row buttons, which stay as
    // they are.
    const QList<QObject *> stacking = nav.navWindow()->children();
    // A widget's children list follows stacking order, so a later index paints on top. The cover
    // is above the add button and every row.
    QVERIFY(stacking.indexOf(nav.modlineCover()) > stacking.indexOf(w.addmodline));
    for (int m = 0; m < 6; ++m) {
        QVERIFY(stacking.indexOf(nav.modlineCover()) > stacking.indexOf(nav.modline(m)));
        QVERIFY(nav.modline(m)->isEnabled());
    }
    // In program change mode the display manager gets "Immed Param", no prefix and "_" as fill.
    // The key name is kept.
    QCOMPARE(nav.engine().alphaNumManager().displayMode(), QStringLiteral("Immed Param"));
    QCOMPARE(nav.engine().alphaNumManager().displayPrefix(), QString());
    QCOMPARE(nav.engine().alphaNumManager().displayFill(), QStringLiteral("_"));
    QCOMPARE(nav.engine().alphaNumManager().keyName(), QStringLiteral("NAV"));

    // Six rows with the display settings shown: the cover follows.
    w.showLEDSettings->click();
    for (int i = 0; i < 4; ++i)
        w.addmodline->click();
    const QRect cover = nav.modlineCover()->geometry();
    // The cover grows to 1110 × 351 (1118 - 8 and 410 - 59). The right edge is 4 + 1110 - 1 = 1113
    // and the bottom is 55 + 351 - 1 = 405.
    QCOMPARE(QPair(cover.left(), cover.right()), QPair(4, 1113));
    QCOMPARE(QPair(cover.top(), cover.bottom()), QPair(55, 405));
    // Its look never changes, so following the rows costs no restyle.
    QCOMPARE(coverRestyles.take(), 0);

    // Back in modline mode, the preset's own display mode and prefix return and the fill is
    // cleared.
    w.navpadmode_modline->click();
    QCOMPARE(rig.working(QStringLiteral("nav_modlinemode")), QVariant(0));
    QCOMPARE(nav.engine().navCooker().modlineMode(), QStringLiteral("modline"));
    QVERIFY(nav.modlineCover()->isHidden());
    QCOMPARE(nav.engine().alphaNumManager().displayMode(), QStringLiteral("Always"));
    QCOMPARE(nav.engine().alphaNumManager().displayPrefix(), QStringLiteral("Np"));
    QCOMPARE(nav.engine().alphaNumManager().displayFill(), QString());
}

void TestNavKey::programCounterText_data()
{
    QTest::addColumn<int>("counter");
    QTest::addColumn<QString>("text");
    // The counter is followed by "_" and padded with spaces to four characters. A three-digit
    // value fills all four, as in "100_".
    QTest::newRow("0") << 0 << "0_  ";
    QTest::newRow("9") << 9 << "9_  ";
    QTest::newRow("10") << 10 << "10_ ";
    QTest::newRow("12") << 12 << "12_ ";
    // Past 99 (a minimum above the maximum) the display keeps four.
    QTest::newRow("100") << 100 << "100_";
    QTest::newRow("127") << 127 << "127_";
}

void TestNavKey::programCounterText()
{
    QFETCH(int, counter);
    QFETCH(QString, text);
    QCOMPARE(NavEngine::programCounterText(counter), text);
}

void TestNavKey::programCounterStepsShowsAndReachesTheKeys_data()
{
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<QList<int>>("north");
    QTest::addColumn<QList<int>>("south");
    // Limits 1 to 3, from 0.
    QTest::newRow("without wrap") << false << QList<int>{1, 2, 3, 3} << QList<int>{2, 1, 1};
    QTest::newRow("with wrap") << true << QList<int>{1, 2, 3, 1} << QList<int>{3, 2, 1};
}

void TestNavKey::programCounterStepsShowsAndReachesTheKeys()
{
    QFETCH(bool, wrap);
    QFETCH(QList<int>, north);
    QFETCH(QList<int>, south);

    NavRig rig({navPreset("A", navHeader(1, 1, 3, wrap))});
    NavKey &nav = rig.nav;
    // Two keys' cookers, wired to the nav cooker as the main window does:
    // one listens to "Nav Y", the other offers "Nav Yx10 & Key".
    DataCooker keyA(0, rig.services);
    DataCooker keyC(2, rig.services);
    QList<int> navY;
    QList<int> navDecadeAndKey;
    for (DataCooker *key : {&keyA, &keyC}) {
        QObject::connect(&nav.engine().navCooker(), &NavDataCooker::signalNavY, key,
                         &DataCooker::slotReceiveNavY);
        QObject::connect(&nav.engine().navCooker(), &NavDataCooker::signalNavDecade, key,
                         &DataCooker::slotReceiveNavDecade);
    }
    keyA.slotSetSource(QStringLiteral("Nav Y"), 1);
    keyC.slotSetSource(QStringLiteral("Nav Yx10 & Key"), 0);
    QObject::connect(&keyA, &DataCooker::signalTransformSource, &keyA,
                     [&](int value, int, const QString &source) {
                         if (source == QLatin1String("Nav Y"))
                             navY << value;
                     });
    QObject::connect(&keyC, &DataCooker::signalTransformSource, &keyC,
                     [&](int value, int, const QString &source) {
                         if (source == QLatin1String("Nav Yx10 & Key"))
                             navDecadeAndKey << value;
                     });
    // Drops what the recall showed, so only the steps' texts are compared.
    rig.takeShown();

    auto steps = [&](NavDataCooker::Direction direction, int count) {
        QList<int> counters;
        for (int i = 0; i < count; ++i) {
            rig.tap(direction);
            counters << nav.engine().navCooker().navCounter();
        }
        return counters;
    };
    QCOMPARE(steps(NavDataCooker::North, north.size()), north);
    QCOMPARE(steps(NavDataCooker::South, south.size()), south);

    // Each step shows the counter; the keys hear it with every sensor
    // update (press and release).
    QStringList texts;
    QList<int> heard;
    for (int counter : north + south) {
        texts << NavEngine::programCounterText(counter);
        // Each tap is a press and a release, and key A hears the counter on both.
        heard << counter << counter;
    }
    QCOMPARE(rig.takeShown(), texts);
    QCOMPARE(navY, heard);

    // The program a key sends is the decade and its own label: key 3 on 3.
    QObject::connect(&keyC, &DataCooker::signalThisKeyPressed, &keyC,
                     &DataCooker::slotReceiveKeyPressed);
    // Drives key C's sensors from its base controller and the three after it, all at 100, so the
    // key reports a press.
    keyC.slotUpdateVals(keyC.sensorBaseCc(), 100);
    for (int cc = keyC.sensorBaseCc() + 1; cc < keyC.sensorBaseCc() + 4; ++cc)
        keyC.slotUpdateVals(cc, 100);
    // Both data rows end south at 1, so key C sends 3 + 10 × 1 = 13.
    QCOMPARE(navDecadeAndKey, QList<int>{3 + 10 * south.last()});

    // Modline mode: the counter no longer moves or shows.
    nav.windowForm().navpadmode_modline->click();
    rig.tap(NavDataCooker::North);
    // In modline mode a tap leaves the counter where it stood and shows nothing.
    QCOMPARE(nav.engine().navCooker().navCounter(), south.last());
    QCOMPARE(rig.takeShown(), QStringList());
}

void TestNavKey::rowsShownForEachPattern_data()
{
    QTest::addColumn<QString>("enabled"); // rows 1 to 6: t true, f false, - missing
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("height");
    QTest::newRow("none") << "------" << 2 << 222;
    QTest::newRow("rows 1 and 2") << "tt----" << 2 << 222;
    QTest::newRow("row 3") << "fft---" << 3 << 269;
    QTest::newRow("rows 1, 2 and 4") << "ttft--" << 4 << 316;
    QTest::newRow("row 5, stored as 1") << "ffff1f" << 5 << 363;
    QTest::newRow("row 6") << "ffffft" << 6 << 410;
    QTest::newRow("rows 3 and 5 with 6 off") << "fftftf" << 5 << 363;
}

void TestNavKey::rowsShownForEachPattern()
{
    QFETCH(QString, enabled);
    QFETCH(int, rows);
    QFETCH(int, height);

    QVariantMap preset = navPreset("A", navHeader(0));
    for (int n = 1; n <= 6; ++n) {
        const QChar c = enabled.at(n - 1);
        // A '-' removes the row's enable entry from the preset navPreset built.
        if (c == QLatin1Char('-'))
            preset.remove(navEntry(n, "enable"));
        else
            preset.insert(navEntry(n, "enable"),
                          c == QLatin1Char('1') ? QVariant(1) : QVariant(c == QLatin1Char('t')));
    }
    NavRig rig({preset});
    NavKey &nav = rig.nav;
    QCOMPARE(nav.shownModlines(), rows);
    QCOMPARE(nav.navWindow()->height(), height);
    // The two buttons sit just under the last row, at 98 + 47 × rows. For four rows that is y 286.
    QCOMPARE(nav.windowForm().addmodline->geometry(), QRect(9, 98 + 47 * rows, 22, 22));
    QCOMPARE(nav.windowForm().deletemodline->geometry(), QRect(35, 98 + 47 * rows, 22, 22));
    for (int m = 0; m < 6; ++m)
        QCOMPARE(!nav.modline(m)->isHidden(), m < rows);
}

void TestNavKey::addAndDeleteRows()
{
    // Rows 3 and 4 are enabled, so four rows are shown.
    NavRig rig({navPreset("A", merged(navHeader(0), {{navEntry(4, "enable"), true},
                                                     {navEntry(3, "enable"), true}}))});
    NavKey &nav = rig.nav;
    const Ui_navKeyWindowForm &w = nav.windowForm();
    QSignalSpy deletes(&nav, &NavKey::signalDeleteModline);
    QCOMPARE(nav.shownModlines(), 4);

    // Deleting row 4 clears and stores its enable flag.
    w.deletemodline->click();
    QCOMPARE(deletes.last(), (QVariantList{4, false}));
    QCOMPARE(rig.working(navEntry(4, "enable")), QVariant(false));
    QVERIFY(!nav.modline(3)->widgets().enable()->isChecked());
    QCOMPARE(nav.navWindow()->height(), 269);

    // At two rows the delete button asks, and no row acts on it.
    w.deletemodline->click();
    // The first click takes three rows down to two. The second, already at two rows, still emits
    // (2, false), but row 2's stored entry stays as the preset had it.
    w.deletemodline->click();
    QCOMPARE(deletes.last(), (QVariantList{2, false}));
    QCOMPARE(rig.working(navEntry(2, "enable")), navPreset("A").value(navEntry(2, "enable")));
    QCOMPARE(nav.shownModlines(), 2);
    QCOMPARE(nav.navWindow()->height(), 222);

    // Five adds from two rows: four reach six, and the fifth changes nothing.
    for (int i = 0; i < 5; ++i)
        w.addmodline->click();
    QCOMPARE(nav.shownModlines(), 6);
    QCOMPARE(nav.navWindow()->height(), 410);
    QCOMPARE(deletes.count(), 3);

    // The width switch widens the window and the line under the header.
    w.showLEDSettings->click();
    QCOMPARE(nav.navWindow()->width(), 1118);
    // The line under the header stays 20 px narrower than the window: 1098 when wide, 915 when
    // narrow.
    QCOMPARE(w.label->width(), 1098);
    w.showLEDSettings->click();
    QCOMPARE(nav.navWindow()->width(), 935);
    QCOMPARE(w.label->width(), 915);

    // Counts outside 2..6 are ignored, so the six-row height of 410 stays.
    nav.slotWindowHeight(7);
    nav.slotWindowHeight(1);
    QCOMPARE(nav.navWindow()->height(), 410);
}

void TestNavKey::runtimeStateAcrossPresets()
{
    // Row 1 toggles on "Nav N Foot On"; row 2 sends its init value once per
    // preset.
    auto cc = [](int row, int controller) {
        // Each row sends a CC on channel 1 to the share device, using the given controller number.
        return QVariantMap{{navEntry(row, "enable"), true},
                           {navEntry(row, "gain"), 1.0},
                           {navEntry(row, "min"), 0},
                           {navEntry(row, "max"), 127},
                           {navEntry(row, "destination"), "CC"},
                           {navEntry(row, "cc"), controller},
                           {navEntry(row, "channel"), 1},
                           {navEntry(row, "device"), "Trevasko Share"}};
    };
    const QVariantMap rows =
        merged(merged(cc(1, 20), cc(2, 21)), {{navEntry(1, "source"), "Nav N Foot On"},
                                              {navEntry(1, "table"), "Toggle"},
                                              {navEntry(2, "table"), "Linear"},
                                              {navEntry(2, "initmode"), "Once"},
                                              {navEntry(2, "initvalue"), 64}});
    NavRig rig(
        {navPreset("A", merged(navHeader(0), rows)), navPreset("B", merged(navHeader(0), rows))});
    NavKey &nav = rig.nav;
    QCOMPARE(nav.engine().currentPresetName(), QStringLiteral("A"));
    // The first recall of A sends row 2's init value of 64 on controller 21.
    QCOMPARE(rig.log.take(), QStringList{"Trevasko Share: B0 15 40"});

    rig.tap(NavDataCooker::North);
    // A tap turns row 1's toggle on, which sends 127 on controller 20.
    QCOMPARE(rig.log.take(), QStringList{"Trevasko Share: B0 14 7F"});
    QVERIFY(nav.modline(0)->toggleState());
    nav.engine().navCooker().setIncrementValue(77);

    // A preset recalled for the first time starts afresh: its init value
    // is sent, its toggle is off, its Y increment and counter are 0.
    rig.recall(1);
    QCOMPARE(rig.log.take(), QStringList{"Trevasko Share: B0 15 40"});
    QVERIFY(!nav.modline(0)->toggleState());
    QCOMPARE(nav.engine().navCooker().incrementValue(), 0);
    QCOMPARE(nav.engine().counter(), 0);
    QCOMPARE(nav.engine().stateRecall().xIncState(QStringLiteral("A")), -1);
    QCOMPARE(nav.engine().stateRecall().yIncState(QStringLiteral("A")), 77);

    // One left before comes back as it was left: no init value again, the
    // toggle still on, the Y increment where it stood.
    rig.recall(0);
    QCOMPARE(rig.log.take(), QStringList());
    QVERIFY(nav.modline(0)->toggleState());
    QCOMPARE(nav.engine().navCooker().incrementValue(), 77);
    rig.tap(NavDataCooker::North);
    // The toggle was still on, so this tap turns it off and sends 0.
    QCOMPARE(rig.log.take(), QStringList{"Trevasko Share: B0 14 00"});

    // The program counter is not part of it.
    nav.windowForm().navpadmode_programchange->click();
    rig.tap(NavDataCooker::North);
    rig.recall(1);
    rig.recall(0);
    // In program change mode a tap moved the counter from 0 to 1. Recalling B and then A leaves it
    // at 1.
    QCOMPARE(nav.engine().navCooker().navCounter(), 1);
}

QTEST_MAIN(TestNavKey)
#include "tst_navkey.moc"
