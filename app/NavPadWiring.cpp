// The nav pad in the window: its cooker's steps to the setlist; its stores
// and deletions after the keys'. Its cooker's place in the sensor stream and
// among the keys' cookers, its display manager and its rows' MIDI requests
// are the live engine's wiring (device/LiveEngine.cpp).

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

void MainWindow::connectNavEngine()
{
    // East and west step the setlist. The rest of the pad's engine is wired
    // by the live engine.
    NavDataCooker *cooker = &m_hostedEngine->nav().navCooker();
    connect(cooker, &NavDataCooker::signalPresetChange, m_setlist, &Setlist::slotChangePreset);
}

void MainWindow::connectNavStores()
{
    // The pad's engine and its rows' models, as the keys'. The rows' views
    // are connected as they are built (connectModlineRow), the window when
    // built (connectNavWindow).
    connectStores(m_hostedEngine->nav());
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
