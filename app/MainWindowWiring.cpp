// How the window's objects talk to each other: every connection between the
// device link, the protocol composer, the preset library, the setlist, the
// clipboard, the settings, the keys, the nav pad, the hosted engine, the
// menus, the overlay boxes and the form is made here (and in
// NavPadWiring.cpp), once, at start-up.
//
// A signal reaches its receivers in the order they were connected, so the
// families are made in the order the rest of the system relies on: a key's
// press reaches the ten display managers before the ten cookers, a recall
// reaches the window, then each key before its rows, then the nav pad; a
// setting reaches keys 0 to 9, then the nav pad.
//
// Four deliberate departures from one connection per receiver:
// - The sensor parser does not reach the eleven cookers by eleven queued
//   connections: one direct connection queues each update into the sensor
//   hop, which crosses to the GUI thread once per batch, and the sensor
//   router calls the cookers in key order, then the nav cooker. One queued
//   call per controller would cost far more than the cookers' own work.
// - The eight MIDI input lines do not reach the eleven cookers by 88 queued
//   connections: their values cross in one bounded hop of the settings'
//   input relay, which hands each to the cookers in key order, then the nav
//   cooker.
// - A cooker reports its presses and releases to the lockout relay, which
//   keeps the ten lockout lists equal, instead of calling the window.
// - The engine is wired engine to engine (HostedEngine's key and nav
//   engines), never through a view; the rows' MIDI requests reach the
//   formatter from their chains, which the engines hold.
// The overlay boxes open and close through OverlayBoxes and the firmware
// boxes are FirmwareFlow's own, so a click makes one connection where it
// would show or close two widgets.

#include "app/BoxForms.h"
#include "app/FirmwareFlow.h"
#include "app/MainMenuBar.h"
#include "app/MainWindow.h"
#include "app/MainWindowForm.h"
#include "app/OverlayBoxes.h"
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
#include "hosted/SensorHop.h"
#include "hosted/SensorRouter.h"
#include "presets/CopyPasteHandler.h"
#include "presets/PresetInterface.h"
#include "presets/Setlist.h"
#include "settings/Settings.h"
#include "settings/SettingsWiring.h"

