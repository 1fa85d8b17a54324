#pragma once

#include "hosted/SensorQueue.h"

#include <QObject>
#include <QString>

#include <atomic>

struct EngineServices;
class TimerService;

// Carries the sensor parser's updates from the MIDI receive thread onto the
// thread the hop lives on, its receivers' (the engine thread in the program,
// the GUI thread's stand-in in one-thread tests), in batches: the receive
// thread queues each update and wakes the hop's thread at most once per
// batch; that thread then hands everything queued to the listeners in the
// order the device sent it. One queued call per controller would cost far
// more than the cookers' own work. The hop is made on, or moved to, the
// thread of its receivers, which it calls directly.
//
// While the hop's thread drains, the receive thread posts no wake-up: before
// it returns to its event loop the drain looks again and takes what arrived
// meanwhile, a few rounds at most, so that a stream faster than the hop's
// thread still lets timers and other events have their turn (the drain then
// wakes itself once more).
//
// A dense stream (controllers one per packet list, a few tens of
// microseconds apart) would wake the hop's thread through its event loop for
// every update, and such a wake-up costs more than the update it brings. So
// when the drain finds the queue empty while such a stream runs (the last
// two updates came apart, as separate arrivals, and the last came only just
// now), it lets what it made leave and then lingers, blocked on the queue's
// condition with the wake-up still pending, until the next update comes,
// which it takes at once: a linger delays no value, and a thread that waits
// on a condition costs nothing while it waits, under any scheduling policy.
// The lingers of one wake-up end kLingerUs after the first began, so that
// timers and other events still have their turn; a linger that finds
// nothing ends the drain. Updates further apart, and those that come
// together in one transfer, never make it linger, so a quiet stream never
// holds the thread.
//
// The pushes are timed on the services' clock, the real one in the program,
// read on the receive thread. A clock that only its own thread may read (a
// test's manual clock) times only the pushes made on the hop's thread;
// pushes from elsewhere then count as one transfer, which never lingers.
//
// A drain is framed by signalDrainBegins and signalDrainEnds, so that what
// the listeners send while it runs can leave together at its end; a linger
// ends the frame before it and begins another after it when it found more.
//
// Wiring: the parser's signalUpdateSensor to slotQueueSensor, direct (it
// runs on the receive thread); signalUpdateSensor to the sensor router.
// While the hop's thread is held up, what does not fit is merged as
// SensorQueue says, with one "WARNING: " line per stretch of merging.
//
// Other pairs of a key (0 to 255) and a value cross the same way in a hop of
// their own, named for its warning line: the MIDI input lines' values, keyed
// by line.
//
// Lifetime: whatever calls slotQueueSensor from another thread must have
// stopped (the device manager's input ports closed) before the hop is
// destroyed. Updates still queued then are dropped.
class SensorHop : public QObject
{
    Q_OBJECT
public:
    // How the one warning line names what the hop carries, and what the
    // newest value of each is kept for: "sensor updates" and "controller"
    // unless given.
    struct Naming
    {
        QString updates;
        QString key;
    };

    // The services' clock times the pushes and the lingers; the wake-up is a
    // posted event.
    explicit SensorHop(const EngineServices &services, QObject *parent = nullptr);
    SensorHop(int capacity, const EngineServices &services, QObject *parent = nullptr);
    SensorHop(int capacity,
              Naming naming,
              const EngineServices &services,
              QObject *parent = nullptr);
    ~SensorHop() override;

    // The hop's thread. Totals since construction.
    // Rounds of taking per wake-up before other events get a turn (those
    // after a linger are bounded by the lingers' time instead).
    static constexpr int kRoundsPerWakeUp = 4;
    // Updates this close together, but not closer than one transfer's,
    // make a dense stream; the lingers of one wake-up end kLingerUs after
    // the first began.
    static constexpr int kDenseGapUs = 50;
    static constexpr int kSameTransferGapUs = 2;
    static constexpr int kLingerUs = 200;

    struct Counts
    {
        quint64 wakeUps = 0;
        quint64 batches = 0; // one per round of taking
        quint64 delivered = 0;
        quint64 dropped = 0;
        quint64 lingers = 0;
    };
    Counts counts() const { return m_counts; }

public slots:
    // Any thread: controller number and value, the bytes of a control change.
    void slotQueueSensor(int cc, int data);

signals:
    // The hop's thread, once per update, oldest first.
    void signalUpdateSensor(int cc, int data);
    // The hop's thread, around the updates of one wake-up.
    void signalDrainBegins();
    void signalDrainEnds();

protected:
    void customEvent(QEvent *event) override;

private:
    void drain();
    // True while updates keep coming one by one, closely spaced.
    bool streamIsDense() const;
    // Now on the clock, or -1 when the calling thread may not read it.
    qint64 pushTimeNs() const;
    void reportMerging(const SensorQueue::Batch &batch);

    SensorQueue m_queue;
    const Naming m_naming;
    const TimerService &m_time;
    const bool m_timeFromAnyThread;
    SensorQueue::Batch m_batch; // the hop's thread
    bool m_draining = false;
    bool m_drainAgain = false;
    bool m_merging = false;
    Counts m_counts;
    // Written by the pushing thread: when the last update came (nanoseconds
    // on the clock, 0: none yet) and how long after the one before it.
    std::atomic<qint64> m_lastPushNs{0};
    std::atomic<qint64> m_pushGapNs{0};
};
