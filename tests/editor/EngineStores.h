#pragma once

// The window's store wiring, as the rigs that stand in for the window make
// it: a view's front's header edits and its rows' fronts' edits to the
// library's store, then its dirty check.

#include "hosted/ModlineOwnerFront.h"
#include "presets/PresetInterface.h"

template <typename Sender>
void connectStore(const Sender *sender, PresetInterface *library)
{
    QObject::connect(sender, &Sender::signalStoreValue, library, &PresetInterface::slotStoreValue);
    QObject::connect(sender, &Sender::signalStoreValue, library,
                     &PresetInterface::slotCheckSaveState);
}

inline void connectStores(const ModlineOwnerFront &front, PresetInterface *library)
{
    connectStore(&front, library);
    for (int m = 0; m < trevasko::kModlineCount; ++m)
        connectStore(&front.row(m), library);
}
