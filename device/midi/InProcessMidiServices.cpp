#include "device/midi/InProcessMidiServices.h"

// Placeholder so the interface can be used while the world is built.
struct InProcessMidiServices::Private
{
};

InProcessMidiServices::InProcessMidiServices() : d(std::make_unique<Private>()) {}
InProcessMidiServices::~InProcessMidiServices() = default;
MIDIClientRef InProcessMidiServices::clientCreate(const QString &, MIDINotifyProc) { return 0; }
MIDIPortRef InProcessMidiServices::inputPortCreate(MIDIClientRef, const QString &, MIDIReadProc)
{
    return 0;
}
MIDIPortRef InProcessMidiServices::outputPortCreate(MIDIClientRef, const QString &) { return 0; }
bool InProcessMidiServices::portConnectSource(MIDIPortRef, MIDIEndpointRef, quintptr)
{
    return false;
}
bool InProcessMidiServices::portDisconnectSource(MIDIPortRef, MIDIEndpointRef) { return false; }
int InProcessMidiServices::numberOfSources() const { return 0; }
MIDIEndpointRef InProcessMidiServices::source(int) const { return 0; }
int InProcessMidiServices::numberOfDestinations() const { return 0; }
MIDIEndpointRef InProcessMidiServices::destination(int) const { return 0; }
QString InProcessMidiServices::displayName(MIDIEndpointRef) const { return {}; }
bool InProcessMidiServices::send(MIDIPortRef, MIDIEndpointRef, const MIDIPacketList &)
{
    return false;
}
bool InProcessMidiServices::received(MIDIEndpointRef, const MIDIPacketList &) { return false; }
MIDIEndpointRef InProcessMidiServices::sourceCreate(MIDIClientRef, const QString &) { return 0; }
bool InProcessMidiServices::endpointDispose(MIDIEndpointRef) { return false; }
bool InProcessMidiServices::portDispose(MIDIPortRef) { return false; }
bool InProcessMidiServices::sendSysex(MIDISysexSendRequest *request)
{
    request->status = MIDISysexStatus::Unplugged;
    request->complete = true;
    return false;
}
void InProcessMidiServices::shutdown() {}
MIDIEndpointRef InProcessMidiServices::addExternalSource(const QString &) { return 0; }
MIDIEndpointRef InProcessMidiServices::addExternalDestination(const QString &, DestinationSink)
{
    return 0;
}
void InProcessMidiServices::removeExternalEndpoint(MIDIEndpointRef) {}
void InProcessMidiServices::injectFromSource(MIDIEndpointRef, const QByteArray &) {}
void InProcessMidiServices::setSysexChunkSize(int) {}
void InProcessMidiServices::setSysexBytesPerSecond(int) {}
void InProcessMidiServices::setSysexStalled(bool) {}
void InProcessMidiServices::setSysexFailAtByte(int) {}
void InProcessMidiServices::waitForDeliveries() {}
