/*
 * Unit tests for the nav pad cooker, driven through a small harness that builds the cooker on a
 * manually advanced timer service and records every source value the cooker emits. Each test feeds
 * raw controller values for the four pad directions and then checks derived state, signals or
 * recorded row values. Time only moves when a test calls advance, so timer-driven results such as
 * trigger pulses and increment steps can be checked at exact millisecond positions.
 */
#include "CookerRig.h"

#include <QSignalSpy>
#include <QTest>

namespace {

struct Nav
{
    // Declared before the cooker so it is constructed first, since the cooker's services are built
    // over it.
    ManualTimerService time;
    NavDataCooker cooker{EngineServices::singleThreaded(time)};
    // Declared after the cooker because it attaches to it, and member initialisation follows
    // declaration order.
    SourceRecorder<NavDataCooker> recorder{&cooker};

    explicit Nav(const QString &mode = "modline") { cooker.setModlineMode(mode); }

    // Controllers 80 to 83 are the pad's west, east, north and south sensors.
    void west(int v) { cooker.slotUpdateVals(80, v); }
    void east(int v) { cooker.slotUpdateVals(81, v); }
    void north(int v) { cooker.slotUpdateVals(82, v); }
    void south(int v) { cooker.slotUpdateVals(83, v); }
};

} // namespace

class NavDataCookerTest : public QObject
{
    Q_OBJECT

private slots:
    void northPressesWithItsGainAndReleasesBelowOff()
    {
        Nav nav;
        QSignalSpy pressed(&nav.cooker, &NavDataCooker::signalThisKeyPressed);
        nav.north(100);
        // Raw 100 becomes 110, so north's stored value is the raw value scaled by 1.1.
        QCOMPARE(nav.cooker.sensorValue(NavDataCooker::North), 110);
        nav.north(50);
        // The press happened at 100; the later 50 only keeps it held and emits no second press.
        QCOMPARE(pressed.count(), 1);
        QCOMPARE(pressed.first().first().toInt(), 0);
        nav.north(5); // 5.5 truncates to 5: not below the off threshold
        QVERIFY(nav.cooker.isDown(NavDataCooker::North));
        // 4 becomes 4.4, truncated to 4, which is below the off threshold, so north releases.
        nav.north(4);
        QVERIFY(!nav.cooker.isDown(NavDataCooker::North));
        nav.south(20);
        // A south press emits its own key signal, so the count rises to 2.
        QCOMPARE(pressed.count(), 2);
    }

    void eastAndWestChangeThePresetOncePerPress()
    {
        Nav nav;
        QSignalSpy changes(&nav.cooker, &NavDataCooker::signalPresetChange);
        nav.east(11);
        // The first press fires the change; 60 while already held adds nothing.
        nav.east(60);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes.takeFirst().first().toBool(), true);
        nav.east(7); // between the thresholds: still held
        nav.east(60);
        QCOMPARE(changes.count(), 0);
        // Only a release below the off threshold lets the next 11 count as a new press.
        nav.east(4);
        nav.east(11);
        QCOMPARE(changes.count(), 1);
        changes.clear();

