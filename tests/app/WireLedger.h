#pragma once

// What a synthesizer listening on one MIDI port makes of the bytes it
// hears: the notes sounding and the last value of every controller, pitch
// bend, channel and poly aftertouch and program, per channel. It reads the
// bytes as a stream, as a receiver does: running status carries over from
// message to message and from packet to packet, a note-on of velocity 0 is a
// note-off, All Sound Off and All Notes Off end a channel's notes, real-time
// bytes may stand anywhere, and system-exclusive and system-common messages
// (which cancel running status) are skipped. It knows nothing of who sent
// what: a check that reads it judges what reached the port.

#include <QByteArray>
#include <QtGlobal>

#include <map>
#include <optional>
#include <set>
#include <utility>

class WireLedger
{
public:
    // channel 0..15, note 0..127
    using Note = std::pair<int, int>;

    void hear(const QByteArray &bytes)
    {
        for (char c : bytes)
            hearByte(quint8(c));
    }

    const std::set<Note> &sounding() const { return m_sounding; }
    // Note-ons of a velocity above 0 heard so far.
    int noteOns() const { return m_noteOns; }

    std::optional<int> controller(int channel, int number) const
    {
        return valueAt(m_controllers, {channel, number});
    }
    // 14 bits: LSB + 128 * MSB.
    std::optional<int> pitchBend(int channel) const { return valueAt(m_bends, {channel, 0}); }
    std::optional<int> aftertouch(int channel) const { return valueAt(m_touches, {channel, 0}); }
    std::optional<int> polyAftertouch(int channel, int note) const
    {
        return valueAt(m_polyTouches, {channel, note});
    }
    std::optional<int> program(int channel) const { return valueAt(m_programs, {channel, 0}); }

    // Everything heard forgotten, as by a receiver switched off.
    void clear() { *this = WireLedger(); }

private:
    using Values = std::map<std::pair<int, int>, int>;

    static std::optional<int> valueAt(const Values &values, const std::pair<int, int> &at)
    {
        const auto found = values.find(at);
        if (found == values.end())
            return std::nullopt;
        return found->second;
    }

    static int dataLength(quint8 status)
    {
        const int kind = status & 0xF0;
        return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
    }

    void hearByte(quint8 byte)
    {
        if (byte >= 0xF8)
            return;
        if (byte >= 0xF0) {
            // System-exclusive until F7, system common: no running status
            // after either, and their data bytes are nobody's.
            m_inSysex = byte == 0xF0;
            m_status = 0;
            m_count = 0;
            return;
        }
        if (byte >= 0x80) {
            m_inSysex = false;
            m_status = byte;
            m_count = 0;
            return;
        }
        if (m_inSysex || m_status == 0)
            return;
        m_data[m_count++] = byte;
        if (m_count < dataLength(m_status))
            return;
        m_count = 0;
        message(m_status & 0xF0, m_status & 0x0F, m_data[0], m_data[1]);
    }

    void message(int kind, int channel, int first, int second)
    {
        switch (kind) {
        case 0x90:
            if (second != 0) {
                m_sounding.insert({channel, first});
                ++m_noteOns;
                return;
            }
            [[fallthrough]];
        case 0x80:
            m_sounding.erase({channel, first});
            return;
        case 0xA0:
            m_polyTouches[{channel, first}] = second;
            return;
        case 0xB0:
            m_controllers[{channel, first}] = second;
            if (first == 120 || first == 123)
                std::erase_if(m_sounding, [channel](const Note &n) { return n.first == channel; });
            return;
        case 0xC0:
            m_programs[{channel, 0}] = first;
            return;
        case 0xD0:
            m_touches[{channel, 0}] = first;
            return;
        case 0xE0:
            m_bends[{channel, 0}] = first + 128 * second;
            return;
        default:
            return;
        }
    }

    quint8 m_status = 0;
    bool m_inSysex = false;
    int m_count = 0;
    int m_data[2] = {0, 0};

    std::set<Note> m_sounding;
    int m_noteOns = 0;
    Values m_controllers;
    Values m_bends;
    Values m_touches;
    Values m_polyTouches;
    Values m_programs;
};
