#include "device/MidiDeviceManager.h"

#include "core/EngineServices.h"
#include "core/GuiThread.h"
#include "core/SystemNames.h"
#include "core/TimerService.h"
#include "device/DeviceLog.h"
#include "device/InputSourceNames.h"
#include "sysex/SysExCommands.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEventLoop>
#include <QMutexLocker>
#include <QPointer>
#include <QThread>

namespace {

using trevasko::kDeviceName;
using trevasko::kExpanderName;
using trevasko::kShareName;

const QString kPort1Digit = QStringLiteral("1");
const QString kDevicePort1 = trevasko::kDevicePort1Name;
const QString kDevicePort2 = trevasko::kDevicePort2Name;
const QString kFirmwareMessageID = QStringLiteral("update firmware");

bool isDevicePort1(const QString &name)
{
    return name.contains(kDeviceName) && name.contains(kPort1Digit);
}

DeviceCommand command(const unsigned char *bytes)
{
    return {bytes, sysex::sysex_command_length(bytes)};
}

} // namespace

// One send, on the heap: a wait that gives up leaves it with the MIDI layer,
// which may still read its bytes (a copy of the caller's) and complete it.
struct MidiDeviceManager::PendingSysEx
{
    MIDISysexSendRequest request;
    QByteArray data;
    bool reportsProgress = false;
    qint64 lastReported = -1;
    // Both set while the call's wait runs; the silence limit runs only
    // while the layer has the send.
    QEventLoop *loop = nullptr;
    EngineTimer *watchdog = nullptr;
    bool gaveUp = false;
    // Given up on while the layer held it: once its wait has ended too, its
    // completion only frees it.
    bool abandoned = false;
};

MidiDeviceManager::MidiDeviceManager(MidiServices &midi,
                                     const EngineServices &services,
                                     QObject *parent)
    : QObject(parent)
    , m_services(midi)
    , m_timers(*services.time)
{
    m_commandQueue = new DeviceCommandQueue([this](const DeviceCommand &c) { sendCommand(c); },
                                            [this] { return isSysExBusy(); }, services, this);
    connect(m_commandQueue, &DeviceCommandQueue::signalStartStandaloneCalibration, this,
            &MidiDeviceManager::signalStartStandaloneCalibration);
    connect(m_commandQueue, &DeviceCommandQueue::signalStopStandaloneCalibration, this,
            &MidiDeviceManager::signalStopStandaloneCalibration);
    createAppMidiClient();
}

MidiDeviceManager::~MidiDeviceManager()
{
    // The read callbacks run on the receive thread and call into this
    // object: once the ports are gone, none runs again.
    stopListening();
    m_services.endpointDispose(m_shareSource);
    m_services.portDispose(m_outPort);
    m_services.clientDispose(m_midiClient);
    // A send given up on is freed by its completion, which the layer runs
    // for every send it holds, at the latest when it shuts down.
}

void MidiDeviceManager::stopListening()
{
    m_services.portDispose(m_deviceInPort);
    m_deviceInPort = 0;
    m_services.portDispose(m_externalInPort);
    m_externalInPort = 0;
}

HostedPorts MidiDeviceManager::hostedPorts() const
{
    return {m_outPort, m_shareSource, m_deviceDestination, m_destinationMap, {}};
}

void MidiDeviceManager::createAppMidiClient()
{
    QPointer<MidiDeviceManager> self(this);
    m_midiClient = m_services.clientCreate(QStringLiteral("Trevasko MIDI Client"),
                                           [self](const MIDINotification &notification) {
                                               if (self)
                                                   self->midiSystemChanged(notification);
                                           });
    m_deviceInPort = m_services.inputPortCreate(
        m_midiClient, QStringLiteral("Trevasko MIDI Client In Port"),
        [this](const MIDIPacketList &packets, quintptr) { incomingMidi(packets); });
    m_outPort =
        m_services.outputPortCreate(m_midiClient, QStringLiteral("Trevasko MIDI Client Out Port"));
}

QString MidiDeviceManager::getDisplayName(MIDIEndpointRef endpoint) const
{
    return m_services.displayName(endpoint);
}

int MidiDeviceManager::getSource()
{
    const int count = m_services.numberOfSources();
    for (int i = 0; i < count; ++i) {
        if (isDevicePort1(getDisplayName(m_services.source(i))))
            return i;
    }
    return -1;
}

