// The live threads' request for real-time scheduling: granted directly where
// the process may (CI runs as root), through RealtimeKit on a private system
// bus where it may not (the real daemon with polkit's, where installed, and a
// stand-in that checks what the program sends), and else refused with one
// line. A
// process that may not is a child of this test without the capability and
// with no real-time resource limit; it asks from two threads and prints
// what each got.

#include "core/EngineThread.h"
#include "core/ThreadPriority.h"

#include "ThreadScheduling.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusReply>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sched.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr char kChildArgument[] = "--ask-for-realtime";

// ThreadSanitizer ends a process with threads that starts another.
#if defined(__SANITIZE_THREAD__)
constexpr bool kStartsNoProcesses = true;
#else
constexpr bool kStartsNoProcesses = false;
#endif
const QString kRealtimeKit = QStringLiteral("org.freedesktop.RealtimeKit1");

// The child: no real-time resource limit, then two threads ask, each
// printing "<outcome> <policy> <priority> <reset on fork>", and the process
// its RLIMIT_RTTIME's hard limit ("-1": none).
int askAsChild()
{
    rlimit none{};
    ::setrlimit(RLIMIT_RTPRIO, &none);
    QStringList lines;
    for (int i = 0; i < 2; ++i) {
        std::thread asking([&] {
            const auto outcome =
                ThreadPriority::makeCurrentThreadRealtime(ThreadPriority::kEnginePriority);
            const ThreadScheduling::Scheduling s = ThreadScheduling::of(::gettid());
            lines.append(QStringLiteral("%1 %2 %3 %4")
                             .arg(int(outcome))
                             .arg(s.policy)
                             .arg(s.priority)
                             .arg(int(s.resetOnFork)));
        });
        asking.join();
    }
    rlimit rttime{};
    ::getrlimit(RLIMIT_RTTIME, &rttime);
    lines.append(rttime.rlim_max == RLIM_INFINITY ? QStringLiteral("-1")
                                                  : QString::number(rttime.rlim_max));
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly))
        return 1;
    out.write(lines.join(QLatin1Char('\n')).toUtf8() + '\n');
    return 0;
}

// A stand-in for the RealtimeKit service: its properties, and the one call
// the program makes, checked as the service checks it (the caller's
// RLIMIT_RTTIME, the priority) and carried out where this process may.
class FakeRealtimeKit : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.RealtimeKit1")
    Q_PROPERTY(int MaxRealtimePriority READ maxRealtimePriority)
    Q_PROPERTY(int MinNiceLevel READ minNiceLevel)
    Q_PROPERTY(qlonglong RTTimeUSecMax READ rtTimeUSecMax)

public:
    static constexpr int kMaxPriority = 9;
    static constexpr qlonglong kMaxRealtimeUs = 200000;

    int maxRealtimePriority() const { return kMaxPriority; }
    int minNiceLevel() const { return -11; }
    qlonglong rtTimeUSecMax() const { return kMaxRealtimeUs; }

    int calls = 0;
    int granted = 0;

public slots:
    void MakeThreadRealtimeWithPID(qulonglong process, qulonglong thread, uint priority)
    {
        ++calls;
        if (priority > uint(kMaxPriority) || hardRealtimeLimitUs(process) > kMaxRealtimeUs ||
            hardRealtimeLimitUs(process) < 0) {
            sendErrorReply(QDBusError::AccessDenied, QStringLiteral("refused"));
            return;
        }
        sched_param param{};
        param.sched_priority = int(priority);
        ::sched_setscheduler(pid_t(thread), SCHED_RR | SCHED_RESET_ON_FORK, &param);
        ++granted;
    }

private:
    // The process's hard RLIMIT_RTTIME in microseconds; -1 when unlimited.
    static qlonglong hardRealtimeLimitUs(qulonglong process)
    {
        QFile limits(QStringLiteral("/proc/%1/limits").arg(process));
        if (!limits.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray &line : limits.readAll().split('\n')) {
            if (!line.startsWith("Max realtime timeout"))
                continue;
            const QList<QByteArray> fields = line.simplified().split(' ');
            bool ok = false;
            const qlonglong hard = fields.value(4).toLongLong(&ok);
            return ok ? hard : -1;
        }
        return -1;
    }
};

