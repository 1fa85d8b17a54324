// The window's wiring as a whole: the mode switch reached from code, with
// the menus and device menus of both modes and every row keeping its
// choices, and the connections the window makes between the subsystems,
// family by family: the library's recall, the mode and the menus reach the
// hosted engine, never a view, and every edit is stored by the engine or
// row model it was written into.
//
// One window serves both checks; the count, which doubles the wiring, runs
// last.

#include "app/AppLook.h"
#include "core/MenuVocabularies.h"
#include "device/HostedOutput.h"
#include "device/MidiDeviceManager.h"
#include "editor/Key.h"
#include "editor/Modline.h"
#include "editor/NavKey.h"
#include "editor/NavModline.h"
#include "hosted/KeyEngine.h"
#include "hosted/ModlineRowModel.h"
#include "hosted/NavEngine.h"
#include "presets/PresetInterface.h"
#include "presets/Setlist.h"
#include "settings/FactorySettings.h"
#include "settings/MidiInputLines.h"

#include "MenuItems.h"
#include "WindowRig.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QMetaMethod>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>
#include <tuple>

namespace {

// QObject::receivers() is protected; a pointer to it taken in a derived
// class may be used on any object.
struct Receivers : QObject
{
    static int count(const QObject *sender, const QMetaMethod &signal)
    {
        const QByteArray name = QByteArray::number(QSIGNAL_CODE) + signal.methodSignature();
        return (sender->*(&Receivers::receivers))(name.constData());
    }
};

struct WiringRig : WindowRig
{
    WiringRig()
        : WindowRig(2)
    {
        // Key 1: row 1 on choices both modes offer, row 2 on hosted ones.
        QVariantMap hosted = factoryPreset(QStringLiteral("hosted"), QStringLiteral("H0"));
        hosted.insert(row(1, 1, "source"), "Pressure Live");
        hosted.insert(row(1, 1, "table"), "Sine");
        hosted.insert(row(1, 1, "destination"), "CC");
        hosted.insert(row(1, 1, "device"), "Trevasko Expander");
        hosted.insert(row(1, 2, "enable"), true);
        hosted.insert(row(1, 2, "source"), "Top");
        hosted.insert(row(1, 2, "table"), "Counter Inc");
        hosted.insert(row(1, 2, "destination"), "Y Inc Set");
        hosted.insert(row(1, 2, "device"), QString(trevasko::kShareName));
        bundle.writePresetsFile(QStringLiteral("hosted_trevaskoadvanced.json"),
                                libraryOf({hosted}));
        bundle.writePresetsFile(
            QStringLiteral("trevaskoadvanced.json"),
            libraryOf({factoryPreset(QStringLiteral("standalone"), QStringLiteral("S0")),
                       factoryPreset(QStringLiteral("standalone"), QStringLiteral("S1"))}));
        bundle.writePresetsFile(QStringLiteral("settings.json"), FactorySettings::document());

        midi.addExternalDestination(QStringLiteral("Synth In"), {});
        device.plug();
        start();
        keys = byKeyIndex(window->findChildren<Key *>());
        nav = window->findChild<NavKey *>();
        modeSwitch = window->findChild<QCheckBox *>(QStringLiteral("mode"));
    }

