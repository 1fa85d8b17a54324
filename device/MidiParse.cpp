#include "device/MidiParse.h"

MidiParse::MidiParse(QObject *parent)
    : QObject(parent)
{}

void MidiParse::slotParsePacket(const MIDIPacket *packet)
{
    if (!packet || packet->length < 3 || packet->data[0] != kControlChange)
        return;
    // A packet from elsewhere than the device's stream (a system-exclusive
    // event carries any bytes) may hold a status byte where a control
    // change has its number or value: that is no control change.
    if (packet->data[1] >= 0x80 || packet->data[2] >= 0x80)
        return;
    emit signalUpdateSensor(packet->data[1], packet->data[2]);
}
