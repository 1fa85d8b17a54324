/*
 * Turns raw MIDI bytes into one packet per message for the layer to deliver. feed keeps its state
 * between calls, so a message may arrive across several feeds: the running status, the channel or
 * system common message being built in m_message, and an open system-exclusive fragment in
 * m_sysex. messageLength tells how many bytes complete each status, and flush ends a stream by
 * handing over the open fragment. split uses one fresh parser for a chunk of bytes, and normalised
 * uses one for each packet of a list.
 */
#include "midi/MidiStreamParser.h"

#include <algorithm>

MidiStreamParser::MidiStreamParser(int maxSysexFragment)
    : m_maxSysexFragment(qBound(1, maxSysexFragment, MIDIPacket::kMaxData))
{}

int MidiStreamParser::messageLength(quint8 status)
{
    if (status < 0x80)
        return -1;
    if (status < 0xF0) {
        const quint8 kind = status & 0xF0;
        // Program change (Cn) and channel pressure (Dn) carry one data byte and the other channel
        // kinds carry two, so 0xC5 gives 2 and 0x93 gives 3.
        return (kind == 0xC0 || kind == 0xD0) ? 2 : 3;
    }
    switch (status) {
    case 0xF0:
        return 0;
    case 0xF1:
    case 0xF3:
        return 2;
    case 0xF2:
        return 3;
    case 0xF6:
    case 0xF8:
    case 0xFA:
    case 0xFB:
    case 0xFC:
    case 0xFE:
    case 0xFF:
        return 1;
    default: // F4, F5, F7 alone, F9, FD: undefined or nothing to start
        return -1;
    }
}

void MidiStreamParser::emitSysexFragment(MIDIPacketList &out)
{
    if (m_sysex.length > 0)
        out.append(m_sysex);
    // Length is reset even when nothing was emitted, so the next fragment always starts from an
    // empty buffer.
    m_sysex.length = 0;
}

void MidiStreamParser::feed(const quint8 *bytes, int count, MIDIPacketList &out)
{
    for (int i = 0; i < count; ++i) {
        const quint8 byte = bytes[i];

        if (byte >= 0xF8) {
            // Real-time bytes may come anywhere, even inside other messages.
            if (messageLength(byte) == 1)
                out.append(MIDIPacket::fromBytes(&byte, 1));
            // F9 and FD give -1 and are dropped here, without touching running status or a message
            // being built.
            continue;
        }

        if (m_inSysex) {
            if (byte < 0x80 || byte == 0xF7) {
                // A fragment is emitted as soon as it reaches m_maxSysexFragment, and the
                // constructor bounds that to kMaxData, so this index stays inside data.
                m_sysex.data[m_sysex.length++] = byte;
                if (byte == 0xF7) {
                    m_inSysex = false;
                    emitSysexFragment(out);
                } else if (m_sysex.length >= m_maxSysexFragment) {
                    emitSysexFragment(out);
                }
                continue;
            }
            // Any other status ends the message without its F7.
            m_inSysex = false;
            // The status byte then falls through and is handled below as the start of a new
            // message.
            emitSysexFragment(out);
        }

        if (byte >= 0x80) {
            m_count = 0;
            const int length = messageLength(byte);
            if (length == 0) {
                m_inSysex = true;
                // Running status does not survive system-exclusive, so data bytes after the F7 are
                // dropped.
                m_runningStatus = 0;
                m_sysex.length = 0;
                m_sysex.data[m_sysex.length++] = byte;
                // Fragments of one byte: the F0 is a fragment of its own.
                if (m_sysex.length >= m_maxSysexFragment)
                    emitSysexFragment(out);
                continue;
            }
            if (length < 0) {
                m_runningStatus = 0;
                m_expected = 0;
                continue;
            }
            // System common messages cancel running status.
            m_runningStatus = byte < 0xF0 ? byte : 0;
            if (length == 1) {
                out.append(MIDIPacket::fromBytes(&byte, 1));
                m_expected = 0;
                continue;
            }
            m_expected = length;
            m_message[m_count++] = byte;
            continue;
        }

        // A data byte.
        if (m_count == 0) {
            if (m_runningStatus == 0)
                continue;
            // Running status rebuilds the missing status byte: after 90 3C 40, the bytes 3E 40
            // give a second packet 90 3E 40.
            m_expected = messageLength(m_runningStatus);
            m_message[m_count++] = m_runningStatus;
        }
        if (m_expected == 0)
            continue;
        m_message[m_count++] = byte;
        if (m_count == m_expected) {
            out.append(MIDIPacket::fromBytes(m_message, m_count));
            m_count = 0;
            if (m_runningStatus == 0)
                m_expected = 0;
        }
    }
    // m_inSysex stays set, so the next feed continues the same message in a new fragment.
    if (m_inSysex)
        emitSysexFragment(out);
}

void MidiStreamParser::flush(MIDIPacketList &out)
{
    if (m_inSysex)
        emitSysexFragment(out);
    // Running status and m_expected are left as they are.
    m_inSysex = false;
    m_count = 0;
}

MIDIPacketList MidiStreamParser::split(const QByteArray &bytes, int maxSysexFragment)
{
    MidiStreamParser parser(maxSysexFragment);
    MIDIPacketList out;
    parser.feed(bytes, out);
    parser.flush(out);
    return out;
}

namespace {

// One whole message with its status byte, and nothing else: cut, it is
// itself.
bool isOneMessage(const MIDIPacket &packet)
{
    if (packet.length == 0)
        return false;
    const quint8 status = packet.data[0];
    // A system-exclusive packet never passes, because messageLength gives 0 for F0, so it is
    // always cut again; a lone F8 passes with length 1.
    if (MidiStreamParser::messageLength(status) != packet.length)
        return false;
    for (int i = 1; i < packet.length; ++i) {
        if (packet.data[size_t(i)] >= 0x80)
            return false;
    }
    return true;
}

} // namespace

MIDIPacketList MidiStreamParser::normalised(const MIDIPacketList &packets)
{
    // What the engine sends is one message per packet already: the list
    // is handed on as it is, without a copy.
    if (std::all_of(packets.cbegin(), packets.cend(), isOneMessage))
        return packets;
    MIDIPacketList out;
    out.reserve(packets.size());
    for (const MIDIPacket &packet : packets) {
        // Each packet gets a fresh parser, so running status and system-exclusive state never
        // carry over from one packet to the next.
        MidiStreamParser parser;
        parser.feed(packet.data.data(), packet.length, out);
        parser.flush(out);
    }
    return out;
}
