/*
 * Tests the curve tables, the Slewer and the Delay. The curve tests compute each table again from
 * a formula (ruleFor) and compare every entry, then check fixed points and the handling of unknown
 * names. The slew and delay tests run on a manual clock, usually advanced 1 ms at a time. They
 * record every emitted value and check its value and release time, and that no timer is left
 * active once the work is done or stopped. LogCapture collects the printed lines and warnings that
 * some tests count.
 */
#include "core/EngineServices.h"
#include "core/TimerService.h"
#include "hosted/Delay.h"
#include "hosted/Slewer.h"
#include "hosted/Tables.h"

#include "LogCapture.h"

#include <QTest>

#include <cmath>

namespace {

// Half-cosine rise from 0 to 128, capped at 127: i = 7 gives floor(64 × 0.01495) = 0, and i = 8
// gives floor(64 × 0.01952) = 1.
int sineRule(int i)
{
    return qMin(127, int(std::floor(64.0 * (1.0 - std::cos(M_PI * i / 127.0)))));
}

int ruleFor(const QString &name, int i)
{
    if (name == "Linear")
        return i;
    if (name == "Sine")
        return sineRule(i);
    if (name == "Cosine")
        return 127 - sineRule(i);
    // For i = 125: log10(1 + 9 × 125 / 127) = log10(9.858) ≈ 0.9938, and × 128 that is 127.2, so
    // 127; i = 124 gives 126.8, so 126.
    if (name == "Exponential")
        return qMin(127, int(std::floor(128.0 * std::log10(1.0 + 9.0 * i / 127.0))));
    // Quadratic rule, used here for Logarithmic: i = 12 gives 128 × (12/127)² ≈ 1.14, so 1, and i
    // = 11 gives 0.96, so 0.
    return qMin(127, int(std::floor(128.0 * std::pow(i / 127.0, 2))));
}

} // namespace

class CurveSlewDelayTest : public QObject
{
    Q_OBJECT

private slots:
    void curveTablesFollowTheirRules_data()
    {
        QTest::addColumn<QString>("name");
        for (const char *name : {"Linear", "Sine", "Cosine", "Exponential", "Logarithmic"})
            QTest::newRow(name) << QString(name);
    }
    void curveTablesFollowTheirRules()
    {
        QFETCH(QString, name);
        Tables tables;
        const quint8 *curve = tables.table(name);
        QVERIFY(curve);
        // Both the raw table pointer and lookup() must give the rule's value for every index.
        for (int i = 0; i < Tables::kEntries; ++i) {
            // The one entry the device's curve has off its rule.
            const int expected = (name == "Exponential" && i == 46) ? 81 : ruleFor(name, i);
            QCOMPARE(int(curve[i]), expected);
            QCOMPARE(tables.lookup(name, i), expected);
        }
    }

    void curveTablesHaveTheirKnownShapes()
    {
        Tables tables;
        // The table names are expected in alphabetical order, with each exact name and case.
        QCOMPARE(tables.curveTables().keys(),
                 QStringList({"Cosine", "Exponential", "Linear", "Logarithmic", "Sine"}));
        const quint8 *exponential = tables.table("Exponential");
        QCOMPARE(exponential[45], 79);
        QCOMPARE(exponential[46], 81);
        QCOMPARE(exponential[47], 81);
        QCOMPARE(exponential[124], 126);
        QCOMPARE(exponential[125], 127);
        QCOMPARE(tables.table("Cosine")[0], 127);
        QCOMPARE(tables.table("Cosine")[127], 0);
        QCOMPARE(tables.table("Sine")[7], 0);
        QCOMPARE(tables.table("Sine")[8], 1);
        QCOMPARE(tables.table("Sine")[120], 127);
        QCOMPARE(tables.table("Logarithmic")[11], 0);
        QCOMPARE(tables.table("Logarithmic")[12], 1);
        // Two objects read the same program-wide data.
        Tables other;
        // Equal pointers: both objects hand out the same table memory.
        QCOMPARE(other.table("Sine"), tables.table("Sine"));
    }

