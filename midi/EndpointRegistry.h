#pragma once

// The endpoints a backend shows and the notifications that announce their
// changes. Thread-safe: backends change it from their own threads, the GUI
// thread enumerates. Notifications wait in a queue and reach the GUI thread
// in bursts (each object's notification, then one set-up changed), so
// enumeration already shows a change when its notification is handled.

#include "midi/MidiServices.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>

#include <memory>

class EndpointRegistry
{
public:
    // Must be constructed on the GUI thread: notifications are posted there.
    EndpointRegistry();
    ~EndpointRegistry();

    // A handle for any object (client, port, endpoint), never reused.
    quint32 newHandle();

    // Each client hears every notification, in the order the clients were
    // added; a client without a procedure hears none.
    void addClient(MIDIClientRef client, MIDINotifyProc notifyProc);
    // No notification reaches the client after this returns, not even one
    // already queued or one whose delivery to the other clients is running.
    void removeClient(MIDIClientRef client);

    // Adds a source or destination at the end of its list and announces it.
    MIDIEndpointRef add(MIDIObjectType type, const QString &name);
    // Removes and announces it; false when it was not there.
    bool remove(MIDIEndpointRef endpoint);
    // A change that adds or removes no endpoint (ports, connections).
    void announceSetupChanged();

    MIDIObjectType type(MIDIEndpointRef endpoint) const; // Other when gone
    int count(MIDIObjectType type) const;
    MIDIEndpointRef at(MIDIObjectType type, int index) const;
    QString name(MIDIEndpointRef endpoint) const; // also after removal

    // No notification is delivered after this returns; GUI thread only.
    void shutdown();

private:
    // Shared with the posted deliveries, so one that runs late (from a
    // nested event loop) finds it alive and sees the shut-down mark.
    struct State;
    static void deliverPending(const std::shared_ptr<State> &state);
    void queue(const MIDINotification &notification);

    std::shared_ptr<State> m_d;
    QObject *m_context; // lives on the GUI thread
};
