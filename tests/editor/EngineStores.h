#pragma once

// The window's store wiring, as the rigs that stand in for the window make
// it: an engine's header edits and its rows' models' edits to the library's
// store, then its dirty check.

#include "hosted/ModlineOwnerEngine.h"
#include "presets/PresetInterface.h"

template <typename Sender>
void connectStore(const Sender *sender, PresetInterface *library)
{
    QObject::connect(sender, &Sender::signalStoreValue, library, &PresetInterface::slotStoreValue);
    QObject::connect(sender, &Sender::signalStoreValue, library,
                     &PresetInterface::slotCheckSaveState);
}

inline void connectStores(ModlineOwnerEngine &engine, PresetInterface *library)
{
    connectStore(&engine, library);
    for (int m = 0; m < trevasko::kModlineCount; ++m)
        connectStore(&engine.rowModel(m), library);
}
