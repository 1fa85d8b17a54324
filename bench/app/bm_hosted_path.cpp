// The hosted path through the program as it runs: the real window with its
// production wiring, the system's clock and worker threads, and the
// in-process MIDI world. A feeder thread plays the device's sensor stream,
// 45 controllers per 1 ms frame (ten keys' four corners, the nav pad's four
// sensors, the pedal), in ten blocks of one second (see the floor, below);
// the keys of the preset recalled hold down and move, and each of their six
// rows sends a control change to "Trevasko Share", which another client of
// the MIDI world reads.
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
// - backlog: the median latency of the first and of the last block, and
//   the updates the hop had to merge; a path slower than the stream falls
//   behind within a block's second, which shows as merged updates and as a
//   p99 far above the p50;
// - lost answers: frames whose marker never came back (merged away in the
//   hop while the GUI thread was held up, as on a heavily loaded machine),
//   of the engine and of the floor. The answers that came back are matched
//   to their frames by their values and still measured.
//
// Two presets: two keys active, and all ten. Three arrivals: each frame as
// one packet list (one USB transfer read at once); each controller as a
// packet list of its own, spread evenly over the frame; and the same at a
// quiet rate, a frame every 10 ms (controllers about 220 us apart), where
// nothing may wait longer than at the full rate.
//
// The floor: the same stream over the same two thread hops with no engine
// between them. A MIDI world of its own reads the device's stream on its
// receive thread, the sensor hop carries it to the GUI thread, and at the
// end of the drain that took the marker controller the GUI thread answers
// with one packet to a virtual source, which a reader on the receive thread
// takes: the engine's packets leave at the end of a drain too. (A world of
// its own, because the window's MIDI input lines read every other source
// of the engine's world, which the engine's own stream does not pay.)
//
// Waking a sleeping thread costs this machine one of a few amounts, and
// which one shifts over seconds, so engine and floor take turns in blocks
// of one second each, ten of each, playing the same frames; a pair of
// blocks runs engine first and floor first by turns. Both medians thus
// sample the same stretches of the machine's state: p50_over_floor is the
// ratio of the medians over all blocks, block_ratio_p50 the median of the
// ratios of each pair. Each block begins with a short warm-up that is not
// counted; the keys go down before each engine block and let go after it,
// and the hops are idle between blocks.

#include "app/EditorApplication.h"
#include "app/MainWindow.h"
#include "core/EngineServices.h"
#include "core/JsonWriter.h"
#include "core/ResourcePaths.h"
#include "core/SystemNames.h"
#include "midi/InProcessMidiServices.h"
#include "hosted/DataCooker.h"
#include "hosted/Pedal.h"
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
#include <QTimer>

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
constexpr int kFrames = 10000;     // 10 s at the device's rate
constexpr int kQuietFrames = 1000; // 10 s at a tenth of it
constexpr int kBlocks = 10;        // of each side; one second each
constexpr std::chrono::milliseconds kBlockWarmUp{50};
constexpr int kRowsPerKey = 6;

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
    ccs.push_back(Pedal::kPedalCc);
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
// What one run of the stream gave.
struct Measurement
{
    int markers = 0;
    int lost = 0;
    qint64 packets = 0;
    double wallNs = 0;
    double guiCpuNs = 0;
    std::vector<qint64> latencyNs; // per frame after the warm-up
};

double medianUs(std::vector<qint64> v)
{
    std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
    return double(v[v.size() / 2]) / 1e3;
}

// Marker packets answer frames one to one; the reader side, on the receive
// thread of whichever MIDI world the answers travel in.
class MarkerReader
{
public:
    void start(int markerCc, int expected, QEventLoop *loop)
    {
        m_markerCc = markerCc;
        m_expected = expected;
        m_receivedNs.assign(size_t(expected) + 64, 0);
        m_values.assign(size_t(expected) + 64, 0);
        m_markers.store(0);
        m_packets.store(0);
        m_loop.store(loop);
    }
    void stop() { m_loop.store(nullptr); }

    void read(const MIDIPacketList &packets)
    {
        const qint64 now = nowNs();
        for (const MIDIPacket &p : packets) {
            m_packets.fetch_add(1, std::memory_order_relaxed);
            if (p.length != 3 || p.data[0] != 0xB0 || p.data[1] != m_markerCc)
                continue;
            const int n = m_markers.fetch_add(1, std::memory_order_relaxed);
            if (size_t(n) < m_receivedNs.size()) {
                m_receivedNs[size_t(n)] = now;
                m_values[size_t(n)] = p.data[2];
            }
            QEventLoop *loop = m_loop.load();
            if (n + 1 == m_expected && loop)
                QMetaObject::invokeMethod(loop, &QEventLoop::quit, Qt::QueuedConnection);
        }
    }

