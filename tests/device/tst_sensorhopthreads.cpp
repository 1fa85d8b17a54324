// The sensor hop with real threads: the in-process backend's receive thread
// runs the device manager's read callback and the sensor parser, which queue
// into the hop; the test's own thread stands in for the engine thread. Runs
// with fatal warnings (QT_FATAL_WARNINGS, set by the build), so nothing here
// makes the hop fall behind: that is tested on one thread.

#include "core/EngineServices.h"
#include "core/TimerService.h"
#include "device/MidiDeviceManager.h"
#include "device/MidiParse.h"
#include "hosted/SensorHop.h"

#include "SimulatedDevice.h"

#include <QDeadlineTimer>
#include <QRandomGenerator>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <memory>
#include <thread>

namespace {

using Update = QPair<int, int>;

// The device link and the hop, wired as the main window wires them.
struct Road
{
    explicit Road(int hopCapacity)
    {
        hop = std::make_unique<SensorHop>(hopCapacity, engine);
        QObject::connect(manager.get(), &MidiDeviceManager::hosted_signalParsePacket, &parser,
                         &MidiParse::slotParsePacket, Qt::DirectConnection);
        QObject::connect(&parser, &MidiParse::signalUpdateSensor, hop.get(),
                         &SensorHop::slotQueueSensor, Qt::DirectConnection);
        QObject::connect(hop.get(), &SensorHop::signalUpdateSensor, &context,
                         [this](int cc, int value) {
                             heard.append({cc, value});
                             ++heardCount;
                         });
        manager->slotSetMode(QStringLiteral("hosted"));
        device.plug();
        settle();
    }
    ~Road()
    {
        device.unplug();
        // The receive thread calls the manager, the parser and the hop: it
        // stops calling once the manager's ports are closed.
        manager.reset();
    }
    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            services.waitForDeliveries();
            QCoreApplication::processEvents();
            QTest::qWait(5);
        }
    }

    InProcessMidiServices services;
    ManualTimerService time;
    EngineServices engine{&time, &WorkerHosting::inlineHosting()};
    QObject context;
    QList<Update> heard;
    std::atomic<int> heardCount{0};
    std::unique_ptr<SensorHop> hop;
    MidiParse parser;
    std::unique_ptr<MidiDeviceManager> manager =
        std::make_unique<MidiDeviceManager>(services, engine);
    SimulatedDevice device{services};
};

// Runs the engine thread's event loop until the condition holds or the time is
// up; unlike QTest::qWait it never sleeps with events waiting, so the
// producers' catch-up points pass quickly.
template <typename Condition> bool runEventsUntil(Condition condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    QTimer tick; // wakes the loop to look at the clock when nothing comes
    tick.start(50);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// A sequence number spread over controller and value, so that order shows.
Update numbered(int i)
{
    return {(i >> 7) & 0x7F, i & 0x7F};
}

} // namespace

class SensorHopThreadsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerMidiMetaTypes(); }

    // Bursts of every size, so the engine thread takes batches of every size
    // while the receive thread keeps queueing; every fourth burst waits
    // until the engine thread has caught up, so there are many batches.
    void theDeviceStreamKeepsItsOrderAcrossManyBatches()
    {
        constexpr int count = 6000;
        Road road(count);
        QList<Update> sent;
        for (int i = 0; i < count; ++i)
            sent.append({40 + i % 44, i % 128});
        int catchUps = 0;
        std::jthread feeder([&](std::stop_token stop) {
            QRandomGenerator random(7);
            int i = 0;
            for (int burst = 0; i < count; ++burst) {
                for (int n = 1 + random.bounded(64); n > 0 && i < count; --n, ++i)
                    road.device.sendControlChange(sent[i].first, sent[i].second);
                if (burst % 4 == 3) {
                    ++catchUps;
                    while (road.heardCount < i && !stop.stop_requested())
                        std::this_thread::yield();
                }
                std::this_thread::sleep_for(std::chrono::microseconds(random.bounded(300)));
            }
        });
        QVERIFY(runEventsUntil([&] { return road.heard.size() == count; }, 60000));
        feeder.join();
        QCOMPARE(road.heard, sent);
        QVERIFY(road.hop->counts().batches >= quint64(catchUps));
        QVERIFY(catchUps > 10);
        QCOMPARE(road.hop->counts().dropped, 0u);
    }

    // The producer races the engine thread's taking as closely as it can, and
    // after many bursts waits for the engine thread to hear all of it: a
    // wake-up lost while the engine thread takes would leave the end of the
    // burst queued for good.
    void noWakeUpIsLostWhileTheGuiThreadTakes()
    {
        constexpr int count = 40000;
        // The program's clock, so that the drain lingers as it does there.
        SensorHop hop(count, EngineServices::system());
        QList<Update> heard;
        heard.reserve(count);
        std::atomic<int> heardCount{0};
        QObject context;
        connect(&hop, &SensorHop::signalUpdateSensor, &context, [&](int cc, int value) {
            heard.append({cc, value});
            ++heardCount;
        });
        const auto spin = [](int us) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(us);
            while (std::chrono::steady_clock::now() < until) {
            }
        };
        std::atomic<int> stalledAt{-1};
        std::jthread producer([&](std::stop_token stop) {
            QRandomGenerator random(11);
            for (int i = 0; i < count;) {
                for (int n = 1 + random.bounded(8); n > 0 && i < count; --n, ++i) {
                    const Update update = numbered(i);
                    hop.slotQueueSensor(update.first, update.second);
                    spin(random.bounded(4));
                }
                if (random.bounded(2) != 0)
                    continue;
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
                while (heardCount < i && !stop.stop_requested()) {
                    if (std::chrono::steady_clock::now() > deadline) {
                        stalledAt = i;
                        return;
                    }
                    std::this_thread::yield();
                }
            }
        });
        QVERIFY(runEventsUntil([&] { return heard.size() == count || stalledAt >= 0; }, 120000));
        QCOMPARE(stalledAt.load(), -1);
        producer.join();
        for (int i = 0; i < count; ++i) {
            if (heard[i] != numbered(i))
                QFAIL(qPrintable(QStringLiteral("update %1 out of order").arg(i)));
        }
    }

    // On the program's clock, updates that come one by one a few
    // microseconds apart let the engine thread linger for more instead of
    // going back to its event loop after every few; updates a few hundred
    // microseconds apart never make it wait. A manual clock is not read by
    // the pushing thread (it is not thread-safe), so there the same dense
    // stream never lingers. Each update arrives, in order.
    void aDenseStreamLingersAndAQuietOneNever_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("spacingUs");
        QTest::addColumn<bool>("manualClock");
        QTest::addColumn<bool>("lingers");
        QTest::newRow("dense") << 5000 << 10 << false << true;
        QTest::newRow("quiet") << 1000 << 300 << false << false;
        QTest::newRow("dense, manual clock") << 2000 << 10 << true << false;
    }
    void aDenseStreamLingersAndAQuietOneNever()
    {
        QFETCH(int, count);
        QFETCH(int, spacingUs);
        QFETCH(bool, manualClock);
        QFETCH(bool, lingers);
        ManualTimerService time;
        SensorHop hop(count, manualClock ? EngineServices::singleThreaded(time)
                                         : EngineServices::system());
        QList<Update> heard;
        QObject context;
        connect(&hop, &SensorHop::signalUpdateSensor, &context,
                [&](int cc, int value) { heard.append({cc, value}); });
        std::jthread producer([&] {
            for (int i = 0; i < count; ++i) {
                // Each gap is at least the spacing, however late the thread runs.
                const auto due =
                    std::chrono::steady_clock::now() + std::chrono::microseconds(spacingUs);
                while (std::chrono::steady_clock::now() < due) {
                }
                const Update update = numbered(i);
                hop.slotQueueSensor(update.first, update.second);
            }
        });
        QVERIFY(runEventsUntil([&] { return heard.size() == count; }, 60000));
        producer.join();
        for (int i = 0; i < count; ++i) {
            if (heard[i] != numbered(i))
                QFAIL(qPrintable(QStringLiteral("update %1 out of order").arg(i)));
        }
        QCOMPARE(hop.counts().lingers > 0, lingers);
    }

    // The device streams on while everything is torn down in the order the
    // main window uses; the hop goes with updates queued and a wake-up
    // posted, and nothing reaches a destroyed object.
    void tearingDownWhileUpdatesAreQueued()
    {
        auto road = std::make_unique<Road>(SensorQueue::kDefaultCapacity);
        std::atomic<bool> stop{false};
        std::atomic<int> sent{0};
        std::jthread feeder([&] {
            for (int i = 0; !stop; ++i) {
                road->device.sendControlChange(40 + i % 44, i % 128);
                ++sent;
                std::this_thread::sleep_for(std::chrono::microseconds(20));
            }
        });
        while (sent < 200)
            QThread::msleep(1); // no events handled: the updates stay queued
        road->manager.reset();
        road->hop.reset();
        stop = true;
        feeder.join();
        QCoreApplication::processEvents();
        QVERIFY(road->heard.isEmpty());
        road.reset();
    }
};

QTEST_GUILESS_MAIN(SensorHopThreadsTest)
#include "tst_sensorhopthreads.moc"
