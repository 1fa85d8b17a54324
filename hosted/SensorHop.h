#pragma once

#include "hosted/SensorQueue.h"

#include <QObject>
#include <QString>

struct EngineServices;

// Carries the sensor parser's updates from the MIDI receive thread onto the
// GUI thread in batches: the receive thread queues each update and wakes the
// GUI thread at most once per batch; the GUI thread then hands everything
// queued to the listeners in the order the device sent it. One queued call
// per controller would cost far more than the cookers' own work.
//
// Wiring: the parser's signalUpdateSensor to slotQueueSensor, direct (it
// runs on the receive thread); signalUpdateSensor to the sensor router.
// While the GUI thread is held up, what does not fit is merged as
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

    // Takes no clock: the wake-up is a posted event.
    explicit SensorHop(const EngineServices &services, QObject *parent = nullptr);
    SensorHop(int capacity, const EngineServices &services, QObject *parent = nullptr);
    SensorHop(int capacity, Naming naming, const EngineServices &services,
              QObject *parent = nullptr);
    ~SensorHop() override;

    // GUI thread. Totals since construction.
    struct Counts
    {
        quint64 batches = 0; // one per wake-up, and one more after a nested drain
        quint64 delivered = 0;
        quint64 dropped = 0;
    };
    Counts counts() const { return m_counts; }

public slots:
    // Any thread: controller number and value, the bytes of a control change.
    void slotQueueSensor(int cc, int data);

signals:
    // GUI thread, once per update, oldest first.
    void signalUpdateSensor(int cc, int data);

protected:
    void customEvent(QEvent *event) override;

private:
    void drain();
    void reportMerging(const SensorQueue::Batch &batch);

    SensorQueue m_queue;
    const Naming m_naming;
    SensorQueue::Batch m_batch; // GUI thread
    bool m_draining = false;
    bool m_drainAgain = false;
    bool m_merging = false;
    Counts m_counts;
};
