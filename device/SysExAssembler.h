#pragma once

#include "midi/MidiTypes.h"

#include <QByteArray>

#include <functional>

// Assembles the system-exclusive messages arriving from the device, across
// packets and packet lists, and tells the other packets apart. Used only on
// the MIDI receive thread.
//
// The input comes from outside, so the buffer is bounded: a message longer
// than kMaxMessage is discarded, an F0 inside an open message starts it
// afresh, real-time bytes never enter it, and any other status byte (a
// channel or system common one) ends an unfinished message (that packet is
// then an ordinary message).
class SysExAssembler
{
public:
    static constexpr int kMaxMessage = 4096; // F0 and F7 included

    using MessageHandler = std::function<void(const QByteArray &message)>;
    using PacketHandler = std::function<void(const MIDIPacket &packet)>;

    SysExAssembler();

    // Scans one packet. Each completed message goes to onMessage (F0 to F7).
    // When handOnOthers is set, the first byte outside a message hands the
    // whole packet to onPacket and ends the scan of that packet.
    void feed(const MIDIPacket &packet,
              bool handOnOthers,
              const MessageHandler &onMessage,
              const PacketHandler &onPacket);

    bool inMessage() const { return m_inSysex; }

private:
    void startMessage();
    void abandonMessage();

    QByteArray m_buffer;
    bool m_inSysex = false;
    bool m_overflow = false;
};