    // The mode switch as a click would run it; the switch itself stays
    // disabled in the window.
    void switchTo(bool hosted)
    {
        window.app()->slotSetMode(hosted ? QString(trevasko::kHostedMode)
                                         : QString(trevasko::kStandaloneMode));
        settle();
    }
    bool shareExists() const
    {
        for (int i = 0; i < midi.numberOfSources(); ++i) {
            if (midi.displayName(midi.source(i)) == trevasko::kShareName)
                return true;
        }
        return false;
    }
    QList<QObject *> engineObjects() const
    {
        // Everything the editor holds: its children and its window's, and
        // the engine members that have no parent object.
        QList<QObject *> objects = window.app()->findChildren<QObject *>();
        objects << window->findChildren<QObject *>();
        objects << window.app() << window.get();
        for (Key *key : keys) {
            objects << &key->engine().alphaNumManager() << &key->engine().ledManager();
            for (int m = 0; m < trevasko::kModlineCount; ++m)
                objects << &key->engine().chain(m);
        }
        objects << &nav->engine().alphaNumManager();
        for (int m = 0; m < trevasko::kModlineCount; ++m)
            objects << &nav->engine().chain(m);
        for (Key *key : keys) {
            for (int m = 0; m < trevasko::kModlineCount; ++m)
                objects << &key->engine().rowModel(m);
        }
        for (int m = 0; m < trevasko::kModlineCount; ++m)
            objects << &nav->engine().rowModel(m);
        MidiInputLines *lines = window.app()->findChild<MidiInputLines *>();
        for (int i = 0; i < trevasko::kInputLineCount; ++i)
            objects << &lines->line(i);
        objects << window.app()->findChild<HostedOutput *>()->formatter();
        std::sort(objects.begin(), objects.end());
        objects.erase(std::unique(objects.begin(), objects.end()), objects.end());
        return objects;
    }
    // The connections made while run() runs, counted by "Class::signal".
    template <typename Run> QMap<QString, int> madeBy(Run run) const
    {
        const auto before = receivers();
        run();
        const auto after = receivers();
        QMap<QString, int> made;
        for (auto it = after.cbegin(); it != after.cend(); ++it) {
            const int added = it.value() - before.value(it.key());
            if (added == 0)
                continue;
            const QObject *sender = it.key().first;
            const QMetaMethod signal = sender->metaObject()->method(it.key().second);
            made[QStringLiteral("%1::%2").arg(QLatin1String(sender->metaObject()->className()),
                                              QLatin1String(signal.name()))] += added;
        }
        return made;
    }
    // Receivers of every signal of every object, by sender and signal.
    QHash<QPair<const QObject *, int>, int> receivers() const
    {
        QHash<QPair<const QObject *, int>, int> counts;
        for (const QObject *object : engineObjects()) {
            const QMetaObject *meta = object->metaObject();
            for (int i = 0; i < meta->methodCount(); ++i) {
                const QMetaMethod method = meta->method(i);
                // A signal with a default argument has a clone that
                // counts the same connections.
                if (method.methodType() == QMetaMethod::Signal &&
                    !(method.attributes() & QMetaMethod::Cloned))
                    counts.insert({object, i}, Receivers::count(object, method));
            }
        }
        return counts;
    }

    QList<Key *> keys;
    NavKey *nav = nullptr;
    QCheckBox *modeSwitch = nullptr;
};

} // namespace

class TestWiring : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        AppLook::apply();
        rig = std::make_unique<WiringRig>();
    }
    void cleanupTestCase() { rig.reset(); }

    void openingAWindowWiresItsRows();
    void openingTheSetlistWiresItsMenus();
    void modeSwitchKeepsEveryRowsChoices();
    void connectionsBetweenTheSubsystems();

private:
    std::unique_ptr<WiringRig> rig;
};

