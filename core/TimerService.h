#pragma once

// Time for the hosted engine and the device link. Every clock of the engine
// (increment clocks, trigger and latch clocks, slew and delay, display pacing,
// the command queue) comes from a TimerService, so tests can drive time by
// hand and production uses precise Qt timers.

#include <QObject>
#include <functional>

class EngineTimer : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~EngineTimer() override = default;

    virtual void start(int intervalMs) = 0;
    virtual void start() = 0; // with the last interval
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    virtual void setInterval(int intervalMs) = 0;
    virtual int interval() const = 0;
    virtual void setSingleShot(bool singleShot) = 0;
    virtual bool isSingleShot() const = 0;

signals:
    void timeout();
};

class TimerService
{
public:
    virtual ~TimerService() = default;

    // A new stopped, repeating timer owned by parent.
    virtual EngineTimer *createTimer(QObject *parent) = 0;
    // Milliseconds on a monotonic clock.
    virtual qint64 elapsedMs() const = 0;
    // The same clock in nanoseconds, for spans far shorter than a
    // millisecond.
    virtual qint64 elapsedNs() const = 0;
    // Whether threads other than the one that drives the clock may read it.
    virtual bool readableFromAnyThread() const = 0;

    // Runs action once after ms, unless context is destroyed first.
    void singleShot(int ms, QObject *context, std::function<void()> action);

    // The process-wide service backed by precise Qt timers; only main()
    // takes it, everything else is handed a TimerService.
    static TimerService &system();
};

class QtTimerService final : public TimerService
{
public:
    QtTimerService();
    EngineTimer *createTimer(QObject *parent) override;
    qint64 elapsedMs() const override;
    qint64 elapsedNs() const override;
    bool readableFromAnyThread() const override { return true; }

private:
    const qint64 m_startNs;
};

// Time moves only when a test calls advance(); timers fire in due order,
// each at its own due time, on the calling thread. Not thread-safe: only the
// thread that advances it reads it.
class ManualEngineTimer;

class ManualTimerService final : public TimerService
{
public:
    ManualTimerService() = default;
    ~ManualTimerService() override;

    EngineTimer *createTimer(QObject *parent) override;
    qint64 elapsedMs() const override { return m_nowNs / kNsPerMs; }
    qint64 elapsedNs() const override { return m_nowNs; }
    bool readableFromAnyThread() const override { return false; }

    void advance(qint64 ms);
    // For spans shorter than a millisecond; timers fire as advance() fires
    // them.
    void advanceUs(qint64 us);
    // Number of timers currently running.
    int activeTimerCount() const;

private:
    friend class ManualEngineTimer;
    static constexpr qint64 kNsPerMs = 1000000;
    ManualEngineTimer *nextDue(qint64 limitNs) const;
    void advanceNs(qint64 ns);

    qint64 m_nowNs = 0;
    quint64 m_sequence = 0;
    QList<ManualEngineTimer *> m_timers;
};
