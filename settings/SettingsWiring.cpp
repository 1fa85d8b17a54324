#include "settings/SettingsWiring.h"

#include "device/MidiDeviceManager.h"
#include "hosted/DataCooker.h"
#include "hosted/NavDataCooker.h"
#include "hosted/Pedal.h"
#include "settings/MidiInputRelay.h"
#include "settings/Settings.h"

void SettingsWiring::connectKeyCooker(Settings &settings, DataCooker *cooker)
{
    Settings *s = &settings;
    QObject::connect(s, &Settings::signalSetKeyOnThresh, cooker, &DataCooker::slotSetOnThresh);
    QObject::connect(s, &Settings::signalSetKeyOffThresh, cooker, &DataCooker::slotSetOffThresh);
    QObject::connect(s, &Settings::signalSetKeyYDeadZone, cooker, &DataCooker::slotSetYDeadZone);
    QObject::connect(s, &Settings::signalSetKeyXDeadZone, cooker, &DataCooker::slotSetXDeadZone);
    QObject::connect(s, &Settings::signalSetKeyYAccel, cooker, &DataCooker::slotSetYAccel);
    QObject::connect(s, &Settings::signalSetKeyXAccel, cooker, &DataCooker::slotSetXAccel);
    QObject::connect(s, &Settings::signalSetSensorResponse, cooker,
                     &DataCooker::slotSetSensorResponse);
    QObject::connect(s, &Settings::signalSetKeySafetyMode, cooker,
                     &DataCooker::slotSetKeySafetyMode);
    QObject::connect(s, &Settings::signalSetGlobalGain, cooker, &DataCooker::slotSetGlobalGain);
    QObject::connect(&settings.midiInputRelay(), &MidiInputRelay::signalSendInputToModlines,
                     cooker, &DataCooker::slotReceiveMidiInput);
    connectPedalTracker(settings, cooker->pedalTracker(), cooker->keyIndex() == 0);
}

void SettingsWiring::connectPedalTracker(Settings &settings, Pedal *pedal, bool reportsToView)
{
    Settings *s = &settings;
    // Every tracker captures, ends its capture, resets and takes the table
    // from the file: all ten hold the same table.
    QObject::connect(s, &Settings::signalStartCalibration, pedal, &Pedal::slotStartCalibrate);
    QObject::connect(s, &Settings::signalStopCalibration, pedal, &Pedal::slotStopCalibrate);
    QObject::connect(s, &Settings::signalResetCalibration, pedal, &Pedal::slotResetCalibrate);
    QObject::connect(s, &Settings::signalInitPedalTable, pedal, &Pedal::slotInitPedalTable);
    if (!reportsToView)
        return;
    // Queued: the cooker hands the tracker a reading in the middle of its
    // sensor work, and the view draws after that work is done.
    QObject::connect(pedal, &Pedal::signalLivePedalVal, s, &Settings::slotSetLiveValue,
                     Qt::QueuedConnection);
    // Both answer the stop at once, so the page shows the outcome together
    // with the end of the calibration.
    QObject::connect(pedal, &Pedal::signalWriteTableToDisk, s,
                     &Settings::slotWritePedalTableToDisk);
    QObject::connect(pedal, &Pedal::signalCalibrationFailed, s, &Settings::slotCalibrationFailed);
}

void SettingsWiring::connectNavCooker(Settings &settings, NavDataCooker *cooker)
{
    Settings *s = &settings;
    QObject::connect(s, &Settings::signalSetGlobalGain, cooker, &NavDataCooker::slotSetGlobalGain);
    QObject::connect(s, &Settings::signalSetNavNorthOnThresh, cooker,
                     &NavDataCooker::slotSetOnThreshN);
    QObject::connect(s, &Settings::signalSetNavNorthOffThresh, cooker,
                     &NavDataCooker::slotSetOffThreshN);
    QObject::connect(s, &Settings::signalSetNavSouthOnThresh, cooker,
                     &NavDataCooker::slotSetOnThreshS);
    QObject::connect(s, &Settings::signalSetNavSouthOffThresh, cooker,
                     &NavDataCooker::slotSetOffThreshS);
    QObject::connect(s, &Settings::signalSetNavEastOnThresh, cooker,
                     &NavDataCooker::slotSetOnThreshE);
    QObject::connect(s, &Settings::signalSetNavEastOffThresh, cooker,
                     &NavDataCooker::slotSetOffThreshE);
    QObject::connect(s, &Settings::signalSetNavWestOnThresh, cooker,
                     &NavDataCooker::slotSetOnThreshW);
    QObject::connect(s, &Settings::signalSetNavWestOffThresh, cooker,
                     &NavDataCooker::slotSetOffThreshW);
    QObject::connect(s, &Settings::signalSetNavYIncAccel, cooker, &NavDataCooker::slotSetYIncSpeed);
    QObject::connect(&settings.midiInputRelay(), &MidiInputRelay::signalSendInputToModlines,
                     cooker, &NavDataCooker::slotReceiveMidiInput);
}

void SettingsWiring::connectDeviceManager(Settings &settings, MidiDeviceManager *deviceManager)
{
    Settings *s = &settings;
    QObject::connect(s, &Settings::signalSetSceneChanging, deviceManager,
                     &MidiDeviceManager::slotSceneChangeOnOff);
    QObject::connect(s, &Settings::signalSetBacklight, deviceManager,
                     &MidiDeviceManager::slotBackLightOnOff);
    // The packet lives only while the signal runs: the lines test it right
    // there, on the receive thread.
    for (int i = 0; i < Settings::inputLineCount; ++i) {
        QObject::connect(deviceManager, &MidiDeviceManager::hosted_signalParseMidiInputPacket,
                         &settings.inputLine(i), &MidiInput::slotReceiveInput,
                         Qt::DirectConnection);
    }
    QObject::connect(deviceManager, &MidiDeviceManager::hosted_signalMidiInputSourceMenus, s,
                     &Settings::slotPopulateInputMenus);
    // A calibration in standalone mode: the settings ask for the tether and
    // its release, the device manager reports each once it is in place.
    QObject::connect(s, &Settings::signalTetherOnOffInStandalone, deviceManager,
                     &MidiDeviceManager::slotTetherOnOffInStandalone);
    QObject::connect(deviceManager, &MidiDeviceManager::signalStartStandaloneCalibration, s,
                     &Settings::slotStartCalibrationStandAlone);
    QObject::connect(deviceManager, &MidiDeviceManager::signalStopStandaloneCalibration, s,
                     &Settings::slotStopCalibrationStandAlone);
}
