#include "midi/InProcessMidiServices.h"

#include "core/ThreadPriority.h"
#include "midi/EndpointRegistry.h"
#include "midi/MidiStreamParser.h"
#include "midi/SysexSender.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <shared_mutex>
#include <thread>

namespace {

struct Port
{
    bool input = false;
    MIDIReadProc readProc;
    QHash<MIDIEndpointRef, quintptr> connections; // source -> connection reference
};

struct Delivery
{
    // SourceGone: one of our virtual sources was disposed; its connections
    // go once everything accepted from it before has been delivered. It
    // counts as a marker too.
    enum Kind { FromSource, ToDestination, Marker, SourceGone } kind = Marker;
    MIDIEndpointRef endpoint = 0;
    MIDIPacketList packets;
    quint64 marker = 0;
};

} // namespace

struct InProcessMidiServices::Private
{
    EndpointRegistry registry;

    // Clients, ports, sinks. Locked after callbackMutex, before queueMutex.
    // Sends and deliveries only read them: they share the lock, so a send
    // never waits for the receive thread's look-up of its listeners.
    mutable std::shared_mutex mutex;
    QSet<MIDIClientRef> clients;
    QHash<MIDIPortRef, Port> ports;
    QSet<MIDIEndpointRef> ownSources;
    QHash<MIDIEndpointRef, DestinationSink> sinks;
    bool shutDown = false;
    // The external sources' parsers, apart: a device playing its stream
    // into the world holds no lock that a send takes. Locked before
    // queueMutex.
    std::mutex parsersMutex;
    QHash<MIDIEndpointRef, MidiStreamParser> sourceParsers;
    std::atomic<bool> stalled{false};
    std::atomic<int> failAtByte{-1};

    // Held while a read callback or a sink runs, so disposal waits for it.
    QMutex callbackMutex;
    std::thread receiver;
    std::thread::id receiverId;
    std::mutex queueMutex;
    // The receive thread waits on workWake for something to deliver; the
    // threads waiting for a marker wait on markerWake.
    std::condition_variable workWake;
    std::condition_variable markerWake;
    std::deque<Delivery> queue;
    // The receive thread sleeps on workWake and no wake-up is on its way.
    bool receiverAsleep = false;
    bool stopping = false;
    quint64 markersDone = 0;
    quint64 nextMarker = 0;
    quint64 pushed = 0; // deliveries and markers queued so far

    std::unique_ptr<SysexSender> sysex;

    // With queueMutex held, behind what was queued before. True when the
    // caller must wake the receive thread (after letting the lock go): it
    // sleeps, and no other delivery has woken it yet. A receiver that is
    // still delivering takes the new one before it sleeps, so a send then
    // costs no system call.
    bool pushLocked(Delivery delivery)
    {
        queue.push_back(std::move(delivery));
        ++pushed;
        return std::exchange(receiverAsleep, false);
    }
    void enqueue(Delivery delivery)
    {
        bool wake = false;
        {
            std::lock_guard lock(queueMutex);
            if (stopping)
                return;
            wake = pushLocked(std::move(delivery));
        }
        if (wake)
            workWake.notify_one();
    }

    bool onReceiver() const { return std::this_thread::get_id() == receiverId; }

    // Keeps the callbacks out while the world changes under them.
    std::unique_lock<QMutex> lockCallbacks()
    {
        if (onReceiver())
            return {};
        return std::unique_lock<QMutex>(callbackMutex);
    }

    // Queues a virtual source's going behind everything accepted so far.
    // Returns the marker that tells when the receive thread got there, or
    // 0 when nothing is delivered any more.
    quint64 enqueueSourceGone(MIDIEndpointRef source)
    {
        quint64 marker = 0;
        bool wake = false;
        {
            std::lock_guard lock(queueMutex);
            if (stopping)
                return 0;
            marker = ++nextMarker;
            wake = pushLocked({Delivery::SourceGone, source, {}, marker});
        }
        if (wake)
            workWake.notify_one();
        return marker;
    }
    // Blocks until the receive thread has passed the marker (or stopped).
    void waitForMarker(quint64 marker)
    {
        std::unique_lock lock(queueMutex);
        markerWake.wait(lock, [&] { return stopping || markersDone >= marker; });
    }
    void disconnectSource(MIDIEndpointRef source)
    {
        std::unique_lock lock(mutex);
        for (Port &port : ports)
            port.connections.remove(source);
    }

