// The hosted input road from the MIDI layer to the cookers: a feeder thread
// plays the device's full sensor stream (45 controllers per 1 ms frame)
// through the in-process backend, the device manager's read callback and the
// sensor parser, across the hop onto the benchmark's main thread (here
// called the GUI thread; it stands in for the engine thread, which hosts the
// cookers in the program) and into the ten key cookers and the nav cooker.
//
// Three ways the frames arrive:
// - frame: at the device's rate, each frame as one packet list (one USB
//   transfer read at once);
// - spread: at the device's rate, each controller as a packet list of its
//   own, spread evenly over the frame (a wake-up for nearly every one);
// - flood: frames as fast as the road takes them, a few in flight; the wall
//   time per controller is then what the road can carry.
// Reported: wall, CPU (receive and GUI threads, the feeder left out), GUI
// thread and receive thread CPU per controller, the GUI thread's CPU share,
// and the latency from a frame entering the MIDI layer to its last
// controller reaching the cookers. BM_CookersAlone is the cookers' own work
// on the same stream, called directly: what any hop adds is measured
// against it.
//
// Two hops: the batched one the program uses, and one queued call per
// controller for comparison.

#include "core/EngineServices.h"
#include "core/SystemNames.h"
#include "core/TimerService.h"
#include "device/MidiDeviceManager.h"
#include "device/MidiParse.h"
#include "midi/InProcessMidiServices.h"
#include "hosted/DataCooker.h"
#include "hosted/NavDataCooker.h"
#include "hosted/Pedal.h"
#include "hosted/SensorHop.h"
#include "hosted/SensorRouter.h"

#include "BenchmarkMain.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <time.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kControllersPerFrame = 45;
constexpr int kFlightFrames = 4;  // frames in flight while flooding
constexpr int kPeriodFrames = 80; // the stream repeats itself after this many frames

