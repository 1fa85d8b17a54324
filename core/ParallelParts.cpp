#include "core/ParallelParts.h"

#include <QRunnable>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <sched.h>
#include <vector>

namespace {

// What the calling thread and the pool threads share during one run, kept
// alive by every task that holds it: a task the pool runs only after the
// run has ended finds its part taken and touches nothing else. Every
// hand-over goes through the C++ library's own synchronisation, which
// ThreadSanitizer sees; Qt's locks and semaphores, built without it, it
// does not.
class Run
{
public:
    Run(size_t parts, const std::function<void(size_t part)> &job)
        : m_job(&job)
        , m_taken(parts)
        , m_failures(parts)
    {}

    // Whoever takes a part first runs it; the job is used only by the
    // taker, and the calling thread waits for every part a pool thread took.
    bool take(size_t part) { return !m_taken[part].exchange(true, std::memory_order_acq_rel); }

    // A part's exception is kept for the caller.
    void runPart(size_t part)
    {
        try {
            (*m_job)(part);
        } catch (...) {
            m_failures[part] = std::current_exception();
        }
    }

    // A pool thread, last: nothing of the job is touched after this.
    void poolPartDone()
    {
        const std::lock_guard lock(m_mutex);
        ++m_poolPartsDone;
        m_poolPartDone.notify_one();
    }

    // The calling thread: waits for as many pool parts as pool threads
    // took, then throws the first part's exception again.
    void finish(int poolParts)
    {
        {
            std::unique_lock lock(m_mutex);
            m_poolPartDone.wait(lock, [&] { return m_poolPartsDone == poolParts; });
        }
        for (const std::exception_ptr &failure : m_failures) {
            if (failure)
                std::rethrow_exception(failure);
        }
    }

private:
    const std::function<void(size_t part)> *m_job;
    std::vector<std::atomic<bool>> m_taken;
    std::vector<std::exception_ptr> m_failures;
    std::mutex m_mutex;
    std::condition_variable m_poolPartDone;
    int m_poolPartsDone = 0;
};

// One part as a pool thread runs it. The pool hands the task to its thread
// through Qt's own locks, so the task publishes its run through an atomic as
// well: its first act on the pool thread is the load that acquires what the
// calling thread stored.
class PoolPart final : public QRunnable
{
public:
    PoolPart(std::shared_ptr<Run> run, size_t part)
        : m_part(part)
        , m_keep(std::move(run))
    {
        m_run.store(m_keep.get(), std::memory_order_release);
    }

    void run() override
    {
        Run &run = *m_run.load(std::memory_order_acquire);
        if (!run.take(m_part))
            return;
        run.runPart(m_part);
        run.poolPartDone();
    }

private:
    const size_t m_part;
    const std::shared_ptr<Run> m_keep;
    std::atomic<Run *> m_run{nullptr};
};

} // namespace

void ParallelParts::run(size_t parts, const std::function<void(size_t part)> &job)
{
    // The parts run at the caller's standing: a thread waiting for threads
    // below it would wait for whatever else the system runs meanwhile.
    QThreadPool &partsPool = callerIsBackground() ? backgroundPool() : pool();
    run(parts, job, [&partsPool](QRunnable *task) { return partsPool.tryStart(task); });
}

void ParallelParts::run(size_t parts,
                        const std::function<void(size_t part)> &job,
                        const HandOver &handOver)
{
    const auto run = std::make_shared<Run>(parts, job);
    // The calling thread has a core of its own.
    const size_t helpers = cores() - 1;
    // Nothing from here to the wait below may throw: a part handed over
    // uses the job until it is done.
    std::vector<size_t> handedOver;
    std::vector<size_t> leftOver;
    handedOver.reserve(parts);
    leftOver.reserve(parts);
    for (size_t part = 1; part < parts; ++part) {
        bool taken = false;
        if (handedOver.size() < helpers) {
            try {
                auto task = std::make_unique<PoolPart>(run, part);
                // The pool deletes the task once it has run; one it does
                // not take stays ours.
                taken = handOver(task.get());
                if (taken)
                    task.release();
            } catch (...) {
                // Not handed over: the calling thread runs it.
            }
        }
        if (taken)
            handedOver.push_back(part);
        else
            leftOver.push_back(part);
    }
    if (parts > 0 && run->take(0))
        run->runPart(0);
    for (const size_t part : leftOver) {
        if (run->take(part))
            run->runPart(part);
    }
    // What no pool thread has begun yet is the calling thread's now.
    int poolParts = 0;
    for (const size_t part : handedOver) {
        if (run->take(part))
            run->runPart(part);
        else
            ++poolParts;
    }
    run->finish(poolParts);
}

namespace {

QThreadPool *makePool(QThread::Priority priority)
{
    auto *created = new QThreadPool;
    created->setMaxThreadCount(int(ParallelParts::cores()));
    created->setThreadPriority(priority);
    return created;
}

} // namespace

QThreadPool &ParallelParts::pool()
{
    // Deliberately never deleted; see the header.
    static QThreadPool *const threads = makePool(QThread::InheritPriority);
    return *threads;
}

QThreadPool &ParallelParts::backgroundPool()
{
    // Deliberately never deleted; see the header.
    static QThreadPool *const threads = makePool(QThread::IdlePriority);
    return *threads;
}

bool ParallelParts::callerIsBackground()
{
    return (::sched_getscheduler(0) & ~SCHED_RESET_ON_FORK) == SCHED_IDLE;
}

size_t ParallelParts::cores()
{
    // The cores of the process's affinity mask, not of the machine.
    return size_t(std::max(1, QThread::idealThreadCount() - 1));
}
