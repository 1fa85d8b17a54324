#pragma once

#include <cstddef>
#include <functional>

// Runs a job split into parts on the calling thread and idle threads of the
// application's thread pool, and returns once every part has finished.
// Pool threads keep their memory arenas from one run to the next, so memory
// a run gives back is found again by the next. A part no idle thread takes
// at once runs on the calling thread, so nothing ever waits on a queue and a
// caller that is itself a pool thread cannot starve. The calling thread runs
// part 0 first, and those parts after it: a part may wait for something
// part 0 does. Parts go to at most as
// many threads as the process may use cores: more threads than cores would
// only take turns, each with memory of its own. The first exception a part
// throws is thrown again here, after all parts have finished.
class ParallelParts
{
public:
    static void run(size_t parts, const std::function<void(size_t part)> &job);

    // How many cores the process may use (at least one): more parts than
    // this gain nothing.
    static size_t cores();
};
