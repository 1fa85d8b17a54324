#include "hosted/DisplaySink.h"

#include "core/GuiThread.h"
#include "core/SystemNames.h"
#include "hosted/LEDManager.h"

#include <cstring>

namespace {

const QString kDevicePort = trevasko::kDevicePort1Name;

QList<MIDIPacket> neverSentList(int packets)
{
    // FF is no data byte, so no real update can equal it.
    return QList<MIDIPacket>(packets, MIDIPacket::fromBytes({0xFF, 0xFF, 0xFF}));
}

int slotOf(int key, int colour)
{
    return key * 2 + colour;
}

} // namespace

DisplaySink::DisplaySink(const EngineServices &services, QObject *parent)
    : QObject(parent)
    , m_pollClock(services.time->createTimer(this))
    , m_drainClock(services.time->createTimer(this))
    , m_lastLedList(neverSentList(3))
    , m_lastDisplayList(neverSentList(4))
{
    m_unsentLedUpdate.fill(-1);
    connect(m_pollClock, &EngineTimer::timeout, this, &DisplaySink::slotPollAlphaList);
    connect(m_drainClock, &EngineTimer::timeout, this, &DisplaySink::slotDrainDisplayFIFO);
    // Neither clock runs yet: the poll starts with the first display update
    // that waits, the drain with the first packet queued.
}

bool DisplaySink::identical(const QList<MIDIPacket> &a, const QList<MIDIPacket> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (std::memcmp(a[i].data.data(), b[i].data.data(), 3) != 0)
            return false;
    }
    return true;
}

void DisplaySink::enqueue(const MIDIPacket &packet, Kind kind)
{
    m_outputFifo.push_back({packet, kind});
    // The drain runs only while packets wait. It stops as the last one
    // leaves, so a packet queued in the same millisecond still waits a
    // full period behind it.
    if (!m_drainClock->isActive())
        m_drainClock->start(kDrainMs);
}

void DisplaySink::enqueueLedUpdate(const QList<MIDIPacket> &packets,
                                   qsizetype at,
                                   int key,
                                   int colour)
{
    qint64 &unsent = m_unsentLedUpdate[slotOf(key, colour)];
    if (unsent >= 0) {
        // The same LED is still waiting: only its newest state matters.
        m_outputFifo[size_t(unsent - m_frontSequence + 2)].packet = packets[at + 2];
        return;
    }
    unsent = m_frontSequence + qint64(m_outputFifo.size());
    enqueue(packets[at], Kind::LedKey);
    enqueue(packets[at + 1], Kind::LedColour);
    enqueue(packets[at + 2], Kind::LedState);
}

void DisplaySink::slotAddLEDPacket(const QString &port, const QList<MIDIPacket> &packetList)
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    Q_UNUSED(port);
    if (identical(packetList, m_lastLedList))
        return;
    for (qsizetype i = 0; i < packetList.size();) {
        const int colour = LEDManager::ledUpdateColourAt(packetList, i);
        const bool update = (colour == LEDManager::kGreen || colour == LEDManager::kRed) &&
                            packetList[i].data[2] <= 127;
        if (update) {
            enqueueLedUpdate(packetList, i, packetList[i].data[2], colour);
            i += 3;
        } else {
            enqueue(packetList[i], Kind::Other);
            ++i;
        }
    }
    m_lastLedList = packetList;
}

void DisplaySink::slotAddAlphaPacket(const QString &port, const QList<MIDIPacket> &packetList)
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    Q_UNUSED(port);
    if (packetList.isEmpty() || identical(packetList, m_lastDisplayList))
        return;
    // A display update still waiting from this poll period is never shown.
    m_pendingDisplayPackets = packetList;
    if (!m_pollClock->isActive())
        m_pollClock->start(kPollMs);
    m_lastDisplayList = packetList;
}

void DisplaySink::slotPollAlphaList()
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    if (m_pendingDisplayPackets.isEmpty()) {
        m_pollClock->stop();
        return;
    }
    for (const MIDIPacket &packet : std::as_const(m_pendingDisplayPackets))
        enqueue(packet, Kind::Other);
    m_pendingDisplayPackets.clear();
}

void DisplaySink::slotDrainDisplayFIFO()
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    if (m_outputFifo.empty()) {
        m_drainClock->stop();
        return;
    }
    const Queued front = m_outputFifo.front();
    m_outputFifo.pop_front();
    if (m_outputFifo.empty())
        m_drainClock->stop();
    if (front.kind == Kind::LedKey) {
        // Once its first packet is out the update is under way; a newer
        // state for this LED queues behind it.
        const int colour = m_outputFifo.front().packet.data[2];
        m_unsentLedUpdate[slotOf(front.packet.data[2], colour)] = -1;
    }
    ++m_frontSequence;
    emit signalSendPacket(kDevicePort, front.packet);
}

void DisplaySink::slotForgetLastLists()
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    m_lastLedList = neverSentList(3);
    m_lastDisplayList = neverSentList(4);
}
