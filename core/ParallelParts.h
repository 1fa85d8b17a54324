#pragma once

#include <cstddef>
#include <functional>

class QRunnable;
class QThreadPool;

// Runs a job split into parts on the calling thread and idle threads of a
// thread pool of its own (pool()), and returns once every part has finished.
// Pool threads keep their memory arenas from one run to the next, so memory
// a run gives back is found again by the next. A part no idle thread takes
// at once runs on the calling thread, so nothing ever waits on a queue and a
// caller that is itself a pool thread cannot starve. The calling thread runs
// part 0 first, and those parts after it: a part may wait for something
// part 0 does. A part handed over that no pool thread has begun by then
// (the pool took it, but the thread it would start could not be started,
// as when the process is out of address space) is taken back and run on
// the calling thread too, so a run never waits for a thread that does not
// exist. Parts go to at most as many threads as cores(): more threads than
// cores would only take turns, each with memory of its own. The parts run
// at the calling thread's standing, since it waits for them: a background
// caller's (the file writer's, below every normal thread: a save's text)
// on a pool of such threads (backgroundPool()), any other's (the GUI
// thread's large read) on a pool at the normal policy (pool()); neither is
// ever above the live path's real-time threads. The first exception a part
// throws is thrown again here, after all parts have finished.
class ParallelParts
{
public:
    static void run(size_t parts, const std::function<void(size_t part)> &job);

    // The same with the hand-over to the pool in the caller's hands:
    // handOver(task) is true when it took the task (and deletes it once it
    // has run, or later), false when the calling thread is to run the part.
    using HandOver = std::function<bool(QRunnable *task)>;
    static void
    run(size_t parts, const std::function<void(size_t part)> &job, const HandOver &handOver);

    // How many threads the parts may use (at least one): the cores the
    // process may use, less one left to the live path (the MIDI receive and
    // engine threads). More parts than this gain nothing.
    static size_t cores();

    // The pool the parts of a caller at the normal policy go to, at that
    // policy. It is never destroyed, so it is never
    // waited for: a pool counts a thread it could not start as busy for
    // good, and the application's own pool, waited for as the application
    // ends, would then hold up its end.
    static QThreadPool &pool();
    // The same for a caller that runs below every normal thread
    // (QThread::IdlePriority, SCHED_IDLE), whose threads run there too.
    static QThreadPool &backgroundPool();
    static bool callerIsBackground();
};
