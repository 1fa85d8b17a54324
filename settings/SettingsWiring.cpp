/*
 * Makes the Qt signal connections that carry settings from the settings objects to the cookers and
 * the device manager, plus the calibration and MIDI input traffic between them. Each connect
 * function first calls its matching sendTo function for the document's setting signals, then adds
 * the engine-side links: the input-line relay to a cooker, the calibration to a pedal tracker, or
 * the device manager's packets and menus to the input lines. Nothing here keeps state. Every call
 * adds new connections, so wiring the same receiver twice delivers each signal to it twice.
 */
#include "settings/SettingsWiring.h"

#include "device/MidiDeviceManager.h"
#include "hosted/DataCooker.h"
#include "hosted/NavDataCooker.h"
#include "hosted/Pedal.h"
#include "settings/MidiInputLines.h"
#include "settings/MidiInputRelay.h"
#include "settings/PedalCalibration.h"
#include "settings/SettingsDocument.h"
#include "settings/SettingsEngine.h"

void SettingsWiring::sendToKeyCooker(SettingsDocument &document, DataCooker *cooker)
{
    SettingsDocument *d = &document;
    // Default connections: if the cooker lives on another thread, Qt queues each signal and the
    // cooker takes the settings in the order they were emitted.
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
    // The gain reaches the key cooker here and the nav cooker in sendToNavCooker, from the same
    // document signal.
    QObject::connect(d, &SettingsDocument::signalSetGlobalGain, cooker,
                     &DataCooker::slotSetGlobalGain);
}

void SettingsWiring::connectKeyCooker(SettingsEngine &settings, DataCooker *cooker)
{
    // The document's settings are connected first, before the input and calibration links for the
    // same cooker.
    sendToKeyCooker(settings.document(), cooker);
    // Every key cooker and the nav cooker hang on this one relay signal, so each of them receives
    // every value the relay emits.
    QObject::connect(&settings.inputLines().relay(), &MidiInputRelay::signalSendInputToModlines,
                     cooker, &DataCooker::slotReceiveMidiInput);
    // Only the cooker with key index 0 passes true. The calibration then gets its live values,
    // table writes and failures from that one tracker, while every tracker still takes its
    // commands.
    connectPedalTracker(settings.calibration(), cooker->pedalTracker(), cooker->keyIndex() == 0);
}

void SettingsWiring::connectPedalTracker(PedalCalibration &calibration, Pedal *pedal,
                                         bool reportsBack)
{
    PedalCalibration *c = &calibration;
    // Every tracker captures, ends its capture, resets and takes the table
    // from the file: all ten hold the same table.
    QObject::connect(c, &PedalCalibration::signalStartCalibration, pedal,
                     &Pedal::slotStartCalibrate);
    QObject::connect(c, &PedalCalibration::signalStopCalibration, pedal,
                     &Pedal::slotStopCalibrate);
    QObject::connect(c, &PedalCalibration::signalResetCalibration, pedal,
                     &Pedal::slotResetCalibrate);
    QObject::connect(c, &PedalCalibration::signalInitPedalTable, pedal,
                     &Pedal::slotInitPedalTable);
    // Every tracker but the first stops here, with only the four command links.
    if (!reportsBack)
        return;
    // Queued: the cooker hands the tracker a reading in the middle of its
    // sensor work, and the calibration takes it after that work is done.
    QObject::connect(pedal, &Pedal::signalLivePedalVal, c, &PedalCalibration::slotSetLiveValue,
                     Qt::QueuedConnection);
    // The tracker answers the stop with one of these on the engine thread;
    // they reach the calibration queued, which sets the outcome only then.
    QObject::connect(pedal, &Pedal::signalWriteTableToDisk, c,
                     &PedalCalibration::slotWritePedalTableToDisk);
    QObject::connect(pedal, &Pedal::signalCalibrationFailed, c,
                     &PedalCalibration::slotCalibrationFailed);
}

void SettingsWiring::sendToNavCooker(SettingsDocument &document, NavDataCooker *cooker)
{
    SettingsDocument *d = &document;
    // The nav cooker takes no dead zones, sensor response or key safety: only the gain, the eight
    // thresholds and the Y speed.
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

void SettingsWiring::connectNavCooker(SettingsEngine &settings, NavDataCooker *cooker)
{
    sendToNavCooker(settings.document(), cooker);
    QObject::connect(&settings.inputLines().relay(), &MidiInputRelay::signalSendInputToModlines,
                     cooker, &NavDataCooker::slotReceiveMidiInput);
}

void SettingsWiring::sendToDeviceManager(SettingsDocument &document,
                                         MidiDeviceManager *deviceManager)
{
    // Scene changing and backlight are the only settings the device manager is connected to.
    QObject::connect(&document, &SettingsDocument::signalSetSceneChanging, deviceManager,
                     &MidiDeviceManager::slotSceneChangeOnOff);
    QObject::connect(&document, &SettingsDocument::signalSetBacklight, deviceManager,
                     &MidiDeviceManager::slotBackLightOnOff);
}

void SettingsWiring::connectDeviceManager(SettingsEngine &settings,
                                          MidiDeviceManager *deviceManager)
{
    MidiInputLines *lines = &settings.inputLines();
    PedalCalibration *calibration = &settings.calibration();
    // The document links come first, before the packet, menu and calibration links below.
    sendToDeviceManager(settings.document(), deviceManager);
    // The packet lives only while the signal runs: the lines test it right
    // there, on the receive thread.
    for (int i = 0; i < trevasko::kInputLineCount; ++i) {
        QObject::connect(deviceManager, &MidiDeviceManager::hosted_signalParseMidiInputPacket,
                         &lines->line(i), &MidiInput::slotReceiveInput, Qt::DirectConnection);
    }
    QObject::connect(deviceManager, &MidiDeviceManager::hosted_signalMidiInputSourceMenus, lines,
                     &MidiInputLines::slotPopulateInputMenus);
    // A calibration in standalone mode: the calibration asks for the tether
    // and its release, the device manager reports each once it is in place.
    QObject::connect(calibration, &PedalCalibration::signalTetherOnOffInStandalone, deviceManager,
                     &MidiDeviceManager::slotTetherOnOffInStandalone);
    // The calibration's tether request goes out above and these two replies come back; the
    // standalone start and stop slots are reached only through them.
    QObject::connect(deviceManager, &MidiDeviceManager::signalStartStandaloneCalibration,
                     calibration, &PedalCalibration::slotStartCalibrationStandAlone);
    QObject::connect(deviceManager, &MidiDeviceManager::signalStopStandaloneCalibration,
                     calibration, &PedalCalibration::slotStopCalibrationStandAlone);
}
