#pragma once

// Where the engine's worker objects (latch delay lines, trigger clocks) run.
// In the product each worker gets a thread of its own; tests host them inline
// on the owner's thread so a ManualTimerService can drive them.

#include <QObject>
#include <memory>

class TimerService;

class WorkerHost
{
public:
    virtual ~WorkerHost() = default;

    // Takes a parentless worker and runs it. The host owns it from now on;
    // destroying the host stops the worker's thread, joins it and destroys the
    // worker, so nothing it calls can outlive its owner.
    virtual void start(QObject *worker) = 0;
    virtual bool isRunning() const = 0;
};

class WorkerHosting
{
public:
    virtual ~WorkerHosting() = default;
    virtual std::unique_ptr<WorkerHost> createHost(const QString &name) = 0;

    // One real thread per worker.
    static WorkerHosting &threads();
    // Workers run on the caller's thread; connections to them are direct.
    static WorkerHosting &inlineHosting();
};

// The clocks and worker hosting every engine object is built with, passed as
// `const EngineServices &services` just before the parent. A manual timer
// service is only safe with inline hosting, since it is not thread-safe.
struct EngineServices
{
    TimerService *time = nullptr;
    WorkerHosting *workers = nullptr;

    // The precise Qt timers and one thread per worker: for main() only.
    static EngineServices system();
    // Every worker inline on the caller's thread, timed by the given clock
    // (tests and benchmarks with a manual clock).
    static EngineServices singleThreaded(TimerService &time);
};
