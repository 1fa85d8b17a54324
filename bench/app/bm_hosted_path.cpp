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
//   hop while the thread it delivers to was held up, as on a heavily loaded
//   machine),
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
//
// The window busy (BM_HostedPathBusy): the same stream with the two keys of
// "TWO" active, a packet list a frame, while the window works, against the
// idle window in the same run: five pairs of one-second blocks, one idle and
// one busy, idle first and busy first by turns. The program reads a user's
// full library (1000 presets) for these. A timer on the GUI thread makes it
// busy: the thread held 50 or 250 ms by a busy wait (a slot computing),
// SAVE clicked, a key's window opened for the first time (a key no earlier
// block opened), once a block 300 ms in; or the window repainted every
// 16 ms. Reported for the idle and the busy blocks: lost answers, p50, p99
// and max latency, the longest gap between two answers (beside the longest
// the feeder itself went without sending: that much is the machine's), the
// longest event the GUI thread handled, and the updates the hop merged;
// then how long the action's own call held the GUI thread, for SAVE how
// long its write took until the window heard it was done, and the p99 the
// busy window may reach (the larger of 1.5 ms and twice the idle p99). With
// the thread held, also a nav pad step: the east sensor, pressed 10 ms into
// the hold and kept down past it as a foot stays down, steps a setlist
// holding "TWO B" ("TWO" on channel 2) alone from "TWO"; timed from the
// press's frame to the first packet on channel 2, five times held and five
// times idle.

#include "app/EditorApplication.h"
#include "app/MainWindow.h"
#include "core/EngineServices.h"
#include "core/EngineThread.h"
#include "core/FileWriteQueue.h"
#include "core/JsonWriter.h"
#include "core/ResourcePaths.h"
#include "core/SystemNames.h"
#include "core/ThreadPriority.h"
#include "device/LiveEngine.h"
#include "editor/Key.h"
#include "hosted/DataCooker.h"
#include "hosted/NavDataCooker.h"
#include "hosted/Pedal.h"
#include "hosted/SensorHop.h"
#include "midi/InProcessMidiServices.h"
#include "presets/PresetInterface.h"
#include "presets/Setlist.h"
#include "settings/FactorySettings.h"

#include "BenchmarkMain.h"
#include "VariedLibrary.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <pthread.h>
#include <sched.h>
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

qint64 threadCpuNs(clockid_t clock = CLOCK_THREAD_CPUTIME_ID)
{
    timespec t{};
    clock_gettime(clock, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The CPU clock of the calling thread, readable from any thread.
clockid_t currentThreadClock()
{
    clockid_t clock = CLOCK_THREAD_CPUTIME_ID;
    pthread_getcpuclockid(pthread_self(), &clock);
    return clock;
}

// Whether the calling thread runs under a real-time policy.
bool currentThreadRealtime()
{
    const int policy = sched_getscheduler(0) & ~SCHED_RESET_ON_FORK;
    return policy == SCHED_FIFO || policy == SCHED_RR;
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

QVariantMap
benchPreset(const QVariantMap &factory, const QString &name, int activeKeys, int channel = 1)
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
            preset.insert(entry("channel"), channel);
            preset.insert(entry("device"), QString(trevasko::kShareName));
        }
    }
    return preset;
}

// What one run of the stream gave.
struct Measurement
{
    int markers = 0;
    int lost = 0;
    qint64 packets = 0;
    double wallNs = 0;
    // The CPU time of the thread that turns the stream into packets: the
    // engine thread, or the floor's GUI thread.
    double deliveringCpuNs = 0;
    std::vector<qint64> latencyNs; // per frame after the warm-up
    // The longest time between two answers after the warm-up: how long the
    // listener heard nothing.
    qint64 longestGapNs = 0;
    std::vector<qint64> sentNs; // per frame, as the feeder sent it
    // The longest the feeder went without sending a frame after the
    // warm-up: a gap in the output no longer than this is the machine's.
    qint64 longestFeedGapNs = 0;
    // The longest the output went quiet beyond what the feeder itself
    // went without sending meanwhile: between two answers, the time
    // between them less the time between their frames.
    qint64 stallBeyondFeedNs = 0;
    double longestEventMs = 0; // on the GUI thread, see TimedApplication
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

    // From now on, the arrival of the first packet with this status byte
    // (a control change on the channel a preset about to be recalled
    // sends on); 0 until it comes. -1 watches nothing.
    void watchStatus(int status)
    {
        m_watchedNs.store(0);
        m_watched.store(status);
    }
    qint64 watchedNs() const { return m_watchedNs.load(); }

