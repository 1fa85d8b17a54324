// The sensor hop on one thread: what a batch holds, when a wake-up is asked
// for, what is kept when the queue is full, and the engine side's drain. The
// receive thread's side is exercised in the device link's tests.

#include "core/EngineServices.h"
#include "core/TimerService.h"
#include "hosted/SensorHop.h"
#include "hosted/SensorQueue.h"

#include "LogCapture.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTest>

#include <map>
#include <memory>

using Update = SensorQueue::Update;
using Updates = std::vector<Update>;

namespace QTest {
template <> inline char *toString(const Update &update)
{
    return QTest::toString(QStringLiteral("(%1, %2)").arg(update.cc).arg(update.value));
}
} // namespace QTest

namespace {

Updates take(SensorQueue &queue, SensorQueue::Batch *stats = nullptr)
{
    SensorQueue::Batch batch;
    queue.takeAll(batch);
    if (stats)
        *stats = batch;
    return batch.updates;
}

// What the hop hands out, in order.
struct Listener
{
    explicit Listener(SensorHop &hop)
    {
        QObject::connect(&hop, &SensorHop::signalUpdateSensor, &context, [this](int cc, int value) {
            heard.push_back({quint8(cc), quint8(value)});
        });
    }
    QObject context;
    Updates heard;
};

} // namespace

class SensorHopTest : public QObject
{
    Q_OBJECT

private slots:
    void aWakeUpIsAskedForOncePerBatch()
    {
        SensorQueue queue(8);
        QVERIFY(queue.push(44, 1));
        QVERIFY(!queue.push(45, 2));
        QVERIFY(!queue.push(46, 3));
        QCOMPARE(take(queue), (Updates{{44, 1}, {45, 2}, {46, 3}}));
        // Pushed after the taker has looked: a new wake-up, or it would wait
        // for the next update to come along.
        QVERIFY(queue.push(47, 4));
        QCOMPARE(take(queue), (Updates{{47, 4}}));
        QCOMPARE(take(queue), Updates{});
        QVERIFY(queue.push(48, 5));
    }

    void aFullQueueMergesKeepingTheNewestValueOfEachController_data()
    {
        QTest::addColumn<Updates>("pushed");
        QTest::addColumn<Updates>("taken");
        QTest::addColumn<int>("merged");
        QTest::addColumn<int>("dropped");

        QTest::newRow("fits") << Updates{{44, 1}, {44, 2}, {45, 3}, {46, 4}}
                              << Updates{{44, 1}, {44, 2}, {45, 3}, {46, 4}} << 0 << 0;
        // Behind the queued four, the merged controllers in the order they
        // first came, each with its last value.
        QTest::newRow("merged") << Updates{{44, 1}, {45, 1}, {46, 1}, {47, 1}, // full
                                           {45, 2}, {80, 9}, {45, 3}, {44, 7}, {45, 4}}
                                << Updates{{44, 1}, {45, 1}, {46, 1}, {47, 1},
                                           {45, 4}, {80, 9}, {44, 7}}
                                << 5 << 2;
        // A release after the queue filled up still arrives: no key stays down.
        QTest::newRow("release") << Updates{{44, 90}, {44, 91}, {44, 92}, {44, 93},
                                            {44, 60}, {44, 20}, {44, 0}}
                                 << Updates{{44, 90}, {44, 91}, {44, 92}, {44, 93}, {44, 0}} << 3
                                 << 2;
    }

    void aFullQueueMergesKeepingTheNewestValueOfEachController()
    {
        QFETCH(Updates, pushed);
        QFETCH(Updates, taken);
        QFETCH(int, merged);
        QFETCH(int, dropped);
        SensorQueue queue(4);
        for (const Update &update : pushed)
            queue.push(update.cc, update.value);
        SensorQueue::Batch batch;
        QCOMPARE(take(queue, &batch), taken);
        QCOMPARE(batch.merged, merged);
        QCOMPARE(batch.dropped, dropped);
        // Emptied, the queue queues again.
        queue.push(86, 5);
        QCOMPARE(take(queue, &batch), (Updates{{86, 5}}));
        QCOMPARE(batch.merged, 0);
    }

    // A long random stream taken at random moments through a small queue:
    // each controller's values arrive in the order sent, none is made up,
    // and the last one sent is always the last one taken.
    void mergingNeverReordersOrLosesTheLastValueOfAController()
    {
        QRandomGenerator random(1234);
        SensorQueue queue(16);
        std::map<int, std::vector<int>> sent;
        std::map<int, std::vector<int>> taken;
        const auto takeNow = [&] {
            for (const Update &update : take(queue))
                taken[update.cc].push_back(update.value);
        };
        for (int i = 0; i < 20000; ++i) {
            const int cc = 40 + random.bounded(8);
            const int value = random.bounded(128);
            queue.push(quint8(cc), quint8(value));
            sent[cc].push_back(value);
            if (random.bounded(40) == 0)
                takeNow();
        }
        takeNow();
        QCOMPARE(taken.size(), sent.size());
        for (const auto &[cc, values] : taken) {
            const std::vector<int> &all = sent[cc];
            QCOMPARE(values.back(), all.back());
            // A subsequence of what was sent.
            auto from = all.begin();
            for (int value : values) {
                from = std::find(from, all.end(), value);
                QVERIFY(from != all.end());
                ++from;
            }
        }
    }

