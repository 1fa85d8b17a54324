// A key against a real preset library and the real engine objects: its box
// and window, storing and recalling its header, the rows it shows, the
// counter, the runtime state kept per preset, and its rows driven by its
// cooker through to MIDI packets and LED updates.

#include "../hosted/ChainRig.h"
#include "MenuItems.h"
#include "RestyleCount.h"
#include "EngineStores.h"
#include "FieldWalk.h"
#include "RowModes.h"

#include "../presets/LibraryFixture.h"
#include "core/MenuVocabularies.h"
#include "editor/Key.h"
#include "hosted/KeyCounter.h"
#include "editor/Modline.h"
#include "hosted/DisplaySink.h"
#include "hosted/HostedEngine.h"

#include <QDirIterator>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

namespace {

// Index 2 is the third key. Its preset entries are numbered from 1, so they begin "3_key_" and
// "key3_".
constexpr int kKey = 2; // key 3

// For example, keyEntry("name") gives "3_key_name", and keyEntry("") gives the prefix "3_key_"
// passed to walkFieldEdits.
QString keyEntry(const char *field)
{
    return QStringLiteral("%1_key_%2").arg(kKey + 1).arg(QLatin1String(field));
}

// Row numbers in entries count from 1. rowEntry(2, "enable") is "key3_modline2_enable", the entry
// of key.modline(1).
QString rowEntry(int modline, const char *field)
{
    return QStringLiteral("key%1_modline%2_%3")
        .arg(kKey + 1)
        .arg(modline)
        .arg(QLatin1String(field));
}

// Starts from the hosted factory preset with the given name and lays `changes` over its entries.
QVariantMap preset(const QString &name, const QVariantMap &changes = {})
{
    return merged(factoryPreset(QStringLiteral("hosted"), name), changes);
}

// Row m of the key as a CC sender on "Trevasko Share": its source, table and
// controller, with its LED modes.
QVariantMap ccRow(int modline,
                  const QString &source,
                  int cc,
                  const QString &table = QStringLiteral("Linear"),
                  const QString &green = QStringLiteral("None"),
                  const QString &red = QStringLiteral("None"))
{
    // Sends the full 0 to 127 range at gain 1 as a CC on channel 1 to the shared port. For
    // example, cc 20 goes out as "B0 14 ..".
    return {{rowEntry(modline, "enable"), true},
            {rowEntry(modline, "source"), source},
            {rowEntry(modline, "gain"), 1.0},
            {rowEntry(modline, "table"), table},
            {rowEntry(modline, "min"), 0},
            {rowEntry(modline, "max"), 127},
            {rowEntry(modline, "destination"), QStringLiteral("CC")},
            {rowEntry(modline, "cc"), cc},
            {rowEntry(modline, "channel"), 1},
            {rowEntry(modline, "device"), QStringLiteral("Trevasko Share")},
            {rowEntry(modline, "ledgreen"), green},
            {rowEntry(modline, "ledred"), red}};
}

// Writes each byte as two upper-case hex digits separated by spaces. A CC 7 at 127 on channel 1
// reads "B0 07 7F".
QString hex(const MIDIPacket &packet)
{
    QStringList bytes;
    for (int i = 0; i < packet.length; ++i)
        bytes << QStringLiteral("%1").arg(packet.data[i], 2, 16, QLatin1Char('0')).toUpper();
    return bytes.join(QLatin1Char(' '));
}

QStringList hex(const QList<MIDIPacket> &packets)
{
    QStringList all;
    for (const MIDIPacket &packet : packets)
        all << hex(packet);
    return all;
}

// key index, colour, state as the LED manager sends them
QStringList led(int colour, int state)
{
    // The packets LEDManager::ledUpdate builds for this key's LED, written in the same hex form as
    // the sink's output, so they can be compared directly.
    return hex(LEDManager::ledUpdate(kKey, colour, state));
}

// The main window's side of one key: the library's recall in its order
// (key, rows shown, rows), stores and dirty checks, deletion, the rows'
// MIDI requests to the formatter and the managers' packets to the sink.
class KeyRig
{
public:
    // Every connection and the mode are in place before the last step, recall(0). The first
    // recall's stores, menus and init packets therefore go through the whole chain.
    explicit KeyRig(const QList<QVariantMap> &presets,
                    const QString &mode = QStringLiteral("hosted"))
        : library(mode, libraryOf(presets))
    {
        PresetInterface *lib = &library.library;
        QObject::connect(lib, &PresetInterface::signalRecallPreset, &key.engine(),
                         &KeyEngine::recallPreset);
        connectStores(key.front(), lib);
        // Each of the six rows hears the key's delete request and sends its MIDI requests to the
        // shared formatter.
        for (int m = 0; m < 6; ++m) {
            Modline *row = key.modline(m);
            QObject::connect(&key, &Key::signalDeleteModline, row, &Modline::slotDeleteModline);
            connectModlineToFormatter(&row->chain(), &formatter);
        }
        QObject::connect(&key.engine().ledManager(), &LEDManager::signalSendLEDControl, &sink,
                         &DisplaySink::slotAddLEDPacket);
        QObject::connect(&key.engine().alphaNumManager(), &AlphaNumManager::signalSendDisplayVals, &sink,
                         &DisplaySink::slotAddAlphaPacket);
        // Every packet the sink sends is kept as hex text until takeDevicePackets collects it.
        QObject::connect(&sink, &DisplaySink::signalSendPacket, &sink,
                         [this](const QString &, const MIDIPacket &p) { devicePackets << hex(p); });
        key.slotConnectElements();
        applyMode(mode);
        // Only hosted mode gets a per-preset state store. The standalone test expects no preset
        // name and no restored state.
        if (mode == QLatin1String("hosted"))
            key.engine().initStateStore(library.menuItems());
        recall(0);
    }

