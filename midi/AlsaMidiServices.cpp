#include "midi/AlsaMidiServices.h"

#include "core/ThreadPriority.h"
#include "midi/AlsaEventCodec.h"
#include "midi/AlsaEventOutput.h"
#include "midi/EndpointRegistry.h"
#include "midi/MidiLog.h"
#include "midi/MidiStreamParser.h"
#include "midi/SysexSender.h"

#include <QDebug>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QVarLengthArray>

#include <algorithm>
#include <alsa/asoundlib.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <shared_mutex>
#include <poll.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr unsigned int kPortType = SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION;
// The settle time after an announcement, so one plug is one burst.
constexpr int kBurstSettleMs = 30;
constexpr int kOutputRetryMs = 5;
// How long a port about to go, or the client, waits for its events to leave
// while the sequencer has no room for them.
constexpr int kDrainBeforeCloseMs = 200;
// As many events as a hosted packet list holds are encoded without an
// allocation.
constexpr int kEventsOnStack = 128;

// What snd_seq_drain_output returns while events are left in the buffer
// because the sequencer has no room: -EAGAIN, or the bytes left when some
// went.
bool outputLeft(int drained)
{
    return drained > 0 || drained == -EAGAIN;
}

quint64 endpointKey(int client, int port, bool source)
{
    return (quint64(quint32(client)) << 32) | (quint64(quint32(port)) << 1) | (source ? 1 : 0);
}

quint64 portKey(int client, int port)
{
    return endpointKey(client, port, false) >> 1;
}

void quietAlsaErrors(const char *, int, const char *, int, const char *, ...)
{}

struct AlsaPort
{
    int alsaPort = -1;
    bool input = false;
    MIDIReadProc readProc;
    QHash<MIDIEndpointRef, quintptr> connections; // source -> connection reference
};

// An event copied out of the sequencer's input buffer.
struct Incoming
{
    int type = 0;
    int destPort = -1;
    int sourceClient = 0;
    int sourcePort = 0;
    int addrClient = 0; // what an announcement is about
    int addrPort = 0;
    MIDIPacketList packets;
};

// The sequencer calls AlsaEventOutput makes, with the sequencer's lock held;
// a pause lets the lock go, so that the reader can take in what other
// programs send meanwhile.
struct LockedSequencer
{
    snd_seq_t *const &seq; // null once the client closed
    std::unique_lock<std::mutex> &lock;

    int output(snd_seq_event_t *event) { return seq ? snd_seq_event_output(seq, event) : -ENODEV; }
    int drain() { return seq ? snd_seq_drain_output(seq) : -ENODEV; }
    void pause()
    {
        lock.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(AlsaEventOutput::kPauseMs));
        lock.lock();
    }
};

} // namespace

struct AlsaMidiServices::Private
{
    snd_seq_t *seq = nullptr;
    int clientId = -1;
    int announcePort = -1;
    // Every sequencer call; never held while taking `mutex`.
    std::mutex seqMutex;

    EndpointRegistry registry;

    // The maps below. Taken after callbackMutex and before seqMutex. Sends
    // and deliveries only read them: they share the lock, so a send never
    // waits for the reader's look-up of an event's port.
    mutable std::shared_mutex mutex;
    QSet<MIDIClientRef> clients;
    QHash<MIDIPortRef, AlsaPort> ports;
    QHash<int, MIDIPortRef> portByAlsa;
    int senderPort = -1;
    QHash<quint64, MIDIEndpointRef> endpointByKey;
    QHash<MIDIEndpointRef, AlsaEndpointInfo> others; // endpoints of other clients
    QHash<MIDIEndpointRef, int> ownSources;          // virtual source -> its port
    QSet<MIDIEndpointRef> connectedDestinations;
    bool shutDown = false;

    // Held while a read callback runs, so disposal waits for it.
    QMutex callbackMutex;
    std::thread reader;
    std::thread::id readerId;
    int wakePipe[2] = {-1, -1};
    std::atomic<bool> stopping{false};

    std::unique_ptr<SysexSender> sysex;

    // What each of our sources, and each destination given ordinary
    // messages, could not put out. Under seqMutex; shared with a call that
    // pauses without it.
    QHash<MIDIEndpointRef, std::shared_ptr<AlsaEventOutput>> outputs;

