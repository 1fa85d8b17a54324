// The MIDI layer's stream parser, and the device link's receive path: the
// sequencer's events turned into packets, the system-exclusive assembler and
// the sensor parser.

#include "FuzzTargets.h"

#include "device/MidiParse.h"
#include "device/SysExAssembler.h"
#include "midi/AlsaEventCodec.h"
#include "midi/MidiStreamParser.h"

#include <QByteArray>

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t kMostBytes = 1 << 16;

// Piece sizes from a seed, the same for the same input.
class Pieces
{
public:
    explicit Pieces(quint32 seed)
        : m_state(seed * 2654435761u + 1)
    {}
    // 1 to most.
    int next(int most)
    {
        m_state = m_state * 1103515245u + 12345u;
        return 1 + int((m_state >> 8) % quint32(most));
    }

private:
    quint32 m_state;
};

// One whole message with its status byte.
bool isMessage(const MIDIPacket &packet)
{
    if (packet.length == 0 || packet.length > MIDIPacket::kMaxData ||
        MidiStreamParser::messageLength(packet.data[0]) != packet.length)
        return false;
    return std::all_of(packet.data.begin() + 1, packet.data.begin() + packet.length,
                       [](quint8 byte) { return byte < 0x80; });
}

// A piece of a system-exclusive message: data bytes, F0 only first and F7
// only last.
bool isSysexPiece(const MIDIPacket &packet, int mostBytes)
{
    if (packet.length == 0 || packet.length > mostBytes)
        return false;
    for (int i = 0; i < packet.length; ++i) {
        const quint8 byte = packet.data[std::size_t(i)];
        if (byte < 0x80 || (byte == 0xF0 && i == 0) || (byte == 0xF7 && i == packet.length - 1))
            continue;
        return false;
    }
    return true;
}

// What a parse hands on, cut however it was fed: the messages, in order, and
// the system-exclusive bytes, in order.
struct Parsed
{
    MIDIPacketList messages;
    QByteArray sysex;

    bool operator==(const Parsed &other) const = default;
};

Parsed checked(const MIDIPacketList &packets, int maxSysexFragment)
{
    Parsed parsed;
    for (const MIDIPacket &packet : packets) {
        fuzzCheck(isMessage(packet) || isSysexPiece(packet, maxSysexFragment),
                  "a packet is one message or a piece of a system-exclusive one");
        if (isMessage(packet))
            parsed.messages.append(packet);
        else
            parsed.sysex.append(reinterpret_cast<const char *>(packet.data.data()), packet.length);
    }
    return parsed;
}

// The packets a sequencer event carries: the event's fields from the bytes;
// a system-exclusive event points at what follows them.
MIDIPacketList eventPackets(const std::uint8_t *bytes, int count, bool forceSysex)
{
    snd_seq_event_t event;
    std::memset(&event, 0, sizeof event);
    const int fields = std::min<int>(count, int(sizeof event));
    std::memcpy(&event, bytes, std::size_t(fields));
    if (forceSysex) {
        event.type = SND_SEQ_EVENT_SYSEX;
        event.flags = (event.flags & ~SND_SEQ_EVENT_LENGTH_MASK) | SND_SEQ_EVENT_LENGTH_VARIABLE;
    }
    event.data.ext.ptr = nullptr;
    event.data.ext.len = 0;
    if (event.type == SND_SEQ_EVENT_SYSEX) {
        event.data.ext.ptr = const_cast<std::uint8_t *>(bytes + fields);
        event.data.ext.len = unsigned(count - fields);
    }
    const MIDIPacketList packets = AlsaEventCodec::packets(event);
    if (event.type != SND_SEQ_EVENT_SYSEX) {
        fuzzCheck(packets.size() <= 1 && std::all_of(packets.cbegin(), packets.cend(), isMessage),
                  "an event other than system-exclusive carries one whole message or none");
    }
    for (const MIDIPacket &packet : packets)
        fuzzCheck(packet.length > 0 && packet.length <= MIDIPacket::kMaxData,
                  "a packet holds 1 to 256 bytes");
    return packets;
}

} // namespace

