#include "core/EngineServices.h"
#include "core/TimerService.h"
#include "hosted/DisplaySink.h"
#include "hosted/HostedLog.h"
#include "hosted/LEDManager.h"
#include "hosted/MidiFormatOutput.h"

#include "BenchmarkMain.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <benchmark/benchmark.h>

namespace {

// Stands in for the device manager's send.
struct InMemorySink
{
    quint64 packets = 0;
    quint64 bytes = 0;
    void take(const MIDIPacket &packet)
    {
        ++packets;
        bytes += packet.length;
    }
};

void BM_FormatterCC(benchmark::State &state)
{
    MidiFormatOutput formatter;
    InMemorySink sink;
    QObject::connect(&formatter, &MidiFormatOutput::signalSendMidiPacketList,
                     [&sink](const QString &, const MIDIPacket &packet) { sink.take(packet); });
    const QString port = QStringLiteral("Trevasko Share");
    int value = 0;
    for (auto _ : state) {
        formatter.slotCC(port, 1, 7, value);
        // Masking with 0x7F keeps the value a 7-bit MIDI data byte; 127 wraps to 0, so consecutive
        // values always differ.
        value = (value + 1) & 0x7F;
    }
    benchmark::DoNotOptimize(sink.bytes);
    // Items are the packets the sink saw, not iterations, so a dropped or split message shows in
    // the rate.
    state.SetItemsProcessed(qint64(sink.packets));
}
BENCHMARK(BM_FormatterCC);

// LED lists of alternating states (so none is dropped as a repeat) added and
// drained one packet per tick; reported per packet.
void BM_DisplaySinkAddDrain(benchmark::State &state)
{
    ManualTimerService timers;
    DisplaySink sink(EngineServices::singleThreaded(timers));
    InMemorySink device;
    QObject::connect(&sink, &DisplaySink::signalSendPacket,
                     [&device](const QString &, const MIDIPacket &packet) { device.take(packet); });
    const QList<MIDIPacket> on = LEDManager::ledUpdate(3, 0, 1);
    const QList<MIDIPacket> off = LEDManager::ledUpdate(3, 0, 0);
    bool lit = false;
    for (auto _ : state) {
        lit = !lit;
        sink.slotAddLEDPacket(QString(), lit ? on : off);
        // Three drains per add, one packet per tick as noted above, give a queued list of up to
        // three packets the chance to empty before the next add.
        sink.slotDrainDisplayFIFO();
        sink.slotDrainDisplayFIFO();
        sink.slotDrainDisplayFIFO();
    }
    benchmark::DoNotOptimize(device.bytes);
    state.SetItemsProcessed(qint64(device.packets));
    // kIsRate with kInvert turns packets per second into seconds per packet, the time each packet
    // costs.
    state.counters["ns_per_packet"] = benchmark::Counter(
        double(device.packets), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DisplaySinkAddDrain);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("trevasko.hosted.debug=false"));
    return runBenchmarks(argc, argv);
}