    void recall(int n) { library.library.slotRecallPreset(n); }

    void applyMode(const QString &mode)
    {
        // The owner's mode and row menus are set first, then the row ports. Only the port names
        // are given, not their endpoint numbers.
        applyOwnerMode(key.engine(), mode, RowKind::Key);
        key.engine().setRowPorts(ports.keys());
    }

    // Reads from the library's working copy of the preset now recalled, which is where stores
    // land.
    QVariant working(const QString &name) const
    {
        return library.working(library.library.currentPreset).value(name);
    }

    // What reached the device through the sink so far, emptied.
    QStringList takeDevicePackets()
    {
        // Advances the manual timers before taking, so packets the sink is holding on a timer are
        // sent and counted.
        time.advance(50);
        return std::exchange(devicePackets, {});
    }

    void press(int value)
    {
        // Writes the same value to the four sensor CCs starting at this key's base, as a press of
        // the whole key.
        const int base = DataCooker::sensorBaseCcFor(kKey);
        for (int i = 0; i < 4; ++i)
            key.engine().dataCooker().slotUpdateVals(base + i, value);
    }

    // Maps the port names to endpoint refs. The rows receive only the names, through setRowPorts.
    const QMap<QString, MIDIEndpointRef> ports{{QStringLiteral("Trevasko Share"), 3},
                                               {QStringLiteral("TRCOM Port 1"), 1}};
    // Declaration order matters. The time and services come before everything that uses them, the
    // formatter before the log that reads it, and the engine before the Key that holds it.
    ManualTimerService time;
    EngineServices services{&time, &WorkerHosting::inlineHosting()};
    LibraryFixture library;
    MidiFormatOutput formatter;
    PacketLog log{formatter};
    DisplaySink sink{services};
    QStringList devicePackets;
    QWidget mainWindow;
    KeyEngine engine{kKey, services};
    Key key{engine, services, &mainWindow};
};

// Collects each ":/resources/..." path written inside url(...) in a style sheet.
QStringList resourceUrls(const QString &sheet)
{
    QStringList urls;
    static const QRegularExpression url(QStringLiteral(R"(url\((:/resources/[^)]+)\))"));
    for (const QRegularExpressionMatch &m : url.globalMatch(sheet))
        urls << m.captured(1);
    return urls;
}

} // namespace

class TestKey : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs init before every test function, so the MIDI types are registered for each
    // signal spy.
    void init() { registerMidiMetaTypes(); }

    void construction_data();
    void construction();
    void formsAndTheirImages();
    void headerEditsStoreOnceAndRecallRoundTrips();
    void everyFieldEditIsWrittenOnceIntoTheEngine();
    void standaloneLeavesCounterAndRuntimeStateAlone();
    void rowsShownFollowRecallAndButtons();
    void displaySettingsAndSelection();
    void counterSteps_data();
    void counterSteps();
    void counterRequestsFromTheRows();
    void runtimeStateFollowsEachPreset();
    void rowsDrivenByTheCookerEndToEnd();
    void tenKeysBuiltAndDestroyed();
};

void TestKey::construction_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QPoint>("box");
    QTest::addColumn<QString>("label");
    // Keys 1 to 5 and 6 to 0 appear to sit in two rows of boxes. Index 9 is labelled "0".
    QTest::newRow("key 1") << 0 << QPoint(10, 204) << "1";
    QTest::newRow("key 6") << 5 << QPoint(10, 130) << "6";
    QTest::newRow("key 0") << 9 << QPoint(454, 130) << "0";
}

void TestKey::construction()
{
    QFETCH(int, index);
    QFETCH(QPoint, box);
    QFETCH(QString, label);
    ManualTimerService time;
    QWidget mainWindow;
    const EngineServices services{&time, &WorkerHosting::inlineHosting()};
    KeyEngine engine(index, services);
    Key key(engine, services, &mainWindow);

    // The key itself has the size of its box, 101 by 64.
    QCOMPARE(key.geometry(), QRect(box, QSize(101, 64)));
    QCOMPARE(key.keyBox()->size(), QSize(101, 64));
    QCOMPARE(key.windowForm().keyWindowInstanceLabel->text(), label);
    QCOMPARE(key.keyWindow()->windowTitle(), QStringLiteral("Key %1 Modulation").arg(label));
    QVERIFY(key.boxForm().openWindow->styleSheet().contains(
        QStringLiteral("openkeywindow%1_inactive.png").arg(index + 1)));

    QWidget *window = key.keyWindow();
    const int h = QGuiApplication::primaryScreen()->availableGeometry().height();
    // Each window is cascaded 15 pixels right and down per index, starting at x 20 and half the
    // screen height. For index 5 that is x 95 and y h/2 + 75.
    QCOMPARE(window->geometry(), QRect(20 + 15 * index, h / 2 + 15 * index, 935, 410));
    QCOMPARE(key.windowForm().frame->size(), QSize(935, 410));
    QVERIFY(window->isWindow() && window->isHidden());
    const Qt::WindowFlags flags = window->windowFlags();
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
    QVERIFY(flags.testFlags(Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                            Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinMaxButtonsHint));

    for (int m = 0; m < 6; ++m) {
        Modline *row = key.modline(m);
        QCOMPARE(row->parentWidget(), window);
        // The rows are stacked 47 pixels apart from y 98, so row 5 sits at y 333.
        QCOMPARE(row->pos(), QPoint(9, 98 + 47 * m));
        QCOMPARE(key.displayGroup().id(row->displayRadio()), m);
    }
    QVERIFY(key.displayGroup().exclusive());
    QCOMPARE(key.engine().dataCooker().keyIndex(), index);
    QCOMPARE(key.engine().alphaNumManager().displayKeyIndex(), index);
    QCOMPARE(key.engine().ledManager().ledKeyIndex(), index);
    QCOMPARE(key.engine().counter(), 0);
    // A fresh key shows the minimum of two rows.
    QCOMPARE(key.shownModlines(), 2);

    key.boxForm().openWindow->click();
    QVERIFY(window->isVisible());
}

