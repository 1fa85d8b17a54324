#include "device/MidiParse.h"

namespace {
constexpr quint8 kControlChangeChannel1 = 0xB0;
}

MidiParse::MidiParse(QObject *parent)
    : QObject(parent)
{}

void MidiParse::slotParsePacket(const MIDIPacket *packet)
{
    if (!packet || packet->length < 3 || packet->data[0] != kControlChangeChannel1)
        return;
    emit signalUpdateSensor(packet->data[1], packet->data[2]);
}
