#pragma once

#include "core/EngineServices.h"
#include "core/TimerService.h"

#include <QList>
#include <QObject>

// Holds back each of a modline's values for the modline's delay time. Every
// value has its own single shot, so any number can be in flight at once;
// they always leave oldest first.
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

public slots:
    // Queues one value for release after delayMs.
    void slotInputToDealy(int i);
    // Releases the oldest queued value; run by the single shots.
    void slotSendOutput();

signals:
    void signalDelayedOutput(int);

private:
    TimerService &m_timers;
    int m_delayMs = 0;
    QList<int> m_pendingValues;
};