// No key window and not the nav pad's exists until opened; opening one
// wires its rows' deletions and nothing else: the library's recall, the
// engine and the stores of the rows' models are wired from the start.
void TestWiring::openingAWindowWiresItsRows()
{
    WiringRig &r = *rig;
    for (Key *key : std::as_const(r.keys))
        QVERIFY(!key->hasWindow());
    QVERIFY(!r.nav->hasWindow());
    QVERIFY(r.window->findChildren<ModlineRow *>().isEmpty());

    const QMap<QString, int> keyMade =
        r.madeBy([&r] { r.keys[7]->boxForm().openWindow->click(); });
    QVERIFY(r.keys[7]->keyWindow()->isVisible());
    const QMap<QString, int> navMade =
        r.madeBy([&r] { r.nav->boxForm().openNavWindow->click(); });
    QVERIFY(r.nav->navWindow()->isVisible());
    // The rows the count shows are built with the window; the others are
    // built, and wired, when first shown.
    const int keyRows = r.keys[7]->shownModlines();
    const int navRows = r.nav->shownModlines();
    QVERIFY(keyRows < trevasko::kModlineCount && !r.keys[7]->hasRow(keyRows));

    const QList<std::tuple<const QMap<QString, int> *, const char *, int>> families{
        {&keyMade, "Key::signalDeleteModline", keyRows},
        {&keyMade, "ModlineRowFront::signalStoreValue", 0},
        {&keyMade, "PresetInterface::signalRecallPreset", 0},
        {&keyMade, "ModlineChain::hosted_signalNoteSet", 0},
        {&keyMade, "ModlineOwnerFront::signalStoreValue", 0},
        {&navMade, "NavKey::signalDeleteModline", navRows},
        {&navMade, "ModlineRowFront::signalStoreValue", 0},
        {&navMade, "PresetInterface::signalRecallPreset", 0},
        {&navMade, "ModlineOwnerFront::signalStoreValue", 0},
    };
    for (const auto &[made, family, count] : families)
        QVERIFY2(made->value(QLatin1String(family)) == count,
                 qPrintable(QStringLiteral("%1: %2 made, %3 expected")
                                .arg(QLatin1String(family))
                                .arg(made->value(QLatin1String(family)))
                                .arg(count)));

    // A row shown later is wired as it is built, as the window's rows were.
    const QMap<QString, int> rowMade =
        r.madeBy([&r] { r.keys[7]->windowForm().addmodline->click(); });
    QVERIFY(r.keys[7]->hasRow(keyRows));
    QCOMPARE(rowMade.value(QStringLiteral("Key::signalDeleteModline")), 1);
    QCOMPARE(rowMade.value(QStringLiteral("ModlineRowFront::signalStoreValue")), 0);
    Modline *row = r.keys[7]->modline(keyRows);
    QCOMPARE(row->findChild<QWidget *>(QStringLiteral("gain"))->contextMenuPolicy(),
             Qt::NoContextMenu);
    // Its edits are stored at once through the front wired at start-up.
    row->findChild<QDoubleSpinBox *>(QStringLiteral("gain"))->setValue(1.5);
    const auto *library = r.window->findChild<PresetInterface *>();
    QCOMPARE(library->workingLibrary.value(QStringLiteral("Preset_000"))
                 .toMap()
                 .value(::row(8, keyRows + 1, "gain")),
             QVariant(1.5));
    // So is a value page's port set up when the page is first shown.
    QVERIFY(!row->findChild<QComboBox *>(QStringLiteral("polydevice")));
    row->findChild<QStackedWidget *>(QStringLiteral("deviceViews"))->setCurrentIndex(10);
    QCOMPARE(row->findChild<QComboBox *>(QStringLiteral("polydevice"))->contextMenuPolicy(),
             Qt::NoContextMenu);
    row->findChild<QStackedWidget *>(QStringLiteral("deviceViews"))->setCurrentIndex(0);
    r.keys[7]->keyWindow()->hide();
    r.nav->navWindow()->hide();
}

// The setlist window does not exist until opened; opening it wires its
// sixteen menus to the setlist and nothing else: the stepping, the recall
// and the library's names reach the setlist from the start.
void TestWiring::openingTheSetlistWiresItsMenus()
{
    WiringRig &r = *rig;
    Setlist *setlist = r.window->findChild<Setlist *>();
    QVERIFY(!setlist->isWindowBuilt());
    QVERIFY(!r.window->findChild<QComboBox *>(QStringLiteral("setlistmenu1")));
    auto *open = r.window->findChild<QPushButton *>(QStringLiteral("opensetlist"));
    const QMap<QString, int> made = r.madeBy([open] { open->click(); });
    QVERIFY(setlist->setlistWindowWidget()->isVisible());
    QVERIFY(r.window->findChild<QComboBox *>(QStringLiteral("setlistmenu16")));
    for (const auto &[family, count] :
         {std::pair{"QComboBox::currentIndexChanged", 16},
          std::pair{"Setlist::signalRecallPresetFromSetlist", 0},
          std::pair{"Setlist::signalWindowBuilt", 0},
          std::pair{"NavDataCooker::signalPresetChange", 0},
          std::pair{"PresetInterface::signalPopulateSetlistMenus", 0}})
        QVERIFY2(made.value(QLatin1String(family)) == count,
                 qPrintable(QStringLiteral("%1: %2 made, %3 expected")
                                .arg(QLatin1String(family))
                                .arg(made.value(QLatin1String(family)))
                                .arg(count)));
    setlist->setlistWindowWidget()->hide();
}