    bool open();
    QList<AlsaPortInfo> queryPorts();
    void rescan(const QSet<quint64> &exitedPorts, const QSet<int> &exitedClients);
    void removeEndpoint(MIDIEndpointRef endpoint); // with mutex held
    void readLoop();
    void deliver(const Incoming &incoming);
    bool destinationAddress(MIDIEndpointRef destination, int *client, int *port, int *sender);
    SysexSender::ChunkResult writeEvents(MIDIEndpointRef destination,
                                         const MIDIPacketList &packets);
    // Ordinary messages to a destination, or from our source at `alsaPort`
    // (destination 0) to the ports connected to it: a full buffer is waited
    // for, bounded, and what is dropped counted and told (AlsaEventOutput).
    // False when something did not go out.
    bool putEvents(MIDIEndpointRef endpoint,
                   int alsaPort,
                   MIDIEndpointRef destination,
                   const MIDIPacketList &packets);
    // The endpoint's drops not told yet are told, and it is forgotten.
    void forgetOutput(MIDIEndpointRef endpoint); // with seqMutex held
    // Hands the output buffer to the sequencer, waiting up to
    // kDrainBeforeCloseMs while it has no room; true when nothing is left.
    bool drainOutput();
    // Before our port `alsaPort` goes: the sequencer takes events from a
    // port that no longer exists for nobody (and refuses them, stalling the
    // buffer behind them), so what was sent from it leaves first; what
    // cannot leave in time is taken out of the buffer, with a warning.
    void drainBeforePortGoes(int alsaPort);
    int dropOutputFrom(int alsaPort); // with seqMutex held

    void wakeReader()
    {
        const char wake = 1;
        [[maybe_unused]] const auto written = ::write(wakePipe[1], &wake, 1);
    }

    std::unique_lock<QMutex> lockCallbacks()
    {
        if (std::this_thread::get_id() == readerId)
            return {};
        return std::unique_lock<QMutex>(callbackMutex);
    }
};

bool AlsaMidiServices::Private::open()
{
    // ALSA prints its own complaint when there is no sequencer; ours says
    // what it means for the application.
    snd_lib_error_set_handler(quietAlsaErrors);
    // Non-blocking: a program that stops reading what we send to it must not
    // stall our threads; a send that cannot go on times out instead.
    const int result = snd_seq_open(&seq, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK);
    snd_lib_error_set_handler(nullptr);
    if (result < 0) {
        seq = nullptr;
        static std::atomic<bool> warned{false};
        if (!warned.exchange(true)) {
            qCWarning(lcMidi).noquote()
                << QStringLiteral("WARNING: No ALSA sequencer (%1): running without MIDI "
                                  "devices")
                       .arg(QString::fromLocal8Bit(snd_strerror(result)));
        }
        return false;
    }
    clientId = snd_seq_client_id(seq);
    announcePort =
        snd_seq_create_simple_port(seq, "Trevasko Announcements",
                                   SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_NO_EXPORT, kPortType);
    if (announcePort >= 0)
        snd_seq_connect_from(seq, announcePort, SND_SEQ_CLIENT_SYSTEM,
                             SND_SEQ_PORT_SYSTEM_ANNOUNCE);
    if (::pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        snd_seq_close(seq);
        seq = nullptr;
        qCWarning(lcMidi).noquote() << "WARNING: MIDI services could not start their reader: running "
                                     "without MIDI devices";
        return false;
    }
    return true;
}

QList<AlsaPortInfo> AlsaMidiServices::Private::queryPorts()
{
    QList<AlsaPortInfo> ports;
    snd_seq_client_info_t *clientInfo;
    snd_seq_port_info_t *portInfo;
    snd_seq_client_info_alloca(&clientInfo);
    snd_seq_port_info_alloca(&portInfo);
    std::lock_guard lock(seqMutex);
    snd_seq_client_info_set_client(clientInfo, -1);
    while (snd_seq_query_next_client(seq, clientInfo) >= 0) {
        const int client = snd_seq_client_info_get_client(clientInfo);
        const QString clientName = QString::fromUtf8(snd_seq_client_info_get_name(clientInfo));
        snd_seq_port_info_set_client(portInfo, client);
        snd_seq_port_info_set_port(portInfo, -1);
        while (snd_seq_query_next_port(seq, portInfo) >= 0) {
            ports.append({client, snd_seq_port_info_get_port(portInfo), clientName,
                          QString::fromUtf8(snd_seq_port_info_get_name(portInfo)),
                          snd_seq_port_info_get_capability(portInfo)});
        }
    }
    return ports;
}

