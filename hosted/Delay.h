#pragma once

#include "core/EngineServices.h"
#include "core/TimerService.h"

#include <QList>
#include <QObject>

// Holds back each of a modline's values for the modline's delay time. Every
// value has its own release moment, so any number can be in flight at once;
// they always leave oldest first. One clock serves them all, running only
// while a value waits.
class Delay : public QObject
{
    Q_OBJECT
public:
    explicit Delay(const EngineServices &services, QObject *parent = nullptr);

    // The owning modline sets this together with its own delay value, before
    // the first value arrives.
    int delayMs() const { return m_delayMs; }
    void setDelayMs(int ms) { m_delayMs = ms; }

    const QList<int> &pendingValues() const { return m_pendingValues; }
    bool isHolding() const { return !m_pendingValues.isEmpty(); }
    // Drops every value still waiting; none of them leaves.
    void clear();

public slots:
    // Queues one value for release after delayMs.
    void slotInputToDealy(int i);
    // Releases the oldest queued value; run by the clock at each release
    // moment.
    void slotSendOutput();

signals:
    void signalDelayedOutput(int);

private:
    void armClock();
    void releaseDue();

    TimerService &m_timers;
    EngineTimer *m_clock;
    int m_delayMs = 0;
    QList<int> m_pendingValues;
    // The release moments still to come, earliest first (one per value; a
    // changed delay time may put a later value's moment first).
    QList<qint64> m_releaseAt;
};