    void read(const MIDIPacketList &packets)
    {
        const qint64 now = nowNs();
        for (const MIDIPacket &p : packets) {
            m_packets.fetch_add(1, std::memory_order_relaxed);
            if (p.length > 0 && p.data[0] == m_watched.load(std::memory_order_relaxed) &&
                m_watchedNs.load(std::memory_order_relaxed) == 0)
                m_watchedNs.store(now);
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
    std::atomic<int> m_watched{-1};
    std::atomic<qint64> m_watchedNs{0};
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
                 MarkerReader &reader,
                 clockid_t deliveringClock)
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
    const qint64 delivering0 = threadCpuNs(deliveringClock);
    loop.exec();
    Measurement m;
    m.deliveringCpuNs = double(threadCpuNs(deliveringClock) - delivering0);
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
    qint64 previousNs = 0;
    qint64 previousSentNs = 0;
    for (size_t n = 0; n < answered.size(); ++n) {
        if (answered[n] < warmUpFrames)
            continue;
        const qint64 receivedNs = reader.receivedNs(int(n));
        const qint64 frameSentNs = sentNs[size_t(answered[n])];
        m.latencyNs.push_back(receivedNs - frameSentNs);
        if (previousNs != 0) {
            m.longestGapNs = std::max(m.longestGapNs, receivedNs - previousNs);
            m.stallBeyondFeedNs = std::max(m.stallBeyondFeedNs, (receivedNs - previousNs) -
                                                                    (frameSentNs - previousSentNs));
        }
        previousNs = receivedNs;
        previousSentNs = frameSentNs;
    }
    for (int f = warmUpFrames + 1; f < frames; ++f)
        m.longestFeedGapNs =
            std::max(m.longestFeedGapNs, sentNs[size_t(f)] - sentNs[size_t(f - 1)]);
    m.sentNs = std::move(sentNs);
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
        return play(m_midi, m_deviceSource, frameBytes, firstFrame, arrival, markerIndex, markerCc,
                    warmUpFrames, m_reader, currentThreadClock());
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

// The program as main() builds it, on the benchmark's MIDI world with the
// system's clock and worker threads and the engine on a thread of its own,
// which outlives the program. The one place that knows how the program is
// made; the rest reaches it through ProgramParts.
std::unique_ptr<EditorApplication> buildProgram(MidiServices &midi, EngineThread &engineThread)
{
    engineThread.start();
    return std::make_unique<EditorApplication>(midi, EngineServices::system(engineThread));
}

// What the benchmark drives or watches in the program, found once it is
// built: the sensor hop, the preset menu's recall, and for the busy window
// the setlist, SAVE with its file-write queue and the keys' boxes.
struct ProgramParts
{
    explicit ProgramParts(EditorApplication &program)
        : window(&program.window())
        , hop(&program.liveEngine().sensorHop())
        , setlist(window->findChild<Setlist *>())
        , writes(program.findChild<FileWriteQueue *>())
        , recall([&program](int presetNum) { program.slotSetPresetMenu(presetNum); })
    {
        // The main form's SAVE; the save-as box's button of the same name
        // is hidden.
        for (QToolButton *button : window->findChildren<QToolButton *>(QStringLiteral("save"))) {
            if (button->isVisible())
                save = button;
        }
        for (Key *key : window->findChildren<Key *>())
            keys.push_back(key);
        std::sort(keys.begin(), keys.end(),
                  [](const Key *a, const Key *b) { return a->keyIndex() < b->keyIndex(); });
    }

    QWidget *window;
    SensorHop *hop;
    Setlist *setlist;
    FileWriteQueue *writes;
    QToolButton *save = nullptr;
    std::vector<Key *> keys;
    std::function<void(int)> recall; // by preset number, as the preset menu does
};

// The stream for a preset whose first activeKeys keys are active: which
// controller the marker row answers, and each frame's bytes.
struct Stream
{
    explicit Stream(int activeKeys)
        : ccs(frameControllers())
    {
        for (int k = 0; k < activeKeys; ++k)
            bases.push_back(DataCooker::sensorBaseCcFor(k));
        // The marker key: of the active keys, the one whose corners come
        // last in the frame; its first row answers once per frame.
        markerBase = *std::max_element(bases.begin(), bases.end());
        const int markerKey =
            int(std::find(bases.begin(), bases.end(), markerBase) - bases.begin());
        markerCc = markerKey * kRowsPerKey + 1;
        markerIndex = int(std::find(ccs.begin(), ccs.end(), markerBase) - ccs.begin());
    }

    QByteArray frame(int f) const
    {
        QByteArray bytes;
        for (int cc : ccs) {
            bytes.append(char(0xB0));
            bytes.append(char(cc));
            bytes.append(char(sensorValue(f, cc, bases)));
        }
        return bytes;
    }
    // Every sensor let go.
    QByteArray rest() const
    {
        QByteArray bytes;
        for (int cc : ccs)
            bytes.append(char(0xB0)).append(char(cc)).append(char(0));
        return bytes;
    }

    std::vector<int> ccs;
    std::vector<int> bases;
    int markerBase = 0;
    int markerCc = 0;
    int markerIndex = 0;
};

// The application, which also times each event the GUI thread handles: how
// long the longest of them held whatever else was queued for the thread (a
// busy wait, SAVE's click, a window built, a repaint, a drain of the hop).
class TimedApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (QThread::currentThread() != thread())
            return QApplication::notify(receiver, event);
        if (m_depth > 0) {
            // An event sent while another is handled is part of its time.
            ++m_depth;
            const bool taken = QApplication::notify(receiver, event);
            --m_depth;
            return taken;
        }
        ++m_depth;
        const qint64 startNs = nowNs();
        const bool taken = QApplication::notify(receiver, event);
        m_longestNs = std::max(m_longestNs, nowNs() - startNs);
        --m_depth;
        return taken;
    }