    void receive();
    void deliver(const Delivery &delivery);
};

void InProcessMidiServices::Private::receive()
{
    for (;;) {
        Delivery delivery;
        {
            std::unique_lock lock(queueMutex);
            while (!stopping && queue.empty()) {
                receiverAsleep = true;
                workWake.wait(lock);
            }
            receiverAsleep = false;
            if (stopping)
                return;
            delivery = std::move(queue.front());
            queue.pop_front();
        }
        if (delivery.kind == Delivery::Marker || delivery.kind == Delivery::SourceGone) {
            if (delivery.kind == Delivery::SourceGone)
                disconnectSource(delivery.endpoint);
            {
                std::lock_guard lock(queueMutex);
                markersDone = delivery.marker;
            }
            markerWake.notify_all();
            continue;
        }
        deliver(delivery);
    }
}

void InProcessMidiServices::Private::deliver(const Delivery &delivery)
{
    QMutexLocker callbacks(&callbackMutex);
    if (delivery.kind == Delivery::ToDestination) {
        DestinationSink sink;
        {
            std::shared_lock lock(mutex);
            sink = sinks.value(delivery.endpoint);
        }
        if (!sink)
            return;
        for (const MIDIPacket &packet : delivery.packets)
            sink(packet);
        return;
    }

    QList<QPair<MIDIReadProc, quintptr>> listeners;
    {
        std::shared_lock lock(mutex);
        for (const Port &port : std::as_const(ports)) {
            const auto connection = port.connections.constFind(delivery.endpoint);
            if (port.input && port.readProc && connection != port.connections.cend())
                listeners.append({port.readProc, connection.value()});
        }
    }
    for (const auto &[readProc, connectionRef] : std::as_const(listeners))
        readProc(delivery.packets, connectionRef);
}

InProcessMidiServices::InProcessMidiServices()
    : m_d(std::make_unique<Private>())
{
    SysexSender::Hooks hooks;
    hooks.destinationAlive = [this](MIDIEndpointRef destination) {
        std::shared_lock lock(m_d->mutex);
        return m_d->sinks.contains(destination);
    };
    hooks.writeChunk = [this](MIDIEndpointRef destination, const quint8 *data, int offset,
                              int count, int *written) {
        if (m_d->stalled)
            return SysexSender::ChunkResult::Stalled;
        const int failAt = m_d->failAtByte;
        const bool fails = failAt >= offset && failAt < offset + count;
        const int n = fails ? failAt - offset : count;
        if (n > 0)
            m_d->enqueue({Delivery::ToDestination, destination,
                        MIDIPacketList{MIDIPacket::fromBytes(data + offset, n)}, 0});
        *written = n;
        return fails ? SysexSender::ChunkResult::Failed : SysexSender::ChunkResult::Written;
    };
    hooks.deliver = [this](MIDIEndpointRef destination, const MIDIPacketList &packets) {
        m_d->enqueue({Delivery::ToDestination, destination, packets, 0});
    };
    m_d->sysex = std::make_unique<SysexSender>(std::move(hooks));
    m_d->receiver = std::thread([this] {
        ThreadPriority::beginLiveThread("MIDI receive", ThreadPriority::kReceivePriority);
        m_d->receive();
    });
    m_d->receiverId = m_d->receiver.get_id();
}

InProcessMidiServices::~InProcessMidiServices()
{
    shutdown();
}

MIDIClientRef InProcessMidiServices::clientCreate(const QString &, MIDINotifyProc notifyProc)
{
    std::unique_lock lock(m_d->mutex);
    if (m_d->shutDown)
        return 0;
    const MIDIClientRef client = m_d->registry.newHandle();
    m_d->clients.insert(client);
    m_d->registry.addClient(client, std::move(notifyProc));
    return client;
}

bool InProcessMidiServices::clientDispose(MIDIClientRef client)
{
    std::unique_lock lock(m_d->mutex);
    if (!m_d->clients.remove(client))
        return false;
    m_d->registry.removeClient(client);
    return true;
}

