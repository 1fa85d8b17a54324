/*
 * Passes each call of the MIDI layer unchanged to another layer held by reference and returns its
 * result, so a subclass overrides only the calls a test watches or alters while every other call
 * behaves as the inner layer does. It keeps no state besides the reference, so the clients, ports
 * and endpoints the inner layer hands out are exactly what callers get back and later pass in
 * again.
 */
#pragma once

// A MIDI layer that hands every call to another one (the in-process world in
// the tests): a test overrides the calls it wants to watch or change.

#include "midi/MidiServices.h"

class ForwardingMidiServices : public MidiServices
{
public:
    // The inner layer is not copied or owned and must outlive this object.
    explicit ForwardingMidiServices(MidiServices &inner)
        : m_inner(inner)
    {}

    MidiBackendKind kind() const override { return m_inner.kind(); }
    MIDIClientRef clientCreate(const QString &name, MIDINotifyProc notifyProc) override
    {
        // The notify callback is taken by value and moved on, so the inner layer ends up holding
        // the callback the caller passed.
        return m_inner.clientCreate(name, std::move(notifyProc));
    }
    bool clientDispose(MIDIClientRef client) override { return m_inner.clientDispose(client); }
    MIDIPortRef
    inputPortCreate(MIDIClientRef client, const QString &name, MIDIReadProc readProc) override
    {
        // As in clientCreate, the read callback is moved into the inner layer, which is the one
        // that later invokes it on delivery.
        return m_inner.inputPortCreate(client, name, std::move(readProc));
    }
    MIDIPortRef outputPortCreate(MIDIClientRef client, const QString &name) override
    {
        return m_inner.outputPortCreate(client, name);
    }
    bool portConnectSource(MIDIPortRef port, MIDIEndpointRef source, quintptr ref) override
    {
        return m_inner.portConnectSource(port, source, ref);
    }
    bool portDisconnectSource(MIDIPortRef port, MIDIEndpointRef source) override
    {
        return m_inner.portDisconnectSource(port, source);
    }
    int numberOfSources() const override { return m_inner.numberOfSources(); }
    MIDIEndpointRef source(int index) const override { return m_inner.source(index); }
    int numberOfDestinations() const override { return m_inner.numberOfDestinations(); }
    MIDIEndpointRef destination(int index) const override { return m_inner.destination(index); }
    QString displayName(MIDIEndpointRef endpoint) const override
    {
        return m_inner.displayName(endpoint);
    }
    bool send(MIDIPortRef port, MIDIEndpointRef destination, const MIDIPacketList &packets) override
    {
        return m_inner.send(port, destination, packets);
    }
    // Forwarded as well, so a subclass can see or change what the inner layer reports as received
    // from a source.
    bool received(MIDIEndpointRef source, const MIDIPacketList &packets) override
    {
        return m_inner.received(source, packets);
    }
    MIDIEndpointRef sourceCreate(MIDIClientRef client, const QString &name) override
    {
        return m_inner.sourceCreate(client, name);
    }
    bool endpointDispose(MIDIEndpointRef endpoint) override
    {
        return m_inner.endpointDispose(endpoint);
    }
    bool portDispose(MIDIPortRef port) override { return m_inner.portDispose(port); }
    bool sendSysex(MIDISysexSendRequest *request) override { return m_inner.sendSysex(request); }
    // Shutdown also goes to the inner layer, which ends it for everything created through this
    // object.
    void shutdown() override { m_inner.shutdown(); }

private:
    MidiServices &m_inner;
};
