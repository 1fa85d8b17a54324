/*
 * Simulates the MIDI service inside the process: clients, input and output ports, virtual sources,
 * and external endpoints added by the host side, all listed in the EndpointRegistry. Read procs
 * and destination sinks are called only from a dedicated receive thread, which drains a single
 * queue in the order things were accepted. Sends pass through SysexSender, whose hooks put the
 * bytes on that queue. Markers on the queue let callers wait until everything queued before them
 * has been delivered. Locks are taken in the order callbackMutex, mutex, queueMutex.
 */
#include "device/midi/InProcessMidiServices.h"

#include "device/midi/EndpointRegistry.h"
#include "device/midi/MidiStreamParser.h"
#include "device/midi/SysexSender.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

struct Port
{
    bool input = false;
    MIDIReadProc readProc;
    // The reference is passed back to the read proc unchanged; connecting the same source again
    // replaces it.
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
    // Increasing sequence number for Marker and SourceGone deliveries; 0 for packet deliveries.
    quint64 marker = 0;
};

} // namespace

struct InProcessMidiServices::Private
{
    EndpointRegistry registry;

    // Clients, ports, sinks, parsers. Locked after callbackMutex, before
    // queueMutex.
    mutable QMutex mutex;
    QSet<MIDIClientRef> clients;
    QHash<MIDIPortRef, Port> ports;
    QSet<MIDIEndpointRef> ownSources;
    QHash<MIDIEndpointRef, DestinationSink> sinks;
    QHash<MIDIEndpointRef, MidiStreamParser> sourceParsers;
    // Test switches read by the writeChunk hook. stalled makes every chunk report Stalled, and
    // failAtByte fails the chunk that contains that byte index, with -1 meaning none.
    std::atomic<bool> stalled{false};
    std::atomic<int> failAtByte{-1};
    bool shutDown = false;

    // Held while a read callback or a sink runs, so disposal waits for it.
    QMutex callbackMutex;
    std::thread receiver;
    std::thread::id receiverId;
    std::mutex queueMutex;
    std::condition_variable queueWake;
    std::deque<Delivery> queue;
    bool stopping = false;
    // The last marker the receiver passed. Markers are numbered upward and queued in order, so
    // markersDone >= m means marker m and everything queued before it are done.
    quint64 markersDone = 0;
    quint64 nextMarker = 0;

    std::unique_ptr<SysexSender> sysex;

    void enqueue(Delivery delivery)
    {
        bool wasEmpty = false;
        {
            std::lock_guard lock(queueMutex);
            if (stopping)
                return;
            wasEmpty = queue.empty();
            queue.push_back(std::move(delivery));
        }
        // The receiver waits only for an empty queue: a send into one it
        // has not emptied yet needs no wake-up (and costs a system call).
        if (wasEmpty)
            queueWake.notify_all();
    }

    bool onReceiver() const { return std::this_thread::get_id() == receiverId; }

    // Keeps the callbacks out while the world changes under them.
    std::unique_lock<QMutex> lockCallbacks()
    {
        // On the receive thread callbackMutex is already held while a callback runs, and QMutex is
        // not recursive, so a callback that disposes something would block on itself if it locked
        // again.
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
        {
            std::lock_guard lock(queueMutex);
            if (stopping)
                return 0;
            marker = ++nextMarker;
            queue.push_back({Delivery::SourceGone, source, {}, marker});
        }
        queueWake.notify_all();
        return marker;
    }
    // Blocks until the receive thread has passed the marker (or stopped).
    void waitForMarker(quint64 marker)
    {
        std::unique_lock lock(queueMutex);
        queueWake.wait(lock, [&] { return stopping || markersDone >= marker; });
    }
    void disconnectSource(MIDIEndpointRef source)
    {
        QMutexLocker lock(&mutex);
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
            // Stopping takes precedence over queued work; shutdown clears the queue anyway.
            queueWake.wait(lock, [this] { return stopping || !queue.empty(); });
            if (stopping)
                return;
            delivery = std::move(queue.front());
            queue.pop_front();
        }
        if (delivery.kind == Delivery::Marker || delivery.kind == Delivery::SourceGone) {
            // The source's connections are removed only here, after every delivery queued before
            // this one has run.
            if (delivery.kind == Delivery::SourceGone)
                disconnectSource(delivery.endpoint);
            {
                std::lock_guard lock(queueMutex);
                // Set under queueMutex, so a waiter checking its predicate sees the new value.
                markersDone = delivery.marker;
            }
            queueWake.notify_all();
            continue;
        }
        // Runs without queueMutex, so senders keep queueing while a callback runs.
        deliver(delivery);
    }
}