    // Indexes are held to 0–127: -5 reads entry 0, and 300 reads entry 127, which is 127 for
    // Linear and 0 for Cosine.
    void lookupClampsItsInput()
    {
        Tables tables;
        QCOMPARE(tables.lookup("Linear", -5), 0);
        QCOMPARE(tables.lookup("Linear", 300), 127);
        QCOMPARE(tables.lookup("Cosine", 200), 0);
    }

    // A wrong name, even one that differs only in case, has no table. lookup() returns the value
    // held to at most 127, and warns once for each distinct name: three "linear" lookups give a
    // single warning.
    void unknownCurvePassesTheValueWithOneWarning()
    {
        Tables tables;
        LogCapture lines;
        QVERIFY(!tables.table("Toggle"));
        QVERIFY(!tables.table("linear"));
        QCOMPARE(tables.lookup("linear", 42), 42);
        QCOMPARE(tables.lookup("linear", 43), 43);
        QCOMPARE(tables.lookup("linear", 200), 127);
        QCOMPARE(tables.lookup("", 7), 7);
        QCOMPARE(lines.warnings(),
                 QStringList({R"(WARNING: no curve table "linear", value passed unchanged)",
                              R"(WARNING: no curve table "", value passed unchanged)"}));
    }

    void slewReachesItsTargetWithoutPassingIt_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("target");
        QTest::addColumn<double>("time");
        QTest::newRow("0 to 100 over 200 ms") << 0 << 100 << 200.0;
        QTest::newRow("0 to 8 over 6 ms") << 0 << 8 << 6.0;
        QTest::newRow("steps above 1 skip integers") << 0 << 127 << 10.0;
        QTest::newRow("down 127 to 3 over 7 ms") << 127 << 3 << 7.0;
        QTest::newRow("down 100 to 0 over 300 ms") << 100 << 0 << 300.0;
        QTest::newRow("1 ms jumps at once") << 0 << 127 << 1.0;
        QTest::newRow("5000 ms") << 0 << 1 << 5000.0;
    }
    void slewReachesItsTargetWithoutPassingIt()
    {
        QFETCH(int, from);
        QFETCH(int, target);
        QFETCH(double, time);
        ManualTimerService timers;
        Slewer slewer(EngineServices::singleThreaded(timers));
        // A nonzero start is reached by a one-millisecond slew, with time left for it to settle,
        // before the test starts recording.
        if (from != 0) {
            slewer.slotSlew(from, 1);
            timers.advance(5);
        }
        QCOMPARE(slewer.slewValue(), double(from));

        QList<int> outputs;
        connect(&slewer, &Slewer::signalOutput, [&](int v) { outputs.append(v); });
        slewer.slotSlew(target, time);
        const bool rising = target > from;
        // Ticks run 5 ms past the slew time; at no tick may the value pass the target in the
        // direction of travel.
        for (int ms = 0; ms < int(time) + 5; ++ms) {
            timers.advance(1);
            QVERIFY(rising ? slewer.slewValue() <= target : slewer.slewValue() >= target);
        }
        // A falling slew may rest within the target's integer, above it.
        QCOMPARE(std::trunc(slewer.slewValue()), double(target));
        QCOMPARE(outputs.last(), target);
        QVERIFY(!slewer.isSlewing());
        // Only changes leave, each integer at most once, in the direction of travel.
        for (qsizetype i = 1; i < outputs.size(); ++i)
            QVERIFY(rising ? outputs[i] > outputs[i - 1] : outputs[i] < outputs[i - 1]);
        // With a step of at most 1 no integer is skipped. A slew from 0 also emits 0 on its first
        // tick, so 0 to 100 over 200 ms gives 101 outputs.
        if (time >= qAbs(target - from))
            QCOMPARE(outputs.size(), qAbs(target - from) + (from == 0 ? 1 : 0));
    }

    // A step of 0.5 leaves the first tick inside 0, so 0 is emitted. Then each integer up to 100
    // is emitted once, and the timer is gone afterwards.
    void firstSlewEmitsZeroThenEveryInteger()
    {
        ManualTimerService timers;
        Slewer slewer(EngineServices::singleThreaded(timers));
        QList<int> outputs;
        connect(&slewer, &Slewer::signalOutput, [&](int v) { outputs.append(v); });
        slewer.slotSlew(100, 200);
        timers.advance(1);
        QCOMPARE(outputs, QList<int>{0});
        timers.advance(250);
        QList<int> expected;
        for (int v = 0; v <= 100; ++v)
            expected.append(v);
        QCOMPARE(outputs, expected);
        QCOMPARE(timers.activeTimerCount(), 0);
    }

    // Asking for the running target again keeps the slew: the step stays 1.0 from the 100 ms slew
    // instead of jumping, and the next tick adds exactly 1.
    void repeatedTargetKeepsTheRunningSlew()
    {
        ManualTimerService timers;
        Slewer slewer(EngineServices::singleThreaded(timers));
        slewer.slotSlew(100, 100);
        timers.advance(10);
        const double value = slewer.slewValue();
        slewer.slotSlew(100, 1);
        QCOMPARE(slewer.slewStep(), 1.0);
        timers.advance(1);
        QCOMPARE(slewer.slewValue(), value + 1.0);
    }

    // A new target is measured from the present value: (10 − 50) / 8 = −5 per tick. The value
    // arrives after 8 ticks and the slew ends on the ninth.
    void newTargetRedirectsFromThePresentValue()
    {
        ManualTimerService timers;
        Slewer slewer(EngineServices::singleThreaded(timers));
        slewer.slotSlew(100, 100);
        timers.advance(50);
        QCOMPARE(slewer.slewValue(), 50.0);
        slewer.slotSlew(10, 8);
        QCOMPARE(slewer.slewStep(), -5.0);
        QVERIFY(slewer.isSlewing());
        timers.advance(8);
        QCOMPARE(slewer.slewValue(), 10.0);
        timers.advance(1);
        QVERIFY(!slewer.isSlewing());
    }

    // Steps of 2.5 end exactly on 10 after 4 ticks; 10.5 is in the same integer, so the next tick
    // ends the slew at 10.0.
    void targetWithinThePresentIntegerStopsWithoutMoving()
    {
        ManualTimerService timers;
        Slewer slewer(EngineServices::singleThreaded(timers));
        slewer.slotSlew(10, 4); // steps of 2.5 leave the value at 10
        timers.advance(20);
        slewer.slotSlew(10.5, 100);
        timers.advance(1);
        QVERIFY(!slewer.isSlewing());
        QCOMPARE(slewer.slewValue(), 10.0);
    }

    // A time of 0 gives one warning and reaches 64 on the first tick.
    void nonPositiveTimeJumpsInOneTick()
    {
        ManualTimerService timers;
        Slewer slewer(EngineServices::singleThreaded(timers));
        LogCapture lines;
        slewer.slotSlew(64, 0);
        timers.advance(1);
        QCOMPARE(slewer.slewValue(), 64.0);
        QCOMPARE(lines.warnings().size(), 1);
    }

    // Targets beyond the range of int, infinite or NaN each give one warning and change nothing.
    // Afterwards a one-millisecond slew to 5 emits only 5, with no 0 before it.
    void targetThatIsNoIntIsIgnored()
    {
        ManualTimerService timers;
        Slewer slewer(EngineServices::singleThreaded(timers));
        QList<int> outputs;
        connect(&slewer, &Slewer::signalOutput, [&](int v) { outputs.append(v); });
        LogCapture lines;
        for (double target : {1e12, -1e12, qInf(), qQNaN()}) {
            slewer.slotSlew(target, 10);
            timers.advance(20);
        }
        QVERIFY(outputs.isEmpty());
        QCOMPARE(slewer.slewValue(), 0.0);
        QCOMPARE(lines.warnings().size(), 4);
        slewer.slotSlew(5, 1); // still usable
        timers.advance(5);
        QCOMPARE(outputs, QList<int>{5});
    }

    // With a 100 ms delay, inputs at 0, 20 and 50 ms come out at 100, 120 and 150 ms in their
    // input order, and a repeated value is kept. Each input prints one "delay input" line, and the
    // queue is empty at the end.
    void delayReleasesInOrderEachAfterItsTime()
    {
        ManualTimerService timers;
        Delay delay(EngineServices::singleThreaded(timers));
        delay.setDelayMs(100);
        QList<QPair<int, qint64>> released;
        connect(&delay, &Delay::signalDelayedOutput, [&](int v) {
            released.append({v, timers.elapsedMs()});
        });
        LogCapture lines;
        delay.slotInputToDealy(5);
        timers.advance(20);
        delay.slotInputToDealy(6);
        timers.advance(30);
        delay.slotInputToDealy(5);
        timers.advance(200);
        const QList<QPair<int, qint64>> expected{{5, 100}, {6, 120}, {5, 150}};
        QCOMPARE(released, expected);
        QCOMPARE(lines.lines().count("delay input"), 3);
        QVERIFY(delay.pendingValues().isEmpty());
    }

    // A stopped slew and a cleared delay send nothing more and leave no
    // clock running; both take new values afterwards, the slew from where
    // it stopped.
    void stoppedSlewAndClearedDelaySendNothingMore()
    {
        ManualTimerService timers;
        const EngineServices services = EngineServices::singleThreaded(timers);
        Slewer slewer(services);
        Delay delay(services);
        delay.setDelayMs(100);
        QList<int> slewed;
        QList<int> delayed;
        connect(&slewer, &Slewer::signalOutput, [&](int v) { slewed.append(v); });
        connect(&delay, &Delay::signalDelayedOutput, [&](int v) { delayed.append(v); });
        slewer.slotSlew(100, 100);
        delay.slotInputToDealy(1);
        timers.advance(30);
        delay.slotInputToDealy(2);
        timers.advance(20);
        QVERIFY(delay.isHolding());

        // At 50 ms both values 1 and 2 are still held; stopping and clearing must leave no active
        // timer.
        slewer.stop();
        delay.clear();
        const int stoppedAt = slewed.last();
        QVERIFY(stoppedAt > 40 && stoppedAt < 60);
        QCOMPARE(timers.activeTimerCount(), 0);
        timers.advance(1000);
        QCOMPARE(slewed.last(), stoppedAt);
        QCOMPARE(delayed, QList<int>());

        // The new slew starts from where the old one stopped, so 2 over 2 ms ends at stoppedAt +
        // 2; the cleared delay then releases only the new 3.
        slewer.slotSlew(double(stoppedAt) + 2, 2);
        delay.slotInputToDealy(3);
        timers.advance(1000);
        QCOMPARE(slewed.last(), stoppedAt + 2);
        QCOMPARE(delayed, QList<int>{3});
        QCOMPARE(timers.activeTimerCount(), 0);
    }

    void changedDelayKeepsOldestFirst()
    {
        ManualTimerService timers;
        Delay delay(EngineServices::singleThreaded(timers));
        QList<QPair<int, qint64>> released;
        connect(&delay, &Delay::signalDelayedOutput, [&](int v) {
            released.append({v, timers.elapsedMs()});
        });
        // Input 1 is queued with a 500 ms delay, and input 2 at 10 ms with 100 ms. The first delay
        // to end (at 110 ms) releases the oldest value, 1, and the one ending at 500 ms releases
        // 2.
        delay.setDelayMs(500);
        delay.slotInputToDealy(1);
        timers.advance(10);
        delay.setDelayMs(100);
        delay.slotInputToDealy(2);
        timers.advance(600);
        const QList<QPair<int, qint64>> expected{{1, 110}, {2, 500}};
        QCOMPARE(released, expected);
        // A stray release with nothing queued sends nothing.
        delay.slotSendOutput();
        QCOMPARE(released.size(), 2);
    }
};

QTEST_GUILESS_MAIN(CurveSlewDelayTest)
#include "tst_curveslewdelay.moc"
