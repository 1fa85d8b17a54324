#pragma once

// A MIDI world inside the process: no operating system involved. Tests plug
// simulated devices into it through the "external" calls below, which may
// be made from any thread; everything else follows MidiServices.

#include "midi/RegistryMidiServices.h"

#include <memory>

class InProcessMidiServices final : public RegistryMidiServices
{
public:
    // Runs on the receive thread for every packet sent to the destination.
    using DestinationSink = std::function<void(const MIDIPacket &packet)>;

    InProcessMidiServices();
    ~InProcessMidiServices() override;

    MidiBackendKind kind() const override { return MidiBackendKind::InProcess; }

    MIDIClientRef clientCreate(const QString &name, MIDINotifyProc notifyProc) override;
    bool clientDispose(MIDIClientRef client) override;
    MIDIPortRef
    inputPortCreate(MIDIClientRef client, const QString &name, MIDIReadProc readProc) override;
    MIDIPortRef outputPortCreate(MIDIClientRef client, const QString &name) override;
    bool portConnectSource(MIDIPortRef inputPort,
                           MIDIEndpointRef source,
                           quintptr connectionRef) override;
    bool portDisconnectSource(MIDIPortRef inputPort, MIDIEndpointRef source) override;
    bool send(MIDIPortRef outputPort,
              MIDIEndpointRef destination,
              const MIDIPacketList &packets) override;
    bool received(MIDIEndpointRef virtualSource, const MIDIPacketList &packets) override;
    MIDIEndpointRef sourceCreate(MIDIClientRef client, const QString &name) override;
    bool endpointDispose(MIDIEndpointRef endpoint) override;
    bool portDispose(MIDIPortRef port) override;
    bool sendSysex(MIDISysexSendRequest *request) override;
    void shutdown() override;

    // --- The outside world (any thread) ---

    // Endpoints of another program or a device. Changes made before the GUI
    // thread next handles its events (one plug or unplug) are announced as
    // one burst: each object's added or removed notification, then one
    // set-up changed.
    MIDIEndpointRef addExternalSource(const QString &name);
    MIDIEndpointRef addExternalDestination(const QString &name, DestinationSink sink);
    // Unplugs the endpoint; a system-exclusive send to it fails as Unplugged.
    void removeExternalEndpoint(MIDIEndpointRef endpoint);
    // Bytes leaving an external source: split into one message per packet
    // (running status resolved, system-exclusive in fragments of at most 256
    // bytes) and delivered to every port connected to it, in order.
    void injectFromSource(MIDIEndpointRef source, const QByteArray &bytes);

    // --- The system-exclusive worker ---

    void setSysexChunkSize(int bytes);     // at most 256; 256 by default
    void setSysexBytesPerSecond(int rate); // 0 (default): as fast as possible
    // While stalled, no chunk leaves; a request times out after its timeoutMs.
    void setSysexStalled(bool stalled);
    // The next requests fail with WriteError once byte `byteIndex` would be
    // sent (bytes before it are delivered); -1 turns it off.
    void setSysexFailAtByte(int byteIndex);

    // Blocks the calling thread until the receive thread has nothing left
    // to deliver, including what deliveries queued in turn (tests only).
    void waitForDeliveries();

protected:
    const EndpointRegistry &endpointRegistry() const override;

private:
    struct Private;
    std::unique_ptr<Private> m_d;
};