    // From now on.
    void restartLongestEvent() { m_longestNs = 0; }
    double longestEventMs() const { return double(m_longestNs) / 1e6; }

private:
    int m_depth = 0; // GUI thread only, as the rest
    qint64 m_longestNs = 0;
};

TimedApplication *timedApp()
{
    return static_cast<TimedApplication *>(QCoreApplication::instance());
}

// What the window does while the stream plays in a busy block. The GUI
// thread held by a busy wait (a long computation in a slot) 50 or 250 ms;
// SAVE clicked on a 1000-preset library; a key's window opened for the
// first time; the window repainted at 60 Hz. The held thread and the
// actions come once a second (once a block); a nav pad step taken while the
// thread is held plays in blocks of its own.
enum class Busy { Held50, Held250, Save, FirstKeyWindow, Repaint60Hz, MachineLoad };

constexpr int kBusyPairs = 5; // an idle and a busy block each, a second each
constexpr int kNavSteps = 5;  // of each: idle and held
// When a block's action comes, after the block is armed: past the lead-in
// and the warm-up.
constexpr std::chrono::milliseconds kActionAt{300};
// How long a nav block's stream goes on after the press.
constexpr std::chrono::milliseconds kNavAfterPress{400};
// The nav pad's east sensor: a press steps the setlist to its next preset.
constexpr int kEastCc = NavDataCooker::kSensorBaseCc + NavDataCooker::East;
constexpr std::chrono::milliseconds kRepaintPeriod{16};

std::chrono::milliseconds heldFor(Busy busy)
{
    return std::chrono::milliseconds(busy == Busy::Held50 ? 50 : 250);
}

// Keeps the GUI thread from its event loop, as a long computation would.
void holdGuiThread(std::chrono::milliseconds hold)
{
    const auto until = Clock::now() + hold;
    while (Clock::now() < until) {
    }
}

// The machine loaded as a build loads it: a CPU hog at the normal policy
// for every core, made while a block plays and ended with it (or after a
// few seconds, whatever happens).
class MachineLoad
{
public:
    ~MachineLoad() { stop(); }

    void start()
    {
        stop();
        m_stop = false;
        const auto until = Clock::now() + std::chrono::seconds(5);
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < cores; ++i) {
            m_hogs.emplace_back([this, until] {
                // The policy of the GUI thread that makes them: normal.
                unsigned sum = 0;
                while (!m_stop.load(std::memory_order_relaxed) && Clock::now() < until) {
                    for (unsigned k = 0; k < 10000; ++k)
                        sum += k * k;
                    benchmark::DoNotOptimize(sum);
                }
            });
        }
    }
    void stop()
    {
        m_stop = true;
        for (std::thread &hog : m_hogs)
            hog.join();
        m_hogs.clear();
    }

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_hogs;
};

