#pragma once

#include "midi/MidiTypes.h"

#include <QObject>

// Turns the device's raw sensor stream into sensor updates. Runs on the MIDI
// receive thread by direct connection: the packet is only valid during the
// call, so nothing of it is kept; the update leaves as two plain integers.
class MidiParse : public QObject
{
    Q_OBJECT
public:
    explicit MidiParse(QObject *parent = nullptr);

public slots:
    // Only the packet's first message is read: the device sends one channel
    // message per packet, and anything else on its port is not a sensor. A
    // sensor update is a control change on channel 1 with two data bytes.
    void slotParsePacket(const MIDIPacket *packet);

signals:
    void signalUpdateSensor(int cc, int data);
};
