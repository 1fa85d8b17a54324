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
    NavEngine &nav = m_hostedEngine->nav();
    NavDataCooker *cooker = &nav.navCooker();
    AlphaNumManager *display = &nav.alphaNumManager();
    m_sensorRouter->setNavCooker(cooker);
    for (ModlineChain *chain : nav.chains())
        connectModlineToFormatter(chain, m_deviceManager->formatter());
    connect(display, &AlphaNumManager::signalSendDisplayVals, m_displaySink,
            &DisplaySink::slotAddAlphaPacket, Qt::DirectConnection);
    // North and south presses announce key index 0, which only the nav
    // pad's own display manager answers to.
    connect(cooker, &NavDataCooker::signalThisKeyPressed, display,
            &AlphaNumManager::slotDisplayKeyName);
    // East and west step the setlist.
    connect(cooker, &NavDataCooker::signalPresetChange, m_setlist, &Setlist::slotChangePreset);
    connectNavCounterToKeys(cooker, m_hostedEngine->keyCookers());
}

void MainWindow::connectNavRecalls()
{
    // The pad recalls its entries into its engine, which restores its
    // runtime state before its rows' models recall, so their "Once" inits
    // see the flags it restored; its window, once built, shows the result.
    connect(m_presetLibrary, &PresetInterface::signalRecallPreset, m_navKey, &NavKey::slotRecallPreset);
    connect(m_presetLibrary, &PresetInterface::signalRecallPreset, m_navKey,
            &NavKey::slotRecallShowModlines);
}

void MainWindow::connectNavStores()
{
    // Store before check for every sender. The rows are connected as they
    // are built (connectModlineRow), the window when built (connectNavWindow).
    connect(m_navKey, &NavKey::signalStoreValue, m_presetLibrary, &PresetInterface::slotStoreValue);
    connect(m_navKey, &NavKey::signalCheckSavedState, m_presetLibrary,
            &PresetInterface::slotCheckSaveState);
    connect(m_navKey, &NavKey::signalRowBuilt, this, [this](ModlineRow *row) {
        connect(m_navKey, &NavKey::signalDeleteModline, row, &ModlineRow::slotDeleteModline);
        connectModlineRow(row);
    });
    connect(m_navKey, &NavKey::signalWindowBuilt, this, &MainWindow::connectNavWindow);
}

void MainWindow::connectNavWindow()
{
    treatBuiltWidgets(m_navKey->navWindow());
}

void MainWindow::setNavMode()
{
    const bool hosted = m_currentMode == trevasko::kHostedMode;
    m_navKey->slotSetMode(m_currentMode);
    m_navKey->refillMenus(hosted ? m_hostedNavSources : m_standaloneNavSources,
                          hosted ? m_hostedDestinations : m_standaloneDestinations,
                          hosted ? m_hostedNavTables : m_standaloneTables);
}

void MainWindow::populateNavDeviceMenus(const QMap<QString, MIDIEndpointRef> &externalDevices)
{
    // Standalone nav rows offer the device's own ports only, port 1 in the
    // spelling nav rows store.
    const QMap<QString, MIDIEndpointRef> standalonePorts{
        {QString(trevasko::kNavDevicePort1Name), 0}, {QString(trevasko::kExpanderName), 0}};
    const QMap<QString, MIDIEndpointRef> &ports =
        m_currentMode == trevasko::kHostedMode ? externalDevices : standalonePorts;
    m_navKey->refillPortMenus(ports);
}
