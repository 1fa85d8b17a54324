/*
 * Registers both packet types with Qt's meta-type system.
 */
#include "midi/MidiTypes.h"

void registerMidiMetaTypes()
{
    qRegisterMetaType<MIDIPacket>("MIDIPacket");
    qRegisterMetaType<MIDIPacketList>("MIDIPacketList");
}
