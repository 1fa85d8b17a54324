/*
 * Tests for the manual clock. Timers made from it fire only when the test advances the clock, in
 * order of when they are due, and elapsedMs inside a timeout reads that timer's own due time. A
 * timer started inside a timeout counts from that moment. A single-shot tied to a context object
 * is dropped if the context is deleted before it is due.
 */
#include "core/TimerService.h"

#include <QTest>

class TimerServiceTest : public QObject
{
    Q_OBJECT

private slots:
    void timersFireInDueOrderAtTheirOwnTimes()
    {
        ManualTimerService time;
        QObject owner;
        EngineTimer *every10 = time.createTimer(&owner);
        EngineTimer *once25 = time.createTimer(&owner);
        once25->setSingleShot(true);

        QList<QPair<QString, qint64>> fired;
        connect(every10, &EngineTimer::timeout, [&] { fired.append({"10", time.elapsedMs()}); });
        connect(once25, &EngineTimer::timeout, [&] { fired.append({"25", time.elapsedMs()}); });
        every10->start(10);
        once25->start(25);

        // A single advance of 30 ms fires each due timer in time order. The repeating timer fires
        // at 10, 20 and 30, and the 25 ms single shot falls between 20 and 30. Each timeout reads
        // its own time, not 30.
        time.advance(30);
        const QList<QPair<QString, qint64>> expected{
            {"10", 10}, {"10", 20}, {"25", 25}, {"10", 30}};
        QCOMPARE(fired, expected);
        // Once a single-shot timer has fired, it is no longer active.
        QVERIFY(!once25->isActive());
        QCOMPARE(time.elapsedMs(), 30);
    }

    void aTimerStartedFromATimeoutRunsFromThatMoment()
    {
        ManualTimerService time;
        QObject owner;
        EngineTimer *first = time.createTimer(&owner);
        EngineTimer *second = time.createTimer(&owner);
        first->setSingleShot(true);
        second->setSingleShot(true);
        qint64 secondAt = -1;
        connect(first, &EngineTimer::timeout, [&] { second->start(5); });
        connect(second, &EngineTimer::timeout, [&] { secondAt = time.elapsedMs(); });
        // first fires at 3 and starts second for 5 ms, which puts second's due time at 8. At 7 it
        // has not fired yet, and the next millisecond brings it.
        first->start(3);
        time.advance(7);
        QCOMPARE(secondAt, -1);
        time.advance(1);
        QCOMPARE(secondAt, 8);
    }

    void singleShotIsDroppedWithItsContext()
    {
        ManualTimerService time;
        int calls = 0;
        auto *context = new QObject;
        time.singleShot(5, context, [&] { ++calls; });
        // The context is deleted before the 5 ms are up, so the callback never runs, even though
        // the clock passes its due time.
        delete context;
        time.advance(10);
        QCOMPARE(calls, 0);

        QObject alive;
        time.singleShot(5, &alive, [&] { ++calls; });
        time.advance(10);
        QCOMPARE(calls, 1);
    }
};

QTEST_GUILESS_MAIN(TimerServiceTest)
#include "tst_timerservice.moc"