void AlsaMidiServices::Private::removeEndpoint(MIDIEndpointRef endpoint)
{
    others.remove(endpoint);
    ownSources.remove(endpoint);
    endpointByKey.removeIf([endpoint](auto it) { return it.value() == endpoint; });
    connectedDestinations.remove(endpoint);
    for (AlsaPort &port : ports)
        port.connections.remove(endpoint);
    registry.remove(endpoint);
    std::lock_guard seqLock(seqMutex);
    forgetOutput(endpoint);
}

void AlsaMidiServices::Private::rescan(const QSet<quint64> &exitedPorts,
                                       const QSet<int> &exitedClients)
{
    const QList<AlsaEndpointInfo> found = AlsaPortNames::endpoints(queryPorts(), clientId);
    QHash<quint64, QString> foundNames;
    for (const AlsaEndpointInfo &info : found)
        foundNames.insert(endpointKey(info.client, info.port, info.source), info.displayName);

    std::unique_lock lock(mutex);
    if (shutDown)
        return;
    bool changed = false;
    // A port that left and came back within the burst is a new endpoint.
    const QList<MIDIEndpointRef> known = others.keys();
    for (MIDIEndpointRef endpoint : known) {
        const AlsaEndpointInfo &info = others[endpoint];
        const quint64 key = endpointKey(info.client, info.port, info.source);
        if (foundNames.value(key) != info.displayName || !foundNames.contains(key) ||
            exitedPorts.contains(portKey(info.client, info.port)) ||
            exitedClients.contains(info.client)) {
            removeEndpoint(endpoint);
            changed = true;
        }
    }
    for (const AlsaEndpointInfo &info : found) {
        const quint64 key = endpointKey(info.client, info.port, info.source);
        if (endpointByKey.contains(key))
            continue;
        const MIDIEndpointRef endpoint = registry.add(
            info.source ? MIDIObjectType::Source : MIDIObjectType::Destination, info.displayName);
        endpointByKey.insert(key, endpoint);
        others.insert(endpoint, info);
        changed = true;
    }
    if (!changed)
        registry.announceSetupChanged();
}

