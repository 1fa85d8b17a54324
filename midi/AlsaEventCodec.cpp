/*
 * Converts between the layer's MIDI messages and ALSA sequencer events, and turns the sequencer's
 * port list into the endpoints the layer presents. encode maps a status byte to an event type and
 * its fields, decode rebuilds the bytes from an event, and packets splits those bytes into
 * packet-sized pieces. endpoints keeps other clients' exported ports and names each one, numbering
 * a device's ports in port order within its client.
 */
#include "midi/AlsaEventCodec.h"

#include "core/SystemNames.h"
#include "midi/MidiStreamParser.h"

#include <QMap>

bool AlsaEventCodec::encode(const MIDIPacket &message, snd_seq_event_t *event)
{
    // An empty message has no status byte and makes no event.
    if (message.length == 0)
        return false;
    const quint8 *d = message.data.data();
    const quint8 status = d[0];
    snd_seq_ev_clear(event);

    // A leading data byte means a sysex continuation; the event holds a pointer into message.data,
    // so the message has to outlive the event's output.
    if (status == 0xF0 || status == 0xF7 || status < 0x80) {
        // A fragment of a system-exclusive message (its first one starts with
        // F0, later ones with data bytes or the closing F7).
        snd_seq_ev_set_sysex(event, message.length, const_cast<quint8 *>(d));
        return true;
    }
    const int length = MidiStreamParser::messageLength(status);
    // A status with no known length, or a message shorter than that length, is refused, so d[1]
    // and d[2] are only read when the message holds them.
    if (length <= 0 || message.length < length)
        return false;
    const int channel = status & 0x0F;
    switch (status & 0xF0) {
    case 0x80:
        snd_seq_ev_set_noteoff(event, channel, d[1], d[2]);
        return true;
    case 0x90:
        snd_seq_ev_set_noteon(event, channel, d[1], d[2]);
        return true;
    case 0xA0:
        snd_seq_ev_set_keypress(event, channel, d[1], d[2]);
        return true;
    case 0xB0:
        snd_seq_ev_set_controller(event, channel, d[1], d[2]);
        return true;
    case 0xC0:
        snd_seq_ev_set_pgmchange(event, channel, d[1]);
        return true;
    case 0xD0:
        snd_seq_ev_set_chanpress(event, channel, d[1]);
        return true;
    case 0xE0:
        // The 14 bits come LSB first and are centred on zero: d[1]=0x00 and d[2]=0x40 give 8192,
        // so 0; 0x7F and 0x7F give 16383, so 8191.
        snd_seq_ev_set_pitchbend(event, channel, ((d[2] << 7) | d[1]) - 8192);
        return true;
    default:
        break;
    }
    // System messages carry no channel; any other status, such as F4 or F9, makes no event.
    switch (status) {
    case 0xF1:
        event->type = SND_SEQ_EVENT_QFRAME;
        event->data.control.value = d[1];
        return true;
    case 0xF2:
        event->type = SND_SEQ_EVENT_SONGPOS;
        event->data.control.value = (d[2] << 7) | d[1];
        return true;
    case 0xF3:
        event->type = SND_SEQ_EVENT_SONGSEL;
        event->data.control.value = d[1];
        return true;
    case 0xF6:
        event->type = SND_SEQ_EVENT_TUNE_REQUEST;
        return true;
    case 0xF8:
        event->type = SND_SEQ_EVENT_CLOCK;
        return true;
    case 0xFA:
        event->type = SND_SEQ_EVENT_START;
        return true;
    case 0xFB:
        event->type = SND_SEQ_EVENT_CONTINUE;
        return true;
    case 0xFC:
        event->type = SND_SEQ_EVENT_STOP;
        return true;
    case 0xFE:
        event->type = SND_SEQ_EVENT_SENSING;
        return true;
    case 0xFF:
        event->type = SND_SEQ_EVENT_RESET;
        return true;
    default:
        return false;
    }
}

