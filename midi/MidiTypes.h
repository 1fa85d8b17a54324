#pragma once

// The MIDI services layer's value types. Everything that builds or reads a
// packet (device link, hosted engine, MIDI input lines) uses these.

#include <QList>
#include <QMap>
#include <QMetaType>
#include <QtGlobal>

#include <array>
#include <cstdint>
#include <cstring>

// Handle of a source or destination; 0 means none. Handles are never reused
// for another endpoint in the life of the process.
using MIDIEndpointRef = quint32;
// Handle of a client port; 0 means none.
using MIDIPortRef = quint32;

// The status byte of a control change on channel 1 (on channel n it is
// this plus n - 1): the device's sensors, LEDs and display all talk in
// control changes on channel 1.
constexpr quint8 kControlChange = 0xB0;

// Menu text to endpoint, in the map's ascending text order; menus list the
// texts in that order.
using DeviceMenuMap = QMap<QString, MIDIEndpointRef>;

struct MIDIPacket
{
    static constexpr int kMaxData = 256;

    quint64 timeStamp = 0; // always 0: now
    quint16 length = 0;
    std::array<quint8, kMaxData> data{};

    MIDIPacket() = default;

    // Builds a packet from up to kMaxData bytes; longer input is cut.
    static MIDIPacket fromBytes(const quint8 *bytes, int count)
    {
        MIDIPacket packet;
        const int n = qBound(0, count, kMaxData);
        if (n > 0)
            std::memcpy(packet.data.data(), bytes, size_t(n));
        packet.length = quint16(n);
        return packet;
    }
    static MIDIPacket fromBytes(std::initializer_list<quint8> bytes)
    {
        return fromBytes(bytes.begin(), int(bytes.size()));
    }

    bool operator==(const MIDIPacket &other) const
    {
        return length == other.length && std::memcmp(data.data(), other.data.data(), length) == 0;
    }
};

using MIDIPacketList = QList<MIDIPacket>;

Q_DECLARE_METATYPE(MIDIPacket)
Q_DECLARE_METATYPE(MIDIPacketList)

// Registers the packet types for queued connections and signal spies; cheap
// and safe to call more than once.
void registerMidiMetaTypes();