void InProcessMidiServices::Private::deliver(const Delivery &delivery)
{
    // Held for the whole delivery, so portDispose, removeExternalEndpoint and endpointDispose
    // called from other threads wait until the callback returns.
    QMutexLocker callbacks(&callbackMutex);
    if (delivery.kind == Delivery::ToDestination) {
        DestinationSink sink;
        {
            // The sink is copied under mutex and called after the lock is released, so a callback
            // may create, connect or send without blocking on mutex; the listener list below is
            // built the same way.
            QMutexLocker lock(&mutex);
            sink = sinks.value(delivery.endpoint);
        }
        // A destination removed after its packets were queued has no sink any more, and those
        // packets are dropped.
        if (!sink)
            return;
        for (const MIDIPacket &packet : delivery.packets)
            sink(packet);
        return;
    }

    QList<QPair<MIDIReadProc, quintptr>> listeners;
    {
        QMutexLocker lock(&mutex);
        for (const Port &port : std::as_const(ports)) {
            const auto connection = port.connections.constFind(delivery.endpoint);
            // Only input ports with a read proc and a connection to this source get the list, each
            // with its own connection reference.
            if (port.input && port.readProc && connection != port.connections.cend())
                listeners.append({port.readProc, connection.value()});
        }
    }
    for (const auto &[readProc, connectionRef] : std::as_const(listeners))
        readProc(delivery.packets, connectionRef);
}

InProcessMidiServices::InProcessMidiServices()
    : d(std::make_unique<Private>())
{
    SysexSender::Hooks hooks;
    // A destination counts as alive while it has a sink, which is true of external destinations
    // only.
    hooks.destinationAlive = [this](MIDIEndpointRef destination) {
        QMutexLocker lock(&d->mutex);
        return d->sinks.contains(destination);
    };
    hooks.writeChunk = [this](MIDIEndpointRef destination, const quint8 *data, int offset,
                              int count, int *written) {
        // A stall writes nothing and leaves written untouched.
        if (d->stalled)
            return SysexSender::ChunkResult::Stalled;
        const int failAt = d->failAtByte;
        // Example: failAt 100 with offset 64 and count 64 gives n = 36, so 36 bytes are queued and
        // the chunk reports Failed. failAt 64 gives n = 0, nothing queued, Failed.
        const bool fails = failAt >= offset && failAt < offset + count;
        const int n = fails ? failAt - offset : count;
        if (n > 0)
            d->enqueue({Delivery::ToDestination, destination,
                        MIDIPacketList{MIDIPacket::fromBytes(data + offset, n)}, 0});
        *written = n;
        return fails ? SysexSender::ChunkResult::Failed : SysexSender::ChunkResult::Written;
    };
    hooks.deliver = [this](MIDIEndpointRef destination, const MIDIPacketList &packets) {
        d->enqueue({Delivery::ToDestination, destination, packets, 0});
    };
    d->sysex = std::make_unique<SysexSender>(std::move(hooks));
    // The receive thread is started only after the sender and its hooks are in place.
    d->receiver = std::thread([this] { d->receive(); });
    d->receiverId = d->receiver.get_id();
}

InProcessMidiServices::~InProcessMidiServices()
{
    shutdown();
}

MIDIClientRef InProcessMidiServices::clientCreate(const QString &, MIDINotifyProc notifyProc)
{
    QMutexLocker lock(&d->mutex);
    if (d->shutDown)
        return 0;
    const MIDIClientRef client = d->registry.newHandle();
    d->clients.insert(client);
    // The registry holds one notify proc, so each new client's proc replaces the previous one.
    d->registry.setNotifyProc(std::move(notifyProc));
    return client;
}

MIDIPortRef
InProcessMidiServices::inputPortCreate(MIDIClientRef client, const QString &, MIDIReadProc readProc)
{
    QMutexLocker lock(&d->mutex);
    if (d->shutDown || !d->clients.contains(client))
        return 0;
    const MIDIPortRef port = d->registry.newHandle();
    d->ports.insert(port, Port{true, std::move(readProc), {}});
    // Called with mutex held; the registry takes its own lock after this one. Creating a port adds
    // only the SetupChanged at the end of a burst.
    d->registry.announceSetupChanged();
    return port;
}