void AlsaMidiServices::Private::readLoop()
{
    std::vector<pollfd> fds;
    {
        std::lock_guard lock(seqMutex);
        const int count = snd_seq_poll_descriptors_count(seq, POLLIN);
        fds.resize(size_t(count) + 1);
        snd_seq_poll_descriptors(seq, fds.data() + 1, unsigned(count), POLLIN);
    }
    fds[0] = {wakePipe[0], POLLIN, 0};

    // A burst ends kBurstSettleMs after its last announcement, even while
    // MIDI keeps flowing.
    bool dirty = false;
    std::chrono::steady_clock::time_point burstEnds;
    QSet<quint64> exitedPorts;
    QSet<int> exitedClients;
    while (!stopping) {
        if (dirty && std::chrono::steady_clock::now() >= burstEnds) {
            rescan(exitedPorts, exitedClients);
            dirty = false;
            exitedPorts.clear();
            exitedClients.clear();
        }
        bool outputWaiting = false;
        {
            // Output the kernel could not take yet leaves when it has room.
            std::lock_guard lock(seqMutex);
            outputWaiting =
                snd_seq_event_output_pending(seq) > 0 && outputLeft(snd_seq_drain_output(seq));
        }
        int timeout = outputWaiting ? kOutputRetryMs : -1;
        if (dirty) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  burstEnds - std::chrono::steady_clock::now())
                                  .count();
            timeout = int(std::clamp<qint64>(left + 1, 0, kBurstSettleMs));
        }
        const int ready = ::poll(fds.data(), nfds_t(fds.size()), timeout);
        if (stopping)
            return;
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            qCWarning(lcMidi).noquote()
                << "WARNING: MIDI input stopped: the sequencer cannot be polled";
            return;
        }
        if (ready == 0)
            continue;
        if (fds[0].revents) {
            char drain[16];
            while (::read(wakePipe[0], drain, sizeof drain) > 0) {
            }
        }
        bool input = false;
        for (size_t i = 1; i < fds.size(); ++i)
            input |= (fds[i].revents & POLLIN) != 0;
        if (!input)
            continue;

        QList<Incoming> events;
        {
            std::lock_guard lock(seqMutex);
            for (;;) {
                snd_seq_event_t *event = nullptr;
                const int result = snd_seq_event_input(seq, &event);
                if (result == -ENOSPC)
                    continue; // we were too slow; what follows still counts
                if (result < 0 || !event)
                    break;
                Incoming incoming;
                incoming.type = event->type;
                incoming.destPort = event->dest.port;
                incoming.sourceClient = event->source.client;
                incoming.sourcePort = event->source.port;
                if (event->dest.port == announcePort) {
                    incoming.addrClient = event->data.addr.client;
                    incoming.addrPort = event->data.addr.port;
                } else {
                    incoming.packets = AlsaEventCodec::packets(*event);
                }
                events.append(std::move(incoming));
            }
        }

        for (const Incoming &incoming : std::as_const(events)) {
            if (incoming.destPort != announcePort) {
                if (!incoming.packets.isEmpty())
                    deliver(incoming);
                continue;
            }
            switch (incoming.type) {
            case SND_SEQ_EVENT_CLIENT_EXIT:
                exitedClients.insert(incoming.addrClient);
                break;
            case SND_SEQ_EVENT_PORT_EXIT:
                exitedPorts.insert(portKey(incoming.addrClient, incoming.addrPort));
                break;
            case SND_SEQ_EVENT_CLIENT_START:
            case SND_SEQ_EVENT_CLIENT_CHANGE:
            case SND_SEQ_EVENT_PORT_START:
            case SND_SEQ_EVENT_PORT_CHANGE:
                break;
            default: // subscriptions change no endpoint
                continue;
            }
            dirty = true;
            burstEnds =
                std::chrono::steady_clock::now() + std::chrono::milliseconds(kBurstSettleMs);
        }
    }
}

void AlsaMidiServices::Private::deliver(const Incoming &incoming)
{
    QMutexLocker callbacks(&callbackMutex);
    MIDIReadProc readProc;
    quintptr connectionRef = 0;
    {
        std::shared_lock lock(mutex);
        const auto port = ports.constFind(portByAlsa.value(incoming.destPort));
        const MIDIEndpointRef source =
            endpointByKey.value(endpointKey(incoming.sourceClient, incoming.sourcePort, true));
        if (port == ports.cend() || !port->input || source == 0)
            return;
        // Someone else may have connected a source to our port: not ours.
        const auto connection = port->connections.constFind(source);
        if (connection == port->connections.cend())
            return;
        readProc = port->readProc;
        connectionRef = connection.value();
    }
    if (readProc)
        readProc(incoming.packets, connectionRef);
}

bool AlsaMidiServices::Private::destinationAddress(MIDIEndpointRef destination,
                                                   int *client,
                                                   int *port,
                                                   int *sender)
{
    bool connect = false;
    {
        std::shared_lock lock(mutex);
        const auto info = others.constFind(destination);
        if (shutDown || info == others.cend() || info->source || senderPort < 0)
            return false;
        *client = info->client;
        *port = info->port;
        *sender = senderPort;
        connect = !connectedDestinations.contains(destination);
    }
    if (connect) {
        // The first send to it; another may have come first meanwhile, or
        // the destination gone.
        std::unique_lock lock(mutex);
        connect = !shutDown && others.contains(destination) &&
                  !connectedDestinations.contains(destination);
        if (connect)
            connectedDestinations.insert(destination);
    }
    if (connect) {
        // Shown as a connection to other programs, like other MIDI software.
        std::lock_guard lock(seqMutex);
        snd_seq_connect_to(seq, *sender, *client, *port);
    }
    return true;
}