double percentileMs(std::vector<double> v, double q)
{
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    return v[size_t(q * double(v.size() - 1))];
}

class HostedPath
{
public:
    // The program with its bundle: the presets of library, the factory
    // settings (any number of keys at a time), the device's port 1 in the
    // MIDI world, and a reader of "Trevasko Share".
    explicit HostedPath(const QVariantMap &library)
    {
        const QDir contents(m_contents.path());
        contents.mkpath(QStringLiteral("Resources/presets"));
        m_libraryWritten = write(
            contents.filePath(QStringLiteral("Resources/presets/hosted_trevaskoadvanced.json")),
            library);
        write(contents.filePath(QStringLiteral("Resources/presets/settings.json")),
              FactorySettings::document());
        ResourcePaths::setContentsDirOverride(m_contents.path());

        m_deviceSource = m_midi.addExternalSource(trevasko::kDevicePort1Name);
        m_midi.addExternalDestination(trevasko::kDevicePort1Name, [this](const MIDIPacket &) {
            m_devicePackets.fetch_add(1, std::memory_order_relaxed);
        });
        m_window = buildProgram(m_midi, m_engineThread);
        m_window->window().show();
        settleWorld(m_midi);
        m_parts = std::make_unique<ProgramParts>(*m_window);
        m_hop = m_parts->hop;
        m_engineThread.run([this] {
            m_engineClock = currentThreadClock();
            m_realtime = currentThreadRealtime();
        });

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
        m_parts.reset();
        m_window.reset();
        m_midi.shutdown();
        ResourcePaths::setContentsDirOverride(QString());
    }

    // The presets "TWO" (keys 1 and 2 active) and "TEN" (every key).
    static QVariantMap twoPresets()
    {
        PresetInterface factory;
        factory.slotConstructDefaultHostedMap();
        return {{QStringLiteral("Preset_000"), benchPreset(factory.defaultPresetMap, "TWO", 2)},
                {QStringLiteral("Preset_001"), benchPreset(factory.defaultPresetMap, "TEN", 10)}};
    }
    // A user's full library: "TWO" first, "TWO B" (the same on channel 2,
    // where the setlist steps to), then varied presets up to 1000.
    static QVariantMap fullLibrary()
    {
        PresetInterface factory;
        factory.slotConstructDefaultHostedMap();
        const auto presetString = [](int n) {
            return QStringLiteral("Preset_%1").arg(n, 3, 10, QLatin1Char('0'));
        };
        QVariantMap library{
            {presetString(0), benchPreset(factory.defaultPresetMap, "TWO", 2)},
            {presetString(1), benchPreset(factory.defaultPresetMap, "TWO B", 2, 2)}};
        for (int n = 2; n < trevasko::kMaxPresets; ++n)
            library.insert(presetString(n), variedPreset(n));
        return library;
    }

    bool ready() const { return m_libraryWritten && m_listening && m_hop; }
    // What the busy window needs besides: SAVE, its queue, the setlist and
    // the keys.
    bool readyForBusy() const
    {
        return ready() && m_parts->save && m_parts->writes && m_parts->setlist &&
               m_parts->keys.size() == size_t(trevasko::kKeyCount);
    }

    void run(benchmark::State &state, int activeKeys, Arrival arrival)
    {
        m_parts->recall(activeKeys == 2 ? 0 : 1);
        settleWorld(m_midi);

        const Stream stream(activeKeys);
        const int markerBase = stream.markerBase;
        const int markerCc = stream.markerCc;
        const int markerIndex = stream.markerIndex;
        const auto frameOf = [&](int f) { return stream.frame(f); };
        const QByteArray rest = stream.rest();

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
                const SensorHop::Counts hop0 = readHopCounts();
                engineBlocks.push_back(play(m_midi, m_deviceSource, frameBytes, first, arrival,
                                            markerIndex, markerCc, warmUpFrames, m_reader,
                                            m_engineClock));
                const SensorHop::Counts hop = readHopCounts();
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
                all.deliveringCpuNs += m.deliveringCpuNs;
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
        // The wake-ups the engine thread saved: a linger stands for one.
        state.counters["lingers_per_s"] = double(hopCounts.lingers) / wall * 1e9;
        state.counters["packets_out_per_s"] = double(engine.packets) / wall * 1e9;
        state.counters["latency_p50_us"] = at(0.5);
        state.counters["latency_p99_us"] = at(0.99);
        state.counters["latency_max_us"] = at(1.0);
        // The engine thread's CPU time against the floor's delivering
        // thread's (the GUI thread there) over the same stream; the window
        // does none of the engine's work.
        state.counters["engine_cpu_pct"] = 100.0 * engine.deliveringCpuNs / wall;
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
        state.counters["floor_cpu_pct"] = 100.0 * floor.deliveringCpuNs / floor.wallNs;
        state.counters["realtime"] = m_realtime ? 1 : 0;
        state.counters["p50_over_floor"] = at(0.5) / floorP50;
        state.counters["block_ratio_p50"] = blockRatioMedian;
    }