MIDIPortRef InProcessMidiServices::outputPortCreate(MIDIClientRef client, const QString &)
{
    QMutexLocker lock(&d->mutex);
    if (d->shutDown || !d->clients.contains(client))
        return 0;
    const MIDIPortRef port = d->registry.newHandle();
    d->ports.insert(port, Port{false, {}, {}});
    d->registry.announceSetupChanged();
    return port;
}

bool InProcessMidiServices::portConnectSource(MIDIPortRef inputPort,
                                              MIDIEndpointRef source,
                                              quintptr connectionRef)
{
    QMutexLocker lock(&d->mutex);
    const auto port = d->ports.find(inputPort);
    // Only input ports can connect, and only to an endpoint the registry currently lists as a
    // source.
    if (port == d->ports.end() || !port->input ||
        d->registry.type(source) != MIDIObjectType::Source)
        return false;
    port->connections.insert(source, connectionRef);
    return true;
}

bool InProcessMidiServices::portDisconnectSource(MIDIPortRef inputPort, MIDIEndpointRef source)
{
    QMutexLocker lock(&d->mutex);
    const auto port = d->ports.find(inputPort);
    return port != d->ports.end() && port->connections.remove(source) > 0;
}

const EndpointRegistry &InProcessMidiServices::endpointRegistry() const
{
    return d->registry;
}

bool InProcessMidiServices::send(MIDIPortRef outputPort,
                                 MIDIEndpointRef destination,
                                 const MIDIPacketList &packets)
{
    {
        QMutexLocker lock(&d->mutex);
        const auto port = d->ports.constFind(outputPort);
        // Valid only from an output port to a destination that has a sink.
        if (d->shutDown || port == d->ports.cend() || port->input ||
            !d->sinks.contains(destination))
            return false;
    }
    // Called outside mutex; the packets are normalised before going to the sender.
    d->sysex->sendOrdinary(destination, MidiStreamParser::normalised(packets));
    return true;
}

bool InProcessMidiServices::received(MIDIEndpointRef virtualSource, const MIDIPacketList &packets)
{
    {
        QMutexLocker lock(&d->mutex);
        // Only this process's virtual sources are accepted here; external sources take bytes
        // through injectFromSource.
        if (d->shutDown || !d->ownSources.contains(virtualSource))
            return false;
    }
    // Outside the lock, which the receive thread takes for every delivery.
    d->enqueue({Delivery::FromSource, virtualSource, MidiStreamParser::normalised(packets), 0});
    return true;
}

MIDIEndpointRef InProcessMidiServices::sourceCreate(MIDIClientRef client, const QString &name)
{
    QMutexLocker lock(&d->mutex);
    if (d->shutDown || !d->clients.contains(client))
        return 0;
    // A virtual source has no parser, so injectFromSource ignores it.
    const MIDIEndpointRef source = d->registry.add(MIDIObjectType::Source, name);
    d->ownSources.insert(source);
    return source;
}

bool InProcessMidiServices::endpointDispose(MIDIEndpointRef endpoint)
{
    {
        // From here on nothing is accepted from the source, no port
        // connects to it and enumeration no longer shows it.
        QMutexLocker lock(&d->mutex);
        // Only virtual sources are disposed here; external endpoints go through
        // removeExternalEndpoint.
        if (!d->ownSources.remove(endpoint))
            return false;
        d->registry.remove(endpoint);
    }
    // What it was given before still reaches every port connected to it:
    // the connections go when the receive thread gets past those packets.
    const quint64 marker = d->enqueueSourceGone(endpoint);
    // Marker 0 means the receive thread is stopping and will deliver nothing more, so the
    // connections are dropped at once while callbacks are kept out.
    if (marker == 0) {
        auto callbacks = d->lockCallbacks();
        d->disconnectSource(endpoint);
    } else if (!d->onReceiver()) {
        d->waitForMarker(marker);
    }
    return true;
}

bool InProcessMidiServices::portDispose(MIDIPortRef port)
{
    // callbackMutex before mutex, as the lock order requires, so no read proc is running while the
    // port goes.
    auto callbacks = d->lockCallbacks();
    QMutexLocker lock(&d->mutex);
    // The port's connections go with it, and a SetupChanged is queued only when a port was
    // actually removed.
    if (d->ports.remove(port) == 0)
        return false;
    d->registry.announceSetupChanged();
    return true;
}