void MainWindow::slotConnectInterfaces()
{
    // Mode switch and raw MIDI input. The packet lives only as long as the
    // receive thread's callback: the parser and the MIDI input lines
    // (connectSettings) run right there.
    connect(ui->mode, &QCheckBox::clicked, this, &MainWindow::slotSetMode);
    connect(deviceManager, &MidiDeviceManager::hosted_signalParsePacket, sensorParser,
            &MidiParse::slotParsePacket, Qt::DirectConnection);
    connect(deviceManager, &MidiDeviceManager::hosted_signalPopulateDeviceMenus, this,
            &MainWindow::slotPopulateDeviceMenus);
    connectSettings();

    // The engine of each key, the nav pad's and the display sink, then the
    // cookers among themselves.
    connectHostedEngine();
    connectKeyEngines();
    connectNavEngine();
    connectKeyPresses();

    // Status, preset selection and recall. Keys held when the device went
    // away or came back never report their release: their lockout entries
    // go, and once the device is gone in hosted mode every key and nav
    // direction is let go and every note ends.
    connect(deviceManager, &MidiDeviceManager::signalConnected, this, &MainWindow::slotConnected);
    connect(deviceManager, &MidiDeviceManager::signalConnected, lockoutRelay,
            &LockoutRelay::slotConnected);
    connect(deviceManager, &MidiDeviceManager::signalConnected, this,
            &MainWindow::hosted_slotDeviceConnected);
    connect(presetLibrary, &PresetInterface::signalPresetMenu, this,
            &MainWindow::slotSetPresetMenu);
    connect(clipboard, &CopyPasteHandler::signalPresetMenu, this, &MainWindow::slotSetPresetMenu);
    connect(presetLibrary, &PresetInterface::signalRecallPreset, this,
            &MainWindow::slotRecallPreset);
    connectKeyRecalls();
    connectNavRecalls();
    connect(setlist, &Setlist::signalRecallPresetFromSetlist, this,
            &MainWindow::slotRecallPresetFromSetlist);

    // Storing edits, saving and the clipboard. Store before check, so the
    // dirty check sees the new value.
    connect(this, &MainWindow::signalStoreValue, presetLibrary, &PresetInterface::slotStoreValue);
    connect(this, &MainWindow::signalCheckSavedState, presetLibrary,
            &PresetInterface::slotCheckSaveState);
    connectKeyStores();
    connectNavStores();
    connect(ui->save, &QToolButton::clicked, presetLibrary, &PresetInterface::slotSavePreset);
    connect(ui->revert, &QToolButton::clicked, presetLibrary, &PresetInterface::slotRevertPreset);
    connect(presetLibrary, &PresetInterface::signalPresetDirty, this,
            &MainWindow::slotDisplaySaveState);
    connect(clipboard, &CopyPasteHandler::signalUpdatePasteAvailability, this,
            &MainWindow::slotUpdatePasteAvailability);
    connectKeySelection();

    connectOverlayBoxes();

    // The setlist, the firmware identities and the standalone send.
    connect(ui->opensetlist, &QPushButton::clicked, setlist, &Setlist::slotShowSetlist);
    connect(presetLibrary, &PresetInterface::signalPopulateSetlistMenus, setlist,
            &Setlist::slotPopulateSetlistMenus);
    // The setlist names the presets of the library file; while that cannot
    // be read, the setlist file is kept as it is.
    connect(presetLibrary, &PresetInterface::signalLibraryReadable, setlist,
            &Setlist::slotSetLibraryReadable);
    connect(deviceManager, &MidiDeviceManager::signalProcessFwQueryReply, composer,
            &SysExComposer::slotGetConnectedVersion);
    connect(composer, &SysExComposer::signalSendBuildNums, this, &MainWindow::slotReceiveVersions);
    connect(deviceManager, &MidiDeviceManager::signalFwBytesLeft, firmware,
            &FirmwareFlow::slotShowProgress);
    connect(deviceManager, &MidiDeviceManager::signalFwTransferFailed, firmware,
            &FirmwareFlow::slotTransferFailed);
    connect(ui->update, &QToolButton::clicked, this, &MainWindow::slotUpdatePresets);

    connect(ui->opensettings, &QPushButton::clicked, settings, &Settings::slotOpenSettings);
    // Same thread, so each emission returns once the message has been sent.
    connect(composer, &SysExComposer::signalSendSysEx, deviceManager,
            &MidiDeviceManager::slotSendSysEx);
}

void MainWindow::connectKeyRecalls()
{
    // Each key recalls its own entries (and its runtime state) before its
    // rows, whose "Once" inits see the flags the key restored.
    for (Key *key : keys) {
        connect(presetLibrary, &PresetInterface::signalRecallPreset, key, &Key::slotRecallPreset);
        connect(presetLibrary, &PresetInterface::signalRecallPreset, key,
                &Key::slotRecallShowModlines);
        for (int m = 0; m < Key::kModlines; ++m)
            connect(presetLibrary, &PresetInterface::signalRecallPreset, key->modline(m),
                    &Modline::slotRecallPreset);
    }
    for (Key *key : keys) {
        for (int m = 0; m < Key::kModlines; ++m)
            connect(key, &Key::signalDeleteModline, key->modline(m), &Modline::slotDeleteModline);
    }
}

void MainWindow::connectKeyStores()
{
    // Store before check for every sender.
    for (Key *key : keys) {
        connect(key, &Key::signalStoreValue, presetLibrary, &PresetInterface::slotStoreValue);
        connect(key, &Key::signalCheckSavedState, presetLibrary,
                &PresetInterface::slotCheckSaveState);
        for (int m = 0; m < Key::kModlines; ++m) {
            Modline *row = key->modline(m);
            connect(row, &Modline::signalStoreValue, presetLibrary,
                    &PresetInterface::slotStoreValue);
            connect(row, &Modline::signalCheckSavedState, presetLibrary,
                    &PresetInterface::slotCheckSaveState);
        }
    }
}

void MainWindow::connectKeySelection()
{
    // The clicked key becomes the outlined one and the one Copy Key and
    // Paste Key act on.
    for (Key *key : keys) {
        connect(key, &Key::signalKeySelected, this, &MainWindow::slotSelectedKey);
        connect(key, &Key::signalKeySelected, clipboard, &CopyPasteHandler::slotSetCurrentKey);
        connect(this, &MainWindow::signalSelectedKeyOutline, key, &Key::slotSelectedKeyOutline);
    }
}

