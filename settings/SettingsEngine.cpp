/*
 * Builds the MIDI input lines and the pedal calibration on one document and service set.
 */
#include "settings/SettingsEngine.h"

#include "settings/MidiInputLines.h"
#include "settings/PedalCalibration.h"

SettingsEngine::SettingsEngine(SettingsDocument &document, const EngineServices &services,
                               QObject *parent)
    : QObject(parent)
    , m_document(document)
    , m_inputLines(new MidiInputLines(document, services, this))
    , m_calibration(new PedalCalibration(document, services, this))
{}