        // West cannot fire while east is still held; both must be up first.
        nav.west(30); // east still held
        QCOMPARE(changes.count(), 0);
        nav.east(0);
        nav.west(0);
        nav.west(30);
        QCOMPARE(changes.count(), 1);
        // West steps the preset the other way, reported as false where east gave true.
        QCOMPARE(changes.takeFirst().first().toBool(), false);
    }

    void programCounterAtItsBounds_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<bool>("up");
        QTest::addColumn<bool>("wrap");
        QTest::addColumn<int>("result");
        // The counter runs from 0 to 12: wrap sends 12 up to 0 and 0 down to 12, while clamp keeps
        // it at the bound.
        QTest::newRow("12 up, wrap") << 12 << true << true << 0;
        QTest::newRow("12 up, clamp") << 12 << true << false << 12;
        QTest::newRow("0 down, wrap") << 0 << false << true << 12;
        QTest::newRow("0 down, clamp") << 0 << false << false << 0;
        QTest::newRow("5 up") << 5 << true << false << 6;
    }
    void programCounterAtItsBounds()
    {
        QFETCH(int, start);
        QFETCH(bool, up);
        QFETCH(bool, wrap);
        QFETCH(int, result);
        Nav nav("program");
        nav.cooker.slotSetCounterParams(0, 12, true);
        nav.west(0); // the step flag is first set by an update with north and south up
        // Each press and release of north steps the counter up by one, which brings it to the
        // row's start value.
        for (int i = 0; i < start; ++i) {
            nav.north(50);
            nav.north(0);
        }
        QCOMPARE(nav.cooker.navCounter(), start);
        // Only the wrap flag changes here, so the counter keeps its value.
        nav.cooker.slotSetCounterParams(0, 12, wrap);
        QSignalSpy display(&nav.cooker, &NavDataCooker::signalDisplayProgramChangeDecade);
        QSignalSpy navY(&nav.cooker, &NavDataCooker::signalNavY);
        QSignalSpy decade(&nav.cooker, &NavDataCooker::signalNavDecade);
        if (up)
            nav.north(50);
        else
            nav.south(50);
        nav.north(up ? 60 : 0); // a second read while held does not step again
        QCOMPARE(nav.cooker.navCounter(), result);
        QCOMPARE(display.count(), 1);
        QCOMPARE(display.first().first().toInt(), result);
        // In program mode every update emits the counter, so the press and the held read give two
        // values.
        QCOMPARE(navY.count(), 2);
        QCOMPARE(navY.last().first().toInt(), result);
        // The decade signal carries the counter times ten, for example 12 becomes 120.
        QCOMPARE(decade.last().first().toInt(), result * 10);
    }

    void programModeSendsTheCounterOnEveryUpdateButAPresetChange()
    {
        Nav nav("program");
        QSignalSpy navY(&nav.cooker, &NavDataCooker::signalNavY);
        nav.west(0);
        nav.south(0);
        // Each update sends the counter, even releases with nothing pressed.
        QCOMPARE(navY.count(), 2);
        nav.east(50); // changes the preset: nothing else
        QCOMPARE(navY.count(), 2);
        nav.east(50);
        QCOMPARE(navY.count(), 3);
        // Program mode sends nothing to row sources, so the recorder stays empty.
        QCOMPARE(nav.recorder.values, QList<SourceValue>{});
    }

    void programCounterReachesEveryKeyCooker()
    {
        CookerRig rig;
        rig.nav->setModlineMode("program");
        rig.nav->slotSetCounterParams(0, 20, false);
        SourceRecorder<DataCooker> fourth(&rig.key(3));
        rig.key(3).slotSetSource("Nav Y", 1);
        rig.key(3).slotSetSource("Nav Yx10 & Key", 2);
        LogCapture log;
        rig.send(80, 0);
        rig.send(82, 50);
        // The counter reaches a key cooker's row: 0 after the west update, then 1 once north steps
        // it.
        QCOMPARE(fourth.valuesFor(1, "Nav Y"), (QList<int>{0, 1}));
        rig.pressKey(3);
        // With the counter at 1, pressing key 3 gives 14 on the combined source.
        QCOMPARE(fourth.valuesFor(2, "Nav Yx10 & Key"), QList<int>{14});
    }

    void modlineSources()
    {
        Nav nav;
        nav.cooker.slotSetCounterParams(0, 10, false);
        nav.cooker.slotSetSource("Nav N Foot On", 0);
        nav.cooker.slotSetSource("Nav S Foot Off", 1);
        nav.cooker.slotSetSource("Nav Y", 2);
        nav.cooker.slotSetSource("Nav Y Decade", 3);
        // Every update sends all four sources, so each list has one entry per update.
        nav.west(0);
        nav.north(50);
        nav.east(0);
        nav.north(0);
        // Foot On follows north being down: pressed by 50, still held across east's update,
        // released by 0.
        QCOMPARE(nav.recorder.valuesFor(0, "Nav N Foot On"), (QList<int>{0, 1, 1, 0}));
        // South never moves, so its Foot Off source stays 1 throughout.
        QCOMPARE(nav.recorder.valuesFor(1, "Nav S Foot Off"), (QList<int>{1, 1, 1, 1}));
        QCOMPARE(nav.recorder.valuesFor(2, "Nav Y"), (QList<int>{0, 1, 1, 1}));
        // The decade source is the counter times ten.
        QCOMPARE(nav.recorder.valuesFor(3, "Nav Y Decade"), (QList<int>{0, 10, 10, 10}));
    }

    void navTriggers_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QList<int>>("edges"); // north pressed / released at these times
        QTest::addColumn<QList<int>>("times"); // when the pulse and its 0 arrive
        // A plain trigger pulses 500 ms after the press; the fast one at the press; the double one
        // at the second press; the long one at 1000 ms, even if north is released at 200 ms.
        QTest::newRow("plain") << "Nav N Trig" << QList<int>{0, 50} << QList<int>{500, 600};
        QTest::newRow("fast") << "Nav N Trig Fast" << QList<int>{0, 50} << QList<int>{0, 100};
        QTest::newRow("dbl") << "Nav N Trig Dbl" << QList<int>{0, 50, 300, 350}
                             << QList<int>{300, 400};
        QTest::newRow("long, released sooner")
            << "Nav N Trig Long" << QList<int>{0, 200} << QList<int>{1000, 1100};
    }
    void navTriggers()
    {
        QFETCH(QString, source);
        QFETCH(QList<int>, edges);
        QFETCH(QList<int>, times);
        Nav nav;
        nav.cooker.slotSetSource(source, 4);
        QList<QPair<qint64, int>> seen;
        // The cooker is the context object, so the lambda is dropped along with the cooker; only
        // row 4 and this source are kept.
        connect(&nav.cooker, &NavDataCooker::signalTransformSource, &nav.cooker,
                [&](int data, int modline, const QString &name) {
                    if (modline == 4 && name == source)
                        seen.append({nav.time.elapsedMs(), data});
                });
        for (int i = 0; i < edges.size(); ++i) {
            // Moves the clock to each edge's absolute time before the edge is sent.
            nav.time.advance(edges[i] - nav.time.elapsedMs());
            // Even edges press north with 40 and odd edges release it with 0.
            nav.north(i % 2 == 0 ? 40 : 0);
            nav.time.advance(0);
        }
        // North's present value: 44 while held, 0 once released.
        nav.time.advance(2000);
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen[0].first, times[0]);
        QCOMPARE(seen[1], (QPair<qint64, int>{times[1], 0}));
        // The pulse carries north's value at that moment: the fast and double pulses fall while
        // north is held and carry 44, while the plain and long pulses come after the release and
        // carry 0.
        QCOMPARE(seen[0].second, source.endsWith("Long") || source == "Nav N Trig" ? 0 : 44);
    }

    void incDecCountsWhileNorthOrSouthLeans()
    {
        Nav nav;
        nav.cooker.slotSetSource("Nav Y Inc-Dec", 0);
        // The increment counts up while north's 44 exceeds south's 0.
        nav.north(40); // 44 against 0
        QVERIFY(nav.cooker.isIncrementClockRunning());
        nav.time.advance(33);
        // 33 ms gives three steps, one every 11 ms, and the same values also appear under row 5.
        QCOMPARE(nav.recorder.valuesFor(0, "Nav Y Inc-Dec"), (QList<int>{1, 2, 3}));
        QCOMPARE(nav.recorder.valuesFor(5, "Nav Y Inc-Dec"), (QList<int>{1, 2, 3}));
        nav.south(40); // equal lean: inside the dead zone
        QVERIFY(!nav.cooker.isIncrementClockRunning());
        nav.north(0); // south leans now
        // One 11 ms step downwards takes the value from 3 to 2.
        nav.time.advance(11);
        QCOMPARE(nav.cooker.incrementValue(), 2);
        nav.south(0);
        // With both sides at 0 there is no lean, so the clock stops.
        QVERIFY(!nav.cooker.isIncrementClockRunning());
    }

    // The increment moves only while north or south is held and a row
    // listens: not after a release the cooker did not hear as such
    // (program change mode serves no row sources), not once no row listens,
    // and not after the device that held it is gone.
    void incDecStopsWithWhatHeldIt()
    {
        // Each cause runs on a fresh harness, so no state carries over between cases.
        for (const char *cause : {"program mode", "no row listens", "device gone"}) {
            Nav nav;
            nav.cooker.slotSetSource("Nav Y Inc-Dec", 0);
            nav.north(40);
            nav.time.advance(33);
            QVERIFY(nav.cooker.isIncrementClockRunning());
            const QString what = QLatin1String(cause);
            if (what == QLatin1String("program mode")) {
                nav.cooker.setModlineMode("program");
                nav.north(0);
            } else if (what == QLatin1String("no row listens")) {
                nav.cooker.slotSetSource("Nav Y", 0);
                nav.north(0);
            } else {
                // Releasing everything clears north's down state and its value without an update
                // from the pad.
                nav.cooker.releaseAll();
                QVERIFY(!nav.cooker.isDown(NavDataCooker::North));
                QCOMPARE(nav.cooker.sensorValue(NavDataCooker::North), 0);
            }
            nav.time.advance(5000);
            QVERIFY2(!nav.cooker.isIncrementClockRunning(), cause);
            // The value stays at the 3 reached before the cause, and no timer is left running.
            QCOMPARE(nav.cooker.incrementValue(), 3);
            QCOMPARE(nav.time.activeTimerCount(), 0);
        }
    }

    // A long trigger's pulse comes 1000 ms after the press; once the pad
    // is in program change mode by then, it reaches no row.
    void triggerPulseDueAfterTheSwitchToProgramModeStaysAway()
    {
        Nav nav;
        nav.cooker.slotSetSource("Nav N Trig Long", 0);
        // Press and release schedule the long pulse for 1000 ms; the switch at 500 ms comes before
        // it is due.
        nav.north(100);
        nav.north(0);
        nav.time.advance(500);
        nav.cooker.setModlineMode("program");
        nav.time.advance(2000);
        QCOMPARE(nav.recorder.valuesFor(0, "Nav N Trig Long"), QList<int>());
        // The pending pulse timer is gone as well, not just silenced.
        QCOMPARE(nav.time.activeTimerCount(), 0);
    }

    // The settings' Y acceleration means what the keys' does: 0 is one
    // step per 51 ms, 127 one per millisecond.
    void yIncSpeedSetsTheClockAsForTheKeys()
    {
        for (const auto &[speed, steps] :
             {std::pair{0, 2}, std::pair{64, 3}, std::pair{127, 102}}) {
            Nav nav;
            nav.cooker.slotSetYIncSpeed(speed);
            nav.cooker.slotSetSource("Nav Y Inc-Dec", 0);
            nav.north(40);
            nav.time.advance(102);
            QCOMPARE(nav.cooker.incrementValue(), qMin(steps, 127));
        }
    }

    void pedalReachesNavModlinesInBothModes()
    {
        for (const QString mode : {"modline", "program"}) {
            Nav nav(mode);
            nav.cooker.slotSetSource("Pedal", 1);
            nav.cooker.slotSetSource("Pedal", 3);
            LogCapture log;
            // Controller 86 is the pedal, passed to the rows that listen in either mode.
            nav.cooker.slotUpdateVals(86, 64);
            QCOMPARE(nav.recorder.values, (QList<SourceValue>{{64, 1, "Pedal"}, {64, 3, "Pedal"}}));
            // The log line appears only once, even though two rows receive the value.
            QCOMPARE(log.count("nav pad 64 1"), 1);
        }
    }

    void externalInputOnlyInModlineMode()
    {
        for (const QString mode : {"modline", "program"}) {
            Nav nav(mode);
            nav.cooker.slotSetSource("MIDI C", 2);
            nav.cooker.slotReceiveMidiInput(77, "C");
            // Only input tagged C matches a row's source; the A input reaches nothing.
            nav.cooker.slotReceiveMidiInput(78, "A");
            const QList<SourceValue> expected =
                mode == "modline" ? QList<SourceValue>{{77, 2, "MIDI C"}} : QList<SourceValue>{};
            QCOMPARE(nav.recorder.values, expected);
        }
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(NavDataCookerTest)
#include "tst_navdatacooker.moc"
