// The engine thread: its own event loop, calls into it in order, objects
// made and destroyed there, the system's precise timers firing there, the
// thread assertion, and the join.

#include "core/EngineServices.h"
#include "core/EngineThread.h"
#include "core/GuiThread.h"
#include "core/TimerService.h"

#include <QTest>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace {

// Made on the engine thread: a precise timer created and started there.
class Ticker : public QObject
{
public:
    // The timer is created with this Ticker as its owner, so it lives on whichever thread
    // constructs the Ticker; under engine.create that is the engine thread, and it is started
    // there.
    explicit Ticker(TimerService &time)
        : m_timer(time.createTimer(this))
    {
        // Each timeout counts a tick under the mutex. The third tick stops the timer and wakes the
        // waiting test. firedOnOwnThread stays true only if every tick ran on the Ticker's own
        // thread.
        connect(m_timer, &EngineTimer::timeout, this, [this] {
            TREVASKO_ASSERT_ENGINE_THREAD(this);
            std::lock_guard lock(mutex);
            if (++ticks == 3) {
                m_timer->stop();
                done.notify_all();
            }
            firedOnOwnThread = firedOnOwnThread && trevasko::onOwnThread(this);
        });
        m_timer->start(1);
    }
    // The destroying thread is recorded in a static so the test can still read it after the object
    // is gone.
    ~Ticker() override { destroyedOn = QThread::currentThread(); }

    std::mutex mutex;
    std::condition_variable done;
    int ticks = 0;
    bool firedOnOwnThread = true;
    // Atomic because it is written on the engine thread and read on the test thread.
    static inline std::atomic<QThread *> destroyedOn{nullptr};

private:
    EngineTimer *m_timer;
};

} // namespace

class tst_EngineThread : public QObject
{
    Q_OBJECT

private slots:
    void postsRunOnItInOrderAndTheJoinWaitsForThem()
    {
        std::vector<int> order;
        std::atomic<bool> allOnEngine{true};
        {
            EngineThread engine(QStringLiteral("test engine"));
            engine.start();
            // A second start is expected to do nothing; the name check below still sees the single
            // thread.
            engine.start(); // once
            QCOMPARE(engine.thread()->objectName(), QStringLiteral("test engine"));
            for (int i = 0; i < 100; ++i) {
                // order is touched only by these posted calls until stop returns, and it is read
                // only after that.
                engine.post([&, i] {
                    allOnEngine = allOnEngine && engine.isCurrent();
                    order.push_back(i);
                });
            }
            // The test expects stop to run all 100 posted calls, in posting order, before the
            // thread ends.
            engine.stop(); // what was posted runs first
            QVERIFY(!engine.isRunning());
            // Stopping an already stopped engine must be harmless.
            engine.stop();
        }
        QCOMPARE(order.size(), size_t(100));
        QVERIFY(std::is_sorted(order.begin(), order.end()));
        QVERIFY(allOnEngine);
    }

    void objectsMadeThereKeepPreciseTimeThereAndDieThere()
    {
        EngineThread engine;
        engine.start();
        Ticker *ticker = engine.create<Ticker>(TimerService::system());
        QCOMPARE(ticker->thread(), engine.thread());
        {
            // The predicate covers ticks that were reached before the wait began and spurious
            // wake-ups. The five-second bound keeps a broken timer from hanging the test.
            std::unique_lock lock(ticker->mutex);
            QVERIFY(ticker->done.wait_for(lock, std::chrono::seconds(5),
                                          [&] { return ticker->ticks >= 3; }));
            QVERIFY(ticker->firedOnOwnThread);
        }
        engine.destroy(ticker);
        QCOMPARE(Ticker::destroyedOn.load(), engine.thread());
    }

    void aTimerFollowsItsOwnerMovedThere()
    {
        // Made here, then moved: the timer goes with its owner.
        EngineThread engine;
        QObject owner;
        // The timer is made on the test thread before the engine runs, as a child of owner.
        EngineTimer *timer = TimerService::system().createTimer(&owner);
        owner.moveToThread(engine.thread());
        QCOMPARE(timer->thread(), engine.thread());
        // The timer's own child object must move along with it, or its internals would stay behind
        // on the test thread.
        QCOMPARE(timer->findChild<QObject *>()->thread(), engine.thread());
        std::atomic<int> fired{0};
        // With timer as the context, the handler runs on the timer's thread. Ticks are counted
        // only when they arrive there.
        connect(timer, &EngineTimer::timeout, timer, [&] {
            if (trevasko::onOwnThread(timer))
                ++fired;
        });
        engine.start();
        engine.run([timer] { timer->start(1); });
        // QTRY_VERIFY polls while spinning this thread's event loop until a tick is counted.
        QTRY_VERIFY(fired.load() > 0);
        engine.run([timer] { timer->stop(); });
        engine.stop();
        // The thread has ended: the owner goes from here.
    }

    void servicesSayWhereTheEngineLives()
    {
        ManualTimerService time;
        // In single-threaded services the engine is the current thread, so runOnEngine runs the
        // call in place, before it returns.
        const EngineServices here = EngineServices::singleThreaded(time);
        QCOMPARE(here.engineQThread(), QThread::currentThread());
        bool ranInPlace = false;
        here.runOnEngine([&] { ranInPlace = true; });
        QVERIFY(ranInPlace);

        EngineThread engine;
        const EngineServices there = EngineServices::system(engine);
        QCOMPARE(there.engineQThread(), engine.thread());
        engine.start();
        std::atomic<bool> ranThere{false};
        there.runOnEngine([&] { ranThere = engine.isCurrent(); });
        engine.stop();
        // ranThere is read only after stop, so the posted call has finished by then.
        QVERIFY(ranThere);
    }

    void theAssertionNamesTheObjectsOwnThread()
    {
        EngineThread engine;
        QObject here;
        QVERIFY(trevasko::onOwnThread(&here));
        // On the heap because, once moved, it must be destroyed on the engine thread through
        // destroy.
        QObject *there = new QObject;
        there->moveToThread(engine.thread());
        QVERIFY(!trevasko::onOwnThread(there));
        engine.start();
        std::atomic<bool> onItsThread{false};
        engine.run([&] { onItsThread = trevasko::onOwnThread(there); });
        QVERIFY(onItsThread);
        engine.destroy(there);
    }
};

QTEST_GUILESS_MAIN(tst_EngineThread)
#include "tst_enginethread.moc"
