#include "settings/SettingsWiring.h"

#include "device/MidiDeviceManager.h"
#include "hosted/DataCooker.h"
#include "hosted/NavDataCooker.h"
#include "settings/Settings.h"

void SettingsWiring::connectEngine(Settings &settings,
                                   const QList<DataCooker *> &keyCookers,
                                   NavDataCooker *navCooker,
                                   MidiDeviceManager *deviceManager)
{
    Settings *s = &settings;
    for (DataCooker *cooker : keyCookers) {
        QObject::connect(s, &Settings::signalSetKeyOnThresh, cooker, &DataCooker::slotSetOnThresh);
        QObject::connect(s, &Settings::signalSetKeyOffThresh, cooker,
                         &DataCooker::slotSetOffThresh);
        QObject::connect(s, &Settings::signalSetKeyYDeadZone, cooker,
                         &DataCooker::slotSetYDeadZone);
        QObject::connect(s, &Settings::signalSetKeyXDeadZone, cooker,
                         &DataCooker::slotSetXDeadZone);
        QObject::connect(s, &Settings::signalSetKeyYAccel, cooker, &DataCooker::slotSetYAccel);
        QObject::connect(s, &Settings::signalSetKeyXAccel, cooker, &DataCooker::slotSetXAccel);
        QObject::connect(s, &Settings::signalSetSensorResponse, cooker,
                         &DataCooker::slotSetSensorResponse);
        QObject::connect(s, &Settings::signalSetKeySafetyMode, cooker,
                         &DataCooker::slotSetKeySafetyMode);
        QObject::connect(s, &Settings::signalSetGlobalGain, cooker, &DataCooker::slotSetGlobalGain);
    }
    if (navCooker) {
        QObject::connect(s, &Settings::signalSetGlobalGain, navCooker,
                         &NavDataCooker::slotSetGlobalGain);
        QObject::connect(s, &Settings::signalSetNavNorthOnThresh, navCooker,
                         &NavDataCooker::slotSetOnThreshN);
        QObject::connect(s, &Settings::signalSetNavNorthOffThresh, navCooker,
                         &NavDataCooker::slotSetOffThreshN);
        QObject::connect(s, &Settings::signalSetNavSouthOnThresh, navCooker,
                         &NavDataCooker::slotSetOnThreshS);
        QObject::connect(s, &Settings::signalSetNavSouthOffThresh, navCooker,
                         &NavDataCooker::slotSetOffThreshS);
        QObject::connect(s, &Settings::signalSetNavEastOnThresh, navCooker,
                         &NavDataCooker::slotSetOnThreshE);
        QObject::connect(s, &Settings::signalSetNavEastOffThresh, navCooker,
                         &NavDataCooker::slotSetOffThreshE);
        QObject::connect(s, &Settings::signalSetNavWestOnThresh, navCooker,
                         &NavDataCooker::slotSetOnThreshW);
        QObject::connect(s, &Settings::signalSetNavWestOffThresh, navCooker,
                         &NavDataCooker::slotSetOffThreshW);
    }
    if (deviceManager) {
        QObject::connect(s, &Settings::signalSetSceneChanging, deviceManager,
                         &MidiDeviceManager::slotSceneChangeOnOff);
        QObject::connect(s, &Settings::signalSetBacklight, deviceManager,
                         &MidiDeviceManager::slotBackLightOnOff);
    }
}

void SettingsWiring::connectInputLines(Settings &settings,
                                       MidiDeviceManager *deviceManager,
                                       const QList<DataCooker *> &keyCookers,
                                       NavDataCooker *navCooker)
{
    for (int i = 0; i < Settings::inputLineCount; ++i) {
        MidiInput *line = &settings.inputLine(i);
        // The packet lives only while the signal runs: direct, on the
        // receive thread.
        if (deviceManager) {
            QObject::connect(deviceManager, &MidiDeviceManager::hosted_signalParseMidiInputPacket,
                             line, &MidiInput::slotReceiveInput, Qt::DirectConnection);
        }
        for (DataCooker *cooker : keyCookers)
            QObject::connect(line, &MidiInput::signalSendInputToModlines, cooker,
                             &DataCooker::slotReceiveMidiInput);
        if (navCooker) {
            QObject::connect(line, &MidiInput::signalSendInputToModlines, navCooker,
                             &NavDataCooker::slotReceiveMidiInput);
        }
    }
    if (deviceManager) {
        QObject::connect(deviceManager, &MidiDeviceManager::hosted_signalMidiInputSourceMenus,
                         &settings, &Settings::slotPopulateInputMenus);
    }
}
