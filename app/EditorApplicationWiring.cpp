// How the editor's objects talk to each other: every connection between the
// device link, the protocol composer, the preset library, the setlist, the
// clipboard, the settings, the keys, the nav pad, the hosted engine, the
// menus and the main window's intents is made here (and in NavPadWiring.cpp),
// once, at start-up; a key window's and the nav pad window's rows are wired
// when the window is built. The main window wires its own form to its boxes
// and its intents.
//
// A signal reaches its receivers in the order they were connected, so the
// families are made in the order the rest of the system relies on: a key's
// press reaches the ten display managers before the ten cookers, a recall
// reaches the window's field, then the hosted engine (each key before its
// rows, then the nav pad); an edit's store reaches the library's store
// before its dirty check; a setting reaches keys 0 to 9, then the nav pad.
//
// Where many senders meet many receivers, one object stands between them
// (the engine's inner parts are wired by the live engine, LiveEngine.cpp in
// device/, in the order described here):
// - The sensor parser reaches the eleven cookers through one direct
//   connection that queues each update into the sensor hop, which crosses
//   to the engine thread once per batch; the sensor router then calls the
//   cookers in key order, then the nav cooker. A queued call per controller
//   and cooker would cost far more than the cookers' own work.
// - The eight MIDI input lines' values cross to the engine thread in one
//   bounded hop of the settings engine's input relay, which hands each to
//   the cookers in key order, then the nav cooker.
// - Each cooker reports its presses and releases to the lockout relay,
//   which applies them to the ten lockout lists in key order and so keeps
//   them equal.
// - The engine is wired engine to engine (HostedEngine's key and nav
//   engines), never through a view: the library's recall and the mode
//   reach the hosted engine, which hands them, with the mode's menus, to
//   every key's engine and the nav pad's, and the views show what their engines hold; every
//   edit is stored by the view's front it was written into, on the GUI
//   thread, before the engine or the row's model takes it in. The
//   rows' MIDI requests reach the formatter from their chains, which the
//   engines hold.
// - The preset's display name has one writer, the hosted engine: its
//   recall sets it in every display manager, and an edit of the field is
//   stored, then handed to the engine once (slotDisplayNameEdited).
// The overlay boxes open and close through OverlayBoxes in the window and
// the firmware boxes are FirmwareFlow's own, so a click makes one
// connection where it would show or close two widgets.

#include "app/EditorApplication.h"
#include "app/FirmwareFlow.h"
#include "app/MainMenuBar.h"
#include "app/MainWindow.h"
#include "core/FileWriteQueue.h"
#include "device/MidiDeviceManager.h"
#include "device/MidiParse.h"
#include "device/SysExComposer.h"
#include "editor/Key.h"
#include "editor/Modline.h"
#include "editor/NavKey.h"
#include "hosted/AlphaNumManager.h"
#include "hosted/DataCooker.h"
#include "hosted/DisplaySink.h"
#include "hosted/HostedEngine.h"
#include "hosted/KeyEngine.h"
#include "hosted/LEDManager.h"
#include "hosted/LockoutRelay.h"
#include "hosted/NavDataCooker.h"
#include "hosted/NavEngine.h"
#include "hosted/PresetRecaller.h"
#include "hosted/SensorHop.h"
#include "hosted/SensorRouter.h"
#include "presets/CopyPasteHandler.h"
#include "presets/PresetInterface.h"
#include "presets/Setlist.h"
#include "settings/Settings.h"
#include "settings/SettingsWiring.h"

