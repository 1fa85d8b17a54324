#pragma once

// Where the engine's worker objects (latch delay lines, trigger clocks) run.
// In the product each worker gets a thread of its own; tests host them inline
// on the owner's thread so a ManualTimerService can drive them.

#include <QObject>
#include <functional>
#include <memory>

class EngineThread;
class QThread;
class TimerService;

class WorkerHost
{
public:
    virtual ~WorkerHost() = default;

    // Takes a parentless worker and runs it. The host owns it from now on;
    // destroying the host stops the worker's thread, joins it and destroys the
    // worker, so nothing it calls can outlive its owner.
    virtual void start(QObject *worker) = 0;
    // The same for a worker that serves no one live (a file writer): on a
    // thread of its own it runs below every normal thread.
    virtual void startInBackground(QObject *worker) { start(worker); }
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
//
// Where the engine lives: on an engine thread of its own (the program), or
// on the thread that builds it (engineThread null: tests, which stay
// deterministic on one thread). Calls into the engine go through
// runOnEngine() or automatic connections, so that on one thread they are
// taken in at once and across threads they are queued, in order.
struct EngineServices
{
    TimerService *time = nullptr;
    WorkerHosting *workers = nullptr;
    EngineThread *engineThread = nullptr;

    // The thread the engine's objects live on: the engine thread, or the
    // calling thread when there is none.
    QThread *engineQThread() const;
    // Runs action where the engine lives: in place when the caller is
    // there, else queued behind what was posted before.
    void runOnEngine(std::function<void()> action) const;

    // The precise Qt timers and one thread per worker: for main() only.
    // The engine lives on the caller's thread, or on engineThread when given.
    static EngineServices system();
    static EngineServices system(EngineThread &engineThread);
    // Every worker inline on the caller's thread, timed by the given clock
    // (tests and benchmarks with a manual clock).
    static EngineServices singleThreaded(TimerService &time);
};
