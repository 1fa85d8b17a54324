#pragma once

// The MIDI services on the ALSA sequencer. Without a sequencer (no sound
// devices) it says so once and offers an empty MIDI world.

#include "midi/RegistryMidiServices.h"

#include <memory>

class AlsaMidiServices final : public RegistryMidiServices
{
public:
    // MIDI's own wire rate: a device behind a serial link keeps up, and a
    // request can ask for less.
    static constexpr int kDefaultSysexBytesPerSecond = 3125;

    AlsaMidiServices();
    ~AlsaMidiServices() override;

    bool hasSequencer() const;

    MidiBackendKind kind() const override { return MidiBackendKind::Alsa; }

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

protected:
    const EndpointRegistry &endpointRegistry() const override;

private:
    struct Private;
    std::unique_ptr<Private> m_d;
};