    void theHopHandsOutABatchInOrderOnOneWakeUp()
    {
        ManualTimerService time;
        SensorHop hop(EngineServices::singleThreaded(time));
        Listener listener(hop);
        Updates sent;
        for (int i = 0; i < 300; ++i) {
            sent.push_back({quint8(40 + i % 46), quint8(i % 128)});
            hop.slotQueueSensor(sent.back().cc, sent.back().value);
        }
        QVERIFY(listener.heard.empty()); // nothing before the engine thread looks
        QCoreApplication::processEvents();
        QCOMPARE(listener.heard, sent);
        QCOMPARE(hop.counts().batches, 1u);
        QCOMPARE(hop.counts().delivered, 300u);

        hop.slotQueueSensor(86, 1);
        QCoreApplication::processEvents();
        QCOMPARE(listener.heard.back(), (Update{86, 1}));
        QCOMPARE(hop.counts().batches, 2u);
    }

    // What arrives while the engine thread drains is taken by the same drain,
    // with no wake-up posted for it; a stream that never stops still lets
    // the event loop have its turn after a few rounds, and is taken up
    // again by the drain's own wake-up. The drain is framed once per
    // wake-up.
    void whatArrivesDuringADrainIsTakenWithoutAnotherWakeUp()
    {
        ManualTimerService time;
        SensorHop hop(EngineServices::singleThreaded(time));
        int endless = 0; // updates the "receive thread" adds per update heard
        int frames = 0;
        bool inFrame = false;
        Updates heard;
        QObject context;
        connect(&hop, &SensorHop::signalDrainBegins, &context, [&] {
            QVERIFY(!inFrame);
            inFrame = true;
            ++frames;
        });
        connect(&hop, &SensorHop::signalDrainEnds, &context, [&] {
            QVERIFY(inFrame);
            inFrame = false;
        });
        connect(&hop, &SensorHop::signalUpdateSensor, &context, [&](int cc, int value) {
            QVERIFY(inFrame);
            heard.push_back({quint8(cc), quint8(value)});
            if (value == 1)
                hop.slotQueueSensor(45, 2);
            if (endless > 0)
                hop.slotQueueSensor(46, quint8(heard.size() % 100));
        });
        hop.slotQueueSensor(44, 1);
        QCoreApplication::sendPostedEvents(&hop);
        QCOMPARE(heard, (Updates{{44, 1}, {45, 2}}));
        QCOMPARE(hop.counts().wakeUps, 1u);
        QCOMPARE(hop.counts().batches, 2u);
        QCOMPARE(frames, 1);
        QCoreApplication::sendPostedEvents(&hop);
        QCOMPARE(hop.counts().wakeUps, 1u); // nothing was posted meanwhile

        endless = 1;
        hop.slotQueueSensor(46, 0);
        QCoreApplication::sendPostedEvents(&hop);
        QCOMPARE(hop.counts().wakeUps, 2u);
        QCOMPARE(hop.counts().batches, 2u + SensorHop::kRoundsPerWakeUp);
        endless = 0;
        const size_t before = heard.size();
        QCoreApplication::sendPostedEvents(&hop);
        QCOMPARE(hop.counts().wakeUps, 3u);
        QCOMPARE(heard.size(), before + 1); // the last one the stream left
        QCOMPARE(frames, 3);
        hop.slotQueueSensor(47, 1); // asleep again: a push wakes it
        QCoreApplication::sendPostedEvents(&hop);
        QCOMPARE(hop.counts().wakeUps, 4u);
    }

    // A listener that runs an event loop (a blocking send does) must not
    // have newer updates handed out before the rest of the older batch.
    void aNestedEventLoopKeepsTheOrder()
    {
        ManualTimerService time;
        SensorHop hop(EngineServices::singleThreaded(time));
        Updates heard;
        QObject context;
        connect(&hop, &SensorHop::signalUpdateSensor, &context, [&](int cc, int value) {
            heard.push_back({quint8(cc), quint8(value)});
            if (value == 1) {
                hop.slotQueueSensor(44, 4);
                hop.slotQueueSensor(44, 5);
                QCoreApplication::processEvents();
                hop.slotQueueSensor(44, 6);
                QCoreApplication::processEvents();
            }
        });
        for (int value = 1; value <= 3; ++value)
            hop.slotQueueSensor(44, value);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(heard, (Updates{{44, 1}, {44, 2}, {44, 3}, {44, 4}, {44, 5}, {44, 6}}));
    }

