/*
 * Hosts an engine worker object either on a named QThread of its own or owned inline on the
 * caller's thread, and builds the EngineServices bundles that pair a timer service with one of
 * these hostings. The threaded host moves the worker to its thread on start and deletes it from
 * the thread's finished signal; the inline host only owns it. The system() bundles use the system
 * timers and threads, singleThreaded() the given timer with inline hosting, and runOnEngine posts
 * to the engine thread when there is one and runs the action at once otherwise.
 */
#include "core/EngineServices.h"

#include "core/EngineThread.h"
#include "core/ThreadSanitizer.h"
#include "core/TimerService.h"

#include <QThread>

namespace {

class ThreadWorkerHost final : public WorkerHost
{
public:
    explicit ThreadWorkerHost(const QString &name) { m_thread.setObjectName(name); }

    ~ThreadWorkerHost() override
    {
        // Quitting and then waiting ensures the finished handler has deleted the worker before
        // m_thread itself is destroyed.
        if (m_thread.isRunning()) {
            m_thread.quit();
            m_thread.wait();
            // The worker's end on its thread reaches this one through Qt's
            // own wait, out of ThreadSanitizer's sight.
            ThreadSanitizer::acquired(this);
        } else {
            // Never started: the worker never left this thread.
            delete m_worker;
        }
    }

    void start(QObject *worker) override { start(worker, QThread::InheritPriority); }
    void startInBackground(QObject *worker) override { start(worker, QThread::IdlePriority); }

    bool isRunning() const override { return m_thread.isRunning(); }

private:
    void start(QObject *worker, QThread::Priority priority)
    {
        // A host takes one worker, once; Qt does not move an object with a parent to another
        // thread, so the worker must have none.
        Q_ASSERT(!m_worker && worker && !worker->parent());
        m_worker = worker;
        worker->moveToThread(&m_thread);
        // The worker's timers belong to its thread, so it must die there,
        // after the event loop has stopped and before the thread ends.
        QObject::connect(
            &m_thread, &QThread::finished, worker,
            [this, worker] {
                delete worker;
                ThreadSanitizer::released(this);
            },
            Qt::DirectConnection);
        m_thread.start(priority);
    }

    QThread m_thread;
    QObject *m_worker = nullptr;
};

class InlineWorkerHost final : public WorkerHost
{
public:
    // The worker stays on the caller's thread and lives until the host is destroyed; isRunning is
    // true from this call on.
    void start(QObject *worker) override { m_worker.reset(worker); }
    bool isRunning() const override { return bool(m_worker); }

private:
    std::unique_ptr<QObject> m_worker;
};

class ThreadHosting final : public WorkerHosting
{
public:
    std::unique_ptr<WorkerHost> createHost(const QString &name) override
    {
        return std::make_unique<ThreadWorkerHost>(name);
    }
};

class InlineHosting final : public WorkerHosting
{
public:
    std::unique_ptr<WorkerHost> createHost(const QString &) override
    {
        return std::make_unique<InlineWorkerHost>();
    }
};

} // namespace

WorkerHosting &WorkerHosting::threads()
{
    // Function-local statics, built on first use and shared by every caller.
    static ThreadHosting hosting;
    return hosting;
}

WorkerHosting &WorkerHosting::inlineHosting()
{
    static InlineHosting hosting;
    return hosting;
}

EngineServices EngineServices::system()
{
    return {&TimerService::system(), &WorkerHosting::threads()};
}

EngineServices EngineServices::system(EngineThread &engineThread)
{
    return {&TimerService::system(), &WorkerHosting::threads(), &engineThread};
}

QThread *EngineServices::engineQThread() const
{
    // Without an engine thread the engine's work runs on whichever thread asks.
    return engineThread ? engineThread->thread() : QThread::currentThread();
}

void EngineServices::runOnEngine(std::function<void()> action) const
{
    if (engineThread)
        engineThread->post(std::move(action));
    else
        action();
}

EngineServices EngineServices::singleThreaded(TimerService &time)
{
    return {&time, &WorkerHosting::inlineHosting()};
}
