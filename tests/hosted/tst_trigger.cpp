/*
 * Drives the key trigger kinds (Fast, Dbl, Long, Off and their latch forms) through a manual clock
 * and checks which values reach the modlines, and at what time. TimedRecorder stamps every modline
 * 0 value of one source with the clock's elapsed milliseconds, so a table row can state its
 * expected output as value@time pairs. RecordingHosting runs workers inline but keeps each one it
 * starts, so a test can emit a worker's timeout by hand after the Trigger has moved on. Most tests
 * go through a SingleCooker key; the last two build a Trigger on a ManualTimerService directly.
 */
#include "CookerRig.h"

#include "hosted/Trigger.h"
#include "hosted/TriggerWorker.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// One value with the clock reading in ms at which it arrived; the defaulted == lets QCOMPARE
// compare whole lists of them.
struct Timed
{
    qint64 at;
    int data;
    bool operator==(const Timed &) const = default;
};

// Makes a failing list comparison print each entry as data@at, for example 127@400ms.
char *toString(const Timed &timed)
{
    return QTest::toString(QStringLiteral("%1@%2ms").arg(timed.data).arg(timed.at));
}

// What modline 0 keeps of one source, with the time it arrived.
class TimedRecorder
{
public:
    TimedRecorder(SingleCooker &key, const QString &source)
    {
        // m_context is the connection's context object, so the lambda, which captures this, is
        // disconnected once the recorder is destroyed.
        QObject::connect(&key.cooker, &DataCooker::signalTransformSource, &m_context,
                         [this, &key, source](int data, int modline, const QString &name) {
                             if (modline == 0 && name == source)
                                 values.append({key.time.elapsedMs(), data});
                         });
    }
    QList<Timed> values;

private:
    QObject m_context;
};

// Inline hosting that keeps the workers it is given, so a test can play a
// worker's late expiry.
class RecordingHosting final : public WorkerHosting
{
public:
    std::unique_ptr<WorkerHost> createHost(const QString &name) override
    {
        class Host final : public WorkerHost
        {
        public:
            Host(RecordingHosting &owner, std::unique_ptr<WorkerHost> inner)
                : m_owner(owner)
                , m_inner(std::move(inner))
            {}
            void start(QObject *worker) override
            {
                m_owner.workers.append(worker);
                m_inner->start(worker);
            }
            bool isRunning() const override { return m_inner->isRunning(); }

        private:
            RecordingHosting &m_owner;
            std::unique_ptr<WorkerHost> m_inner;
        };
        return std::make_unique<Host>(*this, WorkerHosting::inlineHosting().createHost(name));
    }
    // Kept in start order, so last() is the worker of the most recent start; this list never
    // deletes them.
    QList<QObject *> workers;
};

} // namespace

class TriggerTest : public QObject
{
    Q_OBJECT

private slots:
    void keyTriggerTimings_data()
    {
        QTest::addColumn<QString>("source");
        // Key presses and releases at these times (ms), alternating.
        QTest::addColumn<QList<int>>("edges");
        QTest::addColumn<QList<Timed>>("expected");
        // The held pressure gives a live pressure of 75.
        QTest::newRow("fast") << "Fast Trig" << QList<int>{0, 300}
                              << QList<Timed>{{0, 127}, {100, 0}};
        // Presses at 0 and 400 fall within the 600 ms window, so the pulse rises at the second
        // press and falls 100 ms later.
        QTest::newRow("dbl within 600")
            << "Dbl Trig" << QList<int>{0, 100, 400, 500} << QList<Timed>{{400, 127}, {500, 0}};
        // The press at 700 comes too late for the first window and opens a new one, which the
        // press at 1000 completes.
        QTest::newRow("dbl too slow, then a new window")
            << "Dbl Trig" << QList<int>{0, 100, 700, 800, 1000, 1100}
            << QList<Timed>{{1000, 127}, {1100, 0}};
        // Presses at 0 and 100 make the pulse; the press at 200 opens a new window that no later
        // press completes.
        QTest::newRow("dbl third press opens a new window")
            << "Dbl Trig" << QList<int>{0, 50, 100, 150, 200, 250}
            << QList<Timed>{{100, 127}, {200, 0}};
        QTest::newRow("long held")
            << "Long Trig" << QList<int>{0, 1500} << QList<Timed>{{1000, 127}, {1100, 0}};
        // Releasing at 900 aborts the first wait; the press at 1000, held until 2500, fires at
        // 2000.
        QTest::newRow("long released at 900, then a full second")
            << "Long Trig" << QList<int>{0, 900, 1000, 2500}
            << QList<Timed>{{2000, 127}, {2100, 0}};
        // Off emits 0 at the press and pulses at the release.
        QTest::newRow("off") << "Off Trig" << QList<int>{0, 300}
                             << QList<Timed>{{0, 0}, {300, 127}, {400, 0}};
        // Latch rows emit 0 at the moment the plain kind would pulse, then the live pressure 30 ms
        // later, and no fall follows within the run.
        QTest::newRow("fast latch")
            << "Fast Trig Latch" << QList<int>{0, 300} << QList<Timed>{{0, 0}, {30, 75}};
        QTest::newRow("dbl latch") << "Dbl Trig Latch" << QList<int>{0, 100, 400, 700}
                                   << QList<Timed>{{400, 0}, {430, 75}};
        QTest::newRow("long latch")
            << "Long Trig Latch" << QList<int>{0, 1500} << QList<Timed>{{1000, 0}, {1030, 75}};
        // 999 ms is one short of the Long delay, so nothing at all is emitted.
        QTest::newRow("long latch released early")
            << "Long Trig Latch" << QList<int>{0, 999} << QList<Timed>{};
    }
    void keyTriggerTimings()
    {
        QFETCH(QString, source);
        QFETCH(QList<int>, edges);
        QFETCH(QList<Timed>, expected);
        SingleCooker key;
        key.setSources(source, {0, 3});
        TimedRecorder seen(key, source);
        for (int i = 0; i < edges.size(); ++i) {
            key.time.advance(edges[i] - key.time.elapsedMs());
            if (i % 2 == 0)
                key.press(80);
            else
                key.release();
            key.time.advance(0); // the 0 ms clocks
        }
        // The long tail lets every pending fall and timeout run, and shows that latch rows never
        // fall back.
        key.time.advance(3000);
        QCOMPARE(seen.values, expected);
        // Both modlines with the source hear the same single pulse.
        QCOMPARE(key.recorder.valuesFor(3, source), key.recorder.valuesFor(0, source));
    }