// A bus of this test's own, of the system bus's type, open to every user.
class PrivateBus
{
public:
    PrivateBus()
    {
        // Daemons that drop their privileges still reach its socket.
        QFile::setPermissions(m_dir.path(), QFile::permissions(m_dir.path()) | QFile::ExeOther |
                                                QFile::ReadOther | QFile::ExeGroup |
                                                QFile::ReadGroup);
        QFile config(m_dir.filePath(QStringLiteral("bus.conf")));
        if (!config.open(QIODevice::WriteOnly))
            return;
        config.write(
            QStringLiteral(
                "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-BUS Bus Configuration "
                "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                "<busconfig><type>system</type><listen>unix:dir=%1</listen>"
                "<auth>EXTERNAL</auth><policy context=\"default\"><allow user=\"*\"/>"
                "<allow own=\"*\"/><allow send_destination=\"*\"/>"
                "<allow receive_sender=\"*\"/></policy></busconfig>\n")
                .arg(m_dir.path())
                .toUtf8());
        config.close();
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--config-file=") + config.fileName(),
                        QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!m_daemon.waitForStarted(5000))
            return;
        while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(5000)) {
        }
        m_address = QString::fromUtf8(m_daemon.readLine().trimmed());
    }
    ~PrivateBus()
    {
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.terminate();
            m_daemon.waitForFinished(5000);
        }
    }

    QString address() const { return m_address; }

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
};

struct ChildResult
{
    QStringList threads; // one line per thread that asked
    qlonglong realtimeLimitUs = -1;
    int notGrantedLines = 0;
    QString warning;
};

// Runs this test as the asking child: without CAP_SYS_NICE (where this test
// runs as root) and without a real-time limit, with env added.
ChildResult runChild(const QProcessEnvironment &env)
{
    QProcess child;
    child.setProcessEnvironment(env);
    const QString self = QCoreApplication::applicationFilePath();
    if (::geteuid() == 0) {
        child.start(QStringLiteral("setpriv"),
                    {QStringLiteral("--inh-caps=-sys_nice"),
                     QStringLiteral("--bounding-set=-sys_nice"), QStringLiteral("--"), self,
                     QLatin1String(kChildArgument)});
    } else {
        child.start(self, {QLatin1String(kChildArgument)});
    }
    // The event loop runs meanwhile: a fake service of this process answers.
    QSignalSpy finished(&child, &QProcess::finished);
    finished.wait(30000);
    ChildResult result;
    QStringList lines = QString::fromUtf8(child.readAllStandardOutput())
                            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (!lines.isEmpty())
        result.realtimeLimitUs = lines.takeLast().toLongLong();
    result.threads = lines;
    for (const QString &line : QString::fromUtf8(child.readAllStandardError()).split('\n')) {
        if (line.contains(QLatin1String("WARNING: real-time scheduling is not granted"))) {
            ++result.notGrantedLines;
            result.warning = line;
        }
    }
    return result;
}

QString threadLine(ThreadPriority::Outcome outcome, int policy, int priority, bool resetOnFork)
{
    return QStringLiteral("%1 %2 %3 %4")
        .arg(int(outcome))
        .arg(policy)
        .arg(priority)
        .arg(int(resetOnFork));
}

} // namespace