void TestWiring::modeSwitchKeepsEveryRowsChoices()
{
    WiringRig &r = *rig;
    QCOMPARE(r.window.app()->mode(), QStringLiteral("hosted"));
    QVERIFY(r.modeSwitch->isChecked());
    QVERIFY(!r.modeSwitch->isEnabled());
    auto *send = r.window->findChild<QToolButton *>(QStringLiteral("update"));
    auto *pasteKey = r.window->findChild<QAction *>(QStringLiteral("pasteKey"));
    auto *presetMenu = r.window->findChild<QComboBox *>(QStringLiteral("presetmenu"));
    const Ui_modlineForm &row1 = r.keys[0]->modline(0)->form();
    const Ui_modlineForm &row2 = r.keys[0]->modline(1)->form();
    const Ui_navModlineForm &navRow = r.nav->modline(0)->form();
    QVERIFY(!send->isEnabled());
    QVERIFY(itemsOf(row1.notedevice).contains(QStringLiteral("Synth In")));
    QCOMPARE(row2.source->currentText(), QStringLiteral("Top"));
    QCOMPARE(row2.notedevice->currentText(), QString(trevasko::kShareName));

    std::vector<std::unique_ptr<QSignalSpy>> stores;
    for (Key *key : std::as_const(r.keys)) {
        for (int m = 0; m < trevasko::kModlineCount; ++m)
            stores.push_back(std::make_unique<QSignalSpy>(&key->front().row(m),
                                                          &ModlineRowFront::signalStoreValue));
    }
    const auto storedNothing = [&stores] {
        return std::all_of(stores.begin(), stores.end(),
                           [](const auto &s) { return s->isEmpty(); });
    };

    // The switch itself recalls nothing: the rows keep the choices the new
    // mode offers and show nothing for the others, never another choice.
    // A click asks; the editor holds the mode, which the switch shows.
    r.modeSwitch->setEnabled(true);
    r.modeSwitch->click();
    r.modeSwitch->setEnabled(false);
    QCOMPARE(r.window.app()->mode(), QStringLiteral("standalone"));
    QVERIFY(!r.modeSwitch->isChecked());
    QCOMPARE(r.keys[9]->mode(), QStringLiteral("standalone"));
    QCOMPARE(r.nav->mode(), QStringLiteral("standalone"));
    QVERIFY(send->isEnabled());
    QVERIFY(!pasteKey->isEnabled());
    QCOMPARE(itemsOf(presetMenu), (QStringList{"S0", "S1"}));
    QCOMPARE(itemsOf(row1.source), MenuVocabularies::standaloneKeySources());
    QCOMPARE(itemsOf(row1.destination), MenuVocabularies::standaloneDestinations());
    QCOMPARE(itemsOf(row1.table), MenuVocabularies::standaloneTables());
    QCOMPARE(itemsOf(navRow.source), MenuVocabularies::standaloneNavSources());
    QCOMPARE(row1.source->currentText(), QStringLiteral("Pressure Live"));
    QCOMPARE(row1.table->currentText(), QStringLiteral("Sine"));
    QCOMPARE(row1.destination->currentText(), QStringLiteral("CC"));
    QCOMPARE(row2.source->currentIndex(), -1);
    QCOMPARE(row2.table->currentIndex(), -1);
    QCOMPARE(row2.destination->currentIndex(), -1);
    // Back before anything else happened, from the editor itself: the
    // switch follows and the hosted choices return.
    r.window.app()->slotSetMode(QString(trevasko::kHostedMode));
    QVERIFY(r.modeSwitch->isChecked());
    QCOMPARE(itemsOf(row1.source), MenuVocabularies::hostedKeySources());
    QCOMPARE(itemsOf(row1.table), MenuVocabularies::hostedKeyTables());
    QCOMPARE(itemsOf(navRow.source), MenuVocabularies::hostedNavSources());
    QCOMPARE(row2.source->currentText(), QStringLiteral("Top"));
    QCOMPARE(row2.table->currentText(), QStringLiteral("Counter Inc"));
    QCOMPARE(row2.destination->currentText(), QStringLiteral("Y Inc Set"));
    QCOMPARE(row1.table->currentText(), QStringLiteral("Sine"));
    QVERIFY(storedNothing());
    r.settle();

    // Standalone once more, then the device menus follow the MIDI world's
    // change and recall the current preset, now the standalone library's.
    r.switchTo(false);
    QVERIFY(!r.shareExists());
    QCOMPARE(itemsOf(r.keys[5]->modline(3)->form().mmcdevice),
             (QStringList{"TRCOM Port 1", "Trevasko Expander"}));
    QCOMPARE(itemsOf(navRow.controldevice), (QStringList{"TRCOM PORT 1", "Trevasko Expander"}));
    QCOMPARE(r.keys[0]->engine().currentPresetName(), QStringLiteral("H0"));
    QCOMPARE(row2.source->currentText(), QStringLiteral("None"));
    QVERIFY(storedNothing());

    r.switchTo(true);
    QVERIFY(r.shareExists());
    QVERIFY(!send->isEnabled());
    QCOMPARE(itemsOf(presetMenu), QStringList{"H0"});
    QVERIFY(itemsOf(row1.notedevice).contains(QStringLiteral("Synth In")));
    QCOMPARE(row2.source->currentText(), QStringLiteral("Top"));
    QCOMPARE(row2.notedevice->currentText(), QString(trevasko::kShareName));
    QVERIFY(storedNothing());
}

