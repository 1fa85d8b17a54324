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

private:
    qint64 m_startNs;
};

// Time moves only when a test calls advance(); timers fire in due order,
// each at its own due time, on the calling thread.
class ManualEngineTimer;

class ManualTimerService final : public TimerService
{
public:
    ManualTimerService() = default;
    ~ManualTimerService() override;

    EngineTimer *createTimer(QObject *parent) override;
    qint64 elapsedMs() const override { return m_now; }

    void advance(qint64 ms);
    // Number of timers currently running.
    int activeTimerCount() const;

private:
    friend class ManualEngineTimer;
    ManualEngineTimer *nextDue(qint64 limit) const;

    qint64 m_now = 0;
    quint64 m_sequence = 0;
    QList<ManualEngineTimer *> m_timers;
};