void EditorApplication::wire()
{
    // Raw MIDI input. The packet lives only as long as the receive thread's
    // callback: the parser (the live engine connects it) and the MIDI input
    // lines (connectSettings) run right there.
    connect(m_deviceManager, &MidiDeviceManager::hosted_signalPopulateDeviceMenus, this,
            &EditorApplication::slotPopulateDeviceMenus);
    connectSettings();

    // The engine's inner parts are wired by the live engine; the nav pad's
    // steps reach the setlist.
    connectNavEngine();

    // Status, preset selection and recall. Keys held when the device went
    // away or came back never report their release: their lockout entries
    // go, and once the device is gone in hosted mode every key and nav
    // direction is let go and every note ends.
    connect(m_deviceManager, &MidiDeviceManager::signalConnected, this,
            &EditorApplication::slotConnected);
    connect(m_deviceManager, &MidiDeviceManager::signalConnected, m_lockoutRelay,
            &LockoutRelay::slotConnected);
    connect(m_deviceManager, &MidiDeviceManager::signalConnected, this,
            &EditorApplication::hosted_slotDeviceConnected);
    connect(m_presetLibrary, &PresetInterface::signalPresetMenu, this,
            &EditorApplication::slotSetPresetMenu);
    connect(m_clipboard, &CopyPasteHandler::signalPresetMenu, this,
            &EditorApplication::slotSetPresetMenu);
    // The window's field shows the display name, then the engine recalls
    // it into every display manager and keys 0 to 9, each before its rows,
    // then the nav pad; each engine restores its runtime state before its
    // rows' models recall, so their "Once" inits see the flags it restored.
    connect(m_presetLibrary, &PresetInterface::signalRecallPreset, this,
            &EditorApplication::slotRecallPreset);
    connect(m_presetLibrary, &PresetInterface::signalEngineRecall, m_presetRecaller,
            &PresetRecaller::slotRecallPreset);
    connect(m_setlist, &Setlist::signalRecallPresetFromSetlist, this,
            &EditorApplication::slotRecallPresetFromSetlist);
    // The engine steps the setlist by itself (connectNavEngine) from what
    // the library and the setlist publish; the library, the preset menu
    // and the setlist's position follow the preset it recalled.
    connect(m_presetLibrary, &PresetInterface::signalPresetsPublished, m_presetRecaller,
            &PresetRecaller::slotSetPresets);
    connect(&m_setlist->model(), &SetlistModel::signalSteppingChanged, m_presetRecaller,
            &PresetRecaller::slotSetSetlist);
    connect(m_presetRecaller, &PresetRecaller::signalSetlistStepped, &m_setlist->model(),
            &SetlistModel::slotFollowStep);
    connect(m_presetRecaller, &PresetRecaller::signalPresetRecalled, this,
            &EditorApplication::slotFollowEngineRecall);

    // Storing edits, saving and the clipboard. Store before check, so the
    // dirty check sees the new value.
    connectKeyStores();
    connectNavStores();
    connect(m_presetLibrary, &PresetInterface::signalPresetDirty, m_window,
            &MainWindow::slotDisplaySaveState);
    connect(m_fileWrites, &FileWriteQueue::signalBusy, m_window, &MainWindow::slotDisplayWriting);
    // A write the user asked for that fails is said in the window, whatever
    // asked for it (SAVE, SAVE AS, Quit's save, a deletion, a paste, an
    // import, an export or a setlist choice).
    connect(m_presetLibrary, &PresetInterface::signalWriteFailed, m_window,
            &MainWindow::slotShowWriteFailure);
    connect(m_presetLibrary, &PresetInterface::signalDeleteFailed, m_window,
            &MainWindow::slotShowDeleteFailure);
    connect(m_setlist, &Setlist::signalWriteFailed, m_window, &MainWindow::slotShowWriteFailure);
    connect(m_clipboard, &CopyPasteHandler::signalUpdatePasteAvailability, this,
            &EditorApplication::slotUpdatePasteAvailability);
    connectKeySelection();

    connectWindow();

    // The library hands its preset names to the preset menu, then straight
    // to the setlist's model, which its window follows.
    connect(m_presetLibrary, &PresetInterface::signalPopulatePresetMenu, m_window,
            &MainWindow::slotShowPresetNames);
    connect(m_presetLibrary, &PresetInterface::signalPopulateSetlistMenus, &m_setlist->model(),
            &SetlistModel::slotPopulateSetlistMenus);
    // The setlist names the presets of the library file; while that cannot
    // be read, the setlist file is kept as it is.
    connect(m_presetLibrary, &PresetInterface::signalLibraryReadable, m_setlist,
            &Setlist::slotSetLibraryReadable);
    connect(m_presetLibrary, &PresetInterface::signalAddRemovePreset, this,
            &EditorApplication::slotPopulatePresetMenu);
    connect(m_clipboard, &CopyPasteHandler::signalAddRemovePreset, this,
            &EditorApplication::slotPopulatePresetMenu);
    // The setlist window is built when first opened.
    connect(m_setlist, &Setlist::signalWindowBuilt, m_window, &MainWindow::treatBuiltWidgets);

    // The firmware identities and the standalone send.
    connect(m_deviceManager, &MidiDeviceManager::signalProcessFwQueryReply, m_composer,
            &SysExComposer::slotGetConnectedVersion);
    connect(m_composer, &SysExComposer::signalSendBuildNums, this,
            &EditorApplication::slotReceiveVersions);
    connect(m_deviceManager, &MidiDeviceManager::signalFwBytesLeft, m_firmware,
            &FirmwareFlow::slotShowProgress);
    connect(m_deviceManager, &MidiDeviceManager::signalFwTransferFailed, m_firmware,
            &FirmwareFlow::slotTransferFailed);
    // Same thread, so each emission returns once the message has been sent.
    connect(m_composer, &SysExComposer::signalSendSysEx, m_deviceManager,
            &MidiDeviceManager::slotSendSysEx);
    connectMenuBar();
}