bool InProcessMidiServices::sendSysex(MIDISysexSendRequest *request)
{
    return d->sysex->submit(request);
}

void InProcessMidiServices::shutdown()
{
    {
        QMutexLocker lock(&d->mutex);
        // A second call returns here, so the destructor after an explicit shutdown does nothing.
        if (d->shutDown)
            return;
        d->shutDown = true;
    }
    // Notifications stop first, then the sysex sender, then the queue. Anything still undelivered
    // is dropped, and every marker waiter is released by stopping.
    d->registry.shutdown();
    d->sysex->stop();
    {
        std::lock_guard lock(d->queueMutex);
        d->stopping = true;
        d->queue.clear();
    }
    d->queueWake.notify_all();
    // A thread cannot join itself, so on the receive thread it is left to return from receive on
    // its own.
    if (d->receiver.joinable() && !d->onReceiver())
        d->receiver.join();
    QMutexLocker lock(&d->mutex);
    d->ports.clear();
    d->sinks.clear();
}

MIDIEndpointRef InProcessMidiServices::addExternalSource(const QString &name)
{
    QMutexLocker lock(&d->mutex);
    if (d->shutDown)
        return 0;
    const MIDIEndpointRef source = d->registry.add(MIDIObjectType::Source, name);
    // Each external source gets its own stream parser, which injectFromSource feeds under mutex.
    d->sourceParsers.insert(source, MidiStreamParser());
    return source;
}

MIDIEndpointRef InProcessMidiServices::addExternalDestination(const QString &name,
                                                              DestinationSink sink)
{
    QMutexLocker lock(&d->mutex);
    if (d->shutDown)
        return 0;
    const MIDIEndpointRef destination = d->registry.add(MIDIObjectType::Destination, name);
    d->sinks.insert(
        destination, sink ? std::move(sink) : [](const MIDIPacket &) {});
    return destination;
}

void InProcessMidiServices::removeExternalEndpoint(MIDIEndpointRef endpoint)
{
    auto callbacks = d->lockCallbacks();
    QMutexLocker lock(&d->mutex);
    // Virtual sources are left to endpointDispose. For an unknown endpoint every removal below
    // finds nothing.
    if (d->ownSources.contains(endpoint))
        return;
    d->sinks.remove(endpoint);
    d->sourceParsers.remove(endpoint);
    for (Port &port : d->ports)
        port.connections.remove(endpoint);
    d->registry.remove(endpoint);
}

void InProcessMidiServices::injectFromSource(MIDIEndpointRef source, const QByteArray &bytes)
{
    QMutexLocker lock(&d->mutex);
    const auto parser = d->sourceParsers.find(source);
    if (d->shutDown || parser == d->sourceParsers.end())
        return;
    MIDIPacketList packets;
    // Only packets the parser produced are queued; a call that yields none queues nothing.
    parser->feed(bytes, packets);
    if (!packets.isEmpty())
        d->enqueue({Delivery::FromSource, source, packets, 0});
}

void InProcessMidiServices::setSysexChunkSize(int bytes)
{
    d->sysex->setChunkSize(bytes);
}

void InProcessMidiServices::setSysexBytesPerSecond(int rate)
{
    d->sysex->setBytesPerSecond(rate);
}

void InProcessMidiServices::setSysexStalled(bool stalled)
{
    d->stalled = stalled;
}

void InProcessMidiServices::setSysexFailAtByte(int byteIndex)
{
    // Any negative index becomes -1, so a chunk at a non-negative offset never fails.
    d->failAtByte = byteIndex < 0 ? -1 : byteIndex;
}

void InProcessMidiServices::waitForDeliveries()
{
    // The receive thread would wait forever for a marker it has to process itself.
    if (d->onReceiver())
        return;
    std::unique_lock lock(d->queueMutex);
    // A delivery may cause another (a device answering what it received);
    // that one is queued behind the marker, so wait again until a marker
    // finds nothing left behind it.
    do {
        if (d->stopping)
            return;
        const quint64 marker = ++d->nextMarker;
        // Pushed while holding queueMutex, which the wait releases; the receiver sets markersDone
        // when it pops the marker.
        d->queue.push_back({Delivery::Marker, 0, {}, marker});
        d->queueWake.notify_all();
        d->queueWake.wait(lock, [&] { return d->stopping || d->markersDone >= marker; });
    } while (!d->queue.empty());
}
