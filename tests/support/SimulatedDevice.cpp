/*
 * Plays a two-port device on the in-process MIDI layer: plug() adds a source and a destination per
 * port, and bytes sent to a destination reach receive() on the receive thread, which assembles
 * system-exclusive messages, records them and channel messages with a clock time, and answers a
 * recognized query by injecting the configured reply from source 1. One mutex guards all state
 * shared between the test's thread and the receive thread, and tests read records through copies
 * taken under it. Signals are queued so they are emitted on the device's own thread. The reply
 * settings are read once per answer, so changing them affects only later queries.
 */
#include "SimulatedDevice.h"

#include <QElapsedTimer>
#include <QMutexLocker>
#include <QPointer>
#include <QTimer>

namespace {

bool isFixedCommand(const QByteArray &bytes)
{
    return bytes.size() == 35 || bytes.size() == 43;
}

const QByteArray kQueryStart = QByteArray::fromHex("F0001B487A01");

// A copy of a list the receive thread appends to, made under the lock, that
// shares no storage with it: a shared block would be copied or moved out
// when either side next writes, outside the lock.
QList<SimulatedDevice::Message> ownCopy(const QList<SimulatedDevice::Message> &messages)
{
    QList<SimulatedDevice::Message> copy = messages;
    copy.detach();
    return copy;
}

} // namespace

SimulatedDevice::SimulatedDevice(InProcessMidiServices &services, QObject *parent)
    : QObject(parent)
    , m_services(services)
{
    // Shared ownership keeps the timer alive inside the default clock for as long as the clock is
    // kept, so by default times are milliseconds since construction.
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    m_clock = [timer] { return timer->elapsed(); };
}

SimulatedDevice::~SimulatedDevice()
{
    unplug();
}

void SimulatedDevice::plug()
{
    if (isPlugged())
        return;
    // Endpoints are created before the lock is taken and only stored under it.
    MIDIEndpointRef sources[2];
    MIDIEndpointRef destinations[2];
    for (int i = 0; i < 2; ++i) {
        const QString name = QStringLiteral("TRCOM Port %1").arg(i + 1);
        sources[i] = m_services.addExternalSource(name);
        const int port = i + 1;
        // Port numbers are 1 and 2, so receive() can index its per-port arrays with port - 1.
        destinations[i] = m_services.addExternalDestination(
            name, [this, port](const MIDIPacket &packet) { receive(port, packet); });
    }
    QMutexLocker lock(&m_mutex);
    for (int i = 0; i < 2; ++i) {
        m_sources[i] = sources[i];
        m_destinations[i] = destinations[i];
        // A fresh plug starts each port outside any system-exclusive message, dropping
        // half-assembled bytes from before.
        m_assembly[i].clear();
        m_inSysex[i] = false;
    }
}

void SimulatedDevice::unplug()
{
    MIDIEndpointRef endpoints[4];
    {
        QMutexLocker lock(&m_mutex);
        endpoints[0] = m_sources[0];
        endpoints[1] = m_sources[1];
        endpoints[2] = m_destinations[0];
        endpoints[3] = m_destinations[1];
        // Zeroing under the lock makes isPlugged() false and sourceRef() return 0 at once, and a
        // second call finds only zeros and removes nothing.
        m_sources[0] = m_sources[1] = m_destinations[0] = m_destinations[1] = 0;
    }
    // Outside the lock: removal waits for a delivery to the device to end.
    for (MIDIEndpointRef endpoint : endpoints) {
        if (endpoint)
            m_services.removeExternalEndpoint(endpoint);
    }
}

bool SimulatedDevice::isPlugged() const
{
    QMutexLocker lock(&m_mutex);
    return m_sources[0] != 0;
}

MIDIEndpointRef SimulatedDevice::sourceRef(int port) const
{
    QMutexLocker lock(&m_mutex);
    // Any other port number gives 0, which sendBytes() takes as unplugged and sends nothing.
    return port == 1 || port == 2 ? m_sources[port - 1] : 0;
}

MIDIEndpointRef SimulatedDevice::destinationRef(int port) const
{
    QMutexLocker lock(&m_mutex);
    return port == 1 || port == 2 ? m_destinations[port - 1] : 0;
}

void SimulatedDevice::setQueryBytes(const QByteArray &query)
{
    QMutexLocker lock(&m_mutex);
    m_queryBytes = query;
}

void SimulatedDevice::setQueryReply(const QByteArray &reply)
{
    QMutexLocker lock(&m_mutex);
    m_reply = reply;
}

void SimulatedDevice::setReplyDelayMs(int ms)
{
    QMutexLocker lock(&m_mutex);
    // Negative delays are clamped, so -5 becomes 0 and answers go out at once.
    m_replyDelayMs = qMax(0, ms);
}

