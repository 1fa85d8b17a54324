#pragma once

#include "core/EngineServices.h"

#include <QObject>

class MidiInputLines;
class PedalCalibration;
class SettingsDocument;

// What the settings drive besides what the document sends, free of
// widgets (Qt Core only): the eight external MIDI input lines, set from the
// document, with their relay to the cookers' thread, and the pedal
// calibration with its table file. The settings window is a view of the document and of
// this engine: it shows what they hold and writes a user's edit into one of
// them; the app wires the engine to the cookers and the device manager,
// engine to engine.
class SettingsEngine : public QObject
{
    Q_OBJECT
public:
    // The document outlives the engine; the services' clock drives the
    // calibration and the lines' relay.
    SettingsEngine(SettingsDocument &document, const EngineServices &services,
                   QObject *parent = nullptr);

    SettingsDocument &document() const { return m_document; }
    MidiInputLines &inputLines() const { return *m_inputLines; }
    PedalCalibration &calibration() const { return *m_calibration; }

private:
    SettingsDocument &m_document;
    MidiInputLines *m_inputLines = nullptr;
    PedalCalibration *m_calibration = nullptr;
};