void TestKey::formsAndTheirImages()
{
    ManualTimerService time;
    const EngineServices services{&time, &WorkerHosting::inlineHosting()};
    KeyEngine engine(0, services);
    Key key(engine, services);
    const Ui_keyWindowForm &w = key.windowForm();
    const QStringList items = itemsOf(w.leddisplaymode);
    QCOMPARE(items, (QStringList{"None", "Always", "Once", "Initial/Return", "Immed Param"}));
    QCOMPARE(key.boxForm().keyName->maxLength(), 4);
    QCOMPARE(w.keyname->maxLength(), 4);
    QCOMPARE(w.displayprefix->maxLength(), 2);
    for (QSpinBox *box : {w.counterMin, w.counterMax}) {
        QCOMPARE(box->minimum(), 0);
        QCOMPARE(box->maximum(), 127);
    }
    QCOMPARE(w.label_2->text(), QStringLiteral("Key Name"));
    QCOMPARE(w.label_5->text(), QStringLiteral("Display Mode"));
    QCOMPARE(w.label_6->text(), QStringLiteral("Prefix"));
    QCOMPARE(w.addmodline->toolTip(), QStringLiteral("Add a modline (maximum of 6)"));
    QCOMPARE(w.deletemodline->toolTip(),
             QStringLiteral("Delete the bottom modline (minimum of 2)"));
    QCOMPARE(key.boxForm().keyBackground->toolTip(),
             QStringLiteral("Click this key box to<br> select it for copy/paste functionality"));
    QVERIFY(!w.ledDisplayCheckBox->isChecked());
    // The border frame lies under every header widget and every row.
    QCOMPARE(key.keyWindow()->children().indexOf(w.frame), 0);

    // Every image a sheet of the box, the window or its rows names exists.
    QStringList sheets;
    for (const QWidget *widget : key.findChildren<QWidget *>())
        sheets << widget->styleSheet();
    QSet<QString> urls;
    for (const QString &sheet : std::as_const(sheets))
        for (const QString &url : resourceUrls(sheet))
            urls.insert(url);
    // Checks that the sheets really name images, so the loop below cannot pass by finding none.
    QVERIFY(urls.size() > 20);
    for (const QString &url : std::as_const(urls)) {
        QImage image(url);
        QVERIFY2(!image.isNull(), qPrintable(url));
    }
    QCOMPARE(QImage(QStringLiteral(":/resources/keyWindow_ledSettings_toggle_on.png")).size(),
             QSize(165, 20));
    QCOMPARE(QImage(QStringLiteral(":/resources/checkbox_off_disabled.png")).size(), QSize(18, 19));
}

