/*
 * Keeps the lists of source and destination endpoints with their names, hands out handles, and
 * tells registered clients about changes. Each change queues a notification under the mutex, and
 * the first change after a delivery posts one queued call to the thread of the context object.
 * That call sends everything pending as a burst that always ends with a SetupChanged. State lives
 * in a shared_ptr, and the posted call holds only a weak_ptr. shutdown, which the destructor also
 * runs, stops all later deliveries.
 */
#include "midi/EndpointRegistry.h"

#include "core/GuiThread.h"

#include <QMutexLocker>
#include <QThread>

#include <algorithm>

struct EndpointRegistry::State
{
    mutable QMutex mutex;
    // fetch_add returns the old value, so the first handle is 1 and 0 is never handed out; add, at
    // and type use 0 to mean no endpoint.
    std::atomic<quint32> nextHandle{1};
    struct Listener
    {
        MIDIClientRef client = 0;
        MIDINotifyProc notifyProc;
    };
    QList<Listener> listeners; // in the order added
    QList<MIDIEndpointRef> sources;
    QList<MIDIEndpointRef> destinations;
    // remove takes an endpoint only out of the lists, so its name can still be looked up; an
    // unknown handle gives an empty QString.
    QHash<MIDIEndpointRef, QString> names;
    QList<MIDINotification> pending;
    // SetupChanged is never stored in pending, so this flag alone marks a burst that holds nothing
    // but SetupChanged.
    bool burstPending = false; // something changed since the last burst
    // Keeps to one queued call at a time; it is cleared only when a delivery finds nothing left.
    bool flushPosted = false;
    // Blocks a second delivery that starts from a nested event loop inside a handler.
    bool delivering = false;
    bool shutDown = false;

    // With the lock held.
    bool listening(MIDIClientRef client) const
    {
        return std::any_of(listeners.cbegin(), listeners.cend(),
                           [client](const Listener &l) { return l.client == client; });
    }
};

EndpointRegistry::EndpointRegistry()
    : m_d(std::make_shared<State>())
    , m_context(new QObject)
{}

EndpointRegistry::~EndpointRegistry()
{
    shutdown();
}

quint32 EndpointRegistry::newHandle()
{
    return m_d->nextHandle.fetch_add(1);
}

void EndpointRegistry::addClient(MIDIClientRef client, MIDINotifyProc notifyProc)
{
    // A zero client or an empty proc is ignored, and a client that is already listening keeps its
    // first proc.
    if (client == 0 || !notifyProc)
        return;
    QMutexLocker lock(&m_d->mutex);
    if (!m_d->listening(client))
        m_d->listeners.append({client, std::move(notifyProc)});
}

void EndpointRegistry::removeClient(MIDIClientRef client)
{
    QMutexLocker lock(&m_d->mutex);
    m_d->listeners.removeIf([client](const State::Listener &l) { return l.client == client; });
}

MIDIEndpointRef EndpointRegistry::add(MIDIObjectType type, const QString &name)
{
    // Any type other than Source or Destination gets 0 and no notification.
    if (type != MIDIObjectType::Source && type != MIDIObjectType::Destination)
        return 0;
    // The handle is atomic, so it is taken before the lock.
    const MIDIEndpointRef endpoint = newHandle();
    QMutexLocker lock(&m_d->mutex);
    (type == MIDIObjectType::Source ? m_d->sources : m_d->destinations).append(endpoint);
    m_d->names.insert(endpoint, name);
    queue({MIDINotificationMessageID::ObjectAdded, endpoint, type});
    return endpoint;
}

bool EndpointRegistry::remove(MIDIEndpointRef endpoint)
{
    QMutexLocker lock(&m_d->mutex);
    MIDIObjectType type = MIDIObjectType::Source;
    if (!m_d->sources.removeOne(endpoint)) {
        if (!m_d->destinations.removeOne(endpoint))
            return false;
        type = MIDIObjectType::Destination;
    }
    // The burst goes out after the endpoint has already left the lists, so handlers see it as
    // gone.
    queue({MIDINotificationMessageID::ObjectRemoved, endpoint, type});
    return true;
}

void EndpointRegistry::announceSetupChanged()
{
    QMutexLocker lock(&m_d->mutex);
    queue({MIDINotificationMessageID::SetupChanged, 0, MIDIObjectType::Other});
}