void SimulatedDevice::setReplySplit(const QList<int> &fragmentSizes)
{
    QMutexLocker lock(&m_mutex);
    m_replySplit = fragmentSizes;
}

void SimulatedDevice::setReplyCopies(int copies)
{
    QMutexLocker lock(&m_mutex);
    // Zero copies makes answerQuery() send nothing and leave repliesSent unchanged.
    m_replyCopies = qMax(0, copies);
}

void SimulatedDevice::setReplyCorruption(int byteIndex, quint8 value)
{
    QMutexLocker lock(&m_mutex);
    m_corruptIndex = byteIndex;
    m_corruptValue = value;
}

void SimulatedDevice::clearReplyFaults()
{
    QMutexLocker lock(&m_mutex);
    m_replyDelayMs = 0;
    m_replySplit.clear();
    m_replyCopies = 1;
    // Query bytes, the reply itself and the corrupt value are left as they are; index -1 turns
    // corruption off.
    m_corruptIndex = -1;
}

void SimulatedDevice::setClock(std::function<qint64()> clock)
{
    QMutexLocker lock(&m_mutex);
    m_clock = std::move(clock);
}

QList<SimulatedDevice::Message> SimulatedDevice::sysexMessages() const
{
    QMutexLocker lock(&m_mutex);
    return ownCopy(m_sysex);
}

QList<SimulatedDevice::Message> SimulatedDevice::queries() const
{
    QList<Message> out;
    // Filters a copy taken by sysexMessages(), so no lock is held while the list is scanned.
    for (const Message &message : sysexMessages()) {
        if (message.bytes.size() == kQueryLength && message.bytes.startsWith(kQueryStart))
            out.append(message);
    }
    return out;
}

QList<SimulatedDevice::Message> SimulatedDevice::commands() const
{
    QList<Message> out;
    for (const Message &message : sysexMessages()) {
        if (isFixedCommand(message.bytes))
            out.append(message);
    }
    return out;
}

QList<SimulatedDevice::Message> SimulatedDevice::images() const
{
    QList<Message> out;
    for (const Message &message : sysexMessages()) {
        const bool query =
            message.bytes.size() == kQueryLength && message.bytes.startsWith(kQueryStart);
        // Whatever is neither a query nor a fixed-length command counts as an image.
        if (!query && !isFixedCommand(message.bytes))
            out.append(message);
    }
    return out;
}

QList<SimulatedDevice::Message> SimulatedDevice::channelMessages() const
{
    QMutexLocker lock(&m_mutex);
    return ownCopy(m_channel);
}

QList<SimulatedDevice::Message> SimulatedDevice::channelMessagesFrom(qsizetype first) const
{
    QMutexLocker lock(&m_mutex);
    // The start is clamped into range: with 4 records, 10 gives an empty list and -2 gives all
    // four.
    return m_channel.mid(qBound<qsizetype>(0, first, m_channel.size()));
}

QList<QPair<int, int>> SimulatedDevice::controlChanges(int port) const
{
    QList<QPair<int, int>> out;
    for (const Message &message : channelMessages()) {
        // Only status byte 0xB0 matches, so control changes on other channels are not listed.
        if (message.port == port && message.bytes.size() == 3 && quint8(message.bytes[0]) == 0xB0)
            out.append({int(message.bytes[1]), int(message.bytes[2])});
    }
    return out;
}

int SimulatedDevice::repliesSent() const
{
    QMutexLocker lock(&m_mutex);
    return m_repliesSent;
}

void SimulatedDevice::clearRecords()
{
    QMutexLocker lock(&m_mutex);
    m_sysex.clear();
    m_channel.clear();
    m_repliesSent = 0;
}

void SimulatedDevice::sendControlChange(int controller, int value, int port)
{
    // Controller and value are masked to seven bits, so controller 130 is sent as 2.
    const char bytes[] = {char(0xB0), char(controller & 0x7F), char(value & 0x7F)};
    sendBytes(QByteArray(bytes, 3), port);
}

void SimulatedDevice::sendBytes(const QByteArray &bytes, int port)
{
    if (const MIDIEndpointRef source = sourceRef(port))
        m_services.injectFromSource(source, bytes);
}

