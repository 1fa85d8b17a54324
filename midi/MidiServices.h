#pragma once

// The MIDI services the device manager talks to: a client with set-up
// notifications, input and output ports, enumeration of sources and
// destinations, sends, a virtual source and asynchronous system-exclusive
// sends. Two backends implement it: the ALSA sequencer (the application) and
// an in-process world (tests, and selectable by environment).
//
// Threads, for every backend:
// - Call every operation from the GUI thread (the thread that created the
//   services object), except where an operation says otherwise: send() and
//   received() may also be called from one other thread (the engine
//   thread's hosted output) while the GUI thread uses the same client.
// - Notification callbacks run on the GUI thread from the event loop, never
//   inside a layer call, in the order the changes happened. By the time a
//   notification is handled, enumeration already shows the change, and the
//   display name of a removed endpoint can still be read.
// - Read callbacks run on one receive thread, in arrival order. Each packet
//   holds one channel message with its status byte (no running status) or a
//   fragment of at most 256 bytes of a system-exclusive message.
// - After shutdown() (also run by the destructor) no callback runs.

#include "midi/MidiTypes.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>

using MIDIClientRef = quint32;

enum class MIDINotificationMessageID : int {
    SetupChanged = 1,
    ObjectAdded = 2,
    ObjectRemoved = 3,
};

enum class MIDIObjectType : int {
    Other = 0,
    Source = 2,
    Destination = 3,
};

struct MIDINotification
{
    MIDINotificationMessageID messageID = MIDINotificationMessageID::SetupChanged;
    // Set for ObjectAdded and ObjectRemoved only.
    MIDIEndpointRef child = 0;
    MIDIObjectType childType = MIDIObjectType::Other;
};

Q_DECLARE_METATYPE(MIDINotification)

// Runs on the GUI thread.
using MIDINotifyProc = std::function<void(const MIDINotification &notification)>;
// Runs on the receive thread. connectionRef is the value given when the
// source was connected to the port; the list is valid only during the call.
using MIDIReadProc = std::function<void(const MIDIPacketList &packets, quintptr connectionRef)>;

enum class MIDISysexStatus : int {
    Pending = 0,
    Done,       // every byte was handed to the destination
    Unplugged,  // the destination disappeared (or never existed)
    WriteError, // the backend could not write a chunk
    TimedOut,   // no byte could be sent for timeoutMs
    Cancelled,  // the services were shut down first
};

struct MIDISysexSendRequest;
// Runs on the GUI thread right after the completion flag was set.
using MIDICompletionProc = std::function<void(MIDISysexSendRequest *request)>;
// Optional; runs on the GUI thread after bytesToSend was lowered.
using MIDIProgressProc = std::function<void(MIDISysexSendRequest *request)>;

// An asynchronous system-exclusive send. The caller owns the request and the
// data; both must stay valid until `complete` is set. The layer sets
// `complete` on the GUI thread (so a caller that only looks at it from the
// GUI thread sees bytesToSend and status final), then calls completionProc,
// and never touches the request afterwards. Every request completes, with an
// error status when it cannot be finished, so no waiter hangs.
struct MIDISysexSendRequest
{
    MIDIEndpointRef destination = 0;
    const quint8 *data = nullptr;
    // Bytes still to send: set it to the data length before sending; the
    // layer lowers it as chunks leave (0 when done).
    std::atomic<quint32> bytesToSend{0};
    std::atomic<bool> complete{false};
    std::atomic<MIDISysexStatus> status{MIDISysexStatus::Pending};
    // Upper bound of the send rate; 0 leaves the backend's own rate. A slower
    // rate than the backend's always wins, so a device can be spared.
    int bytesPerSecond = 0;
    // The request fails with TimedOut when no byte could be sent this long.
    int timeoutMs = 10000;
    MIDICompletionProc completionProc;
    void *completionRefCon = nullptr;
    MIDIProgressProc progressProc;

    MIDISysexSendRequest() = default;
    MIDISysexSendRequest(const MIDISysexSendRequest &) = delete;
    MIDISysexSendRequest &operator=(const MIDISysexSendRequest &) = delete;

    bool succeeded() const { return complete && status == MIDISysexStatus::Done; }
};

