#include "settings/SettingsWiring.h"

#include "device/MidiDeviceManager.h"
#include "hosted/DataCooker.h"
#include "hosted/NavDataCooker.h"
#include "hosted/Pedal.h"
#include "settings/MidiInputRelay.h"
#include "settings/Settings.h"
#include "settings/SettingsDocument.h"

void SettingsWiring::sendToKeyCooker(SettingsDocument &document, DataCooker *cooker)
{
    SettingsDocument *d = &document;
    QObject::connect(d, &SettingsDocument::signalSetKeyOnThresh, cooker,
                     &DataCooker::slotSetOnThresh);
    QObject::connect(d, &SettingsDocument::signalSetKeyOffThresh, cooker,
                     &DataCooker::slotSetOffThresh);
    QObject::connect(d, &SettingsDocument::signalSetKeyYDeadZone, cooker,
                     &DataCooker::slotSetYDeadZone);
    QObject::connect(d, &SettingsDocument::signalSetKeyXDeadZone, cooker,
                     &DataCooker::slotSetXDeadZone);
    QObject::connect(d, &SettingsDocument::signalSetKeyYAccel, cooker, &DataCooker::slotSetYAccel);
    QObject::connect(d, &SettingsDocument::signalSetKeyXAccel, cooker, &DataCooker::slotSetXAccel);
    QObject::connect(d, &SettingsDocument::signalSetSensorResponse, cooker,
                     &DataCooker::slotSetSensorResponse);
    QObject::connect(d, &SettingsDocument::signalSetKeySafetyMode, cooker,
                     &DataCooker::slotSetKeySafetyMode);
    QObject::connect(d, &SettingsDocument::signalSetGlobalGain, cooker,
                     &DataCooker::slotSetGlobalGain);
}

void SettingsWiring::connectKeyCooker(Settings &settings, DataCooker *cooker)
{
    sendToKeyCooker(settings.document(), cooker);
    QObject::connect(&settings.midiInputRelay(), &MidiInputRelay::signalSendInputToModlines, cooker,
                     &DataCooker::slotReceiveMidiInput);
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

void SettingsWiring::sendToNavCooker(SettingsDocument &document, NavDataCooker *cooker)
{
    SettingsDocument *d = &document;
    QObject::connect(d, &SettingsDocument::signalSetGlobalGain, cooker,
                     &NavDataCooker::slotSetGlobalGain);
    QObject::connect(d, &SettingsDocument::signalSetNavNorthOnThresh, cooker,
                     &NavDataCooker::slotSetOnThreshN);
    QObject::connect(d, &SettingsDocument::signalSetNavNorthOffThresh, cooker,
                     &NavDataCooker::slotSetOffThreshN);
    QObject::connect(d, &SettingsDocument::signalSetNavSouthOnThresh, cooker,
                     &NavDataCooker::slotSetOnThreshS);
    QObject::connect(d, &SettingsDocument::signalSetNavSouthOffThresh, cooker,
                     &NavDataCooker::slotSetOffThreshS);
    QObject::connect(d, &SettingsDocument::signalSetNavEastOnThresh, cooker,
                     &NavDataCooker::slotSetOnThreshE);
    QObject::connect(d, &SettingsDocument::signalSetNavEastOffThresh, cooker,
                     &NavDataCooker::slotSetOffThreshE);
    QObject::connect(d, &SettingsDocument::signalSetNavWestOnThresh, cooker,
                     &NavDataCooker::slotSetOnThreshW);
    QObject::connect(d, &SettingsDocument::signalSetNavWestOffThresh, cooker,
                     &NavDataCooker::slotSetOffThreshW);
    QObject::connect(d, &SettingsDocument::signalSetNavYIncAccel, cooker,
                     &NavDataCooker::slotSetYIncSpeed);
}

void SettingsWiring::connectNavCooker(Settings &settings, NavDataCooker *cooker)
{
    sendToNavCooker(settings.document(), cooker);
    QObject::connect(&settings.midiInputRelay(), &MidiInputRelay::signalSendInputToModlines, cooker,
                     &NavDataCooker::slotReceiveMidiInput);
}

void SettingsWiring::sendToDeviceManager(SettingsDocument &document,
                                         MidiDeviceManager *deviceManager)
{
    QObject::connect(&document, &SettingsDocument::signalSetSceneChanging, deviceManager,
                     &MidiDeviceManager::slotSceneChangeOnOff);
    QObject::connect(&document, &SettingsDocument::signalSetBacklight, deviceManager,
                     &MidiDeviceManager::slotBackLightOnOff);
}

void SettingsWiring::connectDeviceManager(Settings &settings, MidiDeviceManager *deviceManager)
{
    Settings *s = &settings;
    sendToDeviceManager(settings.document(), deviceManager);
    // The packet lives only while the signal runs: the lines test it right
    // there, on the receive thread.
    for (int i = 0; i < Settings::kInputLineCount; ++i) {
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