// Every field of the header and of a row, edited as the user would: one
// store per edit (per keystroke) of the field's entry and type, each dirty
// checked, and the engine holds the stored value, in every destination a
// field serves; a recall of the stored preset gives the engine the same.
void TestKey::everyFieldEditIsWrittenOnceIntoTheEngine()
{
    // Every header entry and every entry of row 2 gets a value different from those the edits will
    // write, so each edit is a real change that must store.
    const QVariantMap baseline{
        {keyEntry("name"), "KEY"},        {keyEntry("prefix"), "Z"},
        {keyEntry("displaymode"), "None"}, {keyEntry("counter_min"), 0},
        {keyEntry("counter_max"), 10},     {keyEntry("counter_wrap"), false},
        {rowEntry(2, "enable"), false},    {rowEntry(2, "initmode"), "None"},
        {rowEntry(2, "initvalue"), 0},     {rowEntry(2, "source"), "None"},
        {rowEntry(2, "gain"), 1.0},        {rowEntry(2, "offset"), 0},
        {rowEntry(2, "table"), "Linear"},  {rowEntry(2, "min"), 0},
        {rowEntry(2, "max"), 127},         {rowEntry(2, "slew"), 0},
        {rowEntry(2, "delay"), 0},         {rowEntry(2, "destination"), "None"},
        {rowEntry(2, "note"), 60},         {rowEntry(2, "velocity"), 100},
        {rowEntry(2, "cc"), 1},            {rowEntry(2, "bankmsb"), 0},
        {rowEntry(2, "mmcid"), 0},         {rowEntry(2, "mmcfunction"), "Stop"},
        {rowEntry(2, "channel"), 1},       {rowEntry(2, "device"), "TRCOM Port 1"},
        {rowEntry(2, "oscroute"), ""},     {rowEntry(2, "ledgreen"), "None"},
        {rowEntry(2, "ledred"), "None"},   {rowEntry(2, "displaylinked"), false}};
    KeyRig rig({preset("A", baseline), preset("B")});
    Key &key = rig.key;
    key.keyWindow()->show();
    const auto working = [&rig](const QString &entry) { return rig.working(entry); };
    PresetInterface *library = &rig.library.library;

    walkFieldEdits(
        {{"keyName", "name", "Zq", 4},
         {"keyname", "name", "Ab", 3},
         {"displayprefix", "prefix", "Pq", 3},
         {"leddisplaymode", "displaymode", "Once"},
         {"counterMin", "counter_min", 5},
         {"counterMax", "counter_max", 20},
         {"counterWrap", "counter_wrap", true}},
        &rig.mainWindow, &key.front(), &ModlineOwnerFront::signalRecalled, keyEntry(""), library,
        [&key](const QString &field) {
            return headerEngineValue(key.engine(), key.engine().counterLimits(), field);
        },
        working);
    // The last name edit typed "Ab" into the window name, and the mirror carried it into the box.
    QCOMPARE(key.boxForm().keyName->text(), QStringLiteral("Ab"));

    Modline *row = key.modline(1);
    const QList<FieldEdit> rowEdits{
        {"enable", "enable", true},
        {"initmode", "initmode", "Once"},
        {"initvalue", "initvalue", 64},
        {"source", "source", "Pressure Live"},
        {"gain", "gain", -1.25},
        {"offset", "offset", -3},
        {"table", "table", "Sine"},
        {"min", "min", 5},
        {"max", "max", 100},
        {"slew", "slew", 250},
        {"delay", "delay", 300},
        {"destination", "destination", "Note Set"},
        {"notenumber", "note", 70},
        {"polynote", "note", 72},
        {"notevelocity", "velocity", 90},
        // The live velocity mirrors the stored one, which stores.
        {"notelivevelocity", "velocity", 80},
        {"cc", "cc", 7},
        {"bankmsb", "bankmsb", 3},
        {"mmcdeviceid", "mmcid", 127},
        {"mmcfunction", "mmcfunction", "Pause"},
        {"notechannel", "channel", 9},
        {"aftertouchchannel", "channel", 4},
        {"controldevice", "device", "Trevasko Share"},
        {"mmcdevice", "device", "TRCOM Port 1"},
        {"oscroute", "oscroute", "/a", 2},
        {"ledgreen", "ledgreen", "Flash True"},
        {"ledred", "ledred", "True"},
        {"modlinedisplayenable", "displaylinked", true},
    };
    // Builds every destination's value page, so the widgets for Note, CC, MMC and the rest all
    // exist before their edits.
    row->formBase(); // every value page set up
    // Reads row 2's value for a field from the row's model, the engine side of the edit.
    const auto engineValue = [row](const QString &field) {
        return rowEngineValue(row->model(), field);
    };
    walkFieldEdits(rowEdits, row, &row->front(), &ModlineRowFront::signalShownChanged,
                   rowEntry(2, ""), library, engineValue, working);
    // The widgets that share an entry show what it holds.
    QVERIFY(rowShowsField(row, QStringLiteral("channel"), 4));
    QVERIFY(rowShowsField(row, QStringLiteral("device"), QStringLiteral("TRCOM Port 1")));
    QVERIFY(rowShowsField(row, QStringLiteral("note"), 72));

    // What the engine holds is what a recall of the stored preset gives.
    QHash<QString, QVariant> edited;
    // Takes a snapshot of the engine's values before recalling B and then A. After the recall, A's
    // stored entries must rebuild exactly the same engine values.
    for (const FieldEdit &edit : rowEdits)
        edited.insert(QLatin1String(edit.field), engineValue(QLatin1String(edit.field)));
    rig.recall(1);
    rig.recall(0);
    for (auto it = edited.cbegin(); it != edited.cend(); ++it)
        QVERIFY2(engineValue(it.key()) == it.value(), qPrintable(it.key()));
    QCOMPARE(key.engine().counterLimits().max, 20);
    QCOMPARE(key.engine().displaySettings().name, QStringLiteral("Ab"));
}

