/*
 * Drives DataCooker through the SingleCooker rig and a hand-moved clock to check the X and Y
 * increment counters and the pressure, X and Y latches, then tests Latcher and thread hosting on
 * their own. Each test feeds sensor values with sendKey or slotUpdateVals, moves time only with
 * time.advance, and reads what the recorder caught per source and modline. Because time stands
 * still between advances, every tick and return count below follows exactly from the milliseconds
 * advanced.
 */
#include "CookerRig.h"
#include "CountingHosting.h"

#include "hosted/Latcher.h"

#include <QTest>

using Axis = DataCooker::Axis;

class IncrementsAndLatchesTest : public QObject
{
    Q_OBJECT

private slots:
    void incrementCountsOutsideTheDeadZoneOnly()
    {
        SingleCooker key;
        key.setSources("Y Increment", {2});
        key.sendKey(17, 0, 14, 0); // Y 69: inside the dead zone
        // With the clock idle, 50 ms pass without a single value reaching the recorder.
        QVERIFY(!key.cooker.isIncrementClockRunning(Axis::Y));
        key.time.advance(50);
        QCOMPARE(key.recorder.values, QList<SourceValue>{});

        key.sendKey(15, 0, 12, 0); // Y 70: counts up every 11 ms
        QVERIFY(key.cooker.isIncrementClockRunning(Axis::Y));
        // The first tick lands 11 ms after the press, so 33 ms gives exactly three ticks sending
        // 1, 2 and 3.
        key.time.advance(33);
        QCOMPARE(key.recorder.valuesFor(2, "Y Increment"), (QList<int>{1, 2, 3}));
        // A tick reaches every modline.
        QCOMPARE(key.recorder.valuesFor(5, "Y Increment"), (QList<int>{1, 2, 3}));

        key.sendKey(12, 0, 15, 0); // Y 56: the running clock turns down
        key.time.advance(22);
        // The two ticks in 22 ms count down from 3, so 2 and 1 follow the earlier three values.
        QCOMPARE(key.recorder.valuesFor(2, "Y Increment"), (QList<int>{1, 2, 3, 2, 1}));

        key.sendKey(17, 0, 14, 0); // centred again: stopped, value kept
        QVERIFY(!key.cooker.isIncrementClockRunning(Axis::Y));
        // Stopping the clock does not reset the counter; it keeps the last value sent.
        QCOMPARE(key.cooker.yIncrementValue(), 1);
    }

    void xIncrementFollowsTheXPosition()
    {
        SingleCooker key;
        key.setSources("X Increment", {0});
        key.sendKey(0, 15, 0, 12); // weight right
        key.time.advance(11);
        // One 11 ms tick moves only the X counter; the Y counter stays at 0.
        QCOMPARE(key.recorder.valuesOf("X Increment"), QList<int>{1});
        QCOMPARE(key.cooker.yIncrementValue(), 0);
    }

    void incrementStopsAtItsBoundsAndSendsEachValueOnce_data()
    {
        // Each row gives a start value set with slotYIncSet, a direction, and what three tick
        // periods (33 ms) actually send.
        QTest::addColumn<int>("start");
        QTest::addColumn<bool>("rising");
        QTest::addColumn<QList<int>>("sent");
        // At 127 rising, the bound itself is sent once and the next two ticks send nothing.
        QTest::newRow("127 rising") << 127 << true << QList<int>{127};
        QTest::newRow("0 falling") << 0 << false << QList<int>{0};
        // 126 reaches 127 on the first tick, and the two ticks at the bound add nothing.
        QTest::newRow("126 rising") << 126 << true << QList<int>{127};
        QTest::newRow("set 100, rising") << 100 << true << QList<int>{101, 102, 103};
        // A start above 127 is not pulled down first: falling counts on from 140 to 139, 138 and
        // 137.
        QTest::newRow("set above 127, falling") << 140 << false << QList<int>{139, 138, 137};
    }
    void incrementStopsAtItsBoundsAndSendsEachValueOnce()
    {
        QFETCH(int, start);
        QFETCH(bool, rising);
        QFETCH(QList<int>, sent);
        SingleCooker key;
        key.setSources("Y Increment", {0});
        key.cooker.slotYIncSet(start);
        if (rising)
            key.sendKey(15, 0, 12, 0);
        else
            key.sendKey(12, 0, 15, 0);
        key.time.advance(33);
        QCOMPARE(key.recorder.valuesOf("Y Increment"), sent);
    }

