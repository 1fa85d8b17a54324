#pragma once

#include "core/SystemNames.h"
#include "device/DeviceCommandQueue.h"
#include "device/HostedOutput.h"
#include "device/SysExAssembler.h"
#include "midi/MidiServices.h"
#include "midi/MidiTypes.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>

#include <atomic>

class EngineTimer;
class TimerService;
struct EngineServices;

// The system's single link to MIDI: owns the client and ports, finds the
// device by its endpoints' names, follows plugging and unplugging, builds the
// port menus, sends the firmware query on every connection, paces the fixed
// command messages, sends system-exclusive messages one at a time, tells the
// hosted output (HostedOutput, beside the engine) which endpoints its port
// names reach, and in hosted mode hands the device's stream to the sensor
// parser.
//
// Threads: everything runs on the GUI thread except the two read callbacks,
// which run on the MIDI receive thread and touch only the receive assembly,
// the atomic flags and the external-source name table (locked). The signals
// that carry a packet pointer must be connected directly: the packet lives
// only as long as the callback. A system-exclusive send's nested wait runs
// here, never on the engine thread; the hosted output sends from its own
// thread through the same client.
class MidiDeviceManager : public QObject
{
    Q_OBJECT
public:
    // The MIDI services and the engine's services must outlive the manager.
    MidiDeviceManager(MidiServices &midi,
                      const EngineServices &services,
                      QObject *parent = nullptr);
    ~MidiDeviceManager() override;

    // The index of the first source (destination) whose display name holds
    // "TRCOM" and "1", or -1. getDestination also keeps that destination in
    // deviceDestination, and clears it when there is none.
    int getSource();
    int getDestination();
    QString getDisplayName(MIDIEndpointRef endpoint) const;

    // Connects the device's port-1 source and sends the firmware query;
    // false (after signalConnected(false)) when the device is absent.
    bool connectSource();
    // Until connectSource() is next called, a device that appears is not
    // listened to: the program holds it back while it has no preset yet.
    void holdListening() { m_listeningHeld = true; }

    QString mode() const { return m_mode; }
    bool isHosted() const { return m_hosted.load(); }
    MIDIEndpointRef deviceDestination() const { return m_deviceDestination; }
    MIDIEndpointRef shareSource() const { return m_shareSource; }
    MIDIPortRef externalInPort() const { return m_externalInPort; }
    DeviceMenuMap destinationMap() const { return m_destinationMap; }
    DeviceMenuMap inputSourceMap() const { return m_inputSourceMap; }
    QString calibrationState() const { return m_commandQueue->calibrationState(); }
    // Longest a send the MIDI layer has may go without any sign from it (a
    // chunk of any send leaving, or any send completing); a send waiting for
    // its turn starts counting when the layer takes it. The layer itself
    // gives a send up after 10 s without a chunk leaving.
    static constexpr int kSysExSilenceLimitMs = 15000;
    // A system-exclusive send is in flight or waiting for its turn.
    bool isSysExBusy() const { return m_sysExInFlight || !m_sysExWaiting.isEmpty(); }
    int pendingCommandCount() const { return m_commandQueue->pendingCount(); }
    // The endpoints the hosted output's port names reach now.
    HostedPorts hostedPorts() const;
    // Closes the input ports: no read callback runs again, so the sensor
    // parser and the input lines it calls may go. For the end, before the
    // engine is let go and destroyed; the output port stays for its
    // note-offs.
    void stopListening();

public slots:
    void hosted_slotRepopulateMidiSourceDests();
    void hosted_slotConnectExternalMidiInputSources();
    void slotSetMode(const QString &m);

    // Receive path (the first two run on the receive thread).
    void slotProcessSysEx(const QByteArray &sysExMessageByteArray);
    void hosted_slotParsePacket(const MIDIPacket *packet);
    void hosted_slotParseMidiInputPacket(const MIDIPacket *packet, const QString &deviceName);

    // Command queue.
    void slotHostedOnOff(bool onOff);
    void slotTetherOnOffInStandalone(bool onOff);
    void slotBackLightOnOff(bool onOff);
    void slotSceneChangeOnOff(bool onOff);
    void slotDrainSysexFIFO();

