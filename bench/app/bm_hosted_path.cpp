// The hosted path through the program as it runs: the real window with its
// production wiring, the system's clock and worker threads, and the
// in-process MIDI world. A feeder thread plays the device's sensor stream,
// 45 controllers per 1 ms frame (ten keys' four corners, the nav pad's four
// sensors, the pedal), for 10 s; the keys of the preset recalled hold down
// and move, and each of their six rows sends a control change to "Trevasko
// Share", which another client of the MIDI world reads.
//
// Reported per run:
// - throughput: controllers in and packets out per second;
// - latency from a sensor controller entering the MIDI layer to the packet
//   it causes leaving the layer (the reader's callback), p50, p99 and max:
//   the marker is the first row ("Pressure Live") of the active key whose
//   sensors come last in each frame, which sends exactly one packet per
//   frame (for the first corner's controller), so the n-th marker packet
//   answers the n-th frame;
// - the GUI thread's CPU time as a share of the wall time;
// - backlog: the median latency of the first and of the last second, and
//   the updates the hop had to merge; a backlog that grows shows as a last
//   second slower than the first.
//
// Two presets: two keys active, and all ten. Two arrivals: each frame as one
// packet list (one USB transfer read at once), and each controller as a
// packet list of its own, spread evenly over the frame.

#include "app/MainWindow.h"
#include "core/EngineServices.h"
#include "core/JsonWriter.h"
#include "core/ResourcePaths.h"
#include "core/SystemNames.h"
#include "device/midi/InProcessMidiServices.h"
#include "hosted/DataCooker.h"
#include "hosted/SensorHop.h"
#include "presets/PresetInterface.h"
#include "settings/FactorySettings.h"

#include "BenchmarkMain.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <time.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kControllersPerFrame = 45;
constexpr int kFrames = 10000; // 10 s at the device's rate
constexpr int kWarmUpFrames = 200;
constexpr int kRowsPerKey = 6;
constexpr int kPedalCc = 86;

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

qint64 threadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The controllers of one frame, in the order the device sends them.
std::vector<int> frameControllers()
{
    std::vector<int> ccs;
    for (int cc = 40; cc < 84; ++cc)
        ccs.push_back(cc);
    ccs.push_back(kPedalCc);
    return ccs;
}

// A held key's sensors: the first corner steps by 4 every frame along a
// triangle between 64 and 124 and stays the highest, the other three hold
// still. So the key's pressure changes every frame and only with that
// corner, whether the settings take the highest corner or the average of
// the four, and X and Y move with it. Keys not in use, the nav pad and the
// pedal rest.
int sensorValue(int frame, int cc, const std::vector<int> &activeBases)
{
    static constexpr int kStill[4] = {0, 60, 50, 40};
    for (int base : activeBases) {
        if (cc >= base && cc < base + 4) {
            if (cc > base)
                return kStill[cc - base];
            const int phase = frame % 30;
            return 64 + 4 * (phase < 15 ? phase : 30 - phase);
        }
    }
    return 0;
}

QVariantMap benchPreset(const QVariantMap &factory, const QString &name, int activeKeys)
{
    QVariantMap preset = factory;
    preset.insert(QStringLiteral("preset_name"), name);
    static const char *const kSources[kRowsPerKey] = {"Pressure Live", "X Live", "Y Live",
                                                      "Pressure Live", "X Live", "Y Live"};
    for (int key = 1; key <= activeKeys; ++key) {
        for (int m = 1; m <= kRowsPerKey; ++m) {
            const auto entry = [&](const char *field) {
                return QStringLiteral("key%1_modline%2_%3")
                    .arg(key)
                    .arg(m)
                    .arg(QLatin1String(field));
            };
            preset.insert(entry("enable"), true);
            preset.insert(entry("source"), QLatin1String(kSources[m - 1]));
            preset.insert(entry("gain"), 1.0);
            preset.insert(entry("offset"), 0);
            preset.insert(entry("table"), m <= 3 ? "Linear" : "Sine");
            preset.insert(entry("min"), 0);
            preset.insert(entry("max"), 127);
            preset.insert(entry("destination"), "CC");
            preset.insert(entry("cc"), (key - 1) * kRowsPerKey + m);
            preset.insert(entry("channel"), 1);
            preset.insert(entry("device"), QString(trevasko::kShareName));
        }
    }
    return preset;
}