void EndpointRegistry::queue(const MIDINotification &notification)
{
    // Called with the lock held.
    if (m_d->shutDown || m_d->listeners.isEmpty())
        return;
    // Each burst adds its own closing SetupChanged, so adding then removing gives ObjectAdded,
    // ObjectRemoved, SetupChanged.
    if (notification.messageID != MIDINotificationMessageID::SetupChanged)
        m_d->pending.append(notification);
    m_d->burstPending = true;
    if (!m_d->flushPosted) {
        m_d->flushPosted = true;
        std::weak_ptr<State> weak = m_d;
        QMetaObject::invokeMethod(
            m_context,
            [weak] {
                // After the registry is destroyed the lock fails and the call does nothing.
                if (auto state = weak.lock())
                    deliverPending(state);
            },
            Qt::QueuedConnection);
    }
}

void EndpointRegistry::deliverPending(const std::shared_ptr<State> &state)
{
    {
        QMutexLocker lock(&state->mutex);
        // A handler that waits in a nested event loop must not see later
        // changes before the rest of its own burst: the running delivery
        // picks them up when the handler returns.
        if (state->shutDown || state->delivering)
            return;
        state->delivering = true;
    }
    // Changes made by handlers during a burst are caught by the next pass. The loop ends only when
    // none are left, and then it clears flushPosted so the next change posts a new call.
    for (;;) {
        QList<MIDINotification> burst;
        {
            QMutexLocker lock(&state->mutex);
            if (state->shutDown || !state->burstPending) {
                state->flushPosted = false;
                state->delivering = false;
                return;
            }
            burst.swap(state->pending);
            state->burstPending = false;
        }
        burst.append({MIDINotificationMessageID::SetupChanged, 0, MIDIObjectType::Other});
        for (const MIDINotification &notification : std::as_const(burst)) {
            QList<State::Listener> listeners;
            {
                QMutexLocker lock(&state->mutex);
                if (state->shutDown)
                    break;
                // Handlers work on a copy, so one that adds or removes clients does not disturb
                // this loop.
                listeners = state->listeners;
            }
            // Called without the lock, so a handler may use the services;
            // one that removes a client (its own or another) keeps this
            // notification from it.
            for (const State::Listener &listener : std::as_const(listeners)) {
                {
                    QMutexLocker lock(&state->mutex);
                    // A client removed earlier in this burst is skipped, as is everyone after
                    // shutdown.
                    if (state->shutDown || !state->listening(listener.client))
                        continue;
                }
                listener.notifyProc(notification);
            }
        }
    }
}

MIDIObjectType EndpointRegistry::type(MIDIEndpointRef endpoint) const
{
    QMutexLocker lock(&m_d->mutex);
    if (endpoint == 0)
        return MIDIObjectType::Other;
    if (m_d->sources.contains(endpoint))
        return MIDIObjectType::Source;
    if (m_d->destinations.contains(endpoint))
        return MIDIObjectType::Destination;
    return MIDIObjectType::Other;
}

int EndpointRegistry::count(MIDIObjectType type) const
{
    QMutexLocker lock(&m_d->mutex);
    if (type == MIDIObjectType::Source)
        return int(m_d->sources.size());
    if (type == MIDIObjectType::Destination)
        return int(m_d->destinations.size());
    return 0;
}

MIDIEndpointRef EndpointRegistry::at(MIDIObjectType type, int index) const
{
    QMutexLocker lock(&m_d->mutex);
    const QList<MIDIEndpointRef> *list = type == MIDIObjectType::Source        ? &m_d->sources
                                         : type == MIDIObjectType::Destination ? &m_d->destinations
                                                                               : nullptr;
    if (!list || index < 0 || index >= list->size())
        return 0;
    return list->at(index);
}

QString EndpointRegistry::name(MIDIEndpointRef endpoint) const
{
    QMutexLocker lock(&m_d->mutex);
    return m_d->names.value(endpoint);
}

void EndpointRegistry::shutdown()
{
    TREVASKO_ASSERT_GUI_THREAD(m_context);
    bool delivering = false;
    {
        QMutexLocker lock(&m_d->mutex);
        m_d->shutDown = true;
        m_d->pending.clear();
        delivering = m_d->delivering;
    }
    // A second call, such as the destructor's after an explicit shutdown, stops here.
    if (!m_context)
        return;
    // Deleting the context drops a delivery still waiting in the event
    // queue; from inside a delivery the context is still in use.
    if (delivering)
        m_context->deleteLater();
    else
        delete m_context;
    m_context = nullptr;
}
