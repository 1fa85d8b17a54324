#pragma once

#include "core/EngineServices.h"
#include "core/TimerService.h"
#include "midi/MidiTypes.h"

#include <QObject>
#include <QString>

#include <array>
#include <deque>

// The one gate through which LED and display updates reach the device's
// port 1. It drops a list that repeats the last one of its kind, lets at
// most one display update (the newest) through per 100 ms, and sends one
// packet per millisecond, so the device is never flooded however many
// modlines change at once. Its clocks run only while there is something to
// poll or send. It lives on the engine's thread, where its clocks are made
// and fire, and its slots are called there.
class DisplaySink : public QObject
{
    Q_OBJECT
public:
    static constexpr int kPollMs = 100;
    static constexpr int kDrainMs = 1;

    explicit DisplaySink(const EngineServices &services, QObject *parent = nullptr);

    const QList<MIDIPacket> &lastLedList() const { return m_lastLedList; }
    const QList<MIDIPacket> &lastDisplayList() const { return m_lastDisplayList; }
    const QList<MIDIPacket> &pendingDisplayPackets() const { return m_pendingDisplayPackets; }
    int queuedPacketCount() const { return int(m_outputFifo.size()); }
    bool isPolling() const { return m_pollClock->isActive(); }
    bool isDraining() const { return m_drainClock->isActive(); }

    // Same number of packets, and the same first three bytes in each.
    static bool identical(const QList<MIDIPacket> &a, const QList<MIDIPacket> &b);

public slots:
    // The port is not used: everything goes to the device's port 1.
    void slotAddLEDPacket(const QString &port, const QList<MIDIPacket> &packetList);
    void slotAddAlphaPacket(const QString &port, const QList<MIDIPacket> &packetList);
    void slotPollAlphaList();
    void slotDrainDisplayFIFO();
    // Forgets the last lists, so the next update of each kind is sent even
    // if it repeats: a device that was just (re)connected, or just switched
    // to hosted operation, shows nothing of what was sent before.
    void slotForgetLastLists();

signals:
    void signalSendPacket(const QString &port, const MIDIPacket &packet);

private:
    enum class Kind : quint8 { Other, LedKey, LedColour, LedState };
    struct Queued
    {
        MIDIPacket packet;
        Kind kind;
    };

    void enqueue(const MIDIPacket &packet, Kind kind);
    void enqueueLedUpdate(const QList<MIDIPacket> &packets, qsizetype at, int key, int colour);

    EngineTimer *m_pollClock;
    EngineTimer *m_drainClock;
    QList<MIDIPacket> m_lastLedList;
    QList<MIDIPacket> m_lastDisplayList;
    QList<MIDIPacket> m_pendingDisplayPackets;
    std::deque<Queued> m_outputFifo;
    // Sequence numbers of queued packets: the front is m_frontSequence.
    qint64 m_frontSequence = 0;
    // For each key and colour, the sequence number of the key packet of an
    // LED update not yet begun, or -1; a newer update for the same LED
    // replaces its state, so the queue holds at most one per LED.
    std::array<qint64, 128 * 2> m_unsentLedUpdate;
};
