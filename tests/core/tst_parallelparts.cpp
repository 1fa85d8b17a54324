// Parts of a job run on the calling thread and idle pool threads.

#include "core/ParallelParts.h"

#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <QRunnable>

#include <atomic>
#include <memory>
#include <sched.h>
#include <stdexcept>
#include <thread>
#include <vector>

class tst_ParallelParts : public QObject
{
    Q_OBJECT

private slots:
    void partsMayWaitForPartZero_data()
    {
        QTest::addColumn<bool>("poolBusy");
        QTest::newRow("idle pool threads take parts") << false;
        QTest::newRow("every part on the calling thread") << true;
    }

    // Every part runs once and part 0 on the calling thread; a part that
    // waits for what part 0 does goes on, even when no pool thread is idle
    // and the calling thread runs it too.
    void partsMayWaitForPartZero()
    {
        QFETCH(bool, poolBusy);
        QThreadPool &pool = ParallelParts::pool();
        QSemaphore blocked;
        QSemaphore release;
        int blockers = 0;
        if (poolBusy) {
            while (pool.tryStart([&] {
                blocked.release();
                release.acquire();
            }))
                ++blockers;
            blocked.acquire(blockers);
        }
        constexpr size_t parts = 4;
        std::vector<std::atomic<int>> runs(parts);
        QThread *partZeroThread = nullptr;
        QSemaphore zeroDone;
        std::atomic<int> timedOut = 0;
        ParallelParts::run(parts, [&](size_t part) {
            ++runs[part];
            if (part == 0) {
                partZeroThread = QThread::currentThread();
                zeroDone.release(int(parts) - 1);
            } else if (!zeroDone.tryAcquire(1, 5000)) {
                ++timedOut;
            }
        });
        release.release(blockers);
        pool.waitForDone();
        QCOMPARE(timedOut.load(), 0);
        QCOMPARE(partZeroThread, QThread::currentThread());
        for (const std::atomic<int> &count : runs)
            QCOMPARE(count.load(), 1);
    }

    // A pool that takes a part but never starts the thread that would run
    // it (as when a thread cannot be created for lack of address space):
    // the run still ends, every part run once on the calling thread, and the
    // task the pool runs late does nothing.
    void partsThePoolNeverStartsRunOnTheCallingThread()
    {
        std::vector<std::unique_ptr<QRunnable>> kept;
        constexpr size_t parts = 4;
        std::vector<int> runs(parts, 0);
        std::vector<QThread *> threads(parts, nullptr);
        ParallelParts::run(
            parts,
            [&](size_t part) {
                ++runs[part];
                threads[part] = QThread::currentThread();
            },
            [&](QRunnable *task) {
                kept.emplace_back(task);
                return true;
            });
        QCOMPARE(kept.size(), std::min<size_t>(parts - 1, ParallelParts::cores() - 1));
        for (size_t part = 0; part < parts; ++part) {
            QCOMPARE(runs[part], 1);
            QCOMPARE(threads[part], QThread::currentThread());
        }
        for (const auto &task : kept)
            task->run();
        QCOMPARE(runs, std::vector<int>(parts, 1));
    }

    // The parts run at the standing of the thread that waits for them: a
    // background caller's below every normal thread, any other's at the
    // normal policy, on whichever thread they run.
    void partsRunAtTheCallersStanding_data()
    {
        QTest::addColumn<bool>("background");
        QTest::newRow("normal caller") << false;
        QTest::newRow("background caller") << true;
    }
    void partsRunAtTheCallersStanding()
    {
        QFETCH(bool, background);
        constexpr size_t parts = 4;
        std::vector<int> policies(parts, -1);
        std::thread caller([&] {
            if (background) {
                sched_param param{};
                ::sched_setscheduler(0, SCHED_IDLE, &param);
            }
            ParallelParts::run(parts, [&](size_t part) {
                policies[part] = ::sched_getscheduler(0) & ~SCHED_RESET_ON_FORK;
                QThread::msleep(20);
            });
        });
        caller.join();
        QCOMPARE(policies, std::vector<int>(parts, background ? SCHED_IDLE : SCHED_OTHER));
    }

    // A part's exception comes back to the caller once every part has run.
    void exceptionComesBackAfterAllParts()
    {
        std::atomic<int> ran = 0;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, ParallelParts::run(3, [&](size_t part) {
                                     QThread::msleep(part == 2 ? 50 : 0);
                                     ++ran;
                                     if (part == 1)
                                         throw std::runtime_error("part 1");
                                 }));
        QCOMPARE(ran.load(), 3);
    }
};

QTEST_GUILESS_MAIN(tst_ParallelParts)
#include "tst_parallelparts.moc"