// The program with its bundle: presets "TWO" (keys 1 and 2 active) and
// "TEN" (every key), the factory settings (any number of keys at a time),
// the device's port 1 in the MIDI world, and a reader of "Trevasko Share".
class HostedPath
{
public:
    HostedPath()
    {
        const QDir contents(m_contents.path());
        contents.mkpath(QStringLiteral("Resources/presets"));
        PresetInterface factory;
        factory.slotConstructDefaultHostedMap();
        const QVariantMap library{
            {QStringLiteral("Preset_000"), benchPreset(factory.defaultPresetMap, "TWO", 2)},
            {QStringLiteral("Preset_001"), benchPreset(factory.defaultPresetMap, "TEN", 10)}};
        write(contents.filePath(QStringLiteral("Resources/presets/hosted_trevaskoadvanced.json")),
              library);
        write(contents.filePath(QStringLiteral("Resources/presets/settings.json")),
              FactorySettings::document());
        ResourcePaths::setContentsDirOverride(m_contents.path());

        m_deviceSource = m_midi.addExternalSource(trevasko::kDevicePort1Name);
        m_midi.addExternalDestination(trevasko::kDevicePort1Name, [this](const MIDIPacket &) {
            m_devicePackets.fetch_add(1, std::memory_order_relaxed);
        });
        m_window = std::make_unique<MainWindow>(m_midi, EngineServices::system());
        m_window->show();
        settle();
        m_hop = m_window->findChild<SensorHop *>();

        const MIDIClientRef client = m_midi.clientCreate(QStringLiteral("Reader"), {});
        m_readerPort = m_midi.inputPortCreate(
            client, QStringLiteral("Reader In"),
            [this](const MIDIPacketList &packets, quintptr) { read(packets); });
        for (int i = 0; i < m_midi.numberOfSources(); ++i) {
            if (m_midi.displayName(m_midi.source(i)) == trevasko::kShareName)
                m_listening = m_midi.portConnectSource(m_readerPort, m_midi.source(i), 0);
        }
    }
    ~HostedPath()
    {
        m_window.reset();
        m_midi.shutdown();
        ResourcePaths::setContentsDirOverride(QString());
    }

    bool ready() const { return m_listening && m_hop; }

    enum class Arrival { Frame, Spread };

    void run(benchmark::State &state, int activeKeys, Arrival arrival)
    {
        m_window->slotSetPresetMenu(activeKeys == 2 ? 0 : 1);
        settle();

        // The marker key: of the active keys, the one whose corners come
        // last in the frame; its first row answers once per frame.
        std::vector<int> bases;
        for (int k = 0; k < activeKeys; ++k)
            bases.push_back(DataCooker::sensorBaseCcFor(k));
        const int markerBase = *std::max_element(bases.begin(), bases.end());
        const int markerKey =
            int(std::find(bases.begin(), bases.end(), markerBase) - bases.begin());
        m_markerCc = markerKey * kRowsPerKey + 1;

        const std::vector<int> ccs = frameControllers();
        const int markerIndex = int(std::find(ccs.begin(), ccs.end(), markerBase) - ccs.begin());
        const int frames = kWarmUpFrames + kFrames;
        std::vector<QByteArray> frameBytes(static_cast<size_t>(frames));
        for (int f = 0; f < frames; ++f) {
            QByteArray &bytes = frameBytes[size_t(f)];
            for (int cc : ccs) {
                bytes.append(char(0xB0));
                bytes.append(char(cc));
                bytes.append(char(sensorValue(f, cc, bases)));
            }
        }

        // The keys go down before the run (a press answers on every corner),
        // at the frame before the first.
        m_midi.injectFromSource(m_deviceSource, frameBytes[1]);
        settle();

        m_sentNs.assign(size_t(frames), 0);
        m_receivedNs.assign(size_t(frames) + 64, 0);
        m_markers.store(0);
        m_packets.store(0);
        m_expected = frames;
        QEventLoop loop;
        m_loop = &loop;
        const SensorHop::Counts hop0 = m_hop->counts();

        qint64 wall0 = 0;
        qint64 wallEnd = 0;
        qint64 gui0 = 0;
        std::thread feeder([&] {
            const auto start = Clock::now() + std::chrono::milliseconds(20);
            for (int f = 0; f < frames; ++f) {
                const auto frameStart = start + std::chrono::milliseconds(f);
                const QByteArray &bytes = frameBytes[size_t(f)];
                if (arrival == Arrival::Frame) {
                    std::this_thread::sleep_until(frameStart);
                    m_sentNs[size_t(f)] = nowNs();
                    m_midi.injectFromSource(m_deviceSource, bytes);
                    continue;
                }
                for (int i = 0; i < kControllersPerFrame; ++i) {
                    // Sleeping is too coarse for 22 us steps: spin.
                    const auto due =
                        frameStart + std::chrono::microseconds(i * 1000 / kControllersPerFrame);
                    while (Clock::now() < due) {
                    }
                    if (i == markerIndex)
                        m_sentNs[size_t(f)] = nowNs();
                    m_midi.injectFromSource(m_deviceSource, bytes.mid(i * 3, 3));
                }
            }
        });
        // The GUI thread does nothing but the program's own work meanwhile;
        // the reader ends the loop with the last frame's answer.
        wall0 = nowNs();
        gui0 = threadCpuNs();
        loop.exec();
        const qint64 gui = threadCpuNs() - gui0;
        wallEnd = nowNs();
        feeder.join();
        m_loop = nullptr;
        const SensorHop::Counts hop = m_hop->counts();
        const int markers = m_markers.load();
        const qint64 packets = m_packets.load();
        // Every key lets go, so the next run starts from keys at rest.
        QByteArray rest;
        for (int cc : ccs)
            rest.append(char(0xB0)).append(char(cc)).append(char(0));
        m_midi.injectFromSource(m_deviceSource, rest);
        settle();

        if (markers != frames) {
            const std::string error =
                QStringLiteral("the marker row answered %1 times to %2 frames")
                    .arg(markers)
                    .arg(frames)
                    .toStdString();
            state.SkipWithError(error.c_str());
            return;
        }
        std::vector<qint64> latency;
        for (int f = kWarmUpFrames; f < frames; ++f)
            latency.push_back(m_receivedNs[size_t(f)] - m_sentNs[size_t(f)]);
        const auto median = [](std::vector<qint64> v) {
            std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
            return double(v[v.size() / 2]) / 1e3;
        };
        const std::vector<qint64> firstSecond(latency.begin(), latency.begin() + 1000);
        const std::vector<qint64> lastSecond(latency.end() - 1000, latency.end());
        std::vector<qint64> sorted = latency;
        std::sort(sorted.begin(), sorted.end());
        const auto at = [&](double q) {
            return double(sorted[size_t(q * double(sorted.size() - 1))]) / 1e3;
        };
        const double wall = double(wallEnd - wall0);
        state.counters["controllers_in_per_s"] = double(frames) * kControllersPerFrame / wall * 1e9;
        state.counters["packets_out_per_s"] = double(packets) / wall * 1e9;
        state.counters["latency_p50_us"] = at(0.5);
        state.counters["latency_p99_us"] = at(0.99);
        state.counters["latency_max_us"] = at(1.0);
        state.counters["gui_cpu_pct"] = 100.0 * double(gui) / wall;
        state.counters["first_s_p50_us"] = median(firstSecond);
        state.counters["last_s_p50_us"] = median(lastSecond);
        state.counters["hop_merged"] = double(hop.dropped - hop0.dropped);
        state.counters["cc_per_wakeup"] = double(hop.delivered - hop0.delivered) /
                                          double(qMax<quint64>(1, hop.batches - hop0.batches));
    }

private:
    static void write(const QString &path, const QVariantMap &content)
    {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(JsonWriter().serialize(content));
    }

