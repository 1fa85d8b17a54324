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
#include <vector>

namespace {

// What the calling thread and the pool threads share during one run. Every
// hand-over goes through the C++ library's own synchronisation, which
// ThreadSanitizer sees; Qt's locks and semaphores, built without it, it
// does not.
class Run
{
public:
    Run(size_t parts, const std::function<void(size_t part)> &job)
        : m_job(job)
        , m_failures(parts)
    {}

    // A part's exception is kept for the caller.
    void runPart(size_t part)
    {
        try {
            m_job(part);
        } catch (...) {
            m_failures[part] = std::current_exception();
        }
    }

    // A pool thread, last: nothing of the run is touched after this.
    void poolPartDone()
    {
        const std::lock_guard lock(m_mutex);
        ++m_poolPartsDone;
        m_poolPartDone.notify_one();
    }

    // The calling thread: waits for as many pool parts as were handed over,
    // then throws the first part's exception again.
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
    const std::function<void(size_t part)> &m_job;
    std::vector<std::exception_ptr> m_failures;
    std::mutex m_mutex;
    std::condition_variable m_poolPartDone;
    int m_poolPartsDone = 0;
};

// One part as a pool thread runs it. The pool hands the task to its thread
// through Qt's own locks, so the task publishes itself through an atomic as
// well: its first act on the pool thread is the load that acquires what the
// calling thread stored, the run's address included.
class PoolPart final : public QRunnable
{
public:
    PoolPart(Run &run, size_t part)
        : m_part(part)
    {
        m_run.store(&run, std::memory_order_release);
    }

    void run() override
    {
        Run &run = *m_run.load(std::memory_order_acquire);
        run.runPart(m_part);
        run.poolPartDone();
    }

private:
    const size_t m_part;
    std::atomic<Run *> m_run{nullptr};
};

} // namespace

void ParallelParts::run(size_t parts, const std::function<void(size_t part)> &job)
{
    QThreadPool &pool = *QThreadPool::globalInstance();
    Run run(parts, job);
    int started = 0;
    // The calling thread has a core of its own.
    const size_t helpers = cores() - 1;
    // Nothing from here to the wait below may throw: a part handed over
    // uses this frame until it is done.
    std::vector<size_t> leftOver;
    leftOver.reserve(parts);
    for (size_t part = 1; part < parts; ++part) {
        bool handedOver = false;
        if (size_t(started) < helpers) {
            try {
                auto task = std::make_unique<PoolPart>(run, part);
                // The pool deletes the task once it has run; one it does
                // not take stays ours.
                handedOver = pool.tryStart(task.get());
                if (handedOver)
                    task.release();
            } catch (...) {
                // Not handed over: the calling thread runs it.
            }
        }
        if (handedOver)
            ++started;
        else
            leftOver.push_back(part);
    }
    if (parts > 0)
        run.runPart(0);
    for (const size_t part : leftOver)
        run.runPart(part);
    run.finish(started);
}

size_t ParallelParts::cores()
{
    // The cores of the process's affinity mask, not of the machine.
    return size_t(std::max(1, QThread::idealThreadCount()));
}
