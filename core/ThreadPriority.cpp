/*
 * Moves the calling thread to SCHED_FIFO, first by the process's own rights and then by asking
 * RealtimeKit over the system D-Bus. makeCurrentThreadRealtime() returns early when the
 * environment variable turns it off, when the thread already runs under a real-time policy, or
 * when an earlier thread was refused. Otherwise it tries direct() and then throughRealtimeKit().
 * When both fail, a process-wide flag stops later threads from asking, and a single warning gives
 * both reasons. The flag and the once-flag are the only state the threads share.
 */
#include "core/ThreadPriority.h"

#include "core/CoreLog.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QString>
#include <QVariant>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

const QString kRealtimeKit = QStringLiteral("org.freedesktop.RealtimeKit1");
const QString kRealtimeKitPath = QStringLiteral("/org/freedesktop/RealtimeKit1");
// A service that does not answer in this time grants nothing: the thread
// asking waits this long at most, once.
constexpr int kRealtimeKitTimeoutMs = 2000;

// Once refused, the process asks no more (every thread would be refused the
// same way, each after a round trip to the bus).
std::atomic<bool> g_refused{false};
// Keeps the warning to one line per process, whichever thread is refused first.
std::once_flag g_told;

bool turnedOff()
{
    const QByteArray value = qgetenv(ThreadPriority::kTurnOffVariable);
    // An unset or empty variable, or "0", leaves real-time scheduling on; any other value turns it
    // off.
    return !value.isEmpty() && value != "0";
}

bool setRealtime(int priority)
{
    sched_param param{};
    param.sched_priority = priority;
    // Pid 0 names the calling thread; the reset-on-fork flag is ORed into the policy argument.
    return ::sched_setscheduler(0, SCHED_FIFO | SCHED_RESET_ON_FORK, &param) == 0;
}

// By the resource limit or the capability: at priority, or at the limit
// where that is lower. Why not, when refused.
bool direct(int priority, QString *why)
{
    if (setRealtime(priority))
        return true;
    // Kept before getrlimit() can overwrite it, so the message reports the first refusal.
    const int error = errno;
    rlimit limit{};
    // Retries only at a lower, nonzero soft limit. With priority 16 and a limit of 10 it asks for
    // 10; with a limit of 0 or of 16 and above it does not retry.
    if (::getrlimit(RLIMIT_RTPRIO, &limit) == 0 && limit.rlim_cur > 0 &&
        limit.rlim_cur < rlim_t(priority) && setRealtime(int(limit.rlim_cur)))
        return true;
    *why = QStringLiteral("RLIMIT_RTPRIO %1: %2")
               .arg(limit.rlim_cur == RLIM_INFINITY ? QStringLiteral("unlimited")
                                                    : QString::number(limit.rlim_cur))
               .arg(QString::fromLocal8Bit(std::strerror(error)));
    return false;
}

QDBusMessage callRealtimeKit(QDBusConnection &bus,
                             const QString &interface,
                             const QString &method,
                             const QVariantList &arguments)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(kRealtimeKit, kRealtimeKitPath, interface, method);
    call.setArguments(arguments);
    // Blocks the calling thread until a reply arrives or the timeout passes.
    return bus.call(call, QDBus::Block, kRealtimeKitTimeoutMs);
}

bool answered(const QDBusMessage &reply, QString *why)
{
    if (reply.type() == QDBusMessage::ReplyMessage)
        return true;
    *why = QStringLiteral("RealtimeKit: %1").arg(reply.errorName());
    return false;
}

// One of RealtimeKit's properties as a number; false when it has none.
bool realtimeKitNumber(QDBusConnection &bus, const QString &name, qlonglong *value, QString *why)
{
    const QDBusMessage reply =
        callRealtimeKit(bus, QStringLiteral("org.freedesktop.DBus.Properties"),
                        QStringLiteral("Get"), {kRealtimeKit, name});
    if (!answered(reply, why))
        return false;
    bool ok = false;
    if (!reply.arguments().isEmpty())
        *value = reply.arguments().constFirst().value<QDBusVariant>().variant().toLongLong(&ok);
    if (!ok)
        *why = QStringLiteral("RealtimeKit: no %1").arg(name);
    return ok;
}