int MidiDeviceManager::getDestination()
{
    const int count = m_services.numberOfDestinations();
    for (int i = 0; i < count; ++i) {
        const MIDIEndpointRef endpoint = m_services.destination(i);
        if (isDevicePort1(getDisplayName(endpoint))) {
            m_deviceDestination = endpoint;
            portsChanged();
            return i;
        }
    }
    // No sends to an endpoint that has gone.
    m_deviceDestination = 0;
    portsChanged();
    return -1;
}

bool MidiDeviceManager::connectSource()
{
    m_listeningHeld = false;
    const int index = getSource();
    if (index < 0) {
        m_connectedSource = 0;
        emit signalConnected(false);
        return false;
    }
    const MIDIEndpointRef source = m_services.source(index);
    m_connectedSource = source;
    m_services.portConnectSource(m_deviceInPort, source, quintptr(source));
    m_queryReplySeen = false;
    slotSendSysEx(QStringLiteral("deviceQuery"), sysex::_fw_query_syx_trevasko,
                  sysex::kFirmwareQueryLength, kDevicePort1);
    return true;
}

void MidiDeviceManager::midiSystemChanged(const MIDINotification &notification)
{
    switch (notification.messageID) {
    case MIDINotificationMessageID::SetupChanged:
        rebuildMenusAndExternalConnections();
        return;
    case MIDINotificationMessageID::ObjectAdded:
    case MIDINotificationMessageID::ObjectRemoved:
        break;
    default:
        return;
    }

    const QString name = getDisplayName(notification.child);
    if (notification.childType == MIDIObjectType::Source) {
        // Notifications arrive after the fact: a source connected and asked
        // before its arrival was delivered (plugged in while the program was
        // busy) is not asked again.
        const bool added = notification.messageID == MIDINotificationMessageID::ObjectAdded;
        if (!added && notification.child == m_connectedSource)
            m_connectedSource = 0;
        if (isDevicePort1(name) && !m_listeningHeld &&
            !(added && notification.child == m_connectedSource))
            connectSource();
        if (!name.contains(kDeviceName))
            rebuildMenusAndExternalConnections();
    } else if (notification.childType == MIDIObjectType::Destination) {
        if (isDevicePort1(name))
            getDestination(); // hosted packets follow the device at once
        if (!name.contains(kDeviceName))
            rebuildMenusAndExternalConnections();
    }
}

void MidiDeviceManager::rebuildMenusAndExternalConnections()
{
    hosted_slotRepopulateMidiSourceDests();
    hosted_slotConnectExternalMidiInputSources();
}

void MidiDeviceManager::hosted_slotRepopulateMidiSourceDests()
{
    m_inputSourceMap.clear();
    const int sources = m_services.numberOfSources();
    for (int i = 0; i < sources; ++i) {
        const MIDIEndpointRef endpoint = m_services.source(i);
        const QString name = getDisplayName(endpoint);
        if (InputSourceNames::isDevicePort2(name))
            m_inputSourceMap.insert(kExpanderName, endpoint);
        else if (!name.contains(kDeviceName) && !name.contains(kShareName))
            m_inputSourceMap.insert(name, endpoint);
    }
    emit hosted_signalMidiInputSourceMenus(m_inputSourceMap);

    m_destinationMap.clear();
    m_destinationMap.insert(kShareName, 0);
    const int destinations = m_services.numberOfDestinations();
    for (int i = 0; i < destinations; ++i) {
        const MIDIEndpointRef endpoint = m_services.destination(i);
        const QString name = getDisplayName(endpoint);
        if (name.contains(kDevicePort1) || name.contains(kShareName))
            continue;
        if (name.contains(kDevicePort2))
            m_destinationMap.insert(kExpanderName, endpoint);
        else
            m_destinationMap.insert(name, endpoint);
    }
    portsChanged();
    emit hosted_signalPopulateDeviceMenus(m_destinationMap);
}