    void accelerationSetsTheTickPeriod_data()
    {
        // The Y acceleration sets the tick period in ms; the period shrinks as acceleration grows
        // and is 0 at 126 and 127.
        QTest::addColumn<int>("accel");
        QTest::addColumn<int>("interval");
        QTest::newRow("0") << 0 << 50;
        QTest::newRow("10") << 10 << 46;
        QTest::newRow("64") << 64 << 25;
        QTest::newRow("100") << 100 << 11;
        QTest::newRow("120") << 120 << 3;
        QTest::newRow("126") << 126 << 0;
        QTest::newRow("127") << 127 << 0;
    }
    void accelerationSetsTheTickPeriod()
    {
        QFETCH(int, accel);
        QFETCH(int, interval);
        SingleCooker key(4);
        // The cooker is key 4, and before any acceleration arrives its Y period is 10.
        QCOMPARE(key.cooker.incrementInterval(Axis::Y), 10);
        key.cooker.slotSetYAccel(3, accel); // another key's: ignored
        QCOMPARE(key.cooker.incrementInterval(Axis::Y), 10);
        key.cooker.slotSetYAccel(4, accel);
        QCOMPARE(key.cooker.incrementInterval(Axis::Y), interval);

        key.setSources("Y Increment", {0});
        key.sendKey(15, 0, 12, 0);
        key.time.advance(interval);
        QCOMPARE(key.recorder.valuesOf("Y Increment"), QList<int>{});
        // A tick comes one millisecond after the period, so the default 10 gives the 11 ms seen in
        // the other tests and period 0 gives 1 ms.
        key.time.advance(1);
        QCOMPARE(key.recorder.valuesOf("Y Increment"), QList<int>{1});
    }

    void incrementSurvivesReleaseAndRecall()
    {
        SingleCooker key;
        key.setSources("Y Increment", {0});
        key.sendKey(15, 0, 12, 0);
        key.time.advance(22);
        key.release();
        // After 22 ms the counter is 2; release stops the clock and 2 stays in place through 50
        // more ms.
        QVERIFY(!key.cooker.isIncrementClockRunning(Axis::Y));
        key.time.advance(50);
        QCOMPARE(key.cooker.yIncrementValue(), 2);

        key.sendKey(15, 0, 12, 0);
        key.time.advance(11);
        // Pressing again resumes from 2, so one tick sends 3 rather than starting over at 1.
        QCOMPARE(key.recorder.valuesOf("Y Increment"), (QList<int>{1, 2, 3}));

        key.cooker.slotStateRecallYIncDec(40); // another preset's value
        key.time.advance(11);
        // The recalled 40 becomes the base, so the next tick sends 41.
        QCOMPARE(key.recorder.valuesOf("Y Increment").last(), 41);
    }

    void latchLeavesTheValueFromBeforeTheRelease()
    {
        SingleCooker key;
        key.setSources("Pressure Latch", {1});
        LogCapture log;
        // Pressure rises by one every 10 ms for a second, then the foot lifts.
        for (int t = 0; t < 100; ++t) {
            // Each step sends pressure 20 + t on input 44, so pressures 20 to 119 arrive at 0 to
            // 990 ms.
            key.cooker.slotUpdateVals(44, 20 + t);
            key.time.advance(10);
        }
        // Live value at 990 ms, which the last latched value must stay below.
        const int liveBeforeRelease = key.cooker.pressureLive();
        // Pressure 0 lifts the key, so the release happens at 1000 ms.
        key.cooker.slotUpdateVals(44, 0);
        QVERIFY(!key.cooker.isKeyDown());
        key.time.advance(500);

        const QList<int> kept = key.recorder.valuesFor(1, "Pressure Latch");
        // The update made exactly 100 ms before the release came back in
        // time; the nine after it were still in flight and are dropped.
        QCOMPARE(kept.size(), 91);
        QCOMPARE(kept.last(), 108); // live value of pressure 110, sent at 900 ms
        QVERIFY(kept.last() < liveBeforeRelease);
        // The same latched values reach modline 4 although the source was set only for modline 1.
        QCOMPARE(key.recorder.valuesFor(4, "Pressure Latch"), kept);
        // One log line with this prefix is written for each returned value, matching the 91 kept.
        QCOMPARE(log.countStartingWith("pressure latch return "), 91);
    }