qint64 cpuNs(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

// The controllers the device reports each frame: four corners of each of the
// ten keys, the nav pad's four sensors and the pedal.
std::array<int, kControllersPerFrame> sensorControllers()
{
    std::array<int, kControllersPerFrame> ccs{};
    int n = 0;
    for (int cc = 40; cc < 84; ++cc)
        ccs[size_t(n++)] = cc;
    ccs[size_t(n)] = Pedal::kPedalCc;
    return ccs;
}

// One frame's bytes: every sensor moves, held keys pressing harder and softer.
QByteArray frameBytes(int frame)
{
    static const auto ccs = sensorControllers();
    QByteArray bytes;
    bytes.reserve(kControllersPerFrame * 3);
    for (int cc : ccs) {
        const int phase = (frame + cc) % kPeriodFrames;
        bytes.append(char(0xB0));
        bytes.append(char(cc));
        bytes.append(char(20 + (phase < kPeriodFrames / 2 ? phase : kPeriodFrames - phase)));
    }
    return bytes;
}

// One period of frames, played over and over.
std::vector<QByteArray> framePeriod()
{
    std::vector<QByteArray> frames;
    for (int f = 0; f < kPeriodFrames; ++f)
        frames.push_back(frameBytes(f));
    return frames;
}

// The ten key cookers and the nav cooker behind their router, as the hosted
// side holds them.
struct Cookers
{
    explicit Cookers(const EngineServices &services)
        : nav(services)
    {
        for (int i = 0; i < trevasko::kKeyCount; ++i) {
            keys[size_t(i)] = std::make_unique<DataCooker>(i, services);
            router.addKeyCooker(keys[size_t(i)].get());
        }
        router.setNavCooker(&nav);
    }

    SensorRouter router;
    std::array<std::unique_ptr<DataCooker>, trevasko::kKeyCount> keys;
    NavDataCooker nav;
};

// The device link and the hosted input side, built as the main window
// builds them, with a counter at the cookers' end of the hop.
class InputRoad
{
public:
    enum class Hop { Batched, PerController };
    enum class Arrival { Flood, Frame, Spread };

    explicit InputRoad(Hop hop)
    {
        m_manager = std::make_unique<MidiDeviceManager>(m_midi, m_services);
        QObject::connect(m_manager.get(), &MidiDeviceManager::hosted_signalParsePacket, &m_parser,
                         &MidiParse::slotParsePacket, Qt::DirectConnection);
        const auto deliverer = [this](int cc, int value) { deliver(cc, value); };
        if (hop == Hop::Batched) {
            // The program's clock, read on the receive thread as there, so
            // that the hop lingers as it does in the program.
            m_hop = std::make_unique<SensorHop>(EngineServices::system());
            QObject::connect(&m_parser, &MidiParse::signalUpdateSensor, m_hop.get(),
                             &SensorHop::slotQueueSensor, Qt::DirectConnection);
            QObject::connect(m_hop.get(), &SensorHop::signalUpdateSensor, &m_cookers.router,
                             deliverer);
        } else {
            QObject::connect(&m_parser, &MidiParse::signalUpdateSensor, &m_cookers.router,
                             deliverer, Qt::QueuedConnection);
        }

        m_manager->slotSetMode(QStringLiteral("hosted"));
        m_midi.addExternalDestination(trevasko::kDevicePort1Name, {});
        m_source = m_midi.addExternalSource(trevasko::kDevicePort1Name);
        settle();
    }

    ~InputRoad()
    {
        // The receive thread calls the manager: its ports go first.
        m_manager.reset();
    }

    // Sends `frames` frames from a feeder thread and runs the GUI thread's
    // event loop until every controller has reached the cookers.
    void run(benchmark::State &state, int frames, Arrival arrival)
    {
        m_delivered = 0;
        m_framesDone = 0;
        m_sentNs.assign(size_t(frames), 0);
        m_latencyNs.clear();
        m_latencyNs.reserve(size_t(frames));
        const std::vector<QByteArray> bytes = framePeriod();
        std::atomic<qint64> feederCpu{0};
        const quint64 expected = quint64(frames) * kControllersPerFrame;

        const SensorHop::Counts hop0 = m_hop ? m_hop->counts() : SensorHop::Counts{};
        const qint64 wall0 = nowNs();
        const qint64 gui0 = cpuNs(CLOCK_THREAD_CPUTIME_ID);
        const qint64 process0 = cpuNs(CLOCK_PROCESS_CPUTIME_ID);
        std::thread feeder([&] {
            const qint64 cpu0 = cpuNs(CLOCK_THREAD_CPUTIME_ID);
            const auto start = Clock::now();
            for (int f = 0; f < frames; ++f) {
                const QByteArray &frame = bytes[size_t(f % kPeriodFrames)];
                const auto frameStart = start + std::chrono::milliseconds(f);
                switch (arrival) {
                case Arrival::Flood:
                    while (f - m_framesDone.load(std::memory_order_acquire) >= kFlightFrames)
                        std::this_thread::yield();
                    m_sentNs[size_t(f)] = nowNs();
                    m_midi.injectFromSource(m_source, frame);
                    break;
                case Arrival::Frame:
                    std::this_thread::sleep_until(frameStart);
                    m_sentNs[size_t(f)] = nowNs();
                    m_midi.injectFromSource(m_source, frame);
                    break;
                case Arrival::Spread:
                    for (int i = 0; i < kControllersPerFrame; ++i) {
                        // Sleeping is too coarse for 22 us steps: spin.
                        const auto due =
                            frameStart + std::chrono::microseconds(i * 1000 / kControllersPerFrame);
                        while (Clock::now() < due) {
                        }
                        // Latency counts from the frame's last controller.
                        if (i == kControllersPerFrame - 1)
                            m_sentNs[size_t(f)] = nowNs();
                        m_midi.injectFromSource(m_source, frame.mid(i * 3, 3));
                    }
                    break;
                }
            }
            feederCpu = cpuNs(CLOCK_THREAD_CPUTIME_ID) - cpu0;
        });
        while (m_delivered < expected)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const qint64 gui = cpuNs(CLOCK_THREAD_CPUTIME_ID) - gui0;
        feeder.join();
        const qint64 wall = nowNs() - wall0;
        const qint64 process = cpuNs(CLOCK_PROCESS_CPUTIME_ID) - process0 - feederCpu;

        const double n = double(expected);
        state.counters["wall_us_per_cc"] = double(wall) / n / 1e3;
        state.counters["cpu_us_per_cc"] = double(process) / n / 1e3;
        state.counters["gui_cpu_us_per_cc"] = double(gui) / n / 1e3;
        state.counters["receive_cpu_us_per_cc"] = double(process - gui) / n / 1e3;
        state.counters["gui_cpu_share_pct"] = 100.0 * double(gui) / double(wall);
        std::sort(m_latencyNs.begin(), m_latencyNs.end());
        const auto at = [&](double q) {
            return double(m_latencyNs[size_t(q * double(m_latencyNs.size() - 1))]) / 1e3;
        };
        state.counters["latency_p50_us"] = at(0.5);
        state.counters["latency_p99_us"] = at(0.99);
        state.counters["latency_max_us"] = at(1.0);
        if (m_hop) {
            const SensorHop::Counts hop = m_hop->counts();
            state.counters["cc_per_wakeup"] =
                double(hop.delivered - hop0.delivered) / double(hop.wakeUps - hop0.wakeUps);
            state.counters["dropped"] = double(hop.dropped - hop0.dropped);
        }
    }

private:
    void deliver(int cc, int value)
    {
        m_cookers.router.slotUpdateSensor(cc, value);
        if (++m_delivered % kControllersPerFrame == 0) {
            const int frame = int(m_delivered / kControllersPerFrame) - 1;
            m_latencyNs.push_back(nowNs() - m_sentNs[size_t(frame)]);
            m_framesDone.store(frame + 1, std::memory_order_release);
        }
    }

    void settle()
    {
        for (int i = 0; i < 5; ++i) {
            m_midi.waitForDeliveries();
            QCoreApplication::processEvents();
        }
    }

    InProcessMidiServices m_midi;
    ManualTimerService m_time; // no clock runs: nothing here waits for one
    EngineServices m_services = EngineServices::singleThreaded(m_time);
    Cookers m_cookers{m_services};
    MidiParse m_parser;
    std::unique_ptr<SensorHop> m_hop;
    std::unique_ptr<MidiDeviceManager> m_manager;
    MIDIEndpointRef m_source = 0;

    quint64 m_delivered = 0; // GUI thread
    std::atomic<int> m_framesDone{0};
    std::vector<qint64> m_sentNs; // written by the feeder before the frame leaves
    std::vector<qint64> m_latencyNs;
};

void BM_SensorHop(benchmark::State &state)
{
    const auto hop = InputRoad::Hop(state.range(0));
    const auto arrival = InputRoad::Arrival(state.range(1));
    const int frames = arrival == InputRoad::Arrival::Flood ? 4000 : 2000;
    InputRoad road(hop);
    for (auto _ : state)
        road.run(state, frames, arrival);
    static const char *const hops[] = {"batched", "per controller"};
    static const char *const arrivals[] = {"flood", "frame per packet list",
                                           "controller per packet list"};
    state.SetLabel(QStringLiteral("%1, %2")
                       .arg(QLatin1StringView(hops[state.range(0)]),
                            QLatin1StringView(arrivals[state.range(1)]))
                       .toStdString());
}
BENCHMARK(BM_SensorHop)
    ->ArgNames({"hop", "arrival"})
    ->ArgsProduct({{int(InputRoad::Hop::Batched), int(InputRoad::Hop::PerController)},
                   {int(InputRoad::Arrival::Frame), int(InputRoad::Arrival::Spread),
                    int(InputRoad::Arrival::Flood)}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_CookersAlone(benchmark::State &state)
{
    ManualTimerService time;
    const EngineServices services = EngineServices::singleThreaded(time);
    Cookers cookers(services);
    const std::vector<QByteArray> frames = framePeriod();
    int f = 0;
    for (auto _ : state) {
        const QByteArray &frame = frames[size_t(f++ % kPeriodFrames)];
        for (int i = 0; i < kControllersPerFrame; ++i)
            cookers.router.slotUpdateSensor(quint8(frame[i * 3 + 1]), quint8(frame[i * 3 + 2]));
    }
    state.SetItemsProcessed(state.iterations() * kControllersPerFrame);
    state.SetLabel("per 45-controller frame");
}
BENCHMARK(BM_CookersAlone);

// The hop's own work without threads: a frame queued, one wake-up delivered,
// the frame handed out to the cookers (compare with BM_CookersAlone).
void BM_HopOneThread(benchmark::State &state)
{
    ManualTimerService time;
    const EngineServices services = EngineServices::singleThreaded(time);
    Cookers cookers(services);
    SensorHop hop(services);
    QObject::connect(&hop, &SensorHop::signalUpdateSensor, &cookers.router,
                     &SensorRouter::slotUpdateSensor);
    const std::vector<QByteArray> frames = framePeriod();
    int f = 0;
    for (auto _ : state) {
        const QByteArray &frame = frames[size_t(f++ % kPeriodFrames)];
        for (int i = 0; i < kControllersPerFrame; ++i)
            hop.slotQueueSensor(quint8(frame[i * 3 + 1]), quint8(frame[i * 3 + 2]));
        QCoreApplication::sendPostedEvents();
    }
    if (hop.counts().wakeUps != quint64(state.iterations()))
        state.SkipWithError("not one wake-up per frame");
    state.SetItemsProcessed(state.iterations() * kControllersPerFrame);
    state.SetLabel("per 45-controller frame");
}
BENCHMARK(BM_HopOneThread);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("trevasko.hosted.debug=false"));
    return runBenchmarks(argc, argv);
}