    // The window busy against the window idle, in pairs of one-second
    // blocks of the full stream with the two keys of "TWO" active (a packet
    // list a frame), idle first and busy first by turns. For the held GUI
    // thread also a nav pad step taken while the thread is held, against
    // one taken while it idles.
    void runBusy(benchmark::State &state, Busy busy)
    {
        m_parts->recall(0);
        settleWorld(m_midi);
        const Stream stream(2);
        const int warmUpFrames = int(kBlockWarmUp / framePeriod(Arrival::Frame));
        // Frame numbers go on across blocks (each block's keys go down at
        // the frame before its first). From the frame pressAt of a block on,
        // the nav pad's east sensor is pressed.
        int nextFrame = 1;
        const int eastValueAt =
            int(std::find(stream.ccs.begin(), stream.ccs.end(), kEastCc) - stream.ccs.begin()) * 3 +
            2;
        const auto framesFrom = [&](int count, int pressAt) {
            std::vector<QByteArray> frames;
            for (int f = 0; f < count; ++f) {
                QByteArray bytes = stream.frame(nextFrame + f);
                if (pressAt >= 0 && f >= pressAt)
                    bytes[eastValueAt] = char(127);
                frames.push_back(bytes);
            }
            nextFrame += count + 1;
            return frames;
        };

        // What the busy block does, from kActionAt on, and how long each
        // action kept the GUI thread (the call itself).
        std::vector<double> actionMs;
        std::vector<double> saveWriteMs;
        qint64 holdStartNs = 0;
        qint64 holdEndNs = 0;
        qint64 saveClickNs = 0;
        qint64 saveDoneNs = 0;
        int savesStarted = 0;
        QObject context;
        QObject::connect(m_parts->writes, &FileWriteQueue::signalBusy, &context, [&](bool busyNow) {
            if (busyNow)
                ++savesStarted;
            else
                saveDoneNs = nowNs();
        });
        Key *openedKey = nullptr;
        const auto act = [&] {
            const qint64 startNs = nowNs();
            switch (busy) {
            case Busy::Held50:
            case Busy::Held250:
                holdStartNs = startNs;
                holdGuiThread(heldFor(busy));
                holdEndNs = nowNs();
                break;
            case Busy::Save:
                saveClickNs = startNs;
                saveDoneNs = 0;
                m_parts->save->click();
                break;
            case Busy::FirstKeyWindow:
                // A key's window is opened for the first time only once: a
                // run opens keys the earlier runs have not.
                openedKey = m_parts->keys[size_t(m_keyWindowsOpened++ % trevasko::kKeyCount)];
                openedKey->boxForm().openWindow->click();
                break;
            case Busy::Repaint60Hz:
                m_parts->window->repaint();
                break;
            case Busy::MachineLoad:
                break;
            }
            actionMs.push_back(double(nowNs() - startNs) / 1e6);
        };
        QTimer action;
        action.setTimerType(Qt::PreciseTimer);
        action.setSingleShot(busy != Busy::Repaint60Hz);
        QObject::connect(&action, &QTimer::timeout, &context, act);
        MachineLoad load;
        const auto armAction = [&] {
            if (busy == Busy::MachineLoad)
                load.start();
            else if (busy == Busy::Repaint60Hz)
                action.start(kRepaintPeriod);
            else
                action.start(kActionAt);
        };
        const auto afterAction = [&] {
            action.stop();
            load.stop();
            if (busy == Busy::Save) {
                // The write goes on past the block at worst: waited for, so
                // that the next block starts with the queue idle.
                m_parts->writes->finish();
                QCoreApplication::processEvents();
                if (saveDoneNs > saveClickNs)
                    saveWriteMs.push_back(double(saveDoneNs - saveClickNs) / 1e6);
            }
            if (openedKey) {
                openedKey->keyWindow()->hide();
                openedKey = nullptr;
            }
        };

        std::vector<Measurement> idleBlocks;
        std::vector<Measurement> busyBlocks;
        qint64 idleMerged = 0;
        qint64 busyMerged = 0;
        const int blockFrames = warmUpFrames + kFrames / kBlocks;
        for (int pair = 0; pair < kBusyPairs; ++pair) {
            for (int half = 0; half < 2; ++half) {
                const bool busyBlock = (half == 0) == (pair % 2 == 1);
                const int first = nextFrame;
                const std::vector<QByteArray> frames = framesFrom(blockFrames, -1);
                if (busyBlock) {
                    busyBlocks.push_back(
                        playBlock(stream, frames, first, warmUpFrames, armAction, busyMerged));
                    afterAction();
                } else {
                    idleBlocks.push_back(playBlock(
                        stream, frames, first, warmUpFrames, [] {}, idleMerged));
                }
            }
        }

        // A setlist of "TWO B" alone: every east step, made from "TWO",
        // recalls it, and its first packet is the first on channel 2.
        std::vector<double> navIdleMs;
        std::vector<double> navHeldMs;
        int navHeldUnheard = 0;
        const bool held = busy == Busy::Held50 || busy == Busy::Held250;
        if (held) {
            SetlistModel &setlist = m_parts->setlist->model();
            for (int slot = 0; slot < trevasko::kSetlistSlotCount; ++slot)
                setlist.setChoice(slot, slot == 0 ? int(setlist.names().indexOf("TWO B")) : 0);
            m_parts->writes->finish();
            // The press comes 10 ms into the hold and stays down until
            // after the block, so that however long the thread is held the
            // press is not merged away with its release.
            const int pressAt =
                int((kActionAt - std::chrono::milliseconds(20) + std::chrono::milliseconds(10)) /
                    framePeriod(Arrival::Frame));
            const int navFrames = pressAt + int(kNavAfterPress / framePeriod(Arrival::Frame));
            for (int step = 0; step < kNavSteps; ++step) {
                for (int half = 0; half < 2; ++half) {
                    const bool heldBlock = (half == 0) == (step % 2 == 1);
                    m_parts->recall(0);
                    settleWorld(m_midi);
                    const int first = nextFrame;
                    const std::vector<QByteArray> frames = framesFrom(navFrames, pressAt);
                    holdStartNs = holdEndNs = 0;
                    m_reader.watchStatus(0xB1);
                    qint64 merged = 0;
                    const Measurement m = playBlock(
                        stream, frames, first, warmUpFrames,
                        heldBlock ? std::function<void()>(armAction) : [] {}, merged);
                    afterAction();
                    const qint64 heardNs = m_reader.watchedNs();
                    m_reader.watchStatus(-1);
                    const qint64 pressNs = m.sentNs[size_t(pressAt)];
                    if (heldBlock && !(holdStartNs <= pressNs && pressNs <= holdEndNs))
                        continue; // the hold came late: not a step made while held
                    if (heardNs == 0) {
                        navHeldUnheard += heldBlock ? 1 : 0;
                        continue;
                    }
                    (heldBlock ? navHeldMs : navIdleMs).push_back(double(heardNs - pressNs) / 1e6);
                }
            }
        }

        struct Figures
        {
            int lost = 0;
            std::vector<qint64> latencyNs;
            qint64 longestGapNs = 0;
            qint64 longestFeedGapNs = 0;
            qint64 stallBeyondFeedNs = 0;
            double longestEventMs = 0;
            double deliveringCpuNs = 0;
            double wallNs = 0;
        };
        const auto gather = [](const std::vector<Measurement> &blocks) {
            Figures all;
            for (const Measurement &m : blocks) {
                all.lost += m.lost;
                all.latencyNs.insert(all.latencyNs.end(), m.latencyNs.begin(), m.latencyNs.end());
                all.longestGapNs = std::max(all.longestGapNs, m.longestGapNs);
                all.longestFeedGapNs = std::max(all.longestFeedGapNs, m.longestFeedGapNs);
                all.stallBeyondFeedNs = std::max(all.stallBeyondFeedNs, m.stallBeyondFeedNs);
                all.deliveringCpuNs += m.deliveringCpuNs;
                all.wallNs += m.wallNs;
                all.longestEventMs = std::max(all.longestEventMs, m.longestEventMs);
            }
            std::sort(all.latencyNs.begin(), all.latencyNs.end());
            return all;
        };
        const Figures idle = gather(idleBlocks);
        const Figures loaded = gather(busyBlocks);
        state.counters["idle_lost"] = idle.lost;
        state.counters["busy_lost"] = loaded.lost;
        if (idle.latencyNs.empty() || loaded.latencyNs.empty()) {
            state.SkipWithError("the answers that came back could not be matched to their frames");
            return;
        }
        const auto at = [](const std::vector<qint64> &sorted, double q) {
            return double(sorted[size_t(q * double(sorted.size() - 1))]) / 1e3;
        };
        const auto report = [&](const char *prefix, const Figures &f, qint64 merged) {
            const std::string p(prefix);
            state.counters[p + "_p50_us"] = at(f.latencyNs, 0.5);
            state.counters[p + "_p99_us"] = at(f.latencyNs, 0.99);
            state.counters[p + "_max_us"] = at(f.latencyNs, 1.0);
            state.counters[p + "_gap_ms"] = double(f.longestGapNs) / 1e6;
            state.counters[p + "_feed_gap_ms"] = double(f.longestFeedGapNs) / 1e6;
            state.counters[p + "_stall_beyond_feed_ms"] = double(f.stallBeyondFeedNs) / 1e6;
            state.counters[p + "_engine_cpu_pct"] = 100.0 * f.deliveringCpuNs / f.wallNs;
            state.counters[p + "_gui_event_max_ms"] = f.longestEventMs;
            state.counters[p + "_hop_merged"] = double(merged);
        };
        report("idle", idle, idleMerged);
        report("busy", loaded, busyMerged);
        // The busy window's p99 may grow to this.
        state.counters["p99_target_us"] = std::max(1500.0, 2 * at(idle.latencyNs, 0.99));
        state.counters["p99_over_idle"] = at(loaded.latencyNs, 0.99) / at(idle.latencyNs, 0.99);
        state.counters["realtime"] = m_realtime ? 1 : 0;
        state.counters["action_p50_ms"] = percentileMs(actionMs, 0.5);
        state.counters["action_max_ms"] = percentileMs(actionMs, 1.0);
        if (busy == Busy::Save) {
            if (savesStarted == 0) {
                state.SkipWithError("SAVE wrote nothing");
                return;
            }
            state.counters["save_write_max_ms"] = percentileMs(saveWriteMs, 1.0);
        }
        if (held) {
            state.counters["nav_idle_p50_ms"] = percentileMs(navIdleMs, 0.5);
            state.counters["nav_held_p50_ms"] = percentileMs(navHeldMs, 0.5);
            state.counters["nav_held_max_ms"] = percentileMs(navHeldMs, 1.0);
            state.counters["nav_held_steps"] = double(navHeldMs.size());
            state.counters["nav_held_unheard"] = navHeldUnheard;
        }
    }

private:
    // One block of the stream with the keys down (pressed at the frame
    // before the block's first, let go after its last); arm sets up what
    // the window does meanwhile.
    Measurement playBlock(const Stream &stream,
                          const std::vector<QByteArray> &frames,
                          int first,
                          int warmUpFrames,
                          const std::function<void()> &arm,
                          qint64 &merged)
    {
        m_midi.injectFromSource(m_deviceSource, stream.frame(first - 1));
        settleWorld(m_midi);
        const SensorHop::Counts hop0 = readHopCounts();
        arm();
        timedApp()->restartLongestEvent();
        Measurement m =
            play(m_midi, m_deviceSource, frames, first, Arrival::Frame, stream.markerIndex,
                 stream.markerCc, warmUpFrames, m_reader, m_engineClock);
        m.longestEventMs = timedApp()->longestEventMs();
        merged += qint64(readHopCounts().dropped - hop0.dropped);
        m_midi.injectFromSource(m_deviceSource, stream.rest());
        settleWorld(m_midi);
        return m;
    }

