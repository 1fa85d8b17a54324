#pragma once

#include <QList>

class DataCooker;
class MidiDeviceManager;
class NavDataCooker;
class Settings;

// The connections between the settings object and the engine that the main
// window makes once at start-up. Each signal reaches the ten key cookers in
// key order, then the nav cooker, so every receiver hears a setting in the
// order the settings are sent.
class SettingsWiring
{
public:
    // Thresholds, dead zones, accelerations, gain, sensor response and key
    // safety to the cookers; backlight and scene changing to the device
    // manager. The nav pad's Y increment speed stays unconnected: the nav
    // cooker's clock takes an interval, not a speed.
    static void connectEngine(Settings &settings,
                              const QList<DataCooker *> &keyCookers,
                              NavDataCooker *navCooker,
                              MidiDeviceManager *deviceManager);

    // The eight MIDI input lines: the device manager's external packets to
    // every line directly, on the MIDI receive thread; each line's values to
    // the cookers (queued onto their thread); and the device manager's input
    // sources to the lines' device menus.
    static void connectInputLines(Settings &settings,
                                  MidiDeviceManager *deviceManager,
                                  const QList<DataCooker *> &keyCookers,
                                  NavDataCooker *navCooker);
};