void MidiDeviceManager::hosted_slotConnectExternalMidiInputSources()
{
    if (!m_externalInPort)
        return; // standalone: there is no port to connect to
    const int count = m_services.numberOfSources();
    for (int i = 0; i < count; ++i) {
        const MIDIEndpointRef source = m_services.source(i);
        const QString name = getDisplayName(source);
        if (isDevicePort1(name))
            continue;
        {
            QMutexLocker lock(&m_externalNamesMutex);
            m_externalNames.insert(source, name);
        }
        // The reference is the endpoint itself: a packet is named by the
        // source that sent it, whatever the enumeration looks like later.
        m_services.portConnectSource(m_externalInPort, source, quintptr(source));
    }
}

void MidiDeviceManager::slotSetMode(const QString &m)
{
    m_mode = m;
    const bool hosted = m == trevasko::kHostedMode;
    m_hosted = hosted;
    if (hosted) {
        if (!m_shareSource) {
            m_shareSource = m_services.sourceCreate(m_midiClient, kShareName);
            portsChanged();
        }
        if (!m_externalInPort) {
            m_externalInPort = m_services.inputPortCreate(
                m_midiClient, QStringLiteral("Trevasko External MIDI In Port"),
                [this](const MIDIPacketList &packets, quintptr connectionRef) {
                    midiInputIncomingMidi(packets, connectionRef);
                });
        }
        slotHostedOnOff(true);
    } else {
        if (m_shareSource) {
            m_services.endpointDispose(m_shareSource);
            m_shareSource = 0;
            portsChanged();
        }
        if (m_externalInPort) {
            m_services.portDispose(m_externalInPort);
            m_externalInPort = 0;
        }
        slotHostedOnOff(false);
    }
}

// --- Receive path -------------------------------------------------------

void MidiDeviceManager::incomingMidi(const MIDIPacketList &packets)
{
    const bool hosted = m_hosted.load();
    for (const MIDIPacket &packet : packets) {
        m_assembler.feed(
            packet, hosted, [this](const QByteArray &message) { slotProcessSysEx(message); },
            [this](const MIDIPacket &other) { hosted_slotParsePacket(&other); });
    }
}

void MidiDeviceManager::slotProcessSysEx(const QByteArray &sysExMessageByteArray)
{
    if (sysExMessageByteArray.size() != sysex::kFirmwareReplyLength)
        return;
    const QByteArray marker(reinterpret_cast<const char *>(sysex::_fw_query_reply_header),
                            int(sizeof sysex::_fw_query_reply_header));
    if (sysExMessageByteArray.indexOf(marker) != sysex::kFirmwareReplyHeaderIndex)
        return;
    bool seen = false;
    if (!m_queryReplySeen.compare_exchange_strong(seen, true))
        return; // one reply per query
    emit signalProcessFwQueryReply(sysExMessageByteArray);
}

void MidiDeviceManager::hosted_slotParsePacket(const MIDIPacket *packet)
{
    emit hosted_signalParsePacket(packet);
}

void MidiDeviceManager::midiInputIncomingMidi(const MIDIPacketList &packets, quintptr connectionRef)
{
    QString name;
    {
        QMutexLocker lock(&m_externalNamesMutex);
        name = m_externalNames.value(MIDIEndpointRef(connectionRef));
    }
    for (const MIDIPacket &packet : packets)
        hosted_slotParseMidiInputPacket(&packet, name);
}

void MidiDeviceManager::hosted_slotParseMidiInputPacket(const MIDIPacket *packet,
                                                        const QString &deviceName)
{
    emit hosted_signalParseMidiInputPacket(packet, deviceName);
}

// --- Hosted ports ------------------------------------------------------

void MidiDeviceManager::portsChanged()
{
    emit hosted_signalPortsChanged(hostedPorts());
}

// --- Command queue ------------------------------------------------------

void MidiDeviceManager::slotHostedOnOff(bool onOff)
{
    if (onOff) {
        m_commandQueue->replaceWith(
            {command(sysex::_fw_scenechange_on_persist),
             command(sysex::_fw_nav_standalone_on_persist), command(sysex::_fw_tether_on),
             command(sysex::_fw_standalone_off), command(sysex::_fw_nav_standalone_off)});
    } else {
        m_commandQueue->replaceWith(
            {command(sysex::_fw_tether_off), command(sysex::_fw_standalone_on),
             command(sysex::_fw_nav_standalone_on_persist), command(sysex::_fw_nav_standalone_on)});
    }
}

