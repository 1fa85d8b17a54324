#pragma once

#include "core/ThreadSanitizer.h"
#include "device/HostedPacketLists.h"
#include "hosted/MidiFormatOutput.h"
#include "midi/MidiServices.h"
#include "midi/MidiTypes.h"

#include <QMetaType>
#include <QObject>
#include <QString>

class MidiDeviceManager;

// The endpoints a hosted port text resolves to, as the device link finds
// them: the link's output port, its virtual share source, the device's
// port 1 and the destination menu's endpoints by name. An endpoint of 0
// sends nothing.
struct HostedPorts
{
    MIDIPortRef outPort = 0;
    MIDIEndpointRef shareSource = 0;
    MIDIEndpointRef deviceDestination = 0;
    DeviceMenuMap destinations;
    // Last: the output reads a copy the link sent after handOff.received().
    ThreadSanitizer::HandOff handOff;
};
Q_DECLARE_METATYPE(HostedPorts)

// The hosted engine's MIDI output, beside the engine on its thread: the
// formatter the modlines send to, the packet lists by port that gather what
// one drain of the sensor hop sends, and the sends through the MIDI
// services from this thread. It knows the ports only as the device link
// tells it (hosted_slotSetPorts, queued when the link lives on another
// thread); until then, and for a port no endpoint answers to, it sends
// nothing.
//
// Threads: every slot and the formatter run on the thread this object
// lives on (the engine thread in the program). The MIDI services' send()
// and received() are safe to call from here while the GUI thread uses the
// same client for system-exclusive sends and commands (MidiServices says
// which locks they take, in which order).
class HostedOutput : public QObject
{
    Q_OBJECT
public:
    // The MIDI services must outlive the output.
    explicit HostedOutput(MidiServices &midi, QObject *parent = nullptr);

    // The modlines' MIDI requests go to its slots or its resolved calls;
    // its packets leave through this object.
    MidiFormatOutput *formatter() { return &m_formatter; }
    const HostedPorts &ports() const { return m_ports; }
    int heldCount() const { return m_outgoing.heldCount(); }

public slots:
    // The endpoints changed: every row resolves its port again, once, with
    // its next packet.
    void hosted_slotSetPorts(const HostedPorts &ports);
    // Hosted send by port name, resolved as it comes (the display sink's
    // few packets a millisecond at most).
    void hosted_slotSendPacket(const QString &port, const MIDIPacket &packet);
    // Between these two, hosted packets are held and then go to each port
    // as one packet list, in the order they were sent: the sensor hop
    // frames each drain with them (direct connections, on this thread).
    // Holds nest. A send from an event loop run inside the frame first lets
    // everything held go.
    void hosted_slotHoldPackets();
    void hosted_slotReleasePackets();
    // Lets everything held go now: a system-exclusive send on the same
    // thread follows what the engine sent before it. Across threads (the
    // device link on the GUI thread) this arrives queued, so a drain's held
    // packets may leave after the message has begun; the MIDI services never
    // split a system-exclusive message with them, though: while one is in
    // flight to a destination, ordinary messages to it are held and sent
    // right after it (SysexSender), so they follow the message whole.
    void hosted_slotSendHeld();

private:
    void sendPacketList(const HostedPacketLists::Target &target, const MIDIPacketList &packets);
    // The formatter's packets: the row resolved the port in the formatter's
    // port directory, unless the packet came by a port text alone.
    void sendResolved(const MidiPortRef &port, const MIDIPacket &packet);
    void sendTo(const HostedPacketLists::Target &target, const MIDIPacket &packet);
    // Where a hosted packet for port goes by the current ports.
    HostedPacketLists::Target resolvePort(const QString &port) const;

    MidiServices &m_services;
    HostedPorts m_ports;
    MidiFormatOutput m_formatter;
    HostedPacketLists m_outgoing;
    // The event loop depth the outermost hold began in.
    int m_holdLoopLevel = 0;
};

// Has the output follow the device link's ports, and let what it holds go
// before each system-exclusive send the link starts: automatic connections,
// direct on one thread and queued across threads. Call it on the link's
// thread; the link's current ports reach the output the same way.
void connectHostedOutput(MidiDeviceManager &device, HostedOutput &output);