SysexSender::ChunkResult AlsaMidiServices::Private::writeEvents(MIDIEndpointRef destination,
                                                                const MIDIPacketList &packets)
{
    int client = 0, port = 0, sender = 0;
    if (!destinationAddress(destination, &client, &port, &sender))
        return SysexSender::ChunkResult::Failed;
    std::lock_guard lock(seqMutex);
    for (const MIDIPacket &packet : packets) {
        snd_seq_event_t event;
        if (!AlsaEventCodec::encode(packet, &event))
            continue;
        snd_seq_ev_set_source(&event, sender);
        snd_seq_ev_set_dest(&event, client, port);
        snd_seq_ev_set_direct(&event);
        const int result = snd_seq_event_output(seq, &event);
        // Full: this event was not taken; a sysex chunk is tried again.
        if (result == -EAGAIN)
            return SysexSender::ChunkResult::Stalled;
        if (result < 0)
            return SysexSender::ChunkResult::Failed;
    }
    // Events the sequencer has no room for stay in our buffer; the reader
    // drains it.
    const int drained = snd_seq_drain_output(seq);
    if (outputLeft(drained))
        wakeReader();
    return drained < 0 && drained != -EAGAIN ? SysexSender::ChunkResult::Failed
                                             : SysexSender::ChunkResult::Written;
}

bool AlsaMidiServices::Private::putEvents(MIDIEndpointRef endpoint,
                                          int alsaPort,
                                          MIDIEndpointRef destination,
                                          const MIDIPacketList &packets)
{
    int client = 0, port = 0;
    if (destination != 0 && !destinationAddress(destination, &client, &port, &alsaPort))
        return false;
    QVarLengthArray<snd_seq_event_t, kEventsOnStack> events;
    for (const MIDIPacket &packet : packets) {
        snd_seq_event_t event;
        if (!AlsaEventCodec::encode(packet, &event))
            continue;
        snd_seq_ev_set_source(&event, alsaPort);
        if (destination != 0)
            snd_seq_ev_set_dest(&event, client, port);
        else
            snd_seq_ev_set_subs(&event);
        snd_seq_ev_set_direct(&event);
        events.append(event);
    }
    if (events.isEmpty())
        return true;
    std::unique_lock lock(seqMutex);
    std::shared_ptr<AlsaEventOutput> &known = outputs[endpoint];
    if (!known)
        known = std::make_shared<AlsaEventOutput>(registry.name(endpoint));
    const std::shared_ptr<AlsaEventOutput> output = known;
    LockedSequencer sequencer{seq, lock};
    const int dropped = output->put(sequencer, events.data(), int(events.size()));
    if (!seq)
        return false;
    // Events the sequencer has no room for stay in our buffer; the reader
    // drains it.
    const int drained = snd_seq_drain_output(seq);
    if (outputLeft(drained))
        wakeReader();
    return dropped == 0 && (drained >= 0 || drained == -EAGAIN);
}

void AlsaMidiServices::Private::forgetOutput(MIDIEndpointRef endpoint)
{
    const auto output = outputs.find(endpoint);
    if (output == outputs.end())
        return;
    (*output)->flushReport();
    outputs.erase(output);
}