enum class MidiBackendKind {
    Alsa,
    InProcess,
};

class MidiServices
{
public:
    static constexpr int kMaxSysexChunk = 256;

    virtual ~MidiServices() = default;

    virtual MidiBackendKind kind() const = 0;

    // Handles are 0 when the backend cannot make the object; every operation
    // accepts 0 or a stale handle and then does nothing.
    // Every client's notification procedure (none when empty) hears each
    // change, on the GUI thread.
    virtual MIDIClientRef clientCreate(const QString &name, MIDINotifyProc notifyProc) = 0;
    // The client's notification procedure does not run again once this
    // returns, not even for a change already announced, and no port or
    // source is made on it any more; those made before stay until disposed.
    virtual bool clientDispose(MIDIClientRef client) = 0;
    virtual MIDIPortRef
    inputPortCreate(MIDIClientRef client, const QString &name, MIDIReadProc readProc) = 0;
    virtual MIDIPortRef outputPortCreate(MIDIClientRef client, const QString &name) = 0;
    // Connecting a source already connected to the port only replaces its
    // connection reference: packets are never delivered twice.
    virtual bool
    portConnectSource(MIDIPortRef inputPort, MIDIEndpointRef source, quintptr connectionRef) = 0;
    virtual bool portDisconnectSource(MIDIPortRef inputPort, MIDIEndpointRef source) = 0;

    virtual int numberOfSources() const = 0;
    virtual MIDIEndpointRef source(int index) const = 0; // 0 when out of range
    virtual int numberOfDestinations() const = 0;
    virtual MIDIEndpointRef destination(int index) const = 0;
    // Empty for an unknown handle; still readable after the endpoint left.
    virtual QString displayName(MIDIEndpointRef endpoint) const = 0;

    // Delivers the packets to the destination, in order, after any
    // system-exclusive send in flight to it has ended.
    //
    // send() and received() are safe from the engine thread. They look the
    // port up under the backend's map lock (shared) and let it go, then take,
    // in this order and each only for the hand-over: the system-exclusive
    // sender's lock (send() only, which holds an ordinary message while a
    // system-exclusive send to its destination is in flight), the map lock
    // again, shared (the ALSA destination's address), the delivery lock (the
    // in-process queue's, or the ALSA sequencer's) and, innermost, the
    // endpoint registry's. Every path of the layer takes them in that order
    // (the sender's worker too; none takes the sender's lock under the map
    // lock), so no wait closes a circle, and nothing in them waits for the
    // GUI thread.
    virtual bool
    send(MIDIPortRef outputPort, MIDIEndpointRef destination, const MIDIPacketList &packets) = 0;
    // Every port connected to our virtual source receives the packets.
    virtual bool received(MIDIEndpointRef virtualSource, const MIDIPacketList &packets) = 0;
    // A source other programs can read; notified like any other source.
    virtual MIDIEndpointRef sourceCreate(MIDIClientRef client, const QString &name) = 0;
    // Removes our virtual source. What it was given before (received) still
    // reaches every port connected to it, in order; nothing given after.
    virtual bool endpointDispose(MIDIEndpointRef endpoint) = 0;
    // After it returns, the port's read callback does not run again.
    virtual bool portDispose(MIDIPortRef port) = 0;

    // Starts the request in the background; requests are served one at a
    // time in the order given. Returns false when the request completes at
    // once (bad destination, shut down); `complete` is then already set and
    // completionProc is not called.
    virtual bool sendSysex(MIDISysexSendRequest *request) = 0;

    // Stops and joins the layer's threads and drops pending notifications;
    // requests not yet complete end as Cancelled, and every request not yet
    // reported complete has its completion procedure run before this
    // returns (none runs after). Call it from the GUI thread.
    virtual void shutdown() = 0;
};

// The backend named by TREVASKO_MIDI_BACKEND ("alsa" or "inprocess"),
// ALSA when unset or unknown.
MidiBackendKind selectedMidiBackend();
std::unique_ptr<MidiServices> createMidiServices(MidiBackendKind kind);
inline std::unique_ptr<MidiServices> createMidiServices()
{
    return createMidiServices(selectedMidiBackend());
}