void MainWindow::connectSettings()
{
    // Backlight and scene changing to the device's command queue, the
    // external packets to the eight MIDI input lines (direct: on the receive
    // thread), the input sources to the lines' menus, and the calibration.
    SettingsWiring::connectDeviceManager(*settings, deviceManager);
    // Thresholds, dead zones, accelerations, gain, sensor response, key
    // safety and the pedal trackers to keys 0 to 9, then gain, the nav
    // thresholds and the nav Y speed to the nav cooker; each cooker also
    // hears the eight MIDI input lines' values from their relay on the GUI
    // thread, keys first.
    for (DataCooker *cooker : hostedEngine->keyCookers())
        SettingsWiring::connectKeyCooker(*settings, cooker);
    SettingsWiring::connectNavCooker(*settings, &hostedEngine->nav().navCooker());
}

void MainWindow::connectHostedEngine()
{
    // The parser runs on the receive thread; the hop carries its updates
    // to the GUI thread in batches, where the cookers take them in the
    // order the device sent them.
    connect(sensorParser, &MidiParse::signalUpdateSensor, sensorHop, &SensorHop::slotQueueSensor,
            Qt::DirectConnection);
    connect(sensorHop, &SensorHop::signalUpdateSensor, sensorRouter,
            &SensorRouter::slotUpdateSensor);
    // What one drain makes the engine send leaves at its end, one packet
    // list per port.
    connect(sensorHop, &SensorHop::signalDrainBegins, deviceManager,
            &MidiDeviceManager::hosted_slotHoldPackets, Qt::DirectConnection);
    connect(sensorHop, &SensorHop::signalDrainEnds, deviceManager,
            &MidiDeviceManager::hosted_slotReleasePackets, Qt::DirectConnection);
    // Keys 0 to 9 hear each update before the nav pad does.
    for (DataCooker *cooker : hostedEngine->keyCookers())
        sensorRouter->addKeyCooker(cooker);
    // Direct: the packets pass by value within the GUI thread.
    connect(displaySink, &DisplaySink::signalSendPacket, deviceManager,
            &MidiDeviceManager::hosted_slotSendPacket, Qt::DirectConnection);
}

void MainWindow::connectKeyEngines()
{
    for (int k = 0; k < trevasko::kKeyCount; ++k) {
        KeyEngine &key = hostedEngine->key(k);
        for (ModlineChain *chain : key.chains())
            connectModlineToFormatter(chain, deviceManager->formatter());
        connect(&key.alphaNumManager(), &AlphaNumManager::signalSendDisplayVals, displaySink,
                &DisplaySink::slotAddAlphaPacket, Qt::DirectConnection);
        connect(&key.ledManager(), &LEDManager::signalSendLEDControl, displaySink,
                &DisplaySink::slotAddLEDPacket, Qt::DirectConnection);
        // Every display manager hears every key's press and release, its own
        // key's included.
        const DataCooker *cooker = &key.dataCooker();
        for (int o = 0; o < trevasko::kKeyCount; ++o) {
            AlphaNumManager *display = &hostedEngine->key(o).alphaNumManager();
            connect(cooker, &DataCooker::signalThisKeyPressed, display,
                    &AlphaNumManager::slotDisplayKeyName);
            connect(cooker, &DataCooker::signalThisKeyOff, display, &AlphaNumManager::slotKeyOff);
        }
    }
}

void MainWindow::connectKeyPresses()
{
    // After the display managers: a press shows on the device before the
    // other keys' sources ("Key 3 Pressed", "Other Key Pressed") hear it.
    const QList<DataCooker *> cookers = hostedEngine->keyCookers();
    for (DataCooker *cooker : cookers) {
        for (DataCooker *other : cookers)
            connect(cooker, &DataCooker::signalThisKeyPressed, other,
                    &DataCooker::slotReceiveKeyPressed);
    }
    // In key order, so every press or release is applied to the lists in
    // key order.
    for (DataCooker *cooker : cookers)
        lockoutRelay->addCooker(cooker);
}

