#include "settings/MidiInput.h"

#include "device/InputSourceNames.h"

#include <QMutexLocker>

#include <optional>

namespace {

bool isDataByte(quint8 byte)
{
    return byte < 0x80;
}

// The value a message gives the line, if it matches. A message's data bytes
// lie below 0x80: a status byte in their place (a packet that carries a
// system message or a cut-off message) is no value.
std::optional<int> matchedValue(const MidiInput::Params &p, const quint8 *bytes, int length)
{
    if (length < 1)
        return std::nullopt;
    const int status = bytes[0];
    const int channelBits = p.channel - 1;
    if (p.messageType.contains(QLatin1String("CC"))) {
        if (length >= 3 && status == 0xB0 + channelBits && bytes[1] == p.number &&
            isDataByte(bytes[2]))
            return bytes[2];
        return std::nullopt;
    }
    if (p.messageType.contains(QLatin1String("Note"))) {
        const int kind = status & 0xF0;
        if (kind != 0x80 && kind != 0x90)
            return std::nullopt;
        if (length >= 3 && status == kind + channelBits && bytes[1] == p.number &&
            isDataByte(bytes[2]))
            return bytes[2];
        return std::nullopt;
    }
    if (p.messageType.contains(QLatin1String("Program Change"))) {
        if (length >= 2 && status == 0xC0 + channelBits && isDataByte(bytes[1]))
            return bytes[1];
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

MidiInput::MidiInput(QObject *parent)
    : QObject(parent)
{}

void MidiInput::setParams(const Params &params)
{
    // Bounded as the row's boxes bound them: a channel outside 1 to 16 would
    // name another message kind's status byte, and a number outside 0 to
    // 127 a status byte.
    Params bounded = params;
    bounded.channel = qBound(1, params.channel, 16);
    bounded.number = qBound(0, params.number, 127);
    QMutexLocker locker(&m_lock);
    m_params = bounded;
}

MidiInput::Params MidiInput::params() const
{
    QMutexLocker locker(&m_lock);
    return m_params;
}

void MidiInput::slotReceiveInput(const MIDIPacket *packet, const QString &deviceName)
{
    if (!packet)
        return;
    const Params p = params();
    if (!p.enabled || !InputSourceNames::isOfferedAs(deviceName, p.device))
        return;
    const std::optional<int> value =
        matchedValue(p, packet->data.data(), qMin(int(packet->length), MIDIPacket::kMaxData));
    if (value)
        emit signalSendInputToModlines(*value, m_instance);
}
