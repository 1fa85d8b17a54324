#pragma once

#include <QObject>

class EngineTimer;
struct EngineServices;
class TimerService;

// The single-shot clock of one trigger kind, on that kind's worker thread.
class TriggerWorker : public QObject
{
    Q_OBJECT
public:
    // No parent: a worker is handed to its host parentless.
    explicit TriggerWorker(const EngineServices &services);

public slots:
    // start identifies this start; the expiry echoes it so the trigger can
    // tell an expiry of an earlier, superseded start.
    void slotStartTriggerClock(int timeout, quint32 start);
    void slotAbortTriggerClock();
    void slotReturnTriggerTimeout();

signals:
    void signalSendTriggerTimeout(quint32 start);

private:
    TimerService &m_time;
    // Made on first use, so it is created on the worker's own thread.
    EngineTimer *m_triggerClock = nullptr;
    quint32 m_start = 0;
};
