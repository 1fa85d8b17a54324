#pragma once

#include <QList>
#include <QObject>

#include <functional>

class EngineTimer;
class TimerService;

// The ends of a cooker's trigger pulses still to come: each runs after its
// delay on the engine clock, or at once when the cooker's rows stop
// (endAllNow), so no pulse stays up past the rows it was sent to. Its
// clocks run only while an end waits, and are kept for the next pulse.
class PulseEnds : public QObject
{
    Q_OBJECT
public:
    explicit PulseEnds(TimerService &time, QObject *parent = nullptr);

    // end runs once, delayMs from now or at endAllNow, whichever is first.
    void schedule(int delayMs, std::function<void()> end);
    // Every end still waiting runs now, in the order they were scheduled.
    void endAllNow();
    int waitingCount() const { return int(m_waiting.size()); }

private:
    struct Waiting
    {
        EngineTimer *clock = nullptr;
        std::function<void()> end;
    };

    void clockRan(EngineTimer *clock);

    TimerService &m_time;
    QList<Waiting> m_waiting;
    QList<EngineTimer *> m_idleClocks;
};