// Through the RealtimeKit service on the system bus, which grants at most its
// MaxRealtimePriority and only to a process whose RLIMIT_RTTIME is at most
// its RTTimeUSecMax.
bool throughRealtimeKit(int priority, QString *why)
{
    // The bus's connection is the application's to make.
    if (!QCoreApplication::instance()) {
        *why = QStringLiteral("RealtimeKit not asked");
        return false;
    }
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        *why = QStringLiteral("no system bus for RealtimeKit");
        return false;
    }
    qlonglong maxPriority = 0;
    qlonglong maxRealtimeUs = 0;
    if (!realtimeKitNumber(bus, QStringLiteral("MaxRealtimePriority"), &maxPriority, why) ||
        !realtimeKitNumber(bus, QStringLiteral("RTTimeUSecMax"), &maxRealtimeUs, why))
        return false;
    if (maxPriority < 1 || maxRealtimeUs < 1) {
        *why = QStringLiteral("RealtimeKit grants no priority");
        return false;
    }
    rlimit limit{};
    ::getrlimit(RLIMIT_RTTIME, &limit);
    const auto ceiling = rlim_t(maxRealtimeUs);
    // Lowers the hard limit to the service's ceiling, and the soft limit under that. With no limit
    // and RTTimeUSecMax 200000, both become 200000.
    if (limit.rlim_max == RLIM_INFINITY || limit.rlim_max > ceiling)
        limit.rlim_max = ceiling;
    limit.rlim_cur = std::min(limit.rlim_cur, limit.rlim_max);
    if (::setrlimit(RLIMIT_RTTIME, &limit) != 0) {
        *why =
            QStringLiteral("RLIMIT_RTTIME: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    const QDBusMessage reply = callRealtimeKit(
        bus, kRealtimeKit, QStringLiteral("MakeThreadRealtimeWithPID"),
        {QVariant::fromValue(quint64(::getpid())), QVariant::fromValue(quint64(::gettid())),
         QVariant::fromValue(quint32(std::min<qlonglong>(priority, maxPriority)))});
    return answered(reply, why);
}

void tellNotGranted(const QString &directWhy, const QString &kitWhy)
{
    std::call_once(g_told, [&] {
        qCWarning(lcCore).noquote()
            << QStringLiteral(
                   "WARNING: real-time scheduling is not granted (%1; %2): the MIDI receive and "
                   "engine threads run at the normal policy. To grant it on Debian, add your user "
                   "to the audio group with a file in /etc/security/limits.d/ holding \"@audio - "
                   "rtprio 95\" and log in again, or install rtkit; %3=1 asks no more")
                   .arg(directWhy, kitWhy, QLatin1String(ThreadPriority::kTurnOffVariable));
    });
}

} // namespace

ThreadPriority::Outcome ThreadPriority::makeCurrentThreadRealtime(int priority)
{
    if (turnedOff())
        return Outcome::TurnedOff;
    // A thread already under a real-time policy reports Direct without asking again.
    if (currentThreadIsRealtime())
        return Outcome::Direct;
    // Relaxed ordering suffices because the flag guards no other data.
    if (g_refused.load(std::memory_order_relaxed))
        return Outcome::NotGranted;
    QString directWhy;
    if (direct(priority, &directWhy))
        return Outcome::Direct;
    QString kitWhy;
    if (throughRealtimeKit(priority, &kitWhy))
        return Outcome::RealtimeKit;
    // Set only after both ways have failed, so later calls return NotGranted without a round trip
    // to the bus.
    g_refused.store(true, std::memory_order_relaxed);
    tellNotGranted(directWhy, kitWhy);
    return Outcome::NotGranted;
}

void ThreadPriority::nameCurrentThread(const char *name)
{
    char shortName[16] = {};
    // Linux thread names hold 15 bytes plus the terminator; the zeroed buffer keeps the last byte
    // zero, so a longer name is cut at 15.
    std::strncpy(shortName, name, sizeof shortName - 1);
    ::pthread_setname_np(::pthread_self(), shortName);
}

bool ThreadPriority::currentThreadIsRealtime()
{
    // sched_getscheduler() reports the reset-on-fork flag ORed into the policy, so it is masked
    // off before the comparison.
    const int policy = ::sched_getscheduler(0) & ~SCHED_RESET_ON_FORK;
    return policy == SCHED_FIFO || policy == SCHED_RR;
}