    void latchEmitsNothingWhileUp()
    {
        SingleCooker key;
        key.setSources("X Latch", {0});
        key.setSources("Y Latch", {1});
        // All four sensors at 3 leave the key up, so 200 ms pass with no latch value on either
        // axis.
        key.sendKey(3, 3, 3, 3);
        key.time.advance(200);
        QCOMPARE(key.recorder.values, QList<SourceValue>{});
    }

    void latchDropsValuesOfAnEarlierHold()
    {
        SingleCooker key;
        key.setSources("Y Latch", {0});
        key.sendKey(60, 0, 20, 0); // held at Y 95
        key.time.advance(20);
        key.release();
        // The release comes 20 ms into the hold and the second hold starts at 40 ms, well inside
        // the 100 ms the first hold's values need to return.
        key.time.advance(20);
        key.sendKey(20, 0, 60, 0); // held again at Y 31, before the first hold's values return
        key.time.advance(500);
        const QList<int> kept = key.recorder.valuesOf("Y Latch");
        QVERIFY(!kept.isEmpty());
        QVERIFY2(!kept.contains(95), "a value of the earlier hold reached the new one");
        // The new hold's value wins as the last one recorded.
        QCOMPARE(kept.last(), 31);
    }

    void latcherReturnsInOrderAfter100Ms()
    {
        ManualTimerService time;
        // A single-threaded Latcher on the manual clock, so returns happen only during advance.
        Latcher latch(EngineServices::singleThreaded(time));
        QList<QPair<int, qint64>> returned;
        connect(&latch, &Latcher::signalReturnValue, &latch, [&](int val, int) {
            returned.append({val, time.elapsedMs()});
        });
        latch.receiveInput(1, 0); // disabled: dropped
        latch.setLatchEnabled(true);
        // receiveInput takes a value and its modline; each enabled input comes back 100 ms later.
        latch.receiveInput(10, 2);
        time.advance(30);
        latch.receiveInput(20, 3);
        time.advance(200);
        // 10 sent at 0 ms returns at 100; 20 sent at 30 ms returns at 130, in sending order.
        const QList<QPair<int, qint64>> expected{{10, 100}, {20, 130}};
        QCOMPARE(returned, expected);
        // latchModline reports the modline of the latest input.
        QCOMPARE(latch.latchModline(), 3);
    }

    void latchThreadsStartOnlyWhenALatchIsUsed()
    {
        ManualTimerService time;
        CountingHosting hosting;
        const EngineServices services{&time, &hosting};
        // Builds all kKeyCount keys and the nav cooker over one CountingHosting, which records
        // each hosted thread by name.
        std::array<std::unique_ptr<DataCooker>, trevasko::kKeyCount> keys;
        for (int i = 0; i < trevasko::kKeyCount; ++i)
            keys[i] = std::make_unique<DataCooker>(i, services);
        NavDataCooker nav(services);
        // Sends the same pressure on the key's four sensor inputs, starting at its sensorBaseCc.
        const auto play = [&](DataCooker &key, int pressure) {
            for (int s = 0; s < 4; ++s)
                key.slotUpdateVals(key.sensorBaseCc() + s, pressure);
        };
        for (auto &key : keys) {
            play(*key, 100);
            play(*key, 0);
        }
        time.advance(1000);
        // Every key is pressed and released with no latch source set, and a second later no thread
        // is running.
        QCOMPARE(hosting.running(), QStringList());

        // A latch source chosen but its key never held: still no thread.
        keys[3]->slotSetSource("Pressure Latch", 1);
        keys[3]->slotSetSource("Y Latch", 2);
        play(*keys[3], 0);
        QCOMPARE(hosting.runningCount(), 0);
        play(*keys[3], 90);
        // Holding at 90 starts one latch thread per chosen latch source, two here.
        QCOMPARE(hosting.running(), (QStringList{"latch", "latch"}));
        play(*keys[3], 0);
        play(*keys[3], 90);
        time.advance(500);
        // A release and a second hold add no threads; the same two stay running.
        QCOMPARE(hosting.runningCount(), 2);
        keys[3].reset();
        // Destroying the key stops both of its threads.
        QCOMPARE(hosting.runningCount(), 0);
    }
};

QTEST_GUILESS_MAIN(IncrementsAndLatchesTest)
#include "tst_increments.moc"