    static bool write(const QString &path, const QVariantMap &content)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) &&
               file.write(JsonWriter().serialize(content)) >= 0 && file.flush();
    }

    // The sensor hop's counts, read on the engine thread, where it counts.
    SensorHop::Counts readHopCounts()
    {
        SensorHop::Counts counts;
        m_engineThread.run([&] { counts = m_hop->counts(); });
        return counts;
    }

    QTemporaryDir m_contents;
    InProcessMidiServices m_midi;
    MIDIEndpointRef m_deviceSource = 0;
    bool m_libraryWritten = false;
    EngineThread m_engineThread{QStringLiteral("Trevasko engine")};
    std::unique_ptr<EditorApplication> m_window;
    std::unique_ptr<ProgramParts> m_parts;
    SensorHop *m_hop = nullptr;
    MIDIPortRef m_readerPort = 0;
    bool m_listening = false;
    clockid_t m_engineClock = CLOCK_THREAD_CPUTIME_ID;
    bool m_realtime = false; // the engine thread's policy

    MarkerReader m_reader;
    std::atomic<qint64> m_devicePackets{0};
    Floor m_floor;
    int m_keyWindowsOpened = 0;
};

// A program and whether its threads were let ask for real-time scheduling:
// they ask as they start, so the choice holds from its start to its end.
struct Program
{
    std::unique_ptr<HostedPath> path;
    bool askedForRealtime = false;