    void settle()
    {
        for (int i = 0; i < 20; ++i) {
            m_midi.waitForDeliveries();
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    // The receive thread.
    void read(const MIDIPacketList &packets)
    {
        const qint64 now = nowNs();
        for (const MIDIPacket &p : packets) {
            m_packets.fetch_add(1, std::memory_order_relaxed);
            if (p.length != 3 || p.data[0] != 0xB0 || p.data[1] != m_markerCc)
                continue;
            const int n = m_markers.fetch_add(1, std::memory_order_relaxed);
            if (size_t(n) < m_receivedNs.size())
                m_receivedNs[size_t(n)] = now;
            if (n + 1 == m_expected && m_loop)
                QMetaObject::invokeMethod(m_loop, &QEventLoop::quit, Qt::QueuedConnection);
        }
    }

    QTemporaryDir m_contents;
    InProcessMidiServices m_midi;
    MIDIEndpointRef m_deviceSource = 0;
    std::unique_ptr<MainWindow> m_window;
    SensorHop *m_hop = nullptr;
    MIDIPortRef m_readerPort = 0;
    bool m_listening = false;

    int m_markerCc = 0;
    int m_expected = 0;
    std::atomic<int> m_markers{0};
    std::atomic<qint64> m_packets{0};
    std::atomic<qint64> m_devicePackets{0};
    std::vector<qint64> m_sentNs;
    std::vector<qint64> m_receivedNs;
    std::atomic<QEventLoop *> m_loop{nullptr};
};

std::unique_ptr<HostedPath> g_path;

void BM_HostedPath(benchmark::State &state)
{
    if (!g_path)
        g_path = std::make_unique<HostedPath>();
    if (!g_path->ready()) {
        state.SkipWithError("no reader on the virtual source");
        return;
    }
    const int keys = int(state.range(0));
    const auto arrival = HostedPath::Arrival(state.range(1));
    for (auto _ : state)
        g_path->run(state, keys, arrival);
    state.SetLabel(QStringLiteral("%1 keys active, %2")
                       .arg(keys)
                       .arg(arrival == HostedPath::Arrival::Frame ? "frame per packet list"
                                                                  : "controller per packet list")
                       .toStdString());
}
BENCHMARK(BM_HostedPath)
    ->ArgNames({"keys", "arrival"})
    ->ArgsProduct({{2, 10}, {int(HostedPath::Arrival::Frame), int(HostedPath::Arrival::Spread)}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    useOffscreenPlatformUnlessSet();
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(
        QStringLiteral("trevasko.hosted.debug=false\ndefault.debug=false"));
    const int status = runBenchmarks(argc, argv);
    g_path.reset();
    return status;
}