void TestWiring::connectionsBetweenTheSubsystems()
{
    WiringRig &r = *rig;
    // What the wiring makes: the connections a second run adds, by signal.
    const QMap<QString, int> made = r.madeBy([&r] { r.window.app()->wire(); });
    int total = 0;
    for (const int added : made)
        total += added;

    // The families of connections, with how many each makes.
    const QMap<QString, int> expected{
        // What the user asks for on the main form reaches the editor, one
        // connection each; the window wires its own widgets to those
        // signals and to its boxes once, as it is built. The mode switch
        // asks for a mode; the preset menu's choice reaches the library;
        // an edit of the display name is stored and handed to the engine.
        {"MainWindow::signalModeChosen", 1},
        {"MainWindow::signalPresetChosen", 1},
        {"MainWindow::signalDisplayNameEdited", 1},
        {"MainWindow::signalSave", 1},
        {"MainWindow::signalRevert", 1},
        {"MainWindow::signalDeletePreset", 1},
        {"MainWindow::signalSendToDevice", 1},
        {"MainWindow::signalOpenSetlist", 1},
        {"MainWindow::signalOpenSettings", 1},
        {"QCheckBox::clicked", 0},
        {"QToolButton::clicked", 0},
        {"QPushButton::clicked", 0},
        {"QComboBox::currentIndexChanged", 0},
        // Raw MIDI input: the packets directly to the eight input lines
        // (the live engine connects the parser as it is built), the lines'
        // values (through their relay's one hop) to the ten key cookers and
        // the nav cooker, the port menus, and the input sources to the
        // lines themselves (the settings window's device menus follow the
        // lines).
        {"MidiDeviceManager::hosted_signalParseMidiInputPacket", 8},
        {"MidiInputRelay::signalSendInputToModlines", 11},
        {"MidiDeviceManager::hosted_signalPopulateDeviceMenus", 1},
        {"MidiDeviceManager::hosted_signalMidiInputSourceMenus", 1},
        // The sensor stream, the engine's parts among themselves and its
        // output are the live engine's wiring, made once as it is built
        // (tests/device/tst_liveengine); the window adds the nav pad's
        // steps to the setlist.
        // Status, preset selection and recall; the connection state also
        // clears the lockout lists and, once the device is gone, lets every
        // key and direction go.
        {"MidiDeviceManager::signalConnected", 3},
        {"PresetInterface::signalPresetMenu", 1},
        {"CopyPasteHandler::signalPresetMenu", 1},
        // The recall reaches the application object, then the engine's recall, which
        // has the hosted engine recall the keys and the nav pad with their
        // rows; the views show what their engines hold. The nav pad steps
        // the setlist on the engine's side, from the presets and the slots
        // published to it (the setlist's model, a member of the setlist,
        // is not among the objects counted), and the library, the menu and
        // the setlist's position follow what it recalled.
        {"PresetInterface::signalRecallPreset", 1},
        {"PresetInterface::signalEngineRecall", 1},
        {"PresetInterface::signalPresetsPublished", 1},
        {"PresetRecaller::signalSetlistStepped", 1},
        {"PresetRecaller::signalPresetRecalled", 1},
        {"NavDataCooker::signalPresetChange", 1},
        {"Setlist::signalRecallPresetFromSetlist", 1},
        // Storing edits, saving, the clipboard and the key selection.
        // Each view's front's header edits (ten keys and the nav pad) and
        // each of its 66 rows' fronts' edits to the library's store, then
        // to its dirty check, on the GUI thread. A key window's and the nav
        // pad window's rows are wired as they are built
        // (openingAWindowWiresItsRows).
        {"ModlineOwnerFront::signalStoreValue", 22},
        {"ModlineRowFront::signalStoreValue", 132},
        {"Key::signalRowBuilt", 10},
        {"Key::signalWindowBuilt", 10},
        {"NavKey::signalRowBuilt", 1},
        {"NavKey::signalWindowBuilt", 1},
        {"PresetInterface::signalPresetDirty", 1},
        // SAVE shows a big write under way.
        {"FileWriteQueue::signalBusy", 1},
        // A write the user asked for that failed is said in the window.
        {"PresetInterface::signalWriteFailed", 1},
        {"PresetInterface::signalDeleteFailed", 1},
        {"Setlist::signalWriteFailed", 1},
        {"CopyPasteHandler::signalUpdatePasteAvailability", 1},
        {"Key::signalKeySelected", 20},
        {"MainWindow::signalSelectedKeyOutline", 10},
        // SAVE AS asks with the name typed, which the editor checks.
        {"MainWindow::signalSaveAs", 1},
        {"PresetInterface::signalAddRemovePreset", 1},
        {"CopyPasteHandler::signalAddRemovePreset", 1},
        // The library hands its preset names to the preset menu, then to
        // the setlist's model.
        {"PresetInterface::signalPopulatePresetMenu", 1},
        {"PresetInterface::signalPopulateSetlistMenus", 1},
        {"PresetInterface::signalLibraryReadable", 1},
        // The menu bar's items that reach the library and the clipboard
        // (export, import, the copies and pastes); the firmware flow says
        // whether an update can be made and when one is under way.
        {"QAction::triggered", 7},
        {"FirmwareFlow::signalUpdateAvailable", 1},
        {"FirmwareFlow::signalUpdating", 1},
        {"MidiDeviceManager::signalProcessFwQueryReply", 1},
        {"SysExComposer::signalSendBuildNums", 1},
        {"MidiDeviceManager::signalFwBytesLeft", 1},
        {"MidiDeviceManager::signalFwTransferFailed", 1},
        {"SysExComposer::signalSendSysEx", 1},
        // The settings to the ten key cookers (gain to the nav cooker too),
        // the nav thresholds and Y acceleration, the device's switches.
        {"SettingsDocument::signalSetGlobalGain", 11},
        {"SettingsDocument::signalSetSensorResponse", 10},
        {"SettingsDocument::signalSetKeySafetyMode", 10},
        {"SettingsDocument::signalSetKeyOnThresh", 10},
        {"SettingsDocument::signalSetKeyOffThresh", 10},
        {"SettingsDocument::signalSetKeyXAccel", 10},
        {"SettingsDocument::signalSetKeyXDeadZone", 10},
        {"SettingsDocument::signalSetKeyYAccel", 10},
        {"SettingsDocument::signalSetKeyYDeadZone", 10},
        {"SettingsDocument::signalSetNavNorthOnThresh", 1},
        {"SettingsDocument::signalSetNavNorthOffThresh", 1},
        {"SettingsDocument::signalSetNavSouthOnThresh", 1},
        {"SettingsDocument::signalSetNavSouthOffThresh", 1},
        {"SettingsDocument::signalSetNavEastOnThresh", 1},
        {"SettingsDocument::signalSetNavEastOffThresh", 1},
        {"SettingsDocument::signalSetNavWestOnThresh", 1},
        {"SettingsDocument::signalSetNavWestOffThresh", 1},
        {"SettingsDocument::signalSetNavYIncAccel", 1},
        {"SettingsDocument::signalSetSceneChanging", 1},
        {"SettingsDocument::signalSetBacklight", 1},
        // The pedal calibration, engine to engine: the ten trackers start,
        // stop, reset and take the table; the first reports back; the
        // standalone tether. The settings window shows the calibration and
        // is wired to none of them.
        {"PedalCalibration::signalStartCalibration", 10},
        {"PedalCalibration::signalStopCalibration", 10},
        {"PedalCalibration::signalResetCalibration", 10},
        {"PedalCalibration::signalInitPedalTable", 10},
        {"Pedal::signalLivePedalVal", 1},
        {"Pedal::signalWriteTableToDisk", 1},
        {"Pedal::signalCalibrationFailed", 1},
        {"PedalCalibration::signalTetherOnOffInStandalone", 1},
        {"MidiDeviceManager::signalStartStandaloneCalibration", 1},
        {"MidiDeviceManager::signalStopStandaloneCalibration", 1},
        // The settings window, built when first opened, and each page built
        // when first shown get the start-up's pass over their widgets then.
        {"Settings::signalWindowBuilt", 1},
        {"Setlist::signalWindowBuilt", 1},
        {"Settings::signalPageBuilt", 1},
    };
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QVERIFY2(made.value(it.key()) == it.value(),
                 qPrintable(QStringLiteral("%1: %2 made, %3 expected")
                                .arg(it.key())
                                .arg(made.value(it.key()))
                                .arg(it.value())));
    for (auto it = made.cbegin(); it != made.cend(); ++it)
        QVERIFY2(
            expected.contains(it.key()),
            qPrintable(QStringLiteral("%1: %2 made, none expected").arg(it.key()).arg(it.value())));

    // The editor makes 425 connections between its subsystems with no key
    // window and not the nav pad's built (the live engine's own wiring is
    // made as it is built, tests/device/tst_liveengine): none reaches a
    // view's row, whose deletions are wired as the row is built, and none
    // reaches a view from the library or the mode. Most are one per sender
    // and receiver; these families are shaped otherwise:
    //  - the eight input lines reach the eleven cookers through one hop
    //    and a relay (eleven connections to the cookers);
    //  - the overlay boxes open and close in the window, which hands on
    //    what the user asks for as one signal each, and the firmware boxes'
    //    buttons are FirmwareFlow's own;
    //  - the end of a calibration reaches all ten pedal trackers, so that
    //    all ten hold the captured table;
    //  - the lockout relay hears the connection state, a failed firmware
    //    transfer reaches the firmware flow, the setlist hears whether the
    //    library could be read, the nav pad's Y acceleration reaches its
    //    cooker, and the window lets every key and direction go once the
    //    device is gone;
    //  - the settings window and the setlist window, each built when first
    //    opened, and the settings pages built when first shown reach the
    //    window once each for their widgets' pass;
    //  - the library hands its preset names to the preset menu and the
    //    setlist's model, and the menu's choice reaches the library;
    //  - each key and the nav pad tell the window of every row they build
    //    (a row the count hides is built when first shown), 11;
    //  - the library's recall reaches the engine's recall once, which
    //    has the hosted engine hand it to the eleven engines; the library's
    //    published presets reach it, and its step reaches the setlist's
    //    position and the window;
    //  - each of the 11 engines and 66 row models reaches the library twice,
    //    its one store signal wired to the store and then the dirty check;
    //  - the file write queue tells SAVE that a write is under way.
    QCOMPARE(total, 425);
}

QTEST_MAIN(TestWiring)
#include "tst_wiring.moc"