void TestKey::headerEditsStoreOnceAndRecallRoundTrips()
{
    KeyRig rig({preset("A"), preset("B")});
    Key &key = rig.key;
    const Ui_keyWindowForm &w = key.windowForm();
    QSignalSpy stores(&key.front(), &ModlineOwnerFront::signalStoreValue);
    QSignalSpy checks(&rig.library.library, &PresetInterface::signalPresetDirty);

    // Typed in the box: shown in the window, stored twice with one text.
    key.boxForm().keyName->clear();
    QTest::keyClicks(key.boxForm().keyName, QStringLiteral("Zq"));
    QCOMPARE(w.keyname->text(), QStringLiteral("Zq"));
    // Two keystrokes give four stores, because the box and the mirrored window name each store.
    // The last store carries the entry, the text and -1.
    QCOMPARE(stores.count(), 4);
    QCOMPARE(stores.last(), (QVariantList{keyEntry("name"), "Zq", -1}));
    // Every store is followed by one dirty check of the library.
    QCOMPARE(checks.count(), 4);
    stores.clear();
    // Typed in the window: shown in the box, stored once per keystroke.
    w.keyname->clear();
    stores.clear();
    QTest::keyClicks(w.keyname, QStringLiteral("KY"));
    QCOMPARE(key.boxForm().keyName->text(), QStringLiteral("KY"));
    // Typing in the window name stores once per keystroke, and the mirrored box text stores
    // nothing.
    QCOMPARE(stores.count(), 2);

    stores.clear();
    QTest::keyClicks(w.displayprefix, QStringLiteral("p"));
    w.leddisplaymode->setCurrentIndex(4);
    w.counterMin->setValue(3);
    w.counterMax->setValue(11);
    const bool wrapBefore = w.counterWrap->isChecked();
    w.counterWrap->click();
    // Five edits give five stores, one each for prefix, display mode, min, max and wrap.
    QCOMPARE(stores.count(), 5);
    QCOMPARE(rig.working(keyEntry("name")), QVariant("KY"));
    QCOMPARE(rig.working(keyEntry("prefix")), QVariant("p"));
    QCOMPARE(rig.working(keyEntry("displaymode")), QVariant("Immed Param"));
    QCOMPARE(rig.working(keyEntry("counter_min")), QVariant(3));
    QCOMPARE(rig.working(keyEntry("counter_max")), QVariant(11));
    QCOMPARE(rig.working(keyEntry("counter_wrap")), QVariant(!wrapBefore));
    // The display manager follows each edit.
    QCOMPARE(key.engine().alphaNumManager().keyName(), QStringLiteral("KY"));
    QCOMPARE(key.engine().alphaNumManager().displayPrefix(), QStringLiteral("p"));
    QCOMPARE(key.engine().alphaNumManager().displayMode(), QStringLiteral("Immed Param"));
    QVERIFY(rig.library.isDirty());

    // B and back: the edits return, and the recalls store nothing.
    stores.clear();
    rig.recall(1);
    // B shows its factory entries, "3KEY" and 127, before A's edits come back.
    QCOMPARE(w.keyname->text(), QStringLiteral("3KEY"));
    QCOMPARE(w.counterMax->value(), 127);
    rig.recall(0);
    QCOMPARE(stores.count(), 0);
    QCOMPARE(key.boxForm().keyName->text(), QStringLiteral("KY"));
    QCOMPARE(w.displayprefix->text(), QStringLiteral("p"));
    QCOMPARE(w.leddisplaymode->currentIndex(), 4);
    QCOMPARE(w.counterMin->value(), 3);
    QCOMPARE(w.counterMax->value(), 11);
    QCOMPARE(w.counterWrap->isChecked(), !wrapBefore);

    // A display mode that matches no item exactly selects none, and the
    // display manager gets an empty mode; a stored 1 checks the wrap box.
    rig.library.library.workingLibrary[LibraryFixture::presetString(1)] =
        preset("B", {{keyEntry("displaymode"), "immed param"}, {keyEntry("counter_wrap"), 1}});
    rig.recall(1);
    QCOMPARE(w.leddisplaymode->currentIndex(), -1);
    QCOMPARE(key.engine().alphaNumManager().displayMode(), QString());
    QVERIFY(w.counterWrap->isChecked());

    // Reconnecting does not double any store.
    key.slotConnectElements();
    stores.clear();
    w.counterMin->setValue(4);
    QCOMPARE(stores.count(), 1);
}

void TestKey::standaloneLeavesCounterAndRuntimeStateAlone()
{
    KeyRig rig({preset("A", {{keyEntry("counter_max"), 9}}), preset("B")},
               QStringLiteral("standalone"));
    Key &key = rig.key;
    const Ui_keyWindowForm &w = key.windowForm();
    // In standalone mode the three counter widgets are disabled.
    QVERIFY(!w.counterMin->isEnabled() && !w.counterMax->isEnabled() &&
            !w.counterWrap->isEnabled());
    // A's counter_max of 9 is not recalled in standalone mode, so the field stays at 0.
    QCOMPARE(w.counterMax->value(), 0);

    key.engine().slotCounter(QStringLiteral("Set"), 0);
    key.engine().dataCooker().slotXIncSet(30);
    QSignalSpy ledLists(&key.engine().ledManager(), &LEDManager::signalSendLEDControl);
    QSignalSpy stores(&key.front(), &ModlineOwnerFront::signalStoreValue);
    w.counterMin->setValue(7); // not connected in standalone mode
    rig.recall(1);
    rig.recall(0);
    QCOMPARE(stores.count(), 0);
    QCOMPARE(w.counterMin->value(), 7);
    // The x increment of 30 survives two recalls, because no per-preset state is kept or restored
    // in standalone mode.
    QCOMPARE(key.engine().dataCooker().xIncrementValue(), 30);
    QCOMPARE(ledLists.count(), 0);
    // With no state store set up, the engine has no current preset name.
    QCOMPARE(key.engine().currentPresetName(), QString());

    key.engine().setMode(QStringLiteral("hosted"));
    QVERIFY(w.counterMin->isEnabled() && w.counterWrap->isEnabled());
}