void MidiDeviceManager::slotTetherOnOffInStandalone(bool onOff)
{
    if (onOff) {
        m_commandQueue->setCalibrationState(QStringLiteral("start"));
        m_commandQueue->replaceWith({command(sysex::_fw_tether_on),
                                     command(sysex::_fw_nav_tether_on),
                                     command(sysex::_fw_standalone_off)});
        emit signalStartStandaloneCalibration();
    } else {
        m_commandQueue->setCalibrationState(QStringLiteral("stop"));
        m_commandQueue->replaceWith({command(sysex::_fw_tether_off),
                                     command(sysex::_fw_nav_tether_off),
                                     command(sysex::_fw_standalone_on)});
    }
}

void MidiDeviceManager::slotBackLightOnOff(bool onOff)
{
    m_commandQueue->append(command(onOff ? sysex::_backlight_on : sysex::_backlight_off));
}

void MidiDeviceManager::slotSceneChangeOnOff(bool onOff)
{
    m_commandQueue->append(
        command(onOff ? sysex::_fw_scenechange_on_persist : sysex::_fw_scenechange_off_persist));
}

void MidiDeviceManager::slotDrainSysexFIFO()
{
    m_commandQueue->slotDrainSysexFIFO();
}

void MidiDeviceManager::sendCommand(const DeviceCommand &c)
{
    slotSendSysEx(QStringLiteral("message"), c.bytes, c.length, kDevicePort1);
}

// --- System-exclusive send ----------------------------------------------

bool MidiDeviceManager::slotSendSysEx(const QString &messageID,
                                      const unsigned char *bytes,
                                      int len,
                                      const QString &destinationName)
{
    // Its wait runs an event loop: never on the engine thread.
    TREVASKO_ASSERT_GUI_THREAD(this);
    const bool firmware = messageID == kFirmwareMessageID;
    // Every message goes to the device's port 1, whatever the name says.
    if (getDestination() < 0) {
        // Said once for each name while the device stays away, not for every
        // message queued meanwhile.
        if (!m_missingDestinationsSaid.contains(destinationName)) {
            m_missingDestinationsSaid.insert(destinationName);
            qCDebug(lcDevice).noquote()
                << QStringLiteral("WARNING: Send SysEx Matching Destination: \"%1\" NOT Found.")
                       .arg(destinationName);
        }
        if (firmware)
            emit signalFwTransferFailed();
        return false;
    }
    m_missingDestinationsSaid.clear();
    if (!bytes || len <= 0) {
        // An empty firmware image, say: there is nothing defined to send.
        qCWarning(lcDevice).noquote()
            << QStringLiteral("WARNING: Send SysEx \"%1\" has no bytes; not sent.").arg(messageID);
        if (firmware)
            emit signalFwTransferFailed();
        return false;
    }

    auto *call = new PendingSysEx;
    call->data = QByteArray(reinterpret_cast<const char *>(bytes), len);
    call->reportsProgress = firmware;
    call->request.destination = m_deviceDestination;
    call->request.data = reinterpret_cast<const quint8 *>(call->data.constData());
    call->request.bytesToSend = quint32(len);
    call->request.completionRefCon = call;
    // The layer may complete an abandoned send after this object has gone.
    const QPointer<MidiDeviceManager> self(this);
    call->request.completionProc = [self](MIDISysexSendRequest *r) {
        auto *done = static_cast<PendingSysEx *>(r->completionRefCon);
        if (done->abandoned && !done->loop) {
            if (self)
                self->noteSysExActivity();
            delete done;
            return;
        }
        if (self)
            self->sysExComplete(r);
    };
    // Every chunk that leaves is a sign of life, whatever the message; only
    // the firmware's progress is shown.
    call->request.progressProc = [self](MIDISysexSendRequest *r) {
        if (self)
            self->sysExProgress(r);
    };

    // However the layer fares, the wait ends: a send the layer has that
    // hears nothing of any send for the limit is given up. Its clock starts
    // when the layer takes it, so the turns of the sends before it do not
    // count.
    QEventLoop loop;
    EngineTimer *watchdog = m_timers.createTimer(nullptr);
    watchdog->setSingleShot(true);
    watchdog->setInterval(kSysExSilenceLimitMs);
    connect(watchdog, &EngineTimer::timeout, this, [this, call] { giveUpSysEx(call); });

    call->loop = &loop;
    call->watchdog = watchdog;
    m_sysExWaiting.append(call);
    startNextSysEx();
    // Completion arrives as an event on this thread, so nothing can finish
    // between the start above and the loop below.
    while (!call->request.complete && !call->gaveUp) {
        // Reached from a posted event (a plug notification, say), the loop
        // below would not deliver the events posted before that one began:
        // the completion of a send already in flight may be among them, and
        // this send waits for that one.
        QCoreApplication::sendPostedEvents();
        if (call->request.complete || call->gaveUp)
            break;
        if (loop.exec() != 0 || (!call->request.complete && !call->gaveUp)) {
            // Leaving early (the application quits) would free the request
            // under the layer's feet: keep handling events until it is done.
            loop.processEvents(QEventLoop::WaitForMoreEvents);
        }
    }
    call->loop = nullptr;
    call->watchdog = nullptr;
    m_sysExWatchdogs.removeOne(watchdog);
    delete watchdog;

    const bool succeeded = call->request.succeeded();
    const qint64 lastReported = call->lastReported;
    if (call->request.complete) {
        delete call;
    } else {
        // The layer still has it and frees it through its completion.
        qCWarning(lcDevice).noquote()
            << QStringLiteral("WARNING: Send SysEx \"%1\": no word from the MIDI "
                              "layer for %2 ms; given up")
                   .arg(messageID)
                   .arg(kSysExSilenceLimitMs);
    }
    if (firmware) {
        if (succeeded) {
            if (lastReported != 0)
                emit signalFwBytesLeft(0);
        } else {
            emit signalFwTransferFailed();
        }
    }
    return succeeded;
}

