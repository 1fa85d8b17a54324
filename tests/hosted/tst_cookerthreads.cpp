// The few tests on real worker threads and precise Qt timers. The build runs
// them with fatal warnings: any warning (a timer touched from the wrong
// thread, an object deleted on the wrong thread) aborts the run.

#include "core/EngineServices.h"
#include "core/TimerService.h"
#include "hosted/DataCooker.h"
#include "hosted/Latcher.h"
#include "hosted/Trigger.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <memory>

class CookerThreadsTest : public QObject
{
    Q_OBJECT

    // Precise Qt timers and one thread per worker, as the product runs them.
    QtTimerService m_clock;
    // Every worker gets its own thread, so its signals arrive through the event loop; the spies'
    // wait() and qWait() spin that loop.
    const EngineServices m_threads{&m_clock, &WorkerHosting::threads()};

private slots:
    // A fast trigger starts only the Fast kind, and its return must arrive within 2 s. Two
    // double-trigger hits give exactly one return, counted at once with no wait.
    void triggerKindsAnswerFromTheirOwnThreads()
    {
        Trigger trigger(m_threads);
        QSignalSpy fast(&trigger, &Trigger::signalFastTriggerReturn);
        QSignalSpy dbl(&trigger, &Trigger::signalDblTriggerReturn);
        trigger.fastTrigger();
        QVERIFY(trigger.isKindStarted(Trigger::Fast));
        QVERIFY(!trigger.isKindStarted(Trigger::Long));
        QVERIFY(fast.wait(2000));

        trigger.dblTriggerHit();
        trigger.dblTriggerHit();
        QCOMPARE(dbl.count(), 1);
    }

    // A long trigger aborted 50 ms after it starts may send no long return in the next 1.3 s.
    void abortedLongSendsNoPulse()
    {
        Trigger trigger(m_threads);
        QSignalSpy longs(&trigger, &Trigger::signalLongTriggerReturn);
        trigger.longTrigger();
        QTest::qWait(50);
        trigger.longTriggerAbort();
        QVERIFY(!longs.wait(1300));
    }

    // With latching on, the input comes back with both of its arguments, no sooner than 95 ms
    // after it went in.
    void latchReturnsAfterItsDelay()
    {
        Latcher latch(m_threads);
        QSignalSpy returned(&latch, &Latcher::signalReturnValue);
        latch.setLatchEnabled(true);
        QElapsedTimer clock;
        clock.start();
        latch.receiveInput(42, 3);
        QVERIFY(returned.wait(2000));
        QVERIFY(clock.elapsed() >= 95);
        QCOMPARE(returned.first().at(0).toInt(), 42);
        QCOMPARE(returned.first().at(1).toInt(), 3);
    }

    // Controller 44 is key 0's first sensor; pressure 100 presses the key, and Fast Trig on
    // modline 0 sends 127 and then 0 from the worker threads.
    void cookerPulsesThroughItsThreads()
    {
        DataCooker cooker(0, m_threads);
        cooker.slotSetSource("Fast Trig", 0);
        QList<int> pulses;
        connect(&cooker, &DataCooker::signalTransformSource, &cooker,
                [&](int data, int modline, const QString &source) {
                    if (modline == 0 && source == "Fast Trig")
                        pulses.append(data);
                });
        cooker.slotUpdateVals(44, 100);
        QTRY_COMPARE_WITH_TIMEOUT(pulses, (QList<int>{127, 0}), 2000);
    }

    // Each cooker has a long trigger and two latches pending after its press when it is destroyed
    // 20 ms later. The 150 ms wait gives late worker output time to arrive, where a wrong-thread
    // warning would abort the run.
    void destroyingCookersWithPendingWorkIsClean()
    {
        std::array<std::unique_ptr<DataCooker>, 10> cookers;
        for (int i = 0; i < 10; ++i) {
            cookers[i] = std::make_unique<DataCooker>(i, m_threads);
            cookers[i]->slotSetSource("Long Trig", 0);
            cookers[i]->slotSetSource("Pressure Latch", 1);
            cookers[i]->slotSetSource("Y Latch", 2);
            cookers[i]->slotUpdateVals(DataCooker::sensorBaseCcFor(i), 90);
        }
        QTest::qWait(20);
        for (auto &cooker : cookers)
            cooker.reset();
        QTest::qWait(150); // nothing may arrive for the destroyed cookers
    }
};

QTEST_GUILESS_MAIN(CookerThreadsTest)

#include "tst_cookerthreads.moc"