    int markers() const { return m_markers.load(); }
    qint64 packets() const { return m_packets.load(); }
    // Of the n-th answer.
    qint64 receivedNs(int n) const { return m_receivedNs[size_t(n)]; }
    int value(int n) const { return m_values[size_t(n)]; }

private:
    int m_markerCc = 0;
    int m_expected = 0;
    std::atomic<int> m_markers{0};
    std::atomic<qint64> m_packets{0};
    std::vector<qint64> m_receivedNs;
    std::vector<quint8> m_values;
    std::atomic<QEventLoop *> m_loop{nullptr};
};

enum class Arrival { Frame, Spread, Quiet };

std::chrono::microseconds framePeriod(Arrival arrival)
{
    return std::chrono::microseconds(arrival == Arrival::Quiet ? 10000 : 1000);
}

// How far frame number f's first corner is from the foot of its triangle
// (see sensorValue): 0 to 15.
int stepOfFrame(int frame)
{
    const int phase = frame % 30;
    return phase < 15 ? phase : 30 - phase;
}

// The frame (counted from the run's first) each of the answers that came
// back answers, when some were lost. Answers come in the order of their
// frames, and a lost one leaves its gap among the frames only. An answer's
// value rises strictly with the first corner, so a run's answers hold one
// value for each of the corner's 16 steps, in their order; an answer is
// for the first frame after the one before it that has its step. Empty
// when the values do not tell the steps apart (not 16 of them) or an
// answer would have come before its frame.
std::vector<int> answeredFrames(const MarkerReader &reader,
                                int answers,
                                const std::vector<qint64> &sentNs,
                                int firstFrame)
{
    std::vector<int> values;
    for (int n = 0; n < answers; ++n)
        values.push_back(reader.value(n));
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    if (values.size() != 16)
        return {};
    std::vector<int> frames;
    int frame = -1;
    for (int n = 0; n < answers; ++n) {
        const int step =
            int(std::lower_bound(values.begin(), values.end(), reader.value(n)) - values.begin());
        do {
            ++frame;
        } while (size_t(frame) < sentNs.size() && stepOfFrame(firstFrame + frame) != step);
        if (size_t(frame) >= sentNs.size() || sentNs[size_t(frame)] > reader.receivedNs(n))
            return {};
        frames.push_back(frame);
    }
    return frames;
}

