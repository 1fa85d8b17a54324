/*
 * Provides two clocks behind one timer interface. QtTimerService wraps a precise QTimer and the
 * steady clock. ManualTimerService keeps its own nanosecond time, which moves only in advance
 * calls. Each ManualEngineTimer registers with its service on construction and leaves on
 * destruction. When time moves, the service repeatedly picks the earliest due active timer up to
 * the target and fires it, so timers a slot starts within the span also fire. The destructor
 * detaches the timers that outlive the service.
 */
#include "core/TimerService.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <chrono>

namespace {

class QtEngineTimer final : public EngineTimer
{
public:
    explicit QtEngineTimer(QObject *parent)
        : EngineTimer(parent)
    {
        // A child, so that it follows its owner to another thread (a
        // member alone would stay behind, and fire nowhere).
        m_timer.setParent(this);
        m_timer.setTimerType(Qt::PreciseTimer);
        // Forwards the QTimer's signal as the interface's timeout(), so users connect to
        // EngineTimer alone.
        connect(&m_timer, &QTimer::timeout, this, &EngineTimer::timeout);
    }

    void start(int intervalMs) override { m_timer.start(intervalMs); }
    void start() override { m_timer.start(); }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }
    void setInterval(int intervalMs) override { m_timer.setInterval(intervalMs); }
    int interval() const override { return m_timer.interval(); }
    void setSingleShot(bool singleShot) override { m_timer.setSingleShot(singleShot); }
    bool isSingleShot() const override { return m_timer.isSingleShot(); }

private:
    QTimer m_timer;
};

qint64 monotonicNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

class ManualEngineTimer final : public EngineTimer
{
public:
    ManualEngineTimer(ManualTimerService *service, QObject *parent)
        : EngineTimer(parent)
        , m_service(service)
    {
        m_service->m_timers.append(this);
    }
    ~ManualEngineTimer() override
    {
        // Null once the service is destroyed, so a timer that outlives it does not touch the freed
        // list.
        if (m_service)
            m_service->m_timers.removeOne(this);
    }

    void start(int intervalMs) override
    {
        m_interval = qMax(0, intervalMs);
        start();
    }
    void start() override
    {
        m_active = true;
        // The due time counts from the service's current time: at 5 ms, with interval 10, it falls
        // at 15 ms (15000000 ns).
        m_dueNs = m_service->m_nowNs + m_interval * ManualTimerService::kNsPerMs;
        // A new sequence number orders timers that fall due at the same instant by when they were
        // started.
        m_order = ++m_service->m_sequence;
    }
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }
    void setInterval(int intervalMs) override
    {
        m_interval = qMax(0, intervalMs);
        if (m_active)
            start();
    }
    int interval() const override { return m_interval; }
    void setSingleShot(bool singleShot) override { m_singleShot = singleShot; }
    bool isSingleShot() const override { return m_singleShot; }

    void fire()
    {
        if (m_singleShot) {
            // Cleared before timeout() is emitted, so a slot that restarts the timer leaves it
            // active.
            m_active = false;
        } else {
            // A zero interval still moves time on, so advance() ends.
            m_dueNs += qMax(1, m_interval) * ManualTimerService::kNsPerMs;
            // Rescheduling takes a fresh number, so it ranks behind timers already due at the same
            // time.
            m_order = ++m_service->m_sequence;
        }
        emit timeout();
    }

    ManualTimerService *m_service;
    bool m_active = false;
    bool m_singleShot = false;
    int m_interval = 0;
    qint64 m_dueNs = 0;
    quint64 m_order = 0;
};

void TimerService::singleShot(int ms, QObject *context, std::function<void()> action)
{
    EngineTimer *timer = createTimer(context);
    timer->setSingleShot(true);
    // The connection's context is the timer, a child of context, so destroying context destroys
    // the timer and the action never runs; deleteLater() frees the timer after it fires once.
    QObject::connect(timer, &EngineTimer::timeout, timer, [timer, action = std::move(action)] {
        timer->deleteLater();
        action();
    });
    timer->start(ms);
}

TimerService &TimerService::system()
{
    static QtTimerService service;
    return service;
}

QtTimerService::QtTimerService()
    : m_startNs(monotonicNs())
{}

EngineTimer *QtTimerService::createTimer(QObject *parent)
{
    return new QtEngineTimer(parent);
}

qint64 QtTimerService::elapsedMs() const
{
    return elapsedNs() / 1000000;
}

qint64 QtTimerService::elapsedNs() const
{
    // Counts from when the service was constructed, not from the clock's epoch.
    return monotonicNs() - m_startNs;
}

ManualTimerService::~ManualTimerService()
{
    for (ManualEngineTimer *timer : std::as_const(m_timers))
        timer->m_service = nullptr;
}

EngineTimer *ManualTimerService::createTimer(QObject *parent)
{
    return new ManualEngineTimer(this, parent);
}

ManualEngineTimer *ManualTimerService::nextDue(qint64 limitNs) const
{
    ManualEngineTimer *best = nullptr;
    for (ManualEngineTimer *timer : m_timers) {
        if (!timer->m_active || timer->m_dueNs > limitNs)
            continue;
        // Chooses the earliest due time, and on a tie the timer started first.
        if (!best || timer->m_dueNs < best->m_dueNs ||
            (timer->m_dueNs == best->m_dueNs && timer->m_order < best->m_order))
            best = timer;
    }
    return best;
}

void ManualTimerService::advance(qint64 ms)
{
    advanceNs(qMax<qint64>(0, ms) * kNsPerMs);
}

void ManualTimerService::advanceUs(qint64 us)
{
    advanceNs(qMax<qint64>(0, us) * 1000);
}

void ManualTimerService::advanceNs(qint64 ns)
{
    const qint64 target = m_nowNs + ns;
    // Timers started or rescheduled by a slot during the span also fire if they fall due by the
    // target. A repeating 10 ms timer started at 0 fires at 10 and 20 in advance(25).
    while (ManualEngineTimer *timer = nextDue(target)) {
        // qMax keeps time from going back when a timer's due time is earlier than now.
        m_nowNs = qMax(m_nowNs, timer->m_dueNs);
        timer->fire();
    }
    // Ends at the target even when no timer fell due there.
    m_nowNs = target;
}

int ManualTimerService::activeTimerCount() const
{
    int count = 0;
    for (const ManualEngineTimer *timer : m_timers)
        count += timer->m_active ? 1 : 0;
    return count;
}
