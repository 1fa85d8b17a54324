/*
 * Picks the MIDI backend kind from the TREVASKO_MIDI_BACKEND environment variable and builds the
 * services for a kind.
 */
#include "device/midi/MidiServices.h"

#include "device/midi/InProcessMidiServices.h"

MidiBackendKind selectedMidiBackend()
{
    const QByteArray name = qgetenv("TREVASKO_MIDI_BACKEND").trimmed().toLower();
    // Surrounding space and letter case are ignored; an unset variable or any other value selects
    // Alsa.
    if (name == "inprocess")
        return MidiBackendKind::InProcess;
    return MidiBackendKind::Alsa;
}

std::unique_ptr<MidiServices> createMidiServices(MidiBackendKind kind)
{
    switch (kind) {
    case MidiBackendKind::InProcess:
    case MidiBackendKind::Alsa:
        break;
    }
    return std::make_unique<InProcessMidiServices>();
}