// Lets a MIDI world deliver what it holds and the GUI thread take what the
// hop carried, so that a run starts from idle hops.
void settleWorld(InProcessMidiServices &midi)
{
    for (int i = 0; i < 20; ++i) {
        midi.waitForDeliveries();
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Plays the frames into the source from a feeder thread at the device's
// rate while the GUI thread runs its event loop, until the reader has the
// last frame's answer, or no more answers come once the stream has ended.
// markerIndex is the place in a frame of the controller the marker answers;
// firstFrame the number of the run's first frame.
Measurement play(InProcessMidiServices &midi,
                 MIDIEndpointRef source,
                 const std::vector<QByteArray> &frameBytes,
                 int firstFrame,
                 Arrival arrival,
                 int markerIndex,
                 int markerCc,
                 int warmUpFrames,
                 MarkerReader &reader)
{
    const int frames = int(frameBytes.size());
    std::vector<qint64> sentNs(size_t(frames), 0);
    QEventLoop loop;
    reader.start(markerCc, frames, &loop);

    const std::chrono::microseconds period = framePeriod(arrival);
    // Once the stream has ended, the answers still to come are awaited
    // while they keep coming: a lost one never does.
    QTimer stillComing;
    stillComing.setInterval(100);
    int answersSeen = -1;
    QObject::connect(&stillComing, &QTimer::timeout, &loop, [&] {
        const int answers = reader.markers();
        if (answers == answersSeen)
            loop.quit();
        answersSeen = answers;
    });
    std::thread feeder([&] {
        const auto start = Clock::now() + std::chrono::milliseconds(20);
        for (int f = 0; f < frames; ++f) {
            const auto frameStart = start + f * period;
            const QByteArray &bytes = frameBytes[size_t(f)];
            if (arrival == Arrival::Frame) {
                std::this_thread::sleep_until(frameStart);
                sentNs[size_t(f)] = nowNs();
                midi.injectFromSource(source, bytes);
                continue;
            }
            for (int i = 0; i < kControllersPerFrame; ++i) {
                // Sleeping is too coarse for 22 us steps: spin.
                const auto due = frameStart + i * period / kControllersPerFrame;
                while (Clock::now() < due) {
                }
                if (i == markerIndex)
                    sentNs[size_t(f)] = nowNs();
                midi.injectFromSource(source, bytes.mid(i * 3, 3));
            }
        }
        QMetaObject::invokeMethod(
            &stillComing, [&stillComing] { stillComing.start(); }, Qt::QueuedConnection);
    });
    // The GUI thread does nothing but the program's own work meanwhile;
    // the reader ends the loop with the last frame's answer. An answer
    // that never comes (a value merged away while the machine was too
    // busy) ends the run once the answers stop, or a while after the
    // stream has ended at the latest.
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, &loop, &QEventLoop::quit);
    giveUp.start(int(frames * period.count() / 1000) + 5000);
    const qint64 gui0 = threadCpuNs();
    loop.exec();
    Measurement m;
    m.guiCpuNs = double(threadCpuNs() - gui0);
    const qint64 quitNs = nowNs();
    feeder.join();
    reader.stop();
    stillComing.stop();
    m.markers = std::min(reader.markers(), frames);
    m.packets = reader.packets();
    m.lost = frames - m.markers;
    // From the first frame on: the GUI thread idles through the lead-in
    // before it, which would thin the rates out. With answers lost, to the
    // last that came, not to the wait for more.
    const qint64 endNs = m.lost > 0 && m.markers > 0 ? reader.receivedNs(m.markers - 1) : quitNs;
    m.wallNs = double(endNs - sentNs[0]);
    std::vector<int> answered;
    if (m.lost == 0) {
        for (int f = 0; f < frames; ++f)
            answered.push_back(f);
    } else {
        answered = answeredFrames(reader, m.markers, sentNs, firstFrame);
    }
    for (size_t n = 0; n < answered.size(); ++n) {
        if (answered[n] >= warmUpFrames)
            m.latencyNs.push_back(reader.receivedNs(int(n)) - sentNs[size_t(answered[n])]);
    }
    return m;
}

// The same two thread hops with nothing between them: the floor any engine
// stands on.
class Floor
{
public:
    Floor()
        : m_hop(EngineServices::system())
    {
        m_deviceSource = m_midi.addExternalSource(QStringLiteral("Floor device"));
        const MIDIClientRef client = m_midi.clientCreate(QStringLiteral("Floor"), {});
        m_share = m_midi.sourceCreate(client, QStringLiteral("Floor share"));
        const MIDIPortRef in = m_midi.inputPortCreate(
            client, QStringLiteral("Floor in"), [this](const MIDIPacketList &packets, quintptr) {
                for (const MIDIPacket &p : packets) {
                    if (p.length == 3 && p.data[0] == 0xB0)
                        m_hop.slotQueueSensor(p.data[1], p.data[2]);
                }
            });
        m_midi.portConnectSource(in, m_deviceSource, 0);
        const MIDIPortRef readerIn = m_midi.inputPortCreate(
            client, QStringLiteral("Floor reader"),
            [this](const MIDIPacketList &packets, quintptr) { m_reader.read(packets); });
        m_midi.portConnectSource(readerIn, m_share, 0);
        // The marker's answers leave at the end of the drain as one packet
        // list, as the engine's packets do.
        QObject::connect(&m_hop, &SensorHop::signalUpdateSensor, &m_hop, [this](int cc, int value) {
            if (cc == m_markerBase)
                m_answers.append(MIDIPacket::fromBytes({0xB0, quint8(m_markerCc), quint8(value)}));
        });
        QObject::connect(&m_hop, &SensorHop::signalDrainEnds, &m_hop, [this] {
            if (m_answers.isEmpty())
                return;
            m_midi.received(m_share, m_answers);
            m_answers.clear();
        });
    }
    ~Floor() { m_midi.shutdown(); }

    Measurement run(const std::vector<QByteArray> &frameBytes,
                    int firstFrame,
                    Arrival arrival,
                    int markerIndex,
                    int markerBase,
                    int markerCc,
                    int warmUpFrames)
    {
        m_markerBase = markerBase;
        m_markerCc = markerCc;
        return play(m_midi, m_deviceSource, frameBytes, firstFrame, arrival, markerIndex,
                    markerCc, warmUpFrames, m_reader);
    }

    void settle() { settleWorld(m_midi); }

private:
    InProcessMidiServices m_midi;
    SensorHop m_hop;
    MIDIEndpointRef m_deviceSource = 0;
    MIDIEndpointRef m_share = 0;
    MarkerReader m_reader;
    int m_markerBase = -1;
    int m_markerCc = -1;
    MIDIPacketList m_answers; // GUI thread: those of the drain running
};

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
        m_window = std::make_unique<EditorApplication>(m_midi, EngineServices::system());
        m_window->window().show();
        settleWorld(m_midi);
        m_hop = m_window->findChild<SensorHop *>();

        const MIDIClientRef client = m_midi.clientCreate(QStringLiteral("Reader"), {});
        m_readerPort = m_midi.inputPortCreate(
            client, QStringLiteral("Reader In"),
            [this](const MIDIPacketList &packets, quintptr) { m_reader.read(packets); });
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

    void run(benchmark::State &state, int activeKeys, Arrival arrival)
    {
        m_window->slotSetPresetMenu(activeKeys == 2 ? 0 : 1);
        settleWorld(m_midi);

        // The marker key: of the active keys, the one whose corners come
        // last in the frame; its first row answers once per frame.
        std::vector<int> bases;
        for (int k = 0; k < activeKeys; ++k)
            bases.push_back(DataCooker::sensorBaseCcFor(k));
        const int markerBase = *std::max_element(bases.begin(), bases.end());
        const int markerKey =
            int(std::find(bases.begin(), bases.end(), markerBase) - bases.begin());
        const int markerCc = markerKey * kRowsPerKey + 1;

        const std::vector<int> ccs = frameControllers();
        const int markerIndex = int(std::find(ccs.begin(), ccs.end(), markerBase) - ccs.begin());
        const auto frameOf = [&](int f) {
            QByteArray bytes;
            for (int cc : ccs) {
                bytes.append(char(0xB0));
                bytes.append(char(cc));
                bytes.append(char(sensorValue(f, cc, bases)));
            }
            return bytes;
        };
        QByteArray rest;
        for (int cc : ccs)
            rest.append(char(0xB0)).append(char(cc)).append(char(0));

        const std::chrono::microseconds period = framePeriod(arrival);
        const int blockFrames = (arrival == Arrival::Quiet ? kQuietFrames : kFrames) / kBlocks;
        const int warmUpFrames = qMax(3, int(kBlockWarmUp / period));
        const int frames = warmUpFrames + blockFrames;

        std::vector<Measurement> engineBlocks;
        std::vector<Measurement> floorBlocks;
        SensorHop::Counts hopCounts;
        for (int block = 0; block < kBlocks; ++block) {
            // Frame numbers go on across blocks (frame 0 presses first).
            std::vector<QByteArray> frameBytes;
            const int first = 1 + block * frames;
            for (int f = first; f < first + frames; ++f)
                frameBytes.push_back(frameOf(f));
            const auto playEngine = [&] {
                // The keys go down at the frame before the block's first (a
                // press answers on every corner), and let go after its last.
                m_midi.injectFromSource(m_deviceSource, frameOf(first - 1));
                settleWorld(m_midi);
                const SensorHop::Counts hop0 = m_hop->counts();
                engineBlocks.push_back(play(m_midi, m_deviceSource, frameBytes, first, arrival,
                                            markerIndex, markerCc, warmUpFrames, m_reader));
                const SensorHop::Counts hop = m_hop->counts();
                hopCounts.wakeUps += hop.wakeUps - hop0.wakeUps;
                hopCounts.delivered += hop.delivered - hop0.delivered;
                hopCounts.dropped += hop.dropped - hop0.dropped;
                hopCounts.lingers += hop.lingers - hop0.lingers;
                m_midi.injectFromSource(m_deviceSource, rest);
                settleWorld(m_midi);
            };
            const auto playFloor = [&] {
                floorBlocks.push_back(m_floor.run(frameBytes, first, arrival, markerIndex,
                                                  markerBase, markerCc, warmUpFrames));
                m_floor.settle();
            };
            // Engine first and floor first by turns, so neither always
            // follows the other.
            if (block % 2 == 0) {
                playEngine();
                playFloor();
            } else {
                playFloor();
                playEngine();
            }
        }

        const auto gather = [](const std::vector<Measurement> &blocks) {
            Measurement all;
            for (const Measurement &m : blocks) {
                all.lost += m.lost;
                all.packets += m.packets;
                all.wallNs += m.wallNs;
                all.guiCpuNs += m.guiCpuNs;
                all.latencyNs.insert(all.latencyNs.end(), m.latencyNs.begin(), m.latencyNs.end());
            }
            return all;
        };
        const Measurement engine = gather(engineBlocks);
        const Measurement floor = gather(floorBlocks);
        state.counters["lost_answers"] = engine.lost;
        state.counters["floor_lost_answers"] = floor.lost;
        if (engine.latencyNs.empty() || floor.latencyNs.empty()) {
            const std::string error =
                QStringLiteral("the answers that came back (%1 of the marker row's and %2 of "
                               "the floor's lost) could not be matched to their frames")
                    .arg(engine.lost)
                    .arg(floor.lost)
                    .toStdString();
            state.SkipWithError(error.c_str());
            return;
        }
        // Pairs where both blocks have figures.
        std::vector<double> blockRatios;
        for (int block = 0; block < kBlocks; ++block) {
            const Measurement &e = engineBlocks[size_t(block)];
            const Measurement &f = floorBlocks[size_t(block)];
            if (!e.latencyNs.empty() && !f.latencyNs.empty())
                blockRatios.push_back(medianUs(e.latencyNs) / medianUs(f.latencyNs));
        }
        std::sort(blockRatios.begin(), blockRatios.end());
        const size_t pairs = blockRatios.size();
        const double blockRatioMedian =
            pairs == 0 ? 0.0 : (blockRatios[(pairs - 1) / 2] + blockRatios[pairs / 2]) / 2;

        std::vector<qint64> sorted = engine.latencyNs;
        std::sort(sorted.begin(), sorted.end());
        const auto at = [&](double q) {
            return double(sorted[size_t(q * double(sorted.size() - 1))]) / 1e3;
        };
        const double wall = engine.wallNs;
        const double floorP50 = medianUs(floor.latencyNs);
        state.counters["controllers_in_per_s"] =
            double(kBlocks) * frames * kControllersPerFrame / wall * 1e9;
        // The wake-ups the GUI thread saved: a linger stands for one.
        state.counters["lingers_per_s"] = double(hopCounts.lingers) / wall * 1e9;
        state.counters["packets_out_per_s"] = double(engine.packets) / wall * 1e9;
        state.counters["latency_p50_us"] = at(0.5);
        state.counters["latency_p99_us"] = at(0.99);
        state.counters["latency_max_us"] = at(1.0);
        state.counters["gui_cpu_pct"] = 100.0 * engine.guiCpuNs / wall;
        // A block is a second; the first and the last of those that play the
        // engine first, so the order of a pair does not weigh in.
        const auto blockP50 = [](const Measurement &m) {
            return m.latencyNs.empty() ? 0.0 : medianUs(m.latencyNs);
        };
        state.counters["first_s_p50_us"] = blockP50(engineBlocks.front());
        state.counters["last_s_p50_us"] = blockP50(engineBlocks[size_t((kBlocks - 1) & ~1)]);
        state.counters["hop_merged"] = double(hopCounts.dropped);
        state.counters["cc_per_wakeup"] =
            double(hopCounts.delivered) / double(qMax<quint64>(1, hopCounts.wakeUps));
        state.counters["floor_p50_us"] = floorP50;
        state.counters["floor_gui_cpu_pct"] = 100.0 * floor.guiCpuNs / floor.wallNs;
        state.counters["p50_over_floor"] = at(0.5) / floorP50;
        state.counters["block_ratio_p50"] = blockRatioMedian;
    }

private:
    static void write(const QString &path, const QVariantMap &content)
    {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(JsonWriter().serialize(content));
    }


    QTemporaryDir m_contents;
    InProcessMidiServices m_midi;
    MIDIEndpointRef m_deviceSource = 0;
    std::unique_ptr<EditorApplication> m_window;
    SensorHop *m_hop = nullptr;
    MIDIPortRef m_readerPort = 0;
    bool m_listening = false;

    MarkerReader m_reader;
    std::atomic<qint64> m_devicePackets{0};
    Floor m_floor;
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
    const auto arrival = Arrival(state.range(1));
    for (auto _ : state)
        g_path->run(state, keys, arrival);
    const char *const arrivals[] = {"frame per packet list", "controller per packet list",
                                    "controller per packet list, quiet"};
    state.SetLabel(
        QStringLiteral("%1 keys active, %2").arg(keys).arg(arrivals[int(arrival)]).toStdString());
}
BENCHMARK(BM_HostedPath)
    ->ArgNames({"keys", "arrival"})
    ->ArgsProduct({{2, 10}, {int(Arrival::Frame), int(Arrival::Spread), int(Arrival::Quiet)}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    useOffscreenPlatformUnlessSet();
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("trevasko.*.debug=false"));
    const int status = runBenchmarks(argc, argv);
    g_path.reset();
    return status;
}
