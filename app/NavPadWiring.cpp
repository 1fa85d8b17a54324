// The nav pad in the window: its cooker between the sensor stream, the keys'
// cookers and the engine's setlist step; its display manager to the display
// sink; its rows' MIDI requests to the output formatter; its stores and
// deletions after the keys'.

#include "app/EditorApplication.h"
#include "app/MainWindow.h"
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
#include "hosted/PresetRecaller.h"
#include "hosted/SensorRouter.h"
#include "presets/PresetInterface.h"

void connectNavCounterToKeys(const NavDataCooker *nav, const QList<DataCooker *> &keyCookers)
{
    for (DataCooker *key : keyCookers) {
        QObject::connect(nav, &NavDataCooker::signalNavDecade, key,
                         &DataCooker::slotReceiveNavDecade);
        QObject::connect(nav, &NavDataCooker::signalNavY, key, &DataCooker::slotReceiveNavY);
    }
}

void EditorApplication::connectNavEngine()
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
    // East and west step the setlist, on the engine's side.
    connect(cooker, &NavDataCooker::signalPresetChange, m_presetRecaller,
            &PresetRecaller::slotStep);
    connectNavCounterToKeys(cooker, m_hostedEngine->keyCookers());
}

void EditorApplication::connectNavStores()
{
    // The pad's engine and its rows' models, as the keys'. The rows' views
    // are connected as they are built (connectModlineRow), the window when
    // built (connectNavWindow).
    connectStores(m_hostedEngine->nav());
    connect(m_navKey, &NavKey::signalRowBuilt, this, [this](ModlineRow *row) {
        connect(m_navKey, &NavKey::signalDeleteModline, row, &ModlineRow::slotDeleteModline);
        connectModlineRow(row);
    });
    connect(m_navKey, &NavKey::signalWindowBuilt, this, &EditorApplication::connectNavWindow);
}

void EditorApplication::connectNavWindow()
{
    m_window->treatBuiltWidgets(m_navKey->navWindow());
}
