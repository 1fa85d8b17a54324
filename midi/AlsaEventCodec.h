#pragma once

// Conversion between the layer's packets and ALSA sequencer events. Pure:
// no sequencer is needed, so it is tested on machines without sound.

#include "midi/MidiTypes.h"

#include <QByteArray>

#include <alsa/asoundlib.h>

class AlsaEventCodec
{
public:
    // Fills the event's type and data for one message as MidiStreamParser
    // cuts it (a channel, system common or real-time message, or a fragment of
    // a system-exclusive message, which the event then points into). Source,
    // destination and scheduling are the caller's. False for bytes that make
    // no event.
    static bool encode(const MIDIPacket &message, snd_seq_event_t *event);

    // The MIDI bytes an event carries, each message with its status byte
    // (running status off); empty for events that carry none
    // (announcements, 14-bit controller pairs, parameter numbers).
    static QByteArray decode(const snd_seq_event_t &event);

    // decode() cut into packets of at most 256 bytes.
    static MIDIPacketList packets(const snd_seq_event_t &event);
};

// What the sequencer says of one of its ports.
struct AlsaPortInfo
{
    int client = 0;
    int port = 0;
    QString clientName;
    QString portName;
    unsigned int capability = 0;
};

// A source or destination as the layer presents it.
struct AlsaEndpointInfo
{
    int client = 0;
    int port = 0;
    bool source = false;
    QString displayName;

    bool operator==(const AlsaEndpointInfo &other) const = default;
};

class AlsaPortNames
{
public:
    // The device's ports are "<card> MIDI n" or its USB jack names under
    // Linux; the rest of the system finds it by "TRCOM Port 1" and
    // "TRCOM Port 2", so a client whose name contains "TRCOM" has its ports
    // presented that way, in port order. Other ports keep their own name.
    static QString present(const QString &clientName, const QString &portName, int indexInClient);

    // Sources (readable by others) and destinations (writable by others)
    // among the ports, in the order given: ports of the System client, ports
    // not exported and ports of ownClient are left out (the layer announces
    // its own endpoints itself).
    static QList<AlsaEndpointInfo> endpoints(const QList<AlsaPortInfo> &ports, int ownClient);
};