// [fragment size - 1][seed of the pieces][stream...]
int fuzzMidiStream(const std::uint8_t *data, std::size_t size)
{
    if (size < 2 || size > kMostBytes)
        return 0;
    const int maxSysexFragment = 1 + data[0];
    Pieces pieces(data[1]);
    const QByteArray stream(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));

    const Parsed whole = checked(MidiStreamParser::split(stream, maxSysexFragment),
                                 maxSysexFragment);

    MidiStreamParser parser(maxSysexFragment);
    MIDIPacketList out;
    for (qsizetype at = 0; at < stream.size();) {
        const int count = std::min<int>(pieces.next(17), int(stream.size() - at));
        parser.feed(reinterpret_cast<const quint8 *>(stream.constData() + at), count, out);
        at += count;
    }
    parser.flush(out);
    fuzzCheck(checked(out, maxSysexFragment) == whole,
              "a stream fed in pieces gives the messages and system-exclusive bytes it "
              "gives whole");

    // The same bytes as packets a client hands to a send.
    MIDIPacketList sent;
    for (qsizetype at = 0; at < stream.size();) {
        const int count = std::min<int>(pieces.next(MIDIPacket::kMaxData), int(stream.size() - at));
        sent.append(
            MIDIPacket::fromBytes(reinterpret_cast<const quint8 *>(stream.constData() + at), count));
        at += count;
    }
    const MIDIPacketList normalised = MidiStreamParser::normalised(sent);
    checked(normalised, MIDIPacket::kMaxData);
    if (std::all_of(sent.cbegin(), sent.cend(), isMessage))
        fuzzCheck(normalised == sent, "packets of one message each are sent as they are");
    return 0;
}

// Records of [kind][length][bytes...]. kind bit 0: hosted mode; bit 1: the
// bytes are a sequencer event; bit 2: a system-exclusive one.
int fuzzDeviceReceive(const std::uint8_t *data, std::size_t size)
{
    if (size > kMostBytes)
        return 0;
    SysExAssembler assembler;
    MidiParse sensors;
    QObject::connect(&sensors, &MidiParse::signalUpdateSensor, [](int cc, int value) {
        fuzzCheck(cc >= 0 && cc < 0x80 && value >= 0 && value < 0x80,
                  "a sensor value is a controller number and value of 7 bits each");
    });
    const auto onMessage = [](const QByteArray &message) {
        fuzzCheck(message.size() >= 2 && message.size() <= SysExAssembler::kMaxMessage,
                  "an assembled message holds 2 to kMaxMessage bytes");
        fuzzCheck(quint8(message.front()) == 0xF0 && quint8(message.back()) == 0xF7,
                  "an assembled message runs from F0 to F7");
        fuzzCheck(std::all_of(message.cbegin() + 1, message.cend() - 1,
                              [](char byte) { return quint8(byte) < 0x80; }),
                  "an assembled message holds data bytes between F0 and F7");
    };
    const auto onPacket = [&sensors](const MIDIPacket &packet) {
        sensors.slotParsePacket(&packet);
    };
    std::size_t at = 0;
    while (at + 2 <= size) {
        const std::uint8_t kind = data[at];
        const int count = std::min<int>(data[at + 1], int(size - at - 2));
        const std::uint8_t *bytes = data + at + 2;
        at += 2 + std::size_t(count);
        const bool hosted = kind & 1;
        const MIDIPacketList packets = (kind & 6) ? eventPackets(bytes, count, kind & 4)
                                                  : MIDIPacketList{MIDIPacket::fromBytes(bytes, count)};
        for (const MIDIPacket &packet : packets)
            assembler.feed(packet, hosted, onMessage, onPacket);
    }
    return 0;
}
