/*
 * Runs each scheduled end on its own single-shot engine timer: schedule reuses an idle timer or
 * makes one, clockRan finds the waiting entry for the timer that fired, and endAllNow stops every
 * timer and runs their ends at once. A timer goes back to m_idleClocks as soon as its entry leaves
 * m_waiting.
 */
#include "hosted/PulseEnds.h"

#include "core/TimerService.h"

#include <utility>

PulseEnds::PulseEnds(TimerService &time, QObject *parent)
    : QObject(parent)
    , m_time(time)
{}

void PulseEnds::schedule(int delayMs, std::function<void()> end)
{
    EngineTimer *clock = nullptr;
    if (m_idleClocks.isEmpty()) {
        clock = m_time.createTimer(this);
        clock->setSingleShot(true);
        connect(clock, &EngineTimer::timeout, this, [this, clock] { clockRan(clock); });
    } else {
        clock = m_idleClocks.takeLast();
    }
    m_waiting.append({clock, std::move(end)});
    clock->start(delayMs);
}

void PulseEnds::clockRan(EngineTimer *clock)
{
    for (qsizetype i = 0; i < m_waiting.size(); ++i) {
        if (m_waiting.at(i).clock != clock)
            continue;
        // The end is moved out and its entry removed before it runs, so an end that schedules
        // again finds a consistent list and may get this very clock back.
        const std::function<void()> end = std::move(m_waiting[i].end);
        m_waiting.removeAt(i);
        m_idleClocks.append(clock);
        end();
        return;
    }
}

void PulseEnds::endAllNow()
{
    // What an end sets off may schedule another: that one waits its turn.
    const QList<Waiting> waiting = std::exchange(m_waiting, {});
    for (const Waiting &w : waiting) {
        w.clock->stop();
        m_idleClocks.append(w.clock);
    }
    for (const Waiting &w : waiting)
        w.end();
}
