// One sensor value through a key engine and its six rows as hosted mode runs
// them, on through the device manager's port routing and packet lists to the
// in-process MIDI layer: the rows recalled from a preset read as a library
// file is read (its texts without storage of their own), each sending a
// control change to an external destination by its port text, the packets
// held as a sensor drain holds them (a list goes to the layer every 128
// packets). The engine's own share is bm_cooker's BM_KeyEngineOwnCC; this
// one shows what the road to the layer adds.

#include "core/EngineServices.h"
#include "core/JsonReader.h"
#include "core/TimerService.h"
#include "device/HostedOutput.h"
#include "device/MidiDeviceManager.h"
#include "midi/InProcessMidiServices.h"
#include "hosted/KeyEngine.h"

#include "BenchmarkMain.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <benchmark/benchmark.h>

#include <atomic>

namespace {

QByteArray presetText()
{
    static const char *const kSources[6] = {"Pressure Live", "X Live", "Y Live",
                                            "Pressure Live", "X Live", "Y Live"};
    QByteArray text = "{\"preset_name\":\"BENCH\"";
    for (int m = 1; m <= 6; ++m) {
        const QByteArray entry = "\"key1_modline" + QByteArray::number(m) + "_";
        text += "," + entry + "enable\":true";
        text += "," + entry + "source\":\"" + kSources[m - 1] + "\"";
        text += "," + entry + "gain\":1.0";
        text += "," + entry + "offset\":0";
        text += "," + entry + "table\":\"" + (m <= 3 ? "Linear" : "Sine") + "\"";
        text += "," + entry + "min\":0";
        text += "," + entry + "max\":127";
        text += "," + entry + "destination\":\"CC\"";
        text += "," + entry + "cc\":" + QByteArray::number(m);
        text += "," + entry + "channel\":1";
        text += "," + entry + "device\":\"Synth\"";
    }
    return text + "}";
}

void BM_KeyEngineToDevice(benchmark::State &state)
{
    ManualTimerService time;
    const EngineServices services = EngineServices::singleThreaded(time);
    InProcessMidiServices midi;
    std::atomic<long> received{0};
    midi.addExternalDestination(QStringLiteral("Synth"),
                                [&received](const MIDIPacket &) { received.fetch_add(1); });
    {
        MidiDeviceManager manager(midi, services);
        manager.slotSetMode(QStringLiteral("hosted"));
        manager.hosted_slotRepopulateMidiSourceDests();
        HostedOutput output(midi);
        connectHostedOutput(manager, output);
        KeyEngine engine(0, services);
        for (ModlineChain *chain : engine.chains())
            connectModlineToFormatter(chain, output.formatter());
        bool ok = false;
        engine.recallPreset(JsonReader().parse(presetText(), &ok).toMap());
        if (!ok) {
            state.SkipWithError("the preset did not parse");
            return;
        }
        DataCooker &cooker = engine.dataCooker();
        for (int cc = 44; cc < 48; ++cc)
            cooker.slotUpdateVals(cc, 60); // the key is held from here on
        output.hosted_slotHoldPackets();
        int value = 64;
        for (auto _ : state) {
            cooker.slotUpdateVals(44, value);
            value = value == 124 ? 64 : value + 4;
        }
        output.hosted_slotReleasePackets();
        midi.waitForDeliveries();
    }
    state.counters["packets_per_cc"] =
        benchmark::Counter(double(received.load()), benchmark::Counter::kAvgIterations);
    midi.shutdown();
}
BENCHMARK(BM_KeyEngineToDevice);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("trevasko.*.debug=false"));
    return runBenchmarks(argc, argv);
}
