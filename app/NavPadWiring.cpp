// The nav pad in the window: its cooker's setlist steps to the engine's
// recaller; its stores and deletions after the keys'. Its cooker's place in
// the sensor stream and among the keys' cookers, its display manager and its
// rows' MIDI requests are the live engine's wiring (device/LiveEngine.cpp).

#include "app/EditorApplication.h"
#include "app/MainWindow.h"
#include "core/SystemNames.h"
#include "editor/Key.h"
#include "editor/NavKey.h"
#include "editor/NavModline.h"
#include "hosted/DataCooker.h"
#include "hosted/HostedEngine.h"
#include "hosted/NavDataCooker.h"
#include "hosted/NavEngine.h"
#include "hosted/PresetRecaller.h"
#include "presets/PresetInterface.h"

void EditorApplication::connectNavEngine()
{
    // East and west step the setlist, on the engine's side: the recaller
    // lives with the engine. The rest of the pad's engine is wired by the
    // live engine.
    NavDataCooker *cooker = &m_hostedEngine->nav().navCooker();
    connect(cooker, &NavDataCooker::signalPresetChange, m_presetRecaller,
            &PresetRecaller::slotStep);
}

void EditorApplication::connectNavStores()
{
    // The pad's view's front and its rows' fronts, as the keys'. The rows' views
    // are connected as they are built (connectModlineRow), the window when
    // built (connectNavWindow).
    connectStores(m_navKey->front());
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