MIDIPortRef
InProcessMidiServices::inputPortCreate(MIDIClientRef client, const QString &, MIDIReadProc readProc)
{
    std::unique_lock lock(m_d->mutex);
    if (m_d->shutDown || !m_d->clients.contains(client))
        return 0;
    const MIDIPortRef port = m_d->registry.newHandle();
    m_d->ports.insert(port, Port{true, std::move(readProc), {}});
    m_d->registry.announceSetupChanged();
    return port;
}

MIDIPortRef InProcessMidiServices::outputPortCreate(MIDIClientRef client, const QString &)
{
    std::unique_lock lock(m_d->mutex);
    if (m_d->shutDown || !m_d->clients.contains(client))
        return 0;
    const MIDIPortRef port = m_d->registry.newHandle();
    m_d->ports.insert(port, Port{false, {}, {}});
    m_d->registry.announceSetupChanged();
    return port;
}

bool InProcessMidiServices::portConnectSource(MIDIPortRef inputPort,
                                              MIDIEndpointRef source,
                                              quintptr connectionRef)
{
    std::unique_lock lock(m_d->mutex);
    const auto port = m_d->ports.find(inputPort);
    if (port == m_d->ports.end() || !port->input ||
        m_d->registry.type(source) != MIDIObjectType::Source)
        return false;
    port->connections.insert(source, connectionRef);
    return true;
}

bool InProcessMidiServices::portDisconnectSource(MIDIPortRef inputPort, MIDIEndpointRef source)
{
    std::unique_lock lock(m_d->mutex);
    const auto port = m_d->ports.find(inputPort);
    return port != m_d->ports.end() && port->connections.remove(source) > 0;
}

const EndpointRegistry &InProcessMidiServices::endpointRegistry() const
{
    return m_d->registry;
}

bool InProcessMidiServices::send(MIDIPortRef outputPort,
                                 MIDIEndpointRef destination,
                                 const MIDIPacketList &packets)
{
    {
        std::shared_lock lock(m_d->mutex);
        const auto port = m_d->ports.constFind(outputPort);
        if (m_d->shutDown || port == m_d->ports.cend() || port->input ||
            !m_d->sinks.contains(destination))
            return false;
    }
    m_d->sysex->sendOrdinary(destination, MidiStreamParser::normalised(packets));
    return true;
}

bool InProcessMidiServices::received(MIDIEndpointRef virtualSource, const MIDIPacketList &packets)
{
    {
        std::shared_lock lock(m_d->mutex);
        if (m_d->shutDown || !m_d->ownSources.contains(virtualSource))
            return false;
    }
    // Outside the lock, which the receive thread takes for every delivery.
    m_d->enqueue({Delivery::FromSource, virtualSource, MidiStreamParser::normalised(packets), 0});
    return true;
}

MIDIEndpointRef InProcessMidiServices::sourceCreate(MIDIClientRef client, const QString &name)
{
    std::unique_lock lock(m_d->mutex);
    if (m_d->shutDown || !m_d->clients.contains(client))
        return 0;
    const MIDIEndpointRef source = m_d->registry.add(MIDIObjectType::Source, name);
    m_d->ownSources.insert(source);
    return source;
}

bool InProcessMidiServices::endpointDispose(MIDIEndpointRef endpoint)
{
    {
        // From here on nothing is accepted from the source, no port
        // connects to it and enumeration no longer shows it.
        std::unique_lock lock(m_d->mutex);
        if (!m_d->ownSources.remove(endpoint))
            return false;
        m_d->registry.remove(endpoint);
    }
    // What it was given before still reaches every port connected to it:
    // the connections go when the receive thread gets past those packets.
    const quint64 marker = m_d->enqueueSourceGone(endpoint);
    if (marker == 0) {
        auto callbacks = m_d->lockCallbacks();
        m_d->disconnectSource(endpoint);
    } else if (!m_d->onReceiver()) {
        m_d->waitForMarker(marker);
    }
    return true;
}

bool InProcessMidiServices::portDispose(MIDIPortRef port)
{
    auto callbacks = m_d->lockCallbacks();
    std::unique_lock lock(m_d->mutex);
    if (m_d->ports.remove(port) == 0)
        return false;
    m_d->registry.announceSetupChanged();
    return true;
}