void TestKey::rowsShownFollowRecallAndButtons()
{
    KeyRig rig({preset("A", {{rowEntry(1, "enable"), true},
                             {rowEntry(2, "enable"), false},
                             {rowEntry(5, "enable"), true}}),
                preset("B", {{rowEntry(4, "enable"), 1}}), preset("C")});
    Key &key = rig.key;
    const Ui_keyWindowForm &w = key.windowForm();
    const QVariant row2Enabled = rig.working(rowEntry(2, "enable"));
    auto shown = [&key] {
        QString pattern;
        for (int m = 0; m < 6; ++m)
            pattern += key.modline(m)->isHidden() ? QLatin1Char('-') : QLatin1Char('x');
        return pattern;
    };
    // The highest enabled row in A is row 5, so five rows show. Each row is 47 pixels tall: six
    // rows give 410, five give 363 and three give 269.
    QCOMPARE(key.shownModlines(), 5);
    QCOMPARE(key.keyWindow()->height(), 363);
    QCOMPARE(w.frame->height(), 363);
    QCOMPARE(shown(), QStringLiteral("xxxxx-"));
    rig.recall(2);
    // C enables no row, so only the minimum two rows show.
    QCOMPARE(shown(), QStringLiteral("xx----"));
    rig.recall(1);
    // B's enable of 1 on row 4 counts as enabled, so four rows show.
    QCOMPARE(shown(), QStringLiteral("xxxx--"));

    // Delete with four rows: row 4 is told, unchecks and stores its enable.
    QSignalSpy deletes(&key, &Key::signalDeleteModline);
    w.deletemodline->click();
    // The arguments are the 1-based row number of the bottom shown row and the enable value it
    // should take.
    QCOMPARE(deletes.takeFirst(), (QVariantList{4, false}));
    QVERIFY(!key.modline(3)->form().enable->isChecked());
    QCOMPARE(rig.working(rowEntry(4, "enable")), QVariant(false));
    QCOMPARE(key.keyWindow()->height(), 269);
    // The add and delete buttons move up with the window, to y 239 for three rows.
    QCOMPARE(w.addmodline->geometry(), QRect(9, 239, 22, 22));
    QCOMPARE(w.deletemodline->geometry(), QRect(35, 239, 22, 22));

    // At two rows a delete is announced but no row acts on it.
    w.deletemodline->click();
    w.deletemodline->click();
    QCOMPARE(deletes.takeLast(), (QVariantList{2, false}));
    QCOMPARE(key.shownModlines(), 2);
    QCOMPARE(rig.working(rowEntry(2, "enable")), row2Enabled);

    // Adding shows the rows as they stand; past six nothing changes.
    for (int i = 0; i < 5; ++i)
        w.addmodline->click();
    QCOMPARE(shown(), QStringLiteral("xxxxxx"));
    QCOMPARE(key.keyWindow()->height(), 410);
    deletes.clear();
    w.addmodline->click();
    QCOMPARE(deletes.count(), 0);

    // After calls with 3, 7 and 1, the window ends at 269, the three-row height (410 − 3 × 47).
    key.slotWindowHeight(3);
    key.slotWindowHeight(7);
    key.slotWindowHeight(1);
    QCOMPARE(key.keyWindow()->height(), 269);
}

void TestKey::displaySettingsAndSelection()
{
    KeyRig rig({preset("A")});
    Key &key = rig.key;
    const Ui_keyWindowForm &w = key.windowForm();
    w.ledDisplayCheckBox->setChecked(true);
    // Checking the LED display box widens the window from 935 to 1150. The label stays 20 pixels
    // narrower than the window.
    QCOMPARE(key.keyWindow()->width(), 1150);
    QCOMPARE(w.frame->width(), 1150);
    QCOMPARE(w.label->width(), 1130);
    w.ledDisplayCheckBox->setChecked(false);
    QCOMPARE(key.keyWindow()->width(), 935);
    QCOMPARE(w.label->width(), 915);

    QSignalSpy selected(&key, &Key::signalKeySelected);
    key.boxForm().keyBackground->click();
    QCOMPARE(selected.takeFirst(), QVariantList{kKey});

    const StyleSheets sheets;
    QFrame *frame = key.boxForm().keyBoxFrame;
    // Only a true call naming this key selects its outline. Another key's index or a false call
    // leaves it not selected.
    key.slotSelectedKeyOutline(kKey, true);
    QCOMPARE(frame->styleSheet(), sheets.boxSelectedSheet);
    key.slotSelectedKeyOutline(kKey + 1, true);
    QCOMPARE(frame->styleSheet(), sheets.boxNotSelectedSheet);
    key.slotSelectedKeyOutline(kKey, false);
    QCOMPARE(frame->styleSheet(), sheets.boxNotSelectedSheet);

    // On the main form every box hears all ten outline calls of a click
    // ((k, false) nine times, then (k, true)); a box restyles only when its
    // look changes.
    rig.mainWindow.show();
    // Counts the restyles of the box frame. A click that leaves the look as it was must cause
    // none.
    RestyleCount restyles(frame);
    const auto click = [&](int selectedKey) {
        for (int i = 0; i < 9; ++i)
            key.slotSelectedKeyOutline(selectedKey, false);
        key.slotSelectedKeyOutline(selectedKey, true);
    };
    click(kKey + 1);
    QCOMPARE(restyles.take(), 0);
    click(kKey);
    QCOMPARE(restyles.take(), 1);
    QCOMPARE(frame->styleSheet(), sheets.boxSelectedSheet);
    click(kKey + 1);
    QCOMPARE(restyles.take(), 1);
    QCOMPARE(frame->styleSheet(), sheets.boxNotSelectedSheet);
}

