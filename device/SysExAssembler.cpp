#include "device/SysExAssembler.h"

#include "device/DeviceLog.h"

#include <QDebug>

namespace {
constexpr quint8 kSysExStart = 0xF0;
constexpr quint8 kSysExEnd = 0xF7;
constexpr quint8 kFirstRealTime = 0xF8;
} // namespace

SysExAssembler::SysExAssembler()
{
    // One allocation up front: the receive thread should not grow buffers.
    m_buffer.reserve(kMaxMessage);
}

void SysExAssembler::startMessage()
{
    m_buffer.resize(0);
    m_buffer.append(char(kSysExStart));
    m_inSysex = true;
    m_overflow = false;
}

void SysExAssembler::abandonMessage()
{
    m_buffer.resize(0);
    m_inSysex = false;
    m_overflow = false;
}

void SysExAssembler::feed(const MIDIPacket &packet,
                          bool handOnOthers,
                          const MessageHandler &onMessage,
                          const PacketHandler &onPacket)
{
    const int length = qMin<int>(packet.length, MIDIPacket::kMaxData);
    for (int i = 0; i < length; ++i) {
        const quint8 byte = packet.data[size_t(i)];

        if (byte == kSysExStart) {
            startMessage();
            continue;
        }
        if (byte == kSysExEnd) {
            if (!m_inSysex)
                continue; // a stray end closes nothing
            const bool tooLong = m_overflow || m_buffer.size() + 1 > kMaxMessage;
            if (tooLong) {
                qCWarning(lcDevice).noquote()
                    << QStringLiteral("WARNING: Incoming SysEx longer than %1 bytes discarded.")
                           .arg(kMaxMessage);
            } else {
                m_buffer.append(char(kSysExEnd));
                onMessage(m_buffer);
            }
            abandonMessage();
            continue;
        }
        if (m_inSysex) {
            if (byte >= kFirstRealTime)
                continue; // may interleave with a message; never part of it
            if (byte >= 0x80) {
                // A channel or system common message cannot be inside a
                // system-exclusive one: the sender gave up on the message.
                abandonMessage();
            } else {
                if (m_overflow)
                    continue;
                if (m_buffer.size() >= kMaxMessage) {
                    m_overflow = true;
                    m_buffer.resize(0);
                    continue;
                }
                m_buffer.append(char(byte));
                continue;
            }
        }
        if (handOnOthers) {
            onPacket(packet);
            return;
        }
    }
}
