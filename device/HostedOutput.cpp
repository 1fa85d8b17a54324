/*
 * Routes the hosted engine's packets to MIDI endpoints. They come in either by port name through
 * hosted_slotSendPacket or from the formatter's sink with a route already resolved. Both paths
 * drop oversized packets and turn the port into a target. sendTo hands the target to the packet
 * lists, which gather packets while a hold stands and otherwise pass them straight on. Every list
 * leaves through sendPacketList, either to the virtual share source or through the link's output
 * port. connectHostedOutput keeps m_ports in step with the device link.
 */
#include "device/HostedOutput.h"

#include "core/GuiThread.h"
#include "core/SystemNames.h"
#include "device/MidiDeviceManager.h"

#include <QThread>

namespace {

// A packet list with room for 256 bytes holds at most this much data in one
// packet; the device is sent no longer hosted packet.
constexpr int kMaxHostedPacketData = 242;

// Matches by contents, not the exact name: any name holding the device name and a '1' anywhere
// counts.
bool isDevicePort1(const QString &name)
{
    return name.contains(trevasko::kDeviceName) && name.contains(QLatin1Char('1'));
}

} // namespace

HostedOutput::HostedOutput(MidiServices &midi, QObject *parent)
    : QObject(parent)
    , m_services(midi)
    , m_outgoing([this](const HostedPacketLists::Target &target, const MIDIPacketList &packets) {
        // The packet lists hand every list, held or immediate, to this one exit.
        sendPacketList(target, packets);
    })
{
    // A child, so that it follows this object to another thread.
    m_formatter.setParent(this);
    // A plain call per packet: the engine sends tens of thousands a second.
    m_formatter.setPacketSink([this](const MidiPortRef &port, const MIDIPacket &packet) {
        sendResolved(port, packet);
    });
    // The formatter's rows resolve their port texts by the same rule as sends by name, against the
    // same m_ports.
    m_formatter.ports().setResolve([this](const QString &port) { return resolvePort(port); });
}

void HostedOutput::hosted_slotSetPorts(const HostedPorts &ports)
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    // Marked received before m_ports copies the struct, so the copy reads what the link wrote
    // before sending it.
    ports.handOff.received();
    m_ports = ports;
    // Every row's kept route is now stale; sendResolved sees this through isCurrent and resolves
    // by text.
    m_formatter.ports().endpointsChanged();
}

void HostedOutput::hosted_slotSendPacket(const QString &port, const MIDIPacket &packet)
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    // A packet with 243 data bytes or more is dropped whole, never split.
    if (packet.length > kMaxHostedPacketData)
        return;
    sendTo(resolvePort(port), packet);
}

void HostedOutput::sendResolved(const MidiPortRef &port, const MIDIPacket &packet)
{
    if (packet.length > kMaxHostedPacketData)
        return;
    const MidiPortDirectory &ports = m_formatter.ports();
    // A stale or unresolved route falls back to resolving the port text against the current ports.
    sendTo(ports.isCurrent(port.id) ? port.id.target : resolvePort(port.text), packet);
}

void HostedOutput::sendTo(const HostedPacketLists::Target &target, const MIDIPacket &packet)
{
    // An endpoint of 0 means no port answered; the packet is dropped.
    if (!target.endpoint)
        return;
    // An event loop run inside the frame (a wait) would hold this packet
    // for as long as it runs.
    if (m_outgoing.isHolding() && thread()->loopLevel() != m_holdLoopLevel) {
        m_outgoing.sendHeld();
        sendPacketList(target, MIDIPacketList{packet});
        return;
    }
    m_outgoing.add(target, packet);
}

HostedPacketLists::Target HostedOutput::resolvePort(const QString &port) const
{
    if (port == trevasko::kShareName)
        return {true, m_ports.shareSource};
    if (isDevicePort1(port))
        return {false, m_ports.deviceDestination};
    // An unknown name gives endpoint 0, which sendTo drops.
    return {false, m_ports.destinations.value(port, 0)};
}

void HostedOutput::hosted_slotHoldPackets()
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    // Only the outermost hold records its loop level; nested holds leave it as it is.
    if (!m_outgoing.isHolding())
        m_holdLoopLevel = thread()->loopLevel();
    m_outgoing.hold();
}

void HostedOutput::hosted_slotReleasePackets()
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    // A release without a hold is ignored by the packet lists; the last release sends what is
    // held.
    m_outgoing.release();
}

void HostedOutput::hosted_slotSendHeld()
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    m_outgoing.sendHeld();
}

void HostedOutput::sendPacketList(const HostedPacketLists::Target &target,
                                  const MIDIPacketList &packets)
{
    // For the share source, the packets are delivered as if the virtual source had received them;
    // a destination gets them through the link's output port.
    if (target.virtualSource)
        m_services.received(target.endpoint, packets);
    else
        m_services.send(m_ports.outPort, target.endpoint, packets);
}

void connectHostedOutput(MidiDeviceManager &device, HostedOutput &output)
{
    Q_ASSERT(trevasko::onOwnThread(&device));
    QObject::connect(&device, &MidiDeviceManager::hosted_signalPortsChanged, &output,
                     &HostedOutput::hosted_slotSetPorts);
    QObject::connect(&device, &MidiDeviceManager::hosted_signalSysExStarts, &output,
                     &HostedOutput::hosted_slotSendHeld);
    // The ports are copied now, so the output has them at once rather than waiting for the next
    // change; the call is queued when the output lives on another thread.
    QMetaObject::invokeMethod(&output, [&output, ports = device.hostedPorts()] {
        output.hosted_slotSetPorts(ports);
    });
}
