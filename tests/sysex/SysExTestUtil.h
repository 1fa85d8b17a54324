#pragma once

// Helpers shared by the protocol module's tests: console capture, message
// construction and a reference unpacker that reads a message back into its
// packet payload.

#include "sysex/FirmwareIdentity.h"
#include "sysex/ImageContext.h"
#include "sysex/SysExCodec.h"
#include "sysex/SysExConsole.h"

#include "../support/Bytes.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <initializer_list>

// The protocol module's tests speak its names unqualified.
using namespace sysex;

class ConsoleCapture
{
public:
    ConsoleCapture() { sysex_set_console_sink(&ConsoleCapture::append, this); }
    ~ConsoleCapture() { sysex_set_console_sink(nullptr, nullptr); }
    ConsoleCapture(const ConsoleCapture &) = delete;
    ConsoleCapture &operator=(const ConsoleCapture &) = delete;

    QString text;

private:
    static void append(const char *t, void *self)
    {
        static_cast<ConsoleCapture *>(self)->text += QString::fromUtf8(t);
    }
};

inline QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

inline QByteArray currentMessage()
{
    return QByteArray(reinterpret_cast<const char *>(midi_sx_buffer()), midi_sx_length());
}

// A complete message holding one packet of the given type whose blocks are
// the given data.
inline QByteArray buildPacket(int type, const QList<QByteArray> &blocks)
{
    midi_sx_header(1, 0, 0);
    midi_sx_packet_preamble(unsigned(type), blocks.isEmpty() ? 0u : unsigned(blocks[0].size()));
    for (int i = 0; i < blocks.size(); ++i) {
        midi_sx_packet_data(reinterpret_cast<const unsigned char *>(blocks[i].constData()),
                            int(blocks[i].size()));
        midi_sx_packet_data_close(i + 1 < blocks.size() ? unsigned(blocks[i + 1].size()) : 0u);
    }
    midi_sx_flush();
    midi_sx_close();
    return currentMessage();
}

// The unpacked payload of a message (everything between the start byte and
// F7), padding included; empty when the framing is wrong.
inline QByteArray unpackPayload(const QByteArray &message)
{
    if (message.size() < kSysExHeaderLength + 2 || quint8(message[kSysExHeaderLength]) != 0x01 ||
        quint8(message.back()) != 0xF7)
        return {};
    const QByteArray packed =
        message.mid(kSysExHeaderLength + 1, message.size() - kSysExHeaderLength - 2);
    if (packed.size() % 8 != 0)
        return {};
    QByteArray out;
    for (int g = 0; g < packed.size(); g += 8) {
        const quint8 hi = quint8(packed[g + 7]);
        for (int k = 0; k < 7; ++k)
            out.append(char(quint8(packed[g + k]) | (((hi >> k) & 1) << 7)));
    }
    return out;
}

inline int be16(const QByteArray &b, int at)
{
    return (quint8(b[at]) << 8) | quint8(b[at + 1]);
}

// The blocks of an unpacked payload, after checking every checksum; an
// empty list plus ok=false when a checksum or a field is wrong.
inline QList<QByteArray> payloadBlocks(const QByteArray &payload, int *type, bool *ok)
{
    *ok = false;
    QList<QByteArray> blocks;
    if (payload.size() < 6)
        return blocks;
    *type = be16(payload, 0);
    if (crc_of(reinterpret_cast<const unsigned char *>(payload.constData()), 4) != be16(payload, 4))
        return blocks;
    int field = be16(payload, 2);
    int at = 6;
    while (field != 0) {
        const int length = field - 4;
        if (length < 0 || at + length + 4 > payload.size())
            return {};
        const QByteArray covered = payload.mid(at, length + 2);
        if (crc_of(reinterpret_cast<const unsigned char *>(covered.constData()),
                   int(covered.size())) != be16(payload, at + length + 2))
            return {};
        blocks.append(payload.mid(at, length));
        field = be16(payload, at + length);
        at += length + 4;
    }
    *ok = true;
    return blocks;
}

inline void feed(ImageContext *context, FirmwareStatus *record, const QByteArray &message)
{
    trevasko_midi_process_all(context, record,
                              reinterpret_cast<const unsigned char *>(message.constData()),
                              int(message.size()));
}

// A firmware identity block: build, four status characters, version text.
inline QByteArray
identityBlock(int build, const QByteArray &status, const QByteArray &version, int size = 31)
{
    QByteArray block(size, '\0');
    block[2] = char((build >> 8) & 0xFF);
    block[3] = char(build & 0xFF);
    for (int i = 0; i < 4 && i < status.size() && 8 + i < size; ++i)
        block[8 + i] = status[i];
    for (int i = 0; i < version.size() && 12 + i < size; ++i)
        block[12 + i] = version[i];
    return block;
}