void TestKey::counterSteps_data()
{
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<int>("start");
    // A request is a word, optionally followed by an argument. counterSteps passes -1 when there
    // is no argument.
    QTest::addColumn<QStringList>("requests"); // "Inc", "Dec", "Set 7", "Reset"
    QTest::addColumn<QList<int>>("values");
    const QStringList inc4{"Inc", "Inc", "Inc", "Inc"};
    QTest::newRow("stops at max") << 0 << 3 << false << 0 << inc4 << QList<int>{1, 2, 3, 3};
    QTest::newRow("stops at min") << 0 << 3 << false << 0 << QStringList{"Dec"} << QList<int>{0};
    QTest::newRow("wraps to min") << 0 << 3 << true << 0 << inc4 << QList<int>{1, 2, 3, 0};
    QTest::newRow("wraps to max") << 0 << 3 << true << 0 << QStringList{"Dec", "Dec"}
                                  << QList<int>{3, 2};
    // A counter outside its limits comes back inside them.
    QTest::newRow("below min, inc")
        << 5 << 10 << false << 0 << QStringList{"Inc", "Inc"} << QList<int>{5, 6};
    QTest::newRow("below min, dec") << 5 << 10 << false << 0 << QStringList{"Dec"} << QList<int>{5};
    QTest::newRow("below min, dec, wrap")
        << 5 << 10 << true << 0 << QStringList{"Dec"} << QList<int>{10};
    QTest::newRow("above max, dec")
        << 5 << 10 << false << 20 << QStringList{"Dec"} << QList<int>{10};
    QTest::newRow("above max, inc, wrap")
        << 5 << 10 << true << 20 << QStringList{"Inc"} << QList<int>{5};
    QTest::newRow("set clamps") << 5 << 10 << false << 0 << QStringList{"Set 2", "Set 12", "Set 7"}
                                << QList<int>{5, 10, 7};
    // With min 10 above max 5, every request lands on 10, so the minimum wins.
    QTest::newRow("crossed limits")
        << 10 << 5 << true << 0 << QStringList{"Set 7", "Inc", "Dec", "Set -3"}
        << QList<int>{10, 10, 10, 10};
    // An unknown request, and one in the wrong case, leave the counter at its value of 2.
    QTest::newRow("unknown request")
        << 0 << 3 << false << 2 << QStringList{"Reset", "inc"} << QList<int>{2, 2};
}

void TestKey::counterSteps()
{
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(bool, wrap);
    QFETCH(int, start);
    QFETCH(QStringList, requests);
    QFETCH(QList<int>, values);
    const KeyCounterLimits limits{min, max, wrap};
    int counter = start;
    QList<int> seen;
    for (const QString &request : requests) {
        const QStringList parts = request.split(QLatin1Char(' '));
        counter = limits.step(counter, parts.at(0), parts.value(1, QStringLiteral("-1")).toInt());
        seen << counter;
    }
    QCOMPARE(seen, values);
}

// A row on "Counter Inc" steps the key's counter on each trigger, and the
// counter comes back to every row, where a row with that table sends it.
void TestKey::counterRequestsFromTheRows()
{
    // Row 1 is Foot On with the Counter Inc table on CC 20 (0x14). The counter runs from 1 to 3
    // and wraps.
    KeyRig rig({preset(
        "A", merged(ccRow(1, "Foot On", 20, "Counter Inc"), {{keyEntry("counter_min"), 1},
                                                             {keyEntry("counter_max"), 3},
                                                             {keyEntry("counter_wrap"), true}}))});
    Key &key = rig.key;
    key.slotConnectElements(); // once more: no request is counted twice
    QSignalSpy counter(&key.engine(), &KeyEngine::signalCounterValue);
    // Drops the packets of the first recall, so that only the presses' packets are compared.
    rig.log.take();
    for (int i = 0; i < 4; ++i) {
        rig.press(100);
        rig.press(0);
    }
    QList<int> values;
    for (const QVariantList &args : std::as_const(counter))
        values << args.at(0).toInt();
    // Four triggers step the counter 1, 2, 3, and then wrap to the minimum of 1.
    QCOMPARE(values, (QList<int>{1, 2, 3, 1}));
    QCOMPARE(key.engine().counter(), 1);
    // The row with the Counter Inc table sends the counter itself as the CC value.
    QCOMPARE(rig.log.take(), (QStringList{"Trevasko Share: B0 14 01", "Trevasko Share: B0 14 02",
                                          "Trevasko Share: B0 14 03", "Trevasko Share: B0 14 01"}));
}