bool AlsaMidiServices::Private::drainOutput()
{
    const auto until =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kDrainBeforeCloseMs);
    for (;;) {
        {
            std::lock_guard lock(seqMutex);
            const int drained = snd_seq_drain_output(seq);
            if (drained == 0)
                return true;
            if (!outputLeft(drained))
                return false;
        }
        // The room comes as the programs that read our events read them;
        // the lock is free meanwhile.
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void AlsaMidiServices::Private::drainBeforePortGoes(int alsaPort)
{
    if (drainOutput())
        return;
    int dropped = 0;
    {
        std::lock_guard lock(seqMutex);
        dropped = dropOutputFrom(alsaPort);
    }
    if (dropped > 0) {
        qCWarning(lcMidi).noquote()
            << QStringLiteral("WARNING: %1 MIDI events could not leave within %2 ms before "
                              "their port closed; dropped")
                   .arg(dropped)
                   .arg(kDrainBeforeCloseMs);
    }
}

int AlsaMidiServices::Private::dropOutputFrom(int alsaPort)
{
    // Taken out one by one and the others put back in order; a system-
    // exclusive event's data follows it in the buffer.
    struct Kept
    {
        snd_seq_event_t event;
        QByteArray data;
    };
    std::vector<Kept> kept;
    int dropped = 0;
    snd_seq_event_t *event = nullptr;
    while (snd_seq_extract_output(seq, &event) >= 0 && event) {
        if (event->source.port == alsaPort) {
            ++dropped;
            continue;
        }
        Kept k;
        std::memcpy(&k.event, event, sizeof(snd_seq_event_t));
        if (snd_seq_ev_is_variable(event))
            k.data = QByteArray(reinterpret_cast<const char *>(event + 1), event->data.ext.len);
        kept.push_back(std::move(k));
    }
    for (Kept &k : kept) {
        if (snd_seq_ev_is_variable(&k.event))
            k.event.data.ext.ptr = k.data.data();
        snd_seq_event_output_buffer(seq, &k.event);
    }
    return dropped;
}

AlsaMidiServices::AlsaMidiServices()
    : m_d(std::make_unique<Private>())
{
    SysexSender::Hooks hooks;
    hooks.destinationAlive = [this](MIDIEndpointRef destination) {
        std::shared_lock lock(m_d->mutex);
        const auto info = m_d->others.constFind(destination);
        return info != m_d->others.cend() && !info->source;
    };
    hooks.writeChunk = [this](MIDIEndpointRef destination, const quint8 *data, int offset,
                              int count, int *written) {
        const MIDIPacket fragment = MIDIPacket::fromBytes(data + offset, count);
        const SysexSender::ChunkResult result = m_d->writeEvents(destination, {fragment});
        *written = result == SysexSender::ChunkResult::Written ? count : 0;
        return result;
    };
    hooks.deliver = [this](MIDIEndpointRef destination, const MIDIPacketList &packets) {
        m_d->putEvents(destination, -1, destination, packets);
    };
    m_d->sysex = std::make_unique<SysexSender>(std::move(hooks));
    m_d->sysex->setBytesPerSecond(kDefaultSysexBytesPerSecond);

    if (!m_d->open())
        return;
    m_d->rescan({}, {});
    m_d->reader = std::thread([this] {
        ThreadPriority::beginLiveThread("MIDI receive", ThreadPriority::kReceivePriority);
        m_d->readLoop();
    });
    m_d->readerId = m_d->reader.get_id();
}

AlsaMidiServices::~AlsaMidiServices()
{
    shutdown();
}

bool AlsaMidiServices::hasSequencer() const
{
    return m_d->seq != nullptr;
}

MIDIClientRef AlsaMidiServices::clientCreate(const QString &name, MIDINotifyProc notifyProc)
{
    std::unique_lock lock(m_d->mutex);
    if (!m_d->seq || m_d->shutDown)
        return 0;
    {
        std::lock_guard seqLock(m_d->seqMutex);
        snd_seq_set_client_name(m_d->seq, name.toUtf8().constData());
    }
    const MIDIClientRef client = m_d->registry.newHandle();
    m_d->clients.insert(client);
    m_d->registry.addClient(client, std::move(notifyProc));
    return client;
}

bool AlsaMidiServices::clientDispose(MIDIClientRef client)
{
    std::unique_lock lock(m_d->mutex);
    if (!m_d->clients.remove(client))
        return false;
    m_d->registry.removeClient(client);
    return true;
}

MIDIPortRef
AlsaMidiServices::inputPortCreate(MIDIClientRef client, const QString &name, MIDIReadProc readProc)
{
    std::unique_lock lock(m_d->mutex);
    if (!m_d->seq || m_d->shutDown || !m_d->clients.contains(client))
        return 0;
    int alsaPort = -1;
    {
        // Private: only the sources we connect ourselves reach it.
        std::lock_guard seqLock(m_d->seqMutex);
        alsaPort = snd_seq_create_simple_port(m_d->seq, name.toUtf8().constData(),
                                              SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_NO_EXPORT,
                                              kPortType);
    }
    if (alsaPort < 0)
        return 0;
    const MIDIPortRef port = m_d->registry.newHandle();
    m_d->ports.insert(port, AlsaPort{alsaPort, true, std::move(readProc), {}});
    m_d->portByAlsa.insert(alsaPort, port);
    return port;
}

MIDIPortRef AlsaMidiServices::outputPortCreate(MIDIClientRef client, const QString &name)
{
    std::unique_lock lock(m_d->mutex);
    if (!m_d->seq || m_d->shutDown || !m_d->clients.contains(client))
        return 0;
    int alsaPort = -1;
    {
        std::lock_guard seqLock(m_d->seqMutex);
        alsaPort = snd_seq_create_simple_port(m_d->seq, name.toUtf8().constData(),
                                              SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_NO_EXPORT,
                                              kPortType);
    }
    if (alsaPort < 0)
        return 0;
    const MIDIPortRef port = m_d->registry.newHandle();
    m_d->ports.insert(port, AlsaPort{alsaPort, false, {}, {}});
    m_d->portByAlsa.insert(alsaPort, port);
    if (m_d->senderPort < 0)
        m_d->senderPort = alsaPort;
    return port;
}

bool AlsaMidiServices::portConnectSource(MIDIPortRef inputPort,
                                         MIDIEndpointRef source,
                                         quintptr connectionRef)
{
    std::unique_lock lock(m_d->mutex);
    const auto port = m_d->ports.find(inputPort);
    if (!m_d->seq || m_d->shutDown || port == m_d->ports.end() || !port->input)
        return false;
    int client = m_d->clientId;
    int alsaPort = m_d->ownSources.value(source, -1);
    if (alsaPort < 0) {
        const auto info = m_d->others.constFind(source);
        if (info == m_d->others.cend() || !info->source)
            return false;
        client = info->client;
        alsaPort = info->port;
    }
    int result = 0;
    {
        std::lock_guard seqLock(m_d->seqMutex);
        result = snd_seq_connect_from(m_d->seq, port->alsaPort, client, alsaPort);
    }
    // Already subscribed: the sequencer delivers once per port anyway.
    if (result < 0 && result != -EBUSY)
        return false;
    port->connections.insert(source, connectionRef);
    return true;
}

bool AlsaMidiServices::portDisconnectSource(MIDIPortRef inputPort, MIDIEndpointRef source)
{
    std::unique_lock lock(m_d->mutex);
    const auto port = m_d->ports.find(inputPort);
    if (!m_d->seq || m_d->shutDown || port == m_d->ports.end() || !port->connections.remove(source))
        return false;
    int client = m_d->clientId;
    int alsaPort = m_d->ownSources.value(source, -1);
    if (alsaPort < 0) {
        const AlsaEndpointInfo info = m_d->others.value(source);
        client = info.client;
        alsaPort = info.port;
    }
    std::lock_guard seqLock(m_d->seqMutex);
    snd_seq_disconnect_from(m_d->seq, port->alsaPort, client, alsaPort);
    return true;
}

const EndpointRegistry &AlsaMidiServices::endpointRegistry() const
{
    return m_d->registry;
}

bool AlsaMidiServices::send(MIDIPortRef outputPort,
                            MIDIEndpointRef destination,
                            const MIDIPacketList &packets)
{
    {
        std::shared_lock lock(m_d->mutex);
        const auto port = m_d->ports.constFind(outputPort);
        const auto info = m_d->others.constFind(destination);
        if (m_d->shutDown || port == m_d->ports.cend() || port->input ||
            info == m_d->others.cend() || info->source)
            return false;
    }
    m_d->sysex->sendOrdinary(destination, MidiStreamParser::normalised(packets));
    return true;
}

bool AlsaMidiServices::received(MIDIEndpointRef virtualSource, const MIDIPacketList &packets)
{
    int alsaPort = -1;
    {
        std::shared_lock lock(m_d->mutex);
        if (m_d->shutDown)
            return false;
        alsaPort = m_d->ownSources.value(virtualSource, -1);
    }
    if (alsaPort < 0)
        return false;
    return m_d->putEvents(virtualSource, alsaPort, 0, MidiStreamParser::normalised(packets));
}

MIDIEndpointRef AlsaMidiServices::sourceCreate(MIDIClientRef client, const QString &name)
{
    std::unique_lock lock(m_d->mutex);
    if (!m_d->seq || m_d->shutDown || !m_d->clients.contains(client))
        return 0;
    int alsaPort = -1;
    {
        // Readable and subscribable, so other programs and bridges see it.
        std::lock_guard seqLock(m_d->seqMutex);
        alsaPort = snd_seq_create_simple_port(m_d->seq, name.toUtf8().constData(),
                                              SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
                                              kPortType);
    }
    if (alsaPort < 0)
        return 0;
    const MIDIEndpointRef source = m_d->registry.add(MIDIObjectType::Source, name);
    m_d->ownSources.insert(source, alsaPort);
    m_d->endpointByKey.insert(endpointKey(m_d->clientId, alsaPort, true), source);
    return source;
}

bool AlsaMidiServices::endpointDispose(MIDIEndpointRef endpoint)
{
    {
        std::unique_lock lock(m_d->mutex);
        const int alsaPort = m_d->ownSources.value(endpoint, -1);
        if (!m_d->seq || m_d->shutDown || alsaPort < 0)
            return false;
        lock.unlock();
        // Before the callbacks are held: a port of ours reading the source
        // must be able to take what is drained.
        m_d->drainBeforePortGoes(alsaPort);
    }
    auto callbacks = m_d->lockCallbacks();
    std::unique_lock lock(m_d->mutex);
    const int alsaPort = m_d->ownSources.value(endpoint, -1);
    if (!m_d->seq || m_d->shutDown || alsaPort < 0)
        return false;
    {
        std::lock_guard seqLock(m_d->seqMutex);
        snd_seq_delete_simple_port(m_d->seq, alsaPort);
    }
    m_d->removeEndpoint(endpoint);
    return true;
}

bool AlsaMidiServices::portDispose(MIDIPortRef port)
{
    {
        std::unique_lock lock(m_d->mutex);
        const auto it = m_d->ports.constFind(port);
        if (!m_d->seq || m_d->shutDown || it == m_d->ports.cend())
            return false;
        const int alsaPort = it->input ? -1 : it->alsaPort;
        lock.unlock();
        if (alsaPort >= 0)
            m_d->drainBeforePortGoes(alsaPort);
    }
    auto callbacks = m_d->lockCallbacks();
    std::unique_lock lock(m_d->mutex);
    const auto it = m_d->ports.find(port);
    if (!m_d->seq || m_d->shutDown || it == m_d->ports.end())
        return false;
    const int alsaPort = it->alsaPort;
    m_d->ports.erase(it);
    m_d->portByAlsa.remove(alsaPort);
    if (m_d->senderPort == alsaPort) {
        m_d->senderPort = -1;
        m_d->connectedDestinations.clear();
        for (const AlsaPort &other : std::as_const(m_d->ports)) {
            if (!other.input) {
                m_d->senderPort = other.alsaPort;
                break;
            }
        }
    }
    std::lock_guard seqLock(m_d->seqMutex);
    snd_seq_delete_simple_port(m_d->seq, alsaPort);
    return true;
}

bool AlsaMidiServices::sendSysex(MIDISysexSendRequest *request)
{
    return m_d->sysex->submit(request);
}

void AlsaMidiServices::shutdown()
{
    {
        std::unique_lock lock(m_d->mutex);
        if (m_d->shutDown)
            return;
        m_d->shutDown = true;
    }
    m_d->registry.shutdown();
    m_d->sysex->stop();
    m_d->stopping = true;
    if (m_d->reader.joinable()) {
        m_d->wakeReader();
        m_d->reader.join();
    }
    if (m_d->seq) {
        // Closing drops what is still in our buffer: it leaves first.
        if (!m_d->drainOutput()) {
            qCWarning(lcMidi).noquote()
                << QStringLiteral("WARNING: MIDI events could not leave within %1 ms before "
                                  "the MIDI client closed; dropped")
                       .arg(kDrainBeforeCloseMs);
        }
        std::lock_guard lock(m_d->seqMutex);
        for (const auto &output : std::as_const(m_d->outputs))
            output->flushReport();
        m_d->outputs.clear();
        snd_seq_close(m_d->seq);
        m_d->seq = nullptr;
    }
    for (int &fd : m_d->wakePipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    std::unique_lock lock(m_d->mutex);
    m_d->ports.clear();
}
