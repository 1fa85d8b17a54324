/*
 * Keeps the lists of source and destination endpoints with their names, hands out handles, and
 * turns each change into notifications for the single notify proc. Changes made under the mutex
 * are queued and later delivered on the context object's thread in bursts: every recorded change
 * since the last burst, then one SetupChanged. The state sits behind a shared pointer, so a
 * delivery still queued after the registry is gone finds nothing and does nothing. shutdown stops
 * all further delivery.
 */
#include "device/midi/EndpointRegistry.h"

#include "core/GuiThread.h"

#include <QMutexLocker>
#include <QThread>

struct EndpointRegistry::State
{
    mutable QMutex mutex;
    // Starts at 1 and only grows, so 0 never names a handle and serves as the none or failure
    // value for add, at and type.
    std::atomic<quint32> nextHandle{1};
    MIDINotifyProc notifyProc;
    QList<MIDIEndpointRef> sources;
    QList<MIDIEndpointRef> destinations;
    QHash<MIDIEndpointRef, QString> names;
    // SetupChanged is never stored here; one is appended to every burst at delivery.
    QList<MIDINotification> pending;
    bool burstPending = false; // something changed since the last burst
    // True from posting a delivery until the delivery loop finds nothing left, so any number of
    // changes in between costs a single queued call.
    bool flushPosted = false;
    bool delivering = false;
    bool shutDown = false;
};

EndpointRegistry::EndpointRegistry()
    : d(std::make_shared<State>())
    , m_context(new QObject)
{}

EndpointRegistry::~EndpointRegistry()
{
    shutdown();
}

quint32 EndpointRegistry::newHandle()
{
    return d->nextHandle.fetch_add(1);
}

// Only one proc is kept. Until one is set, queue drops every change.
void EndpointRegistry::setNotifyProc(MIDINotifyProc notifyProc)
{
    QMutexLocker lock(&d->mutex);
    d->notifyProc = std::move(notifyProc);
}

MIDIEndpointRef EndpointRegistry::add(MIDIObjectType type, const QString &name)
{
    if (type != MIDIObjectType::Source && type != MIDIObjectType::Destination)
        return 0;
    const MIDIEndpointRef endpoint = newHandle();
    QMutexLocker lock(&d->mutex);
    (type == MIDIObjectType::Source ? d->sources : d->destinations).append(endpoint);
    d->names.insert(endpoint, name);
    queue({MIDINotificationMessageID::ObjectAdded, endpoint, type});
    return endpoint;
}

bool EndpointRegistry::remove(MIDIEndpointRef endpoint)
{
    QMutexLocker lock(&d->mutex);
    MIDIObjectType type = MIDIObjectType::Source;
    if (!d->sources.removeOne(endpoint)) {
        if (!d->destinations.removeOne(endpoint))
            return false;
        type = MIDIObjectType::Destination;
    }
    queue({MIDINotificationMessageID::ObjectRemoved, endpoint, type});
    return true;
}

void EndpointRegistry::announceSetupChanged()
{
    QMutexLocker lock(&d->mutex);
    queue({MIDINotificationMessageID::SetupChanged, 0, MIDIObjectType::Other});
}

void EndpointRegistry::queue(const MIDINotification &notification)
{
    // Called with the lock held.
    if (d->shutDown || !d->notifyProc)
        return;
    if (notification.messageID != MIDINotificationMessageID::SetupChanged)
        d->pending.append(notification);
    d->burstPending = true;
    if (!d->flushPosted) {
        d->flushPosted = true;
        // The queued lambda holds only a weak pointer, so it neither keeps the state alive nor
        // touches it once the registry's shared pointer is released.
        std::weak_ptr<State> weak = d;
        QMetaObject::invokeMethod(
            m_context,
            [weak] {
                if (auto state = weak.lock())
                    deliverPending(state);
            },
            Qt::QueuedConnection);
    }
}

void EndpointRegistry::deliverPending(const std::shared_ptr<State> &d)
{
    MIDINotifyProc notifyProc;
    {
        QMutexLocker lock(&d->mutex);
        // A handler that waits in a nested event loop must not see later
        // changes before the rest of its own burst: the running delivery
        // picks them up when the handler returns.
        if (d->shutDown || d->delivering)
            return;
        d->delivering = true;
        // The proc is copied under the lock and called without it, so a handler may call back into
        // the registry.
        notifyProc = d->notifyProc;
    }
    for (;;) {
        QList<MIDINotification> burst;
        {
            QMutexLocker lock(&d->mutex);
            if (d->shutDown || !d->burstPending) {
                d->flushPosted = false;
                d->delivering = false;
                return;
            }
            // Swapping empties pending, so changes made by the handlers land in the next burst.
            // Adding a source and then a destination before the loop runs yields ObjectAdded,
            // ObjectAdded, SetupChanged.
            burst.swap(d->pending);
            d->burstPending = false;
        }
        burst.append({MIDINotificationMessageID::SetupChanged, 0, MIDIObjectType::Other});
        for (const MIDINotification &notification : std::as_const(burst)) {
            {
                QMutexLocker lock(&d->mutex);
                // Checked before each notification, so a shutdown from inside a handler stops the
                // rest of the burst; the outer loop then sees shutDown and clears the flags.
                if (d->shutDown)
                    break;
            }
            notifyProc(notification);
        }
    }
}

MIDIObjectType EndpointRegistry::type(MIDIEndpointRef endpoint) const
{
    QMutexLocker lock(&d->mutex);
    if (endpoint == 0)
        return MIDIObjectType::Other;
    if (d->sources.contains(endpoint))
        return MIDIObjectType::Source;
    if (d->destinations.contains(endpoint))
        return MIDIObjectType::Destination;
    return MIDIObjectType::Other;
}

int EndpointRegistry::count(MIDIObjectType type) const
{
    QMutexLocker lock(&d->mutex);
    if (type == MIDIObjectType::Source)
        return int(d->sources.size());
    if (type == MIDIObjectType::Destination)
        return int(d->destinations.size());
    return 0;
}

MIDIEndpointRef EndpointRegistry::at(MIDIObjectType type, int index) const
{
    QMutexLocker lock(&d->mutex);
    const QList<MIDIEndpointRef> *list = type == MIDIObjectType::Source        ? &d->sources
                                         : type == MIDIObjectType::Destination ? &d->destinations
                                                                               : nullptr;
    if (!list || index < 0 || index >= list->size())
        return 0;
    return list->at(index);
}

QString EndpointRegistry::name(MIDIEndpointRef endpoint) const
{
    QMutexLocker lock(&d->mutex);
    return d->names.value(endpoint);
}

void EndpointRegistry::shutdown()
{
    // Must run on the context's thread. A second call, such as the destructor's, only sets the
    // flags again and returns, because the context is already gone.
    TREVASKO_ASSERT_GUI_THREAD(m_context);
    bool delivering = false;
    {
        QMutexLocker lock(&d->mutex);
        d->shutDown = true;
        d->pending.clear();
        delivering = d->delivering;
    }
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