class TestThreadPriority : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { qunsetenv(ThreadPriority::kTurnOffVariable); }

    void liveThreadsAreRealtimeWhereGranted()
    {
        if (!ThreadScheduling::realtimeAllowed())
            QSKIP("this process may not make a thread real-time");
        ThreadScheduling::Scheduling asked;
        ThreadPriority::Outcome outcome = ThreadPriority::Outcome::NotGranted;
        QByteArray name;
        std::thread live([&] {
            outcome = ThreadPriority::beginLiveThread("live test", 12);
            asked = ThreadScheduling::of(::gettid());
            name = ThreadScheduling::nameOf(::gettid());
        });
        live.join();
        QCOMPARE(outcome, ThreadPriority::Outcome::Direct);
        QCOMPARE(asked.policy, SCHED_FIFO);
        QCOMPARE(asked.priority, 12);
        QVERIFY(asked.resetOnFork);
        QCOMPARE(name, QByteArray("live test"));

        // The engine thread asks as it starts, under its own name; the
        // thread that started it stays as it was.
        EngineThread engine;
        engine.start();
        ThreadScheduling::Scheduling onEngine;
        engine.run([&] { onEngine = ThreadScheduling::of(::gettid()); });
        QCOMPARE(onEngine.policy, SCHED_FIFO);
        QCOMPARE(onEngine.priority, ThreadPriority::kEnginePriority);
        QVERIFY(onEngine.resetOnFork);
        QCOMPARE(ThreadScheduling::named("Trevasko engine").size(), 1);
        QCOMPARE(ThreadScheduling::of(::gettid()).policy, SCHED_OTHER);
        QVERIFY(ThreadPriority::kReceivePriority > ThreadPriority::kEnginePriority);
    }

    void turnedOffAsksNothing()
    {
        qputenv(ThreadPriority::kTurnOffVariable, "1");
        ThreadPriority::Outcome outcome = ThreadPriority::Outcome::Direct;
        ThreadScheduling::Scheduling asked;
        std::thread live([&] {
            outcome = ThreadPriority::makeCurrentThreadRealtime(ThreadPriority::kEnginePriority);
            asked = ThreadScheduling::of(::gettid());
        });
        live.join();
        qunsetenv(ThreadPriority::kTurnOffVariable);
        QCOMPARE(outcome, ThreadPriority::Outcome::TurnedOff);
        QCOMPARE(asked.policy, SCHED_OTHER);
    }

    void refusedSaysHowToGrantItOnce()
    {
        if (kStartsNoProcesses)
            QSKIP("ThreadSanitizer lets this test start no process");
        if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty() && ::geteuid() == 0)
            QSKIP("no setpriv to drop the capability with");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QLatin1String(ThreadPriority::kTurnOffVariable));
        // A system bus that is not there: no RealtimeKit either.
        QTemporaryDir nowhere;
        env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"),
                   QStringLiteral("unix:path=") + nowhere.filePath(QStringLiteral("none")));
        const ChildResult refused = runChild(env);
        const QString normal =
            threadLine(ThreadPriority::Outcome::NotGranted, SCHED_OTHER, 0, false);
        QCOMPARE(refused.threads, QStringList({normal, normal}));
        QCOMPARE(refused.notGrantedLines, 1);
        QVERIFY2(refused.warning.contains(QLatin1String("/etc/security/limits.d/")) &&
                     refused.warning.contains(QLatin1String("rtkit")) &&
                     refused.warning.contains(QLatin1String(ThreadPriority::kTurnOffVariable)),
                 qPrintable(refused.warning));

        // Turned off, the child neither asks nor says anything.
        env.insert(QLatin1String(ThreadPriority::kTurnOffVariable), QStringLiteral("1"));
        const ChildResult off = runChild(env);
        const QString turnedOff =
            threadLine(ThreadPriority::Outcome::TurnedOff, SCHED_OTHER, 0, false);
        QCOMPARE(off.threads, QStringList({turnedOff, turnedOff}));
        QCOMPARE(off.notGrantedLines, 0);
    }

    // The real RealtimeKit daemon, with the polkit daemon that authorises
    // its callers, on the private bus: it grants the child (root without
    // the capability, which polkit lets ask) what it asks for, as the
    // desktop's would.
    void grantedThroughTheRealtimeKitDaemon()
    {
        if (kStartsNoProcesses)
            QSKIP("ThreadSanitizer lets this test start no process");
        const QString rtkit = QStringLiteral("/usr/libexec/rtkit-daemon");
        const QString polkit = QStringLiteral("/usr/lib/polkit-1/polkitd");
        if (!QFile::exists(rtkit) || !QFile::exists(polkit))
            QSKIP("no rtkit-daemon and polkitd here");
        if (::geteuid() != 0 || !ThreadScheduling::realtimeAllowed())
            QSKIP("the daemons start as root with real-time allowed");
        if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
            QSKIP("no setpriv to drop the capability with");
        PrivateBus bus;
        QVERIFY(!bus.address().isEmpty());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QLatin1String(ThreadPriority::kTurnOffVariable));
        env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), bus.address());
        // Their output through pipes: the daemon forbids itself to write
        // to a file.
        QProcess polkitDaemon;
        polkitDaemon.setProcessEnvironment(env);
        polkitDaemon.start(polkit, {QStringLiteral("--no-debug")});
        QProcess rtkitDaemon;
        rtkitDaemon.setProcessEnvironment(env);
        rtkitDaemon.start(rtkit, {QStringLiteral("--stderr")});
        const auto stop = qScopeGuard([&] {
            for (QProcess *daemon : {&rtkitDaemon, &polkitDaemon}) {
                daemon->terminate();
                daemon->waitForFinished(5000);
            }
        });
        QDBusConnection connection =
            QDBusConnection::connectToBus(bus.address(), QStringLiteral("daemon watch"));
        const auto serving = [&] {
            const QDBusReply<bool> kit = connection.interface()->isServiceRegistered(kRealtimeKit);
            const QDBusReply<bool> policy = connection.interface()->isServiceRegistered(
                QStringLiteral("org.freedesktop.PolicyKit1"));
            return kit.isValid() && kit.value() && policy.isValid() && policy.value();
        };
        QTRY_VERIFY2_WITH_TIMEOUT(
            serving(),
            qPrintable(QString::fromLocal8Bit(rtkitDaemon.readAllStandardError() +
                                              polkitDaemon.readAllStandardError() +
                                              polkitDaemon.readAllStandardOutput())),
            10000);
        QDBusConnection::disconnectFromBus(QStringLiteral("daemon watch"));

        const ChildResult child = runChild(env);
        const QString granted = threadLine(ThreadPriority::Outcome::RealtimeKit, SCHED_RR,
                                           ThreadPriority::kEnginePriority, true);
        QCOMPARE(child.threads, QStringList({granted, granted}));
        QCOMPARE(child.notGrantedLines, 0);
        // The daemon's own limit, set before it was asked.
        QCOMPARE(child.realtimeLimitUs, 200000);
    }

    void grantedThroughRealtimeKit()
    {
        if (kStartsNoProcesses)
            QSKIP("ThreadSanitizer lets this test start no process");
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            QSKIP("no dbus-daemon for a private bus");
        if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty() && ::geteuid() == 0)
            QSKIP("no setpriv to drop the capability with");
        PrivateBus bus;
        QVERIFY(!bus.address().isEmpty());
        QDBusConnection connection =
            QDBusConnection::connectToBus(bus.address(), QStringLiteral("fake realtime kit"));
        QVERIFY(connection.isConnected());
        FakeRealtimeKit kit;
        QVERIFY(connection.registerObject(QStringLiteral("/org/freedesktop/RealtimeKit1"), &kit,
                                          QDBusConnection::ExportAllSlots |
                                              QDBusConnection::ExportAllProperties));
        QVERIFY(connection.registerService(kRealtimeKit));

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QLatin1String(ThreadPriority::kTurnOffVariable));
        env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), bus.address());
        const ChildResult child = runChild(env);

        // Asked at the service's highest priority, below the one wanted,
        // with RLIMIT_RTTIME set first; each thread asks for itself.
        QCOMPARE(kit.calls, 2);
        QCOMPARE(kit.granted, 2);
        QCOMPARE(child.realtimeLimitUs, FakeRealtimeKit::kMaxRealtimeUs);
        QCOMPARE(child.notGrantedLines, 0);
        QCOMPARE(child.threads.size(), 2);
        for (const QString &line : child.threads) {
            const QStringList fields = line.split(QLatin1Char(' '));
            QCOMPARE(fields.value(0).toInt(), int(ThreadPriority::Outcome::RealtimeKit));
            // The stand-in carries the call out only where it may.
            if (::geteuid() == 0)
                QCOMPARE(line, threadLine(ThreadPriority::Outcome::RealtimeKit, SCHED_RR,
                                          FakeRealtimeKit::kMaxPriority, true));
        }
        QDBusConnection::disconnectFromBus(QStringLiteral("fake realtime kit"));
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], kChildArgument) == 0)
        return askAsChild();
    TestThreadPriority test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_threadpriority.moc"
