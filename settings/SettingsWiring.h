#pragma once

class DataCooker;
class MidiDeviceManager;
class NavDataCooker;
class Pedal;
class PedalCalibration;
class SettingsDocument;
class SettingsEngine;

// The connections between the settings (the document, which sends every
// setting, and the settings engine with the input lines and the
// calibration) and the hosted engine and the device manager, engine to
// engine, that the main window makes once at start-up; the settings window
// is wired to neither. A signal reaches its receivers in the order they were
// connected, so the key cookers are connected in key order and then the nav
// cooker: every receiver then hears a setting in the order the settings are
// sent.
class SettingsWiring
{
public:
    // What the document sends, without its window: thresholds, dead zones,
    // accelerations, gain, sensor response and key safety to one key
    // cooker; gain, the four directions' thresholds and the Y increment
    // speed to the nav cooker; backlight and scene changing to the device's
    // command queue. The connect functions below make these first.
    static void sendToKeyCooker(SettingsDocument &document, DataCooker *cooker);
    static void sendToNavCooker(SettingsDocument &document, NavDataCooker *cooker);
    static void sendToDeviceManager(SettingsDocument &document, MidiDeviceManager *deviceManager);

    // Thresholds, dead zones, accelerations, gain, sensor response and key
    // safety to one key cooker, and the values of the eight MIDI input lines
    // (from their relay, on the engine thread); the calibration commands and the
    // table from the file to its pedal tracker, and, for the first key's
    // tracker only, its live values, table writes and failed captures back.
    static void connectKeyCooker(SettingsEngine &settings, DataCooker *cooker);

    // Gain, the four directions' thresholds and the Y increment speed to the
    // nav cooker, and the values of the eight MIDI input lines (from their
    // relay, after the key cookers when connected after them). The speed
    // goes to the cooker's speed setter, which turns it into its clock's
    // interval as the key cookers do, so the setting means the same on the
    // nav pad as on the keys.
    static void connectNavCooker(SettingsEngine &settings, NavDataCooker *cooker);

    // Backlight and scene changing to the device's command queue; the
    // external packets to every input line directly, on the MIDI receive
    // thread; the input sources to the lines (whose device menus follow
    // them); the standalone calibration's tether requests and the device
    // manager's reports.
    static void connectDeviceManager(SettingsEngine &settings, MidiDeviceManager *deviceManager);

private:
    static void connectPedalTracker(PedalCalibration &calibration, Pedal *pedal,
                                    bool reportsBack);
};