    void longAndDblTogether()
    {
        SingleCooker key;
        key.setSources("Long Trig", {0});
        key.setSources("Dbl Trig", {1});
        TimedRecorder longs(key, "Long Trig");
        key.press();
        key.time.advance(100);
        key.release();
        key.time.advance(100);
        key.press(); // second press at 200, held
        // The press at 200 is the second within the window, so Dbl pulses at once; it also
        // restarts the Long wait that the release at 100 aborted.
        QCOMPARE(key.recorder.valuesFor(1, "Dbl Trig"), QList<int>{127});
        key.time.advance(2000);
        // The Long wait counts from the press at 200, so it fires at 1200 and falls at 1300.
        QCOMPARE(longs.values, (QList<Timed>{{1200, 127}, {1300, 0}}));
    }

    void onlyTheKindsInUseStartThreads()
    {
        SingleCooker key;
        key.setSources("Fast Trig", {0});
        key.press();
        QVERIFY(key.cooker.keyTrigger().isKindStarted(Trigger::Fast));
        QVERIFY(!key.cooker.keyTrigger().isKindStarted(Trigger::Long));
        QVERIFY(!key.cooker.keyTrigger().isKindStarted(Trigger::Dbl));
    }

    void aRefusedKeyNeitherFiresNorDisarms()
    {
        CookerRig rig;
        // The test expects key 1's press, made while key 0 is down, to be refused in this mode, so
        // its Fast Trig stays silent over the next 200 ms.
        rig.setKeySafetyMode(0);
        SourceRecorder<DataCooker> second(&rig.key(1));
        rig.key(1).slotSetSource("Fast Trig", 0);
        rig.pressKey(0);
        rig.pressKey(1);
        rig.time.advance(200);
        QCOMPARE(second.values, QList<SourceValue>{});
    }

    void staleExpiriesAreDropped()
    {
        ManualTimerService time;
        RecordingHosting hosting;
        Trigger trigger({&time, &hosting});
        QSignalSpy longs(&trigger, &Trigger::signalLongTriggerReturn);
        QSignalSpy dbls(&trigger, &Trigger::signalDblTriggerReturn);

        // The Long expiry was already on its way when the release aborted.
        trigger.longTrigger();
        auto *longWorker = qobject_cast<TriggerWorker *>(hosting.workers.last());
        QVERIFY(longWorker);
        trigger.longTriggerAbort();
        // Emitting the worker's signal directly plays a timeout that arrives after the abort.
        emit longWorker->signalSendTriggerTimeout(1);
        QCOMPARE(longs.count(), 0);

        // An old window's expiry must not close a newer window.
        trigger.dblTriggerHit();
        auto *dblWorker = qobject_cast<TriggerWorker *>(hosting.workers.last());
        trigger.dblTriggerHit(); // pulse, window closed
        QCOMPARE(dbls.count(), 1);
        trigger.dblTriggerHit();                     // a new window
        emit dblWorker->signalSendTriggerTimeout(1); // the first window's late expiry
        // The late expiry leaves the newer window open, so the next hit completes it.
        QVERIFY(trigger.dblWindowOpen());
        trigger.dblTriggerHit();
        QCOMPARE(dbls.count(), 2);

        // Requests of one kind never reach another kind's clock.
        trigger.longTrigger();
        trigger.dblTriggerHit();
        trigger.dblTriggerAbort();
        // One full Long delay: the Dbl abort in between must not cancel it, so exactly one Long
        // pulse arrives.
        time.advance(1000);
        QCOMPARE(longs.count(), 1);
    }

    void workerPrintsItsLines()
    {
        ManualTimerService time;
        LogCapture log;
        Trigger trigger(EngineServices::singleThreaded(time));
        QSignalSpy offs(&trigger, &Trigger::signalOffTriggerReturn);
        trigger.offTrigger();
        time.advance(0);
        QCOMPARE(offs.count(), 1);
        QCOMPARE(log.lines(),
                 (QStringList{"start trigger clock", "trigger timed out", "off trigger"}));
    }
};

QTEST_GUILESS_MAIN(TriggerTest)
#include "tst_trigger.moc"