QByteArray AlsaEventCodec::decode(const snd_seq_event_t &event)
{
    auto bytes = [](std::initializer_list<int> values) {
        QByteArray out;
        for (int value : values)
            out.append(char(value));
        return out;
    };
    const auto &note = event.data.note;
    const auto &control = event.data.control;
    // The note and control views share the event's data, and each event type reads only one of
    // them; channels are masked to 0..15 and data bytes to 7 bits.
    const int channel = note.channel & 0x0F;
    const int controlChannel = control.channel & 0x0F;
    switch (event.type) {
    case SND_SEQ_EVENT_NOTEON:
        return bytes({0x90 | channel, note.note & 0x7F, note.velocity & 0x7F});
    case SND_SEQ_EVENT_NOTEOFF:
        return bytes({0x80 | channel, note.note & 0x7F, note.velocity & 0x7F});
    case SND_SEQ_EVENT_KEYPRESS:
        return bytes({0xA0 | channel, note.note & 0x7F, note.velocity & 0x7F});
    case SND_SEQ_EVENT_CONTROLLER:
        return bytes({0xB0 | controlChannel, int(control.param & 0x7F), control.value & 0x7F});
    case SND_SEQ_EVENT_PGMCHANGE:
        return bytes({0xC0 | controlChannel, control.value & 0x7F});
    case SND_SEQ_EVENT_CHANPRESS:
        return bytes({0xD0 | controlChannel, control.value & 0x7F});
    case SND_SEQ_EVENT_PITCHBEND: {
        // This reverses encode, clamped to 14 bits: -8192 gives bytes 00 00, 8191 gives 7F 7F, and
        // 9000 is clamped to 16383, so 7F 7F.
        const int value = int(qBound(qint64(0), qint64(control.value) + 8192, qint64(16383)));
        return bytes({0xE0 | controlChannel, value & 0x7F, value >> 7});
    }
    case SND_SEQ_EVENT_QFRAME:
        return bytes({0xF1, control.value & 0x7F});
    case SND_SEQ_EVENT_SONGPOS:
        return bytes({0xF2, control.value & 0x7F, (control.value >> 7) & 0x7F});
    case SND_SEQ_EVENT_SONGSEL:
        return bytes({0xF3, control.value & 0x7F});
    case SND_SEQ_EVENT_TUNE_REQUEST:
        return bytes({0xF6});
    case SND_SEQ_EVENT_CLOCK:
        return bytes({0xF8});
    case SND_SEQ_EVENT_START:
        return bytes({0xFA});
    case SND_SEQ_EVENT_CONTINUE:
        return bytes({0xFB});
    case SND_SEQ_EVENT_STOP:
        return bytes({0xFC});
    case SND_SEQ_EVENT_SENSING:
        return bytes({0xFE});
    case SND_SEQ_EVENT_RESET:
        return bytes({0xFF});
    case SND_SEQ_EVENT_SYSEX:
        // Only a variable-length event with data makes bytes; those bytes are copied out of the
        // event.
        if ((event.flags & SND_SEQ_EVENT_LENGTH_MASK) != SND_SEQ_EVENT_LENGTH_VARIABLE ||
            !event.data.ext.ptr)
            return {};
        return QByteArray(static_cast<const char *>(event.data.ext.ptr),
                          qsizetype(event.data.ext.len));
    default:
        return {};
    }
}

MIDIPacketList AlsaEventCodec::packets(const snd_seq_event_t &event)
{
    const QByteArray bytes = decode(event);
    MIDIPacketList out;
    const auto *data = reinterpret_cast<const quint8 *>(bytes.constData());
    // A 600-byte sysex becomes packets of 256, 256 and 88 bytes; an empty decode gives an empty
    // list.
    for (qsizetype offset = 0; offset < bytes.size(); offset += MIDIPacket::kMaxData)
        out.append(MIDIPacket::fromBytes(
            data + offset, int(qMin<qsizetype>(MIDIPacket::kMaxData, bytes.size() - offset))));
    return out;
}

QString
AlsaPortNames::present(const QString &clientName, const QString &portName, int indexInClient)
{
    if (clientName.contains(trevasko::kDeviceName))
        return QStringLiteral("%1 Port %2").arg(trevasko::kDeviceName).arg(indexInClient + 1);
    // An unnamed port falls back to its client's name.
    return portName.isEmpty() ? clientName : portName;
}

QList<AlsaEndpointInfo> AlsaPortNames::endpoints(const QList<AlsaPortInfo> &ports, int ownClient)
{
    // A direction counts only with both the plain and the subscription capability bit.
    constexpr unsigned int readable = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;
    constexpr unsigned int writable = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
    auto exported = [&](const AlsaPortInfo &info) {
        return info.client != SND_SEQ_CLIENT_SYSTEM && info.client != ownClient &&
               !(info.capability & SND_SEQ_PORT_CAP_NO_EXPORT) &&
               ((info.capability & readable) == readable ||
                (info.capability & writable) == writable);
    };

    // A port's number among its client's exported ports, in port order.
    QMap<int, QList<int>> portsOfClient;
    // Indexes ignore the order given: exported ports 5 and 2 of one client sort to 2 and 5, which
    // become "Port 1" and "Port 2" for a device client.
    for (const AlsaPortInfo &info : ports) {
        if (exported(info))
            portsOfClient[info.client].append(info.port);
    }
    for (QList<int> &list : portsOfClient)
        std::sort(list.begin(), list.end());

    QList<AlsaEndpointInfo> out;
    // All sources come before all destinations, each in the order given; a port with both
    // directions appears twice, under the same name.
    for (bool source : {true, false}) {
        const unsigned int needed = source ? readable : writable;
        for (const AlsaPortInfo &info : ports) {
            if (!exported(info) || (info.capability & needed) != needed)
                continue;
            const int index = int(portsOfClient[info.client].indexOf(info.port));
            out.append(
                {info.client, info.port, source, present(info.clientName, info.portName, index)});
        }
    }
    return out;
}
