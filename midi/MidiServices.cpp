/*
 * Picks the MIDI backend from an environment variable and builds the matching services object,
 * with ALSA as the fallback.
 */
#include "midi/MidiServices.h"

#include "midi/AlsaMidiServices.h"
#include "midi/InProcessMidiServices.h"

MidiBackendKind selectedMidiBackend()
{
    // Trimmed and lower-cased, so " InProcess " also matches; an unset variable reads as empty and
    // gives ALSA.
    const QByteArray name = qgetenv("TREVASKO_MIDI_BACKEND").trimmed().toLower();
    if (name == "inprocess")
        return MidiBackendKind::InProcess;
    return MidiBackendKind::Alsa;
}

std::unique_ptr<MidiServices> createMidiServices(MidiBackendKind kind)
{
    if (kind == MidiBackendKind::InProcess)
        return std::make_unique<InProcessMidiServices>();
    return std::make_unique<AlsaMidiServices>();
}