    // One line when the engine thread falls behind, none while it stays
    // behind, and a new one after it has caught up and falls behind again.
    void fallingBehindIsReportedOncePerStretch()
    {
        ManualTimerService time;
        SensorHop hop(4, EngineServices::singleThreaded(time));
        Listener listener(hop);
        LogCapture log;
        const auto flood = [&](int count) {
            for (int i = 0; i < count; ++i)
                hop.slotQueueSensor(44 + i % 2, i);
            QCoreApplication::processEvents();
        };

        flood(10); // 4 queued, 6 merged into 2
        QCOMPARE(log.warnings(),
                 QStringList{"WARNING: sensor updates came faster than the receiving thread took them: "
                             "4 queued at most, 4 older values dropped, the newest of each "
                             "controller kept"});
        QCOMPARE(listener.heard.size(), 6u);
        QCOMPARE(listener.heard.back(), (Update{45, 9}));
        flood(10);
        QCOMPARE(log.warnings().size(), 1);
        flood(3); // caught up
        flood(10);
        QCOMPARE(log.warnings().size(), 2);
        QCOMPARE(hop.counts().dropped, 12u);
    }

    // The engine thread is held up while 3000 updates of 44 controllers come:
    // the queue keeps its first updates and the newest value of every
    // controller, and says so once.
    void whenTheGuiThreadFallsBehindTheLastValueOfEveryControllerArrives()
    {
        constexpr int capacity = 64;
        ManualTimerService time;
        SensorHop hop(capacity, EngineServices::singleThreaded(time));
        Listener listener(hop);
        LogCapture log;
        Updates sent;
        std::map<int, int> last;
        for (int i = 0; i < 3000; ++i) {
            sent.push_back({quint8(40 + i % 44), quint8((i * 7) % 128)});
            last[sent.back().cc] = sent.back().value;
            hop.slotQueueSensor(sent.back().cc, sent.back().value);
        }
        QCoreApplication::processEvents();

        QCOMPARE(Updates(listener.heard.begin(), listener.heard.begin() + capacity),
                 Updates(sent.begin(), sent.begin() + capacity));
        QCOMPARE(listener.heard.size(), size_t(capacity + 44));
        std::map<int, int> lastHeard;
        for (const Update &update : listener.heard)
            lastHeard[update.cc] = update.value;
        QCOMPARE(lastHeard, last);
        QCOMPARE(hop.counts().dropped, quint64(3000 - capacity - 44));
        QCOMPARE(log.warnings().size(), 1);
    }

    // Pushes timed on the manual clock. Updates one by one a few
    // microseconds apart make a drain that finds the queue empty linger for
    // more, after ending its frame; what comes meanwhile (pushed here as the
    // first frame ends, after which the stream stops) is then taken by the
    // same wake-up in a frame of its own. Updates of one transfer, updates
    // far apart, and a dense stream that has stopped never make it wait:
    // what comes after such a drain wakes the engine thread again.
    void aDenseStreamLingersAndOthersNever_data()
    {
        QTest::addColumn<int>("gapUs");
        QTest::addColumn<int>("sinceUs");
        QTest::addColumn<bool>("lingers");
        QTest::newRow("dense") << 10 << 0 << true;
        QTest::newRow("one transfer") << 1 << 0 << false;
        QTest::newRow("quiet") << 300 << 0 << false;
        QTest::newRow("dense, stopped") << 10 << 60 << false;
    }
    void aDenseStreamLingersAndOthersNever()
    {
        QFETCH(int, gapUs);
        QFETCH(int, sinceUs);
        QFETCH(bool, lingers);
        ManualTimerService time;
        SensorHop hop(EngineServices::singleThreaded(time));
        Listener listener(hop);
        int frames = 0;
        int frameEnds = 0;
        QObject context;
        connect(&hop, &SensorHop::signalDrainBegins, &context, [&] { ++frames; });
        connect(&hop, &SensorHop::signalDrainEnds, &context, [&] {
            if (++frameEnds > 1)
                return;
            for (int value = 4; value <= 5; ++value) {
                time.advanceUs(gapUs);
                hop.slotQueueSensor(44, value);
            }
            time.advanceUs(100);
        });
        for (int value = 1; value <= 3; ++value) {
            hop.slotQueueSensor(44, value);
            time.advanceUs(gapUs);
        }
        time.advanceUs(sinceUs - gapUs);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();

        QCOMPARE(hop.counts().lingers, lingers ? 1u : 0u);
        QCOMPARE(hop.counts().wakeUps, lingers ? 1u : 2u);
        QCOMPARE(frames, 2);
        QCOMPARE(listener.heard, (Updates{{44, 1}, {44, 2}, {44, 3}, {44, 4}, {44, 5}}));
    }

    void destroyingTheHopWithUpdatesQueuedHandsNothingOut()
    {
        ManualTimerService time;
        auto hop = std::make_unique<SensorHop>(EngineServices::singleThreaded(time));
        Listener listener(*hop);
        hop->slotQueueSensor(44, 1);
        hop->slotQueueSensor(45, 2);
        hop.reset(); // its posted wake-up goes with it
        QCoreApplication::processEvents();
        QVERIFY(listener.heard.empty());
    }
};

QTEST_GUILESS_MAIN(SensorHopTest)
#include "tst_sensorhop.moc"