void EditorApplication::connectWindow()
{
    // What the user asks for on the main form and its boxes. The mode
    // switch asks; the mode it shows is the one slotSetMode holds.
    connect(m_window, &MainWindow::signalModeChosen, this, &EditorApplication::slotSetMode);
    // The preset menu recalls the preset chosen in it; its refills recall
    // nothing (MainWindow::slotShowPresetNames).
    connect(m_window, &MainWindow::signalPresetChosen, m_presetLibrary,
            &PresetInterface::slotRecallPreset);
    connect(m_window, &MainWindow::signalDisplayNameEdited, this,
            &EditorApplication::slotDisplayNameEdited);
    connect(m_window, &MainWindow::signalSave, m_presetLibrary, &PresetInterface::slotSavePreset);
    connect(m_window, &MainWindow::signalRevert, m_presetLibrary,
            &PresetInterface::slotRevertPreset);
    connect(m_window, &MainWindow::signalSaveAs, this, &EditorApplication::slotSaveAs);
    connect(m_window, &MainWindow::signalDeletePreset, this, &EditorApplication::slotDeletePreset);
    connect(m_window, &MainWindow::signalSendToDevice, this, &EditorApplication::slotUpdatePresets);
    connect(m_window, &MainWindow::signalOpenSetlist, m_setlist, &Setlist::slotShowSetlist);
    connect(m_window, &MainWindow::signalOpenSettings, m_settings, &Settings::slotOpenSettings);
}

void EditorApplication::connectStores(const ModlineOwnerFront &front)
{
    // An edit is written into a view's front (a header's field) or its
    // row's front, which stores it on this thread at once, then hands it
    // to the engine: the store, then the dirty check, so the check sees the
    // new value, both before the engine's thread has taken the edit in, so
    // SAVE, a preset change or Quit's question acted on next sees it. The
    // owner first, then its rows 0 to 5. The fronts are made with the
    // views' boxes, before this runs, and every row is built over them.
    const auto connectStore = [this](const auto *sender, auto signal) {
        connect(sender, signal, m_presetLibrary, &PresetInterface::slotStoreValue);
        connect(sender, signal, m_presetLibrary, &PresetInterface::slotCheckSaveState);
    };
    connectStore(&front, &ModlineOwnerFront::signalStoreValue);
    for (int m = 0; m < trevasko::kModlineCount; ++m)
        connectStore(&front.row(m), &ModlineRowFront::signalStoreValue);
}