void MainWindow::connectOverlayBoxes()
{
    // The firmware boxes are the firmware flow's own.
    Ui_saveAsDialogForm &saveAs = overlays->saveAsForm();
    connect(ui->saveas, &QToolButton::clicked, this,
            [this] { overlays->open(overlays->saveAsBox()); });
    connect(saveAs.cancel, &QToolButton::clicked, this,
            [this] { overlays->close(overlays->saveAsBox()); });
    connect(saveAs.save, &QToolButton::clicked, this, &MainWindow::slotSaveAs);
    connect(this, &MainWindow::signalSaveAs, presetLibrary, &PresetInterface::slotSavePresetAs);
    connect(presetLibrary, &PresetInterface::signalAddRemovePreset, this,
            &MainWindow::slotPopulatePresetMenu);
    connect(clipboard, &CopyPasteHandler::signalAddRemovePreset, this,
            &MainWindow::slotPopulatePresetMenu);

    Ui_deleteDialogForm &deleteForm = overlays->deleteForm();
    connect(ui->deletepreset, &QToolButton::clicked, this,
            [this] { overlays->open(overlays->deleteBox()); });
    connect(deleteForm.cancel, &QToolButton::clicked, this,
            [this] { overlays->close(overlays->deleteBox()); });
    connect(deleteForm.delete_2, &QToolButton::clicked, presetLibrary,
            &PresetInterface::slotDeletePreset);
    connect(deleteForm.delete_2, &QToolButton::clicked, this, [this] {
        overlays->close(overlays->deleteBox());
        slotPopulatePresetMenu();
    });

    connect(overlays->aboutForm().ok, &QPushButton::clicked, this,
            [this] { overlays->close(overlays->aboutBox()); });
}

void MainWindow::connectMenuBar()
{
    MainMenuBar *bar = mainMenuBar;
    connect(bar->exportPreset(), &QAction::triggered, presetLibrary,
            &PresetInterface::slotExportPreset);
    connect(bar->importPreset(), &QAction::triggered, presetLibrary,
            &PresetInterface::slotImportPreset);

    connect(bar->copyPreset(), &QAction::triggered, clipboard, &CopyPasteHandler::slotCopyPreset);
    connect(bar->pastePreset(), &QAction::triggered, clipboard, &CopyPasteHandler::slotPastePreset);
    connect(bar->pasteNewPreset(), &QAction::triggered, clipboard,
            &CopyPasteHandler::slotPasteNewPreset);
    connect(bar->copyKey(), &QAction::triggered, clipboard, &CopyPasteHandler::slotCopyKey);
    connect(bar->pasteKey(), &QAction::triggered, clipboard, &CopyPasteHandler::slotPasteKey);

    connect(bar->updateFirmware(), &QAction::triggered, this,
            [this] { overlays->open(overlays->firmwareUpdateBox()); });
    connect(firmware, &FirmwareFlow::signalUpdateAvailable, bar->updateFirmware(),
            &QAction::setEnabled);
    connect(firmware, &FirmwareFlow::signalUpdating, bar, &MainMenuBar::slotTransferring);
    connect(overlays, &OverlayBoxes::signalAnyOpen, bar, &MainMenuBar::slotBoxOpen);

    connect(bar->about(), &QAction::triggered, this,
            [this] { overlays->open(overlays->aboutBox()); });
    connect(bar->documentation(), &QAction::triggered, this, &MainWindow::slotOpenDoc);
}

void MainWindow::slotConnectElements()
{
    connect(ui->displayName, &QLineEdit::textEdited, this, &MainWindow::slotValueChanged,
            Qt::UniqueConnection);
    for (Key *key : keys)
        connect(this, &MainWindow::signalSetPresetNameInKeys, key, &Key::slotSetPresetName,
                Qt::UniqueConnection);
    connect(this, &MainWindow::signalSetPresetNameInKeys, navKey, &NavKey::slotSetPresetName,
            Qt::UniqueConnection);
}

void MainWindow::slotDisconnectElements()
{
    disconnect(ui->displayName, &QLineEdit::textEdited, this, &MainWindow::slotValueChanged);
    for (Key *key : keys)
        disconnect(this, &MainWindow::signalSetPresetNameInKeys, key, &Key::slotSetPresetName);
    disconnect(this, &MainWindow::signalSetPresetNameInKeys, navKey, &NavKey::slotSetPresetName);
}
