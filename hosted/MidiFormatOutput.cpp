/*
 * Builds MIDI channel, bank and machine-control packets from modline requests and hands each to
 * send, which feeds the optional sink and then the signal. Every channel message first passes
 * through statusByte, which rejects channels outside 1..16, and every data byte through dataByte.
 * The only state kept between calls is the set of port and channel pairs already warned about.
 */
#include "hosted/MidiFormatOutput.h"

#include "hosted/HostedLog.h"

#include <array>

namespace {

quint8 dataByte(int value)
{
    // Clamps rather than masks: 130 becomes 127 and -5 becomes 0.
    return quint8(qBound(0, value, 127));
}

struct MmcCommand
{
    const char *function;
    quint8 command;
};

// Function texts are matched exactly, case included, so "stop" finds no entry.
constexpr std::array<MmcCommand, 8> kMmcCommands{{
    {"Stop", 0x01},
    {"Play", 0x02},
    {"Deferred Play", 0x03},
    {"Fast Forward", 0x04},
    {"Rewind", 0x05},
    {"Punch In", 0x06},
    {"Punch Out", 0x07},
    {"Pause", 0x08},
}};

} // namespace

MidiFormatOutput::MidiFormatOutput(QObject *parent)
    : QObject(parent)
{}

void MidiFormatOutput::send(const MidiPortRef &port, const MIDIPacket &packet)
{
    // The sink and the signal both get the same packet, the sink first.
    if (m_sink)
        m_sink(port, packet);
    emit signalSendMidiPacketList(port.text, packet);
}

int MidiFormatOutput::statusByte(int base, const QString &port, int channel)
{
    if (channel < 1 || channel > 16) {
        // A streaming source asks many times a second; once is enough.
        if (!m_reportedChannels.contains({port, channel})) {
            // The set is never emptied, so each port and channel pair warns once for the
            // formatter's life.
            m_reportedChannels.insert({port, channel});
            qCWarning(lcHosted).noquote()
                << QStringLiteral("WARNING: MIDI channel %1 is outside 1..16, messages to \"%2\" "
                                  "on it are not sent")
                       .arg(channel)
                       .arg(port);
        }
        return -1;
    }
    // The channel lands in the low nibble: base 0xB0 on channel 1 gives 0xB0, on channel 16 gives
    // 0xBF.
    return base + channel - 1;
}

void MidiFormatOutput::noteSet(const MidiPortRef &port, int channel, int note, int velocity)
{
    // A velocity of 0 picks the note-off base, so channel 3 gives 0x82 with velocity byte 0.
    const int status = statusByte(velocity != 0 ? 0x90 : 0x80, port.text, channel);
    if (status < 0)
        return;
    send(port, MIDIPacket::fromBytes({quint8(status), dataByte(note), dataByte(velocity)}));
}

void MidiFormatOutput::noteLive(const MidiPortRef &port, int channel, int oldNote, int newNote, int velocity)
{
    const int off = statusByte(0x80, port.text, channel);
    // A bad channel sends neither the note-off nor the note-on.
    if (off < 0)
        return;
    // A negative oldNote means no note is sounding, so only the note-on goes out.
    if (oldNote >= 0)
        send(port, MIDIPacket::fromBytes({quint8(off), dataByte(oldNote), 0}));
    // A velocity of 0 still goes out as a note-on, which receivers take as
    // a note-off.
    send(port, MIDIPacket::fromBytes({quint8(off + 0x10), dataByte(newNote), dataByte(velocity)}));
}

void MidiFormatOutput::cc(const MidiPortRef &port, int channel, int ccNum, int ccVal)
{
    const int status = statusByte(0xB0, port.text, channel);
    if (status < 0)
        return;
    send(port, MIDIPacket::fromBytes({quint8(status), dataByte(ccNum), dataByte(ccVal)}));
}

void MidiFormatOutput::bank(const MidiPortRef &port, int channel, int msb, int lsb)
{
    const int status = statusByte(0xB0, port.text, channel);
    if (status < 0)
        return;
    send(port, MIDIPacket::fromBytes(
                   {quint8(status), 0x00, dataByte(msb), quint8(status), 0x20, dataByte(lsb)}));
}

void MidiFormatOutput::program(const MidiPortRef &port, int channel, int program)
{
    const int status = statusByte(0xC0, port.text, channel);
    if (status < 0)
        return;
    send(port, MIDIPacket::fromBytes({quint8(status), dataByte(program)}));
}

void MidiFormatOutput::pitchBend(const MidiPortRef &port, int channel, int lsb, int msb)
{
    const int status = statusByte(0xE0, port.text, channel);
    if (status < 0)
        return;
    // Pitch bend data goes LSB first, then MSB, as MIDI orders it.
    send(port, MIDIPacket::fromBytes({quint8(status), dataByte(lsb), dataByte(msb)}));
}

void MidiFormatOutput::aftertouch(const MidiPortRef &port, int channel, int val)
{
    const int status = statusByte(0xD0, port.text, channel);
    if (status < 0)
        return;
    send(port, MIDIPacket::fromBytes({quint8(status), dataByte(val)}));
}

void MidiFormatOutput::polyAftertouch(const MidiPortRef &port, int channel, int note, int val)
{
    const int status = statusByte(0xA0, port.text, channel);
    if (status < 0)
        return;
    send(port, MIDIPacket::fromBytes({quint8(status), dataByte(note), dataByte(val)}));
}

void MidiFormatOutput::mmc(const MidiPortRef &port, int id, const QString &function)
{
    // First matching entry sends and returns; a text matching none falls through and sends
    // nothing.
    for (const MmcCommand &entry : kMmcCommands) {
        if (function == QLatin1String(entry.function)) {
            // The id becomes the device byte, clamped to 0..127.
            send(port,
                 MIDIPacket::fromBytes({0xF0, 0x7F, dataByte(id), 0x06, entry.command, 0xF7}));
            return;
        }
    }
}

void MidiFormatOutput::slotNoteSet(const QString &port, int channel, int note, int velocity)
{
    // A default id has generation 0, which the directory never uses, so the sink treats the port
    // as never resolved and resolves it by its text.
    noteSet({port, {}}, channel, note, velocity);
}

void MidiFormatOutput::slotNoteLive(
    const QString &port, int channel, int oldNote, int newNote, int velocity)
{
    noteLive({port, {}}, channel, oldNote, newNote, velocity);
}

void MidiFormatOutput::slotCC(const QString &port, int channel, int ccNum, int ccVal)
{
    cc({port, {}}, channel, ccNum, ccVal);
}

void MidiFormatOutput::slotBank(const QString &port, int channel, int msb, int lsb)
{
    bank({port, {}}, channel, msb, lsb);
}

void MidiFormatOutput::slotProgram(const QString &port, int channel, int program)
{
    this->program({port, {}}, channel, program);
}

void MidiFormatOutput::slotPitchBend(const QString &port, int channel, int lsb, int msb)
{
    pitchBend({port, {}}, channel, lsb, msb);
}

void MidiFormatOutput::slotAftertouch(const QString &port, int channel, int val)
{
    aftertouch({port, {}}, channel, val);
}

void MidiFormatOutput::slotPolyAftertouch(const QString &port, int channel, int note, int val)
{
    polyAftertouch({port, {}}, channel, note, val);
}

void MidiFormatOutput::slotMMC(const QString &port, int id, const QString &function)
{
    mmc({port, {}}, id, function);
}
