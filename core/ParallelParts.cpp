#include "core/ParallelParts.h"

#include "core/ThreadSanitizer.h"

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <exception>
#include <vector>

void ParallelParts::run(size_t parts, const std::function<void(size_t part)> &job)
{
    std::vector<std::exception_ptr> failures(parts);
    auto runPart = [&](size_t part) {
        try {
            job(part);
        } catch (...) {
            failures[part] = std::current_exception();
        }
    };
    QThreadPool &pool = *QThreadPool::globalInstance();
    QSemaphore finished;
    int started = 0;
    // The calling thread has a core of its own.
    const size_t helpers = cores() - 1;
    // Nothing from here to the wait below may throw: a part handed over
    // uses this frame until it is done.
    std::vector<size_t> leftOver;
    leftOver.reserve(parts);
    // The pool's and the semaphore's own synchronisation is out of
    // ThreadSanitizer's sight: the hand-overs are told to it.
    ThreadSanitizer::released(&leftOver);
    for (size_t part = 1; part < parts; ++part) {
        bool handedOver = false;
        if (size_t(started) < helpers) {
            try {
                handedOver = pool.tryStart([&runPart, &finished, &leftOver, part] {
                    ThreadSanitizer::acquired(&leftOver);
                    runPart(part);
                    ThreadSanitizer::released(&finished);
                    finished.release();
                });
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
        runPart(0);
    for (const size_t part : leftOver)
        runPart(part);
    finished.acquire(started);
    ThreadSanitizer::acquired(&finished);
    for (const std::exception_ptr &failure : failures) {
        if (failure)
            std::rethrow_exception(failure);
    }
}

size_t ParallelParts::cores()
{
    // The cores of the process's affinity mask, not of the machine.
    return size_t(std::max(1, QThread::idealThreadCount()));
}
