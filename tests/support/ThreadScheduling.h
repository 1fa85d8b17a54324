#pragma once

// How the system schedules the threads of this process, found by their
// names (/proc/self/task/<tid>/comm), for the tests of the live threads'
// priority.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>

#include <pthread.h>
#include <sched.h>
#include <thread>
#include <unistd.h>

namespace ThreadScheduling {

struct Scheduling
{
    int policy = -1; // SCHED_OTHER, SCHED_FIFO, ... without the flag below
    bool resetOnFork = false;
    int priority = 0;
};

inline Scheduling of(pid_t tid)
{
    Scheduling s;
    const int policy = ::sched_getscheduler(tid);
    if (policy < 0)
        return s;
    s.policy = policy & ~SCHED_RESET_ON_FORK;
    s.resetOnFork = policy & SCHED_RESET_ON_FORK;
    sched_param param{};
    if (::sched_getparam(tid, &param) == 0)
        s.priority = param.sched_priority;
    return s;
}

inline QByteArray nameOf(pid_t tid)
{
    QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(tid));
    return comm.open(QIODevice::ReadOnly) ? comm.readAll().trimmed() : QByteArray();
}

// The threads of this process with that name.
inline QList<pid_t> named(const QByteArray &name)
{
    QList<pid_t> found;
    const QStringList tasks =
        QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &task : tasks) {
        const pid_t tid = task.toInt();
        if (nameOf(tid) == name)
            found.append(tid);
    }
    return found;
}

// Whether this process may make a thread real-time by itself (as CI's root
// may): a thread of its own tries.
inline bool realtimeAllowed()
{
    bool allowed = false;
    std::thread probe([&] {
        sched_param param{};
        param.sched_priority = 1;
        allowed = ::sched_setscheduler(0, SCHED_FIFO, &param) == 0;
    });
    probe.join();
    return allowed;
}

} // namespace ThreadScheduling