    HostedPath &get(bool realtime, const std::function<QVariantMap()> &library)
    {
        if (!path || askedForRealtime != realtime) {
            path.reset();
            if (realtime)
                qunsetenv(ThreadPriority::kTurnOffVariable);
            else
                qputenv(ThreadPriority::kTurnOffVariable, "1");
            path = std::make_unique<HostedPath>(library());
            askedForRealtime = realtime;
        }
        return *path;
    }
};

Program g_path;

// Each variant with the live threads' real-time request and without it:
// with it, they run real-time where the system grants it ("realtime" says
// whether it did); without it, at the normal policy.
void BM_HostedPath(benchmark::State &state)
{
    const bool realtime = state.range(0) != 0;
    HostedPath &path = g_path.get(realtime, &HostedPath::twoPresets);
    if (!path.ready()) {
        state.SkipWithError("no reader on the virtual source");
        return;
    }
    const int keys = int(state.range(1));
    const auto arrival = Arrival(state.range(2));
    for (auto _ : state)
        path.run(state, keys, arrival);
    const char *const arrivals[] = {"frame per packet list", "controller per packet list",
                                    "controller per packet list, quiet"};
    state.SetLabel(QStringLiteral("%1 keys active, %2%3")
                       .arg(keys)
                       .arg(arrivals[int(arrival)])
                       .arg(realtime ? QString() : QStringLiteral(", no real-time request"))
                       .toStdString());
}
BENCHMARK(BM_HostedPath)
    ->ArgNames({"rt", "keys", "arrival"})
    ->ArgsProduct({{1, 0},
                   {2, 10},
                   {int(Arrival::Frame), int(Arrival::Spread), int(Arrival::Quiet)}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The busy window reads a user's full library, which SAVE writes whole.
Program g_busyPath;

void BM_HostedPathBusy(benchmark::State &state)
{
    // One program at a time: the contents folder is the process's.
    g_path.path.reset();
    const auto busy = Busy(state.range(0));
    const bool realtime = state.range(1) != 0;
    HostedPath &path = g_busyPath.get(realtime, &HostedPath::fullLibrary);
    if (!path.readyForBusy()) {
        state.SkipWithError("no reader on the virtual source, or the window lacks a part");
        return;
    }
    for (auto _ : state)
        path.runBusy(state, busy);
    const char *const names[] = {
        "GUI thread held 50 ms a second", "GUI thread held 250 ms a second",
        "SAVE of 1000 presets a second",  "a key window's first opening a second",
        "window repainted at 60 Hz",      "a CPU hog on every core"};
    state.SetLabel(std::string(names[int(busy)]) + ", against the idle window, 2 keys active" +
                   (realtime ? "" : ", no real-time request"));
}
// With the real-time request throughout; SAVE and the loaded machine
// without it as well, side by side.
BENCHMARK(BM_HostedPathBusy)
    ->ArgNames({"busy", "rt"})
    ->Args({int(Busy::Held50), 1})
    ->Args({int(Busy::Held250), 1})
    ->Args({int(Busy::Save), 1})
    ->Args({int(Busy::FirstKeyWindow), 1})
    ->Args({int(Busy::Repaint60Hz), 1})
    ->Args({int(Busy::MachineLoad), 1})
    ->Args({int(Busy::Save), 0})
    ->Args({int(Busy::MachineLoad), 0})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    useOffscreenPlatformUnlessSet();
    TimedApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("trevasko.*.debug=false"));
    const int status = runBenchmarks(argc, argv);
    g_path.path.reset();
    g_busyPath.path.reset();
    return status;
}