bool InProcessMidiServices::sendSysex(MIDISysexSendRequest *request)
{
    return m_d->sysex->submit(request);
}

void InProcessMidiServices::shutdown()
{
    {
        std::unique_lock lock(m_d->mutex);
        if (m_d->shutDown)
            return;
        m_d->shutDown = true;
    }
    m_d->registry.shutdown();
    m_d->sysex->stop();
    {
        std::lock_guard lock(m_d->queueMutex);
        m_d->stopping = true;
        m_d->queue.clear();
    }
    m_d->workWake.notify_all();
    m_d->markerWake.notify_all();
    if (m_d->receiver.joinable() && !m_d->onReceiver())
        m_d->receiver.join();
    std::unique_lock lock(m_d->mutex);
    m_d->ports.clear();
    m_d->sinks.clear();
}

MIDIEndpointRef InProcessMidiServices::addExternalSource(const QString &name)
{
    std::unique_lock lock(m_d->mutex);
    if (m_d->shutDown)
        return 0;
    const MIDIEndpointRef source = m_d->registry.add(MIDIObjectType::Source, name);
    std::lock_guard parsers(m_d->parsersMutex);
    m_d->sourceParsers.insert(source, MidiStreamParser());
    return source;
}

MIDIEndpointRef InProcessMidiServices::addExternalDestination(const QString &name,
                                                              DestinationSink sink)
{
    std::unique_lock lock(m_d->mutex);
    if (m_d->shutDown)
        return 0;
    const MIDIEndpointRef destination = m_d->registry.add(MIDIObjectType::Destination, name);
    m_d->sinks.insert(
        destination, sink ? std::move(sink) : [](const MIDIPacket &) {});
    return destination;
}

void InProcessMidiServices::removeExternalEndpoint(MIDIEndpointRef endpoint)
{
    auto callbacks = m_d->lockCallbacks();
    std::unique_lock lock(m_d->mutex);
    if (m_d->ownSources.contains(endpoint))
        return;
    m_d->sinks.remove(endpoint);
    {
        std::lock_guard parsers(m_d->parsersMutex);
        m_d->sourceParsers.remove(endpoint);
    }
    for (Port &port : m_d->ports)
        port.connections.remove(endpoint);
    m_d->registry.remove(endpoint);
}

void InProcessMidiServices::injectFromSource(MIDIEndpointRef source, const QByteArray &bytes)
{
    // Held while queueing, so the bytes of one source arrive in the order
    // given; after shutdown nothing is queued any more.
    std::lock_guard lock(m_d->parsersMutex);
    const auto parser = m_d->sourceParsers.find(source);
    if (parser == m_d->sourceParsers.end())
        return;
    MIDIPacketList packets;
    parser->feed(bytes, packets);
    if (!packets.isEmpty())
        m_d->enqueue({Delivery::FromSource, source, packets, 0});
}

void InProcessMidiServices::setSysexChunkSize(int bytes)
{
    m_d->sysex->setChunkSize(bytes);
}

void InProcessMidiServices::setSysexBytesPerSecond(int rate)
{
    m_d->sysex->setBytesPerSecond(rate);
}

void InProcessMidiServices::setSysexStalled(bool stalled)
{
    m_d->stalled = stalled;
}

void InProcessMidiServices::setSysexFailAtByte(int byteIndex)
{
    m_d->failAtByte = byteIndex < 0 ? -1 : byteIndex;
}

void InProcessMidiServices::waitForDeliveries()
{
    if (m_d->onReceiver())
        return;
    std::unique_lock lock(m_d->queueMutex);
    // A delivery may cause another (a device answering what it received);
    // that one is queued behind the marker, so wait again until nothing was
    // queued behind a marker. (An empty queue is not enough: the receive
    // thread may have taken such a delivery and still be delivering it.)
    for (;;) {
        if (m_d->stopping)
            return;
        const quint64 marker = ++m_d->nextMarker;
        if (m_d->pushLocked({Delivery::Marker, 0, {}, marker}))
            m_d->workWake.notify_one();
        const quint64 pushedWithMarker = m_d->pushed;
        m_d->markerWake.wait(lock, [&] { return m_d->stopping || m_d->markersDone >= marker; });
        if (m_d->pushed == pushedWithMarker)
            return;
    }
}