// Hosted A -> B -> A: the counter, increments, toggles, init-done flags and
// LEDs each preset was left with come back with it; B starts fresh.
void TestKey::runtimeStateFollowsEachPreset()
{
    // Row 1 is a Foot On toggle with a green LED. Row 2 follows pressure with a red LED. Row 3 has
    // no source and an init of Once that sends 99 (0x63) on CC 23 (0x17).
    const QVariantMap rows = merged(merged(ccRow(1, "Foot On", 21, "Toggle", "True"),
                                           ccRow(2, "Pressure Live", 22, "Linear", "None", "True")),
                                    merged(ccRow(3, "None", 23), {{rowEntry(3, "initmode"), "Once"},
                                                                  {rowEntry(3, "initvalue"), 99}}));
    KeyRig rig({preset("A", rows), preset("B", rows)});
    Key &key = rig.key;
    DataCooker &cooker = key.engine().dataCooker();
    QCOMPARE(rig.log.take(), QStringList{"Trevasko Share: B0 17 63"}); // A's "Once" init
    rig.takeDevicePackets();

    // In A: the toggle on, both LEDs lit, the counter and increments moved.
    rig.press(127);
    // One press turns the toggle on and pressure goes high, so both LEDs light.
    QCOMPARE(rig.takeDevicePackets(), led(LEDManager::kGreen, 1) + led(LEDManager::kRed, 1));
    rig.press(0); // the toggle stays on, red follows the pressure off
    QCOMPARE(rig.takeDevicePackets(), led(LEDManager::kRed, 0));
    // The counter is reset, its max raised to 50, and then set to 42 so that 42 lies inside the
    // limits.
    key.engine().slotCounter(QStringLiteral("Set"), 0);
    key.windowForm().counterMax->setValue(50);
    key.engine().slotCounter(QStringLiteral("Set"), 42);
    cooker.slotXIncSet(30);
    cooker.slotYIncSet(40);
    QVERIFY(key.modline(0)->toggleState());
    rig.log.take();

    // B was never left: everything starts at zero and its LEDs are off.
    rig.recall(1);
    QCOMPARE(key.engine().currentPresetName(), QStringLiteral("B"));
    QCOMPARE(key.engine().counter(), 0);
    QCOMPARE(cooker.xIncrementValue(), 0);
    QCOMPARE(cooker.yIncrementValue(), 0);
    QVERIFY(!key.modline(0)->toggleState());
    QVERIFY(!key.engine().ledManager().modlineLedState(0));
    // On entering B, both LEDs are sent off, because B has no saved LED state.
    QCOMPARE(rig.takeDevicePackets(), led(LEDManager::kGreen, 0) + led(LEDManager::kRed, 0));
    // B fires its own "Once" init on its first recall.
    QCOMPARE(rig.log.take(), QStringList{"Trevasko Share: B0 17 63"});
    // Two presses turn the toggle on and then off again, so B is left with it off.
    rig.press(127); // B: toggle on, then off again
    rig.press(0);
    rig.press(127);
    rig.press(0);
    QVERIFY(!key.modline(0)->toggleState());
    key.engine().slotCounter(QStringLiteral("Set"), 5);
    rig.takeDevicePackets();
    rig.log.take();

    // Back to A: as A was left, green lit again, and no second init.
    rig.recall(0);
    QCOMPARE(key.engine().counter(), 42);
    QCOMPARE(cooker.xIncrementValue(), 30);
    QCOMPARE(cooker.yIncrementValue(), 40);
    QVERIFY(key.modline(0)->toggleState());
    // Row 3's init already ran in A, so returning to A sends no init packet.
    QVERIFY(key.modline(2)->initDone());
    QVERIFY(key.engine().ledManager().modlineLedState(0));
    QVERIFY(!key.engine().ledManager().modlineLedState(1));
    QCOMPARE(rig.takeDevicePackets(), led(LEDManager::kGreen, 1) + led(LEDManager::kRed, 0));
    QCOMPARE(rig.log.take(), QStringList());

    // And B again keeps what B was left with.
    rig.recall(1);
    QCOMPARE(key.engine().counter(), 5);
    QVERIFY(!key.modline(0)->toggleState());
    QCOMPARE(rig.log.take(), QStringList());
    // The state store holds A's previous key value equal to the cooker's present one.
    QCOMPARE(key.engine().stateRecall().prevKeyValueState(QStringLiteral("A")), cooker.prevKeyValue());
}

// Sensor values in through the cooker, CC packets out of the formatter and
// LED updates through the sink to the device.
void TestKey::rowsDrivenByTheCookerEndToEnd()
{
    // Row 1 maps pressure to CC 7 with a green LED. Row 2 maps Foot On to CC 64 (0x40) with a red
    // LED on Flash True, which shows as red state 2 while pressed.
    KeyRig rig({preset("A", merged(ccRow(1, "Pressure Live", 7, "Linear", "True"),
                                   ccRow(2, "Foot On", 64, "Linear", "None", "Flash True")))});
    Key &key = rig.key;
    QCOMPARE(key.engine().dataCooker().sourceOf(0), QStringLiteral("Pressure Live"));
    rig.log.take();
    rig.takeDevicePackets();

    rig.press(127);
    QCOMPARE(rig.log.take(), (QStringList{"Trevasko Share: B0 07 7F", "Trevasko Share: B0 40 7F"}));
    QCOMPARE(rig.takeDevicePackets(), led(LEDManager::kGreen, 1) + led(LEDManager::kRed, 2));
    rig.press(0);
    QCOMPARE(rig.log.take(), (QStringList{"Trevasko Share: B0 07 00", "Trevasko Share: B0 40 00"}));
    QCOMPARE(rig.takeDevicePackets(), led(LEDManager::kGreen, 0) + led(LEDManager::kRed, 0));

    // Keys that are not this key's leave its rows alone.
    key.engine().dataCooker().slotUpdateVals(DataCooker::sensorBaseCcFor(kKey + 1), 127);
    QCOMPARE(rig.log.take(), QStringList());
}

void TestKey::tenKeysBuiltAndDestroyed()
{
    ManualTimerService time;
    {
        const EngineServices services{&time, &WorkerHosting::inlineHosting()};
        // Ten keys share one hosted engine. They are parented to mainWindow, which is declared
        // later, so the keys are destroyed before the engine they refer to.
        HostedEngine engine(services);
        QWidget mainWindow;
        std::vector<Key *> keys;
        for (int k = 0; k < 10; ++k) {
            keys.push_back(new Key(engine.key(k), services, &mainWindow));
            keys.back()->slotConnectElements();
        }
        QSet<QPoint> places;
        for (Key *key : keys)
            places.insert(key->pos());
        QCOMPARE(places.size(), 10);
        // A Long Trig source starts a timer once its sensor is pressed.
        keys[3]->engine().dataCooker().slotSetSource(QStringLiteral("Long Trig"), 0);
        keys[3]->engine().dataCooker().slotUpdateVals(DataCooker::sensorBaseCcFor(3), 100);
        QVERIFY(time.activeTimerCount() > 0);
    }
    // Destroying the keys and their engine must stop every timer they started.
    QCOMPARE(time.activeTimerCount(), 0);
}

QTEST_MAIN(TestKey)
#include "tst_key.moc"