void SimulatedDevice::receive(int port, const MIDIPacket &packet)
{
    // The receive thread: assemble system-exclusive messages across packets.
    const int i = port - 1;
    QList<QByteArray> finished;
    QList<QByteArray> channel;
    {
        QMutexLocker lock(&m_mutex);
        // Per-port state lets a message span packets: F0 00 in one packet and 1B F7 in the next
        // finish as F0 00 1B F7. An F0 restarts assembly and drops any unfinished bytes.
        for (int n = 0; n < packet.length; ++n) {
            const quint8 byte = packet.data[size_t(n)];
            if (byte == 0xF0) {
                m_inSysex[i] = true;
                m_assembly[i] = QByteArray(1, char(byte));
            } else if (m_inSysex[i]) {
                m_assembly[i].append(char(byte));
                if (byte == 0xF7) {
                    m_inSysex[i] = false;
                    finished.append(m_assembly[i]);
                    m_assembly[i].clear();
                }
            } else if (byte >= 0x80 && n == 0) {
                // The layer hands over one channel message per packet.
                channel.append(
                    QByteArray(reinterpret_cast<const char *>(packet.data.data()), packet.length));
                // The rest of the packet is not scanned, since the whole packet was recorded as
                // the one channel message.
                break;
            }
        }
        // One clock reading stamps every channel message of the packet.
        const qint64 now = m_clock();
        for (const QByteArray &bytes : std::as_const(channel))
            m_channel.append({port, now, bytes});
    }
    for (const QByteArray &bytes : std::as_const(channel)) {
        QMetaObject::invokeMethod(
            this, [this, port, bytes] { emit channelMessageReceived(port, bytes); },
            Qt::QueuedConnection);
    }
    // finishMessage() takes the non-recursive mutex itself, so it runs only after the lock above
    // is released.
    for (const QByteArray &bytes : std::as_const(finished))
        finishMessage(port, bytes);
}

void SimulatedDevice::finishMessage(int port, const QByteArray &bytes)
{
    bool isQuery = false;
    {
        QMutexLocker lock(&m_mutex);
        m_sysex.append({port, m_clock(), bytes});
        if (port == 1) {
            // Only port 1 answers; with no query bytes set, a message of the query length starting
            // with kQueryStart counts, otherwise it must equal them exactly.
            isQuery = m_queryBytes.isEmpty()
                          ? bytes.size() == kQueryLength && bytes.startsWith(kQueryStart)
                          : bytes == m_queryBytes;
        }
    }
    QMetaObject::invokeMethod(
        this,
        [this, port, bytes, isQuery] {
            // Both signals come from one queued call, so sysexReceived is always emitted before
            // the matching queryReceived.
            emit sysexReceived(port, bytes);
            if (isQuery)
                emit queryReceived();
        },
        Qt::QueuedConnection);
    // Called on the receive thread, so with no delay the reply is injected before receive()
    // returns.
    if (isQuery)
        answerQuery();
}

void SimulatedDevice::answerQuery()
{
    QByteArray reply;
    QList<int> fragments;
    int copies = 1;
    int delayMs = 0;
    {
        QMutexLocker lock(&m_mutex);
        // The settings are copied under the lock and the reply is sent after it is released,
        // because sendBytes() locks the same mutex. Corruption changes only this copy of the
        // reply.
        reply = m_reply;
        if (m_corruptIndex >= 0 && m_corruptIndex < reply.size())
            reply[m_corruptIndex] = char(m_corruptValue);
        fragments = m_replySplit;
        copies = m_replyCopies;
        delayMs = m_replyDelayMs;
    }
    if (reply.isEmpty() || copies == 0)
        return;
    if (delayMs == 0) {
        injectReply(reply, fragments, copies);
        return;
    }
    // The delay runs on the device's own thread; the answer is dropped when
    // the device is gone by then.
    QPointer<SimulatedDevice> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, reply, fragments, copies, delayMs] {
            // With self as the timer's context, the timer is cancelled if the device is destroyed;
            // the check inside covers the rest.
            QTimer::singleShot(delayMs, self, [self, reply, fragments, copies] {
                if (self)
                    self->injectReply(reply, fragments, copies);
            });
        },
        Qt::QueuedConnection);
}

void SimulatedDevice::injectReply(const QByteArray &reply, const QList<int> &fragments, int copies)
{
    // Fragment sizes cut the reply in order and any remainder goes in one last send: a 10-byte
    // reply split {3, 4} goes out as 3, 4 and 3 bytes, and with no sizes it goes in one piece.
    for (int copy = 0; copy < copies; ++copy) {
        int offset = 0;
        for (int size : fragments) {
            if (offset >= reply.size())
                break;
            sendBytes(reply.mid(offset, size), 1);
            offset += qMax(1, size);
        }
        if (offset < reply.size())
            sendBytes(reply.mid(offset), 1);
    }
    QMutexLocker lock(&m_mutex);
    // The count grows by the copies sent, once all of them have gone, and it also grows when no
    // source was plugged to send them.
    m_repliesSent += copies;
}
