#pragma once

// Where each of the program's threads stands with the system's scheduler.
//
// The threads that keep time (the MIDI receive thread, the engine thread)
// ask for real-time scheduling (SCHED_FIFO, with SCHED_RESET_ON_FORK so that
// no child process inherits it) at a modest priority: directly, where the
// process may (its RLIMIT_RTPRIO, or CAP_SYS_NICE), else through RealtimeKit
// on the system bus (which requires RLIMIT_RTTIME set first: a real-time
// thread that runs that long without blocking is stopped by the system, so a
// live thread must block between its work, as it does in its event loop or
// its read). Where neither grants it, the thread stays as it is, and the
// process says once, in a "WARNING: " line, how to grant it. Nothing of this
// ever fails a start. The environment variable TREVASKO_NO_REALTIME (set,
// and not "0") keeps every thread at the normal policy, without a line.
//
// Background work (the file writer and the pool that builds and reads large
// files) runs below every normal thread (QThread::IdlePriority, SCHED_IDLE),
// so that it only ever takes what the live path and the window leave.
class ThreadPriority
{
public:
    // The live threads' priorities (of 1 to 99). The receive thread stands
    // above the engine thread: it reads a whole transfer before the engine
    // thread takes it, instead of being put aside at every value it hands
    // over.
    static constexpr int kReceivePriority = 16;
    static constexpr int kEnginePriority = 15;

    enum class Outcome {
        Direct,      // by the resource limit or the capability
        RealtimeKit, // by the RealtimeKit service
        NotGranted,  // stays at the normal policy (said once)
        TurnedOff,   // the environment variable asks for none
    };

    // The calling thread asks for real-time scheduling at priority (or the
    // highest allowed below it). Any thread, any number of times; a process
    // that was refused once asks no more.
    static Outcome makeCurrentThreadRealtime(int priority);

    // The calling thread, as a live thread begins: named, then real-time.
    static Outcome beginLiveThread(const char *name, int priority)
    {
        nameCurrentThread(name);
        return makeCurrentThreadRealtime(priority);
    }

    // The calling thread's name as the system shows it (up to 15 bytes).
    static void nameCurrentThread(const char *name);

    // Whether the calling thread runs under a real-time policy.
    static bool currentThreadIsRealtime();

    static constexpr const char *kTurnOffVariable = "TREVASKO_NO_REALTIME";
};
