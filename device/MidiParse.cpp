#include "device/MidiParse.h"

MidiParse::MidiParse(QObject *parent)
    : QObject(parent)
{}

void MidiParse::slotParsePacket(const MIDIPacket *packet)
{
    if (!packet || packet->length < 3 || packet->data[0] != kControlChange)
        return;
    emit signalUpdateSensor(packet->data[1], packet->data[2]);
}
