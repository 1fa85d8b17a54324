#pragma once

// Cuts a MIDI byte stream into the packets the layer delivers: one channel
// or system common message per packet with its status byte (running status
// written out), each real-time byte on its own, and system-exclusive data in
// fragments of at most maxSysexFragment bytes, a fragment ending at the F7 or with the
// bytes fed so far (a message arriving bit by bit is handed on as it comes,
// like a device's USB packets). Data bytes
// without a status and unfinished messages cut short by a new status are
// dropped, as a receiving device would.

#include "midi/MidiTypes.h"

class MidiStreamParser
{
public:
    explicit MidiStreamParser(int maxSysexFragment = MIDIPacket::kMaxData);

    // Appends the finished packets to out; an unfinished channel message
    // waits for the next call.
    void feed(const quint8 *bytes, int count, MIDIPacketList &out);
    void feed(const QByteArray &bytes, MIDIPacketList &out)
    {
        feed(reinterpret_cast<const quint8 *>(bytes.constData()), int(bytes.size()), out);
    }
    // Hands over a system-exclusive fragment still open (for a stream that ends
    // inside one) and forgets any other unfinished message.
    void flush(MIDIPacketList &out);

    // Number of bytes of a message with this status byte, status included;
    // 0 for a system-exclusive start, -1 for a byte that starts nothing.
    static int messageLength(quint8 status);

    // The packets of one complete chunk of bytes.
    static MIDIPacketList split(const QByteArray &bytes,
                                int maxSysexFragment = MIDIPacket::kMaxData);
    // The packets a client handed to a send, each cut on its own into the
    // packets the layer delivers.
    static MIDIPacketList normalised(const MIDIPacketList &packets);

private:
    void emitSysexFragment(MIDIPacketList &out);

    int m_maxSysexFragment;
    bool m_inSysex = false;
    quint8 m_runningStatus = 0;
    int m_expected = 0; // bytes of the current message, status included
    int m_count = 0;
    quint8 m_message[3] = {0, 0, 0};
    MIDIPacket m_sysex;
};
