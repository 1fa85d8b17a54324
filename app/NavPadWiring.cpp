// The nav pad in the window: its cooker between the sensor stream, the keys'
// cookers and the setlist; its display manager to the display sink; its rows'
// MIDI requests to the output formatter; its recall, stores and deletions
// after the keys'; the mode and the device menus of its rows.

#include "app/MainWindow.h"
#include "app/MainWindowForm.h"
#include "core/SystemNames.h"
#include "device/MidiDeviceManager.h"
#include "editor/Key.h"
#include "editor/NavKey.h"
#include "editor/NavModline.h"
#include "hosted/DataCooker.h"
#include "hosted/DisplaySink.h"
#include "hosted/HostedEngine.h"
#include "hosted/NavDataCooker.h"
#include "hosted/NavEngine.h"
#include "hosted/SensorRouter.h"
#include "presets/PresetInterface.h"
#include "presets/Setlist.h"

void connectNavCounterToKeys(const NavDataCooker *nav, const QList<DataCooker *> &keyCookers)
{
    for (DataCooker *key : keyCookers) {
        QObject::connect(nav, &NavDataCooker::signalNavDecade, key,
                         &DataCooker::slotReceiveNavDecade);
        QObject::connect(nav, &NavDataCooker::signalNavY, key, &DataCooker::slotReceiveNavY);
    }
}

void MainWindow::connectNavEngine()
{
    NavEngine &nav = hostedEngine->nav();
    NavDataCooker *cooker = &nav.navCooker();
    AlphaNumManager *display = &nav.alphaNumManager();
    sensorRouter->setNavCooker(cooker);
    for (ModlineChain *chain : nav.chains())
        connectModlineToFormatter(chain, deviceManager->formatter());
    connect(display, &AlphaNumManager::signalSendDisplayVals, displaySink,
            &DisplaySink::slotAddAlphaPacket, Qt::DirectConnection);
    // North and south presses announce key index 0, which only the nav
    // pad's own display manager answers to.
    connect(cooker, &NavDataCooker::signalThisKeyPressed, display,
            &AlphaNumManager::slotDisplayKeyName);
    // East and west step the setlist.
    connect(cooker, &NavDataCooker::signalPresetChange, setlist, &Setlist::slotChangePreset);
    connectNavCounterToKeys(cooker, hostedEngine->keyCookers());
}

void MainWindow::connectNavRecalls()
{
    // The pad recalls its entries and restores its runtime state before its
    // rows, whose "Once" inits see the flags it restored.
    connect(presetLibrary, &PresetInterface::signalRecallPreset, navKey, &NavKey::slotRecallPreset);
    connect(presetLibrary, &PresetInterface::signalRecallPreset, navKey,
            &NavKey::slotRecallShowModlines);
    for (int m = 0; m < NavKey::kModlines; ++m)
        connect(presetLibrary, &PresetInterface::signalRecallPreset, navKey->modline(m),
                &ModlineRow::slotRecallPreset);
    for (int m = 0; m < NavKey::kModlines; ++m)
        connect(navKey, &NavKey::signalDeleteModline, navKey->modline(m),
                &ModlineRow::slotDeleteModline);
}

void MainWindow::connectNavStores()
{
    // Store before check for every sender.
    connect(navKey, &NavKey::signalStoreValue, presetLibrary, &PresetInterface::slotStoreValue);
    connect(navKey, &NavKey::signalCheckSavedState, presetLibrary,
            &PresetInterface::slotCheckSaveState);
    for (int m = 0; m < NavKey::kModlines; ++m) {
        NavModline *row = navKey->modline(m);
        connect(row, &ModlineRow::signalStoreValue, presetLibrary,
                &PresetInterface::slotStoreValue);
        connect(row, &ModlineRow::signalCheckSavedState, presetLibrary,
                &PresetInterface::slotCheckSaveState);
    }
}

void MainWindow::setNavMode()
{
    const bool hosted = currentMode == trevasko::kHostedMode;
    navKey->slotSetMode(currentMode);
    for (int m = 0; m < NavKey::kModlines; ++m) {
        NavModline *row = navKey->modline(m);
        row->slotSetMode(currentMode);
        row->refillMenus(hosted ? hostedNavSources : standaloneNavSources,
                         hosted ? hostedDestinations : standaloneDestinations,
                         hosted ? hostedNavTables : standaloneTables);
    }
}

void MainWindow::populateNavDeviceMenus(const QMap<QString, MIDIEndpointRef> &externalDevices)
{
    // Standalone nav rows offer the device's own ports only, port 1 in the
    // spelling nav rows store.
    const QMap<QString, MIDIEndpointRef> standalonePorts{
        {QString(trevasko::kNavDevicePort1Name), 0}, {QString(trevasko::kExpanderName), 0}};
    const QMap<QString, MIDIEndpointRef> &ports =
        currentMode == trevasko::kHostedMode ? externalDevices : standalonePorts;
    for (int m = 0; m < NavKey::kModlines; ++m)
        navKey->modline(m)->refillPortMenus(ports);
}