void EditorApplication::connectKeyStores()
{
    // Each key's view's front and its rows' fronts. A key's rows' views are
    // connected as they are built (connectModlineRow), its window when
    // built (connectKeyWindow).
    for (Key *key : m_keys)
        connectStores(key->front());
    for (Key *key : m_keys) {
        connect(key, &Key::signalRowBuilt, this, [this, key](ModlineRow *row) {
            connect(key, &Key::signalDeleteModline, row, &ModlineRow::slotDeleteModline);
            connectModlineRow(row);
        });
        connect(key, &Key::signalWindowBuilt, this, [this, key] { connectKeyWindow(key); });
    }
}

void EditorApplication::connectModlineRow(ModlineRow *row)
{
    // A row built after its window has not had the window's treatment, nor
    // a value page's fields, channel and port set up after the row.
    m_window->treatBuiltWidgets(row);
    connect(row, &ModlineRow::signalOutputPartBuilt, this,
            [this, row] { m_window->treatBuiltWidgets(row); });
}

void EditorApplication::connectKeyWindow(Key *key)
{
    m_window->treatBuiltWidgets(key->keyWindow());
}

void EditorApplication::connectKeySelection()
{
    // The clicked key becomes the outlined one and the one Copy Key and
    // Paste Key act on.
    for (Key *key : m_keys) {
        connect(key, &Key::signalKeySelected, m_window, &MainWindow::slotSelectedKey);
        connect(key, &Key::signalKeySelected, m_clipboard, &CopyPasteHandler::slotSetCurrentKey);
        connect(m_window, &MainWindow::signalSelectedKeyOutline, key, &Key::slotSelectedKeyOutline);
    }
}

void EditorApplication::connectSettings()
{
    // Engine to engine, never through the settings window: backlight and
    // scene changing to the device's command queue, the external packets
    // to the eight MIDI input lines (direct: on the receive thread), the
    // input sources to the lines, and the calibration's tether.
    SettingsWiring::connectDeviceManager(*m_settingsEngine, m_deviceManager);
    // Thresholds, dead zones, accelerations, gain, sensor response, key
    // safety and the pedal trackers to keys 0 to 9, then gain, the nav
    // thresholds and the nav Y speed to the nav cooker; each cooker also
    // hears the eight MIDI input lines' values from their relay on the
    // engine thread, keys first.
    for (DataCooker *cooker : m_hostedEngine->keyCookers())
        SettingsWiring::connectKeyCooker(*m_settingsEngine, cooker);
    SettingsWiring::connectNavCooker(*m_settingsEngine, &m_hostedEngine->nav().navCooker());
    // The settings window is built when first opened, and a page of it
    // other than the first when first shown.
    connect(m_settings, &Settings::signalWindowBuilt, m_window, &MainWindow::treatBuiltWidgets);
    connect(m_settings, &Settings::signalPageBuilt, m_window, &MainWindow::treatBuiltWidgets);
}

void EditorApplication::connectMenuBar()
{
    // The window's menu bar opens its own boxes and closes the window; the
    // rest goes to the library and the clipboard.
    MainMenuBar *bar = &m_window->menus();
    connect(bar->exportPreset(), &QAction::triggered, m_presetLibrary,
            &PresetInterface::slotExportPreset);
    connect(bar->importPreset(), &QAction::triggered, m_presetLibrary,
            &PresetInterface::slotImportPreset);

    connect(bar->copyPreset(), &QAction::triggered, m_clipboard, &CopyPasteHandler::slotCopyPreset);
    connect(bar->pastePreset(), &QAction::triggered, m_clipboard, &CopyPasteHandler::slotPastePreset);
    connect(bar->pasteNewPreset(), &QAction::triggered, m_clipboard,
            &CopyPasteHandler::slotPasteNewPreset);
    connect(bar->copyKey(), &QAction::triggered, m_clipboard, &CopyPasteHandler::slotCopyKey);
    connect(bar->pasteKey(), &QAction::triggered, m_clipboard, &CopyPasteHandler::slotPasteKey);

    connect(m_firmware, &FirmwareFlow::signalUpdateAvailable, bar->updateFirmware(),
            &QAction::setEnabled);
    connect(m_firmware, &FirmwareFlow::signalUpdating, bar, &MainMenuBar::slotTransferring);
}