    // Sends one system-exclusive message to the device's port 1 and returns
    // once it has completed, processing events meanwhile; true when every
    // byte left. Sends asked for meanwhile wait their turn, in order. The
    // bytes are copied. A send that hears nothing from the MIDI layer for
    // kSysExSilenceLimitMs once the layer has it gives up and fails.
    bool slotSendSysEx(const QString &messageID,
                       const unsigned char *bytes,
                       int len,
                       const QString &destinationName);

signals:
    void signalConnected(bool connected);
    void hosted_signalPopulateDeviceMenus(const QMap<QString, MIDIEndpointRef> &destinations);
    void hosted_signalMidiInputSourceMenus(const QMap<QString, MIDIEndpointRef> &sources);
    void hosted_signalParsePacket(const MIDIPacket *packet);
    void hosted_signalParseMidiInputPacket(const MIDIPacket *packet, const QString &deviceName);
    // An endpoint a port text may resolve to changed (the device's
    // destination, the share source, the destination menu).
    void hosted_signalPortsChanged(const HostedPorts &ports);
    // A system-exclusive send is about to start: what the engine sent
    // before goes first (on one thread; across threads there is no before,
    // and what the engine sends meanwhile follows the message whole, as the
    // MIDI services hold it until the message is sent).
    void hosted_signalSysExStarts();
    void signalProcessFwQueryReply(const QByteArray &reply);
    void signalFwBytesLeft(int bytesLeft);
    // An "update firmware" send that did not complete (unplugged, write
    // error, time-out, or no device): no final 0 is reported then.
    void signalFwTransferFailed();
    void signalStartStandaloneCalibration();
    void signalStopStandaloneCalibration();

private:
    struct PendingSysEx;

    void createAppMidiClient();
    void midiSystemChanged(const MIDINotification &notification);
    void rebuildMenusAndExternalConnections();
    void incomingMidi(const MIDIPacketList &packets);
    void midiInputIncomingMidi(const MIDIPacketList &packets, quintptr connectionRef);
    void sendCommand(const DeviceCommand &command);
    // An endpoint a port text may resolve to changed: the hosted output
    // hears the new ones.
    void portsChanged();

    void startNextSysEx();
    void sysExComplete(MIDISysexSendRequest *request);
    void sysExProgress(MIDISysexSendRequest *request);
    void reportBytesLeft(PendingSysEx *call, qint64 left);
    // The silence limit has run out: the send is left with the layer to
    // complete and free, and the next one starts.
    void giveUpSysEx(PendingSysEx *call);
    // Any progress or completion restarts every running silence limit.
    void noteSysExActivity();

    MidiServices &m_services;
    // The clock of the sends' silence limit.
    TimerService &m_timers;

    DeviceCommandQueue *m_commandQueue = nullptr;
    QString m_mode = trevasko::kStandaloneMode;
    std::atomic<bool> m_hosted{false};
    MIDIClientRef m_midiClient = 0;
    MIDIPortRef m_deviceInPort = 0;
    MIDIPortRef m_outPort = 0;
    MIDIEndpointRef m_shareSource = 0;
    MIDIPortRef m_externalInPort = 0;
    MIDIEndpointRef m_deviceDestination = 0;
    SysExAssembler m_assembler; // receive thread only
    std::atomic<bool> m_queryReplySeen{false};
    // See holdListening().
    bool m_listeningHeld = false;
    // The device source connectSource() last connected and asked, until its
    // removal is heard.
    MIDIEndpointRef m_connectedSource = 0;
    DeviceMenuMap m_destinationMap;
    DeviceMenuMap m_inputSourceMap;

    // Display names of the external sources, by endpoint: the receive thread
    // names each packet's source from here.
    mutable QMutex m_externalNamesMutex;
    QHash<MIDIEndpointRef, QString> m_externalNames;

    QList<PendingSysEx *> m_sysExWaiting;
    PendingSysEx *m_sysExInFlight = nullptr;
    // The silence limits that run: those of the sends the layer has.
    QList<EngineTimer *> m_sysExWatchdogs;
    // The destination names whose absence was said since the device was
    // last found.
    QSet<QString> m_missingDestinationsSaid;
};