void MidiDeviceManager::giveUpSysEx(PendingSysEx *call)
{
    call->gaveUp = true;
    m_sysExWatchdogs.removeOne(call->watchdog);
    if (call->loop)
        call->loop->quit();
    if (m_sysExInFlight != call)
        return;
    call->abandoned = true;
    m_sysExInFlight = nullptr;
    // The layer serves its requests in order: the next ones queue behind
    // this one there, each with a wait of its own. They start now, not once
    // this wait has returned, as a wait nested in this one must end first.
    startNextSysEx();
}

void MidiDeviceManager::noteSysExActivity()
{
    for (EngineTimer *watchdog : std::as_const(m_sysExWatchdogs))
        watchdog->start();
}

void MidiDeviceManager::startNextSysEx()
{
    while (!m_sysExInFlight && !m_sysExWaiting.isEmpty()) {
        PendingSysEx *next = m_sysExWaiting.takeFirst();
        m_sysExInFlight = next;
        // What the engine sent before goes first.
        emit hosted_signalSysExStarts();
        const quint32 length = next->request.bytesToSend;
        if (!m_services.sendSysex(&next->request)) {
            // Completed at once (the destination has gone): no completion
            // procedure follows.
            m_sysExInFlight = nullptr;
            if (next->loop)
                next->loop->quit();
            continue;
        }
        if (next->watchdog) {
            m_sysExWatchdogs.append(next->watchdog);
            next->watchdog->start();
        }
        // Only once the request is with the layer: a receiver may run
        // pending events, and a send among them waits for this one.
        if (next->reportsProgress)
            reportBytesLeft(next, length);
    }
}

void MidiDeviceManager::sysExComplete(MIDISysexSendRequest *request)
{
    auto *call = static_cast<PendingSysEx *>(request->completionRefCon);
    if (call->watchdog) {
        call->watchdog->stop();
        m_sysExWatchdogs.removeOne(call->watchdog);
    }
    noteSysExActivity();
    if (m_sysExInFlight == call)
        m_sysExInFlight = nullptr;
    if (call->loop)
        call->loop->quit();
    // The next one starts now, whichever wait is running.
    startNextSysEx();
}

void MidiDeviceManager::sysExProgress(MIDISysexSendRequest *request)
{
    noteSysExActivity();
    auto *call = static_cast<PendingSysEx *>(request->completionRefCon);
    if (call->reportsProgress && !call->abandoned)
        reportBytesLeft(call, request->bytesToSend.load());
}

void MidiDeviceManager::reportBytesLeft(PendingSysEx *call, qint64 left)
{
    // The final 0 is reported only once the transfer has completed.
    if (left == 0 || left == call->lastReported)
        return;
    call->lastReported = left;
    emit signalFwBytesLeft(int(left));
}
