// One modline row on the hot path: a source value in, the MIDI packet the
// formatter hands on out. The chain alone, and the whole row (its model and
// widgets built, never shown, so its previews stay idle), set up by a view's
// edits. A value enters as a cooker hands it on: by its
// source id through the cooker's row dispatch. Target: under 2 us per value.
// Beside it, the same chain fed through its slot by source text, which only
// tests use: that pays a text-to-id lookup per value.
#include "core/EngineServices.h"
#include "core/MenuVocabularies.h"
#include "core/TimerService.h"
#include "editor/Modline.h"
#include "hosted/ModlineChain.h"
#include "hosted/MidiFormatOutput.h"
#include "hosted/ModlineRowDispatch.h"

#include "BenchmarkMain.h"

#include <QApplication>
#include <QLoggingCategory>

#include <benchmark/benchmark.h>

namespace {

// Stands in for the device manager's send.
struct InMemorySink
{
    quint64 packets = 0;
    quint64 bytes = 0;
};

void countPackets(MidiFormatOutput &formatter, InMemorySink &sink)
{
    QObject::connect(&formatter, &MidiFormatOutput::signalSendMidiPacketList,
                     [&sink](const QString &, const MIDIPacket &packet) {
                         ++sink.packets;
                         sink.bytes += packet.length;
                     });
}

// Values that never repeat, so none is dropped by the repeat filter.
int nextValue(int value)
{
    return (value + 1) & 0x7F;
}

// A value that sends nothing times only its way to being dropped: a set-up
// that leaves the row silent is an error, not a figure.
void report(benchmark::State &state, const InMemorySink &sink)
{
    benchmark::DoNotOptimize(sink.bytes);
    state.SetItemsProcessed(state.iterations());
    state.counters["packets_per_value"] = double(sink.packets) / double(state.iterations());
    if (sink.packets != quint64(state.iterations()))
        state.SkipWithError("the row did not send one packet per value");
}

// A key row's chain sending CC 7 on the share port, the source "Pressure
// Live".
struct ChainFixture
{
    ChainFixture()
        : services{&time, &WorkerHosting::inlineHosting()}
        , chain(2, 0, ModlineChain::Options::keyRow(), services)
    {
        countPackets(formatter, sink);
        connectModlineToFormatter(&chain, &formatter);
        ModlineTransformValues values;
        values.enabled = true;
        values.gain = 1.0f;
        values.table = QStringLiteral("Sine");
        values.max = 127;
        values.destination = QStringLiteral("CC");
        values.source = QStringLiteral("Pressure Live");
        ModlineSettings settings;
        settings.transform = values;
        settings.setMessageFields(ModlineDestination::CC,
                                  {QStringLiteral("Trevasko Share"), 1, 7, 100, {}});
        chain.refresh(settings);
    }

    ManualTimerService time;
    EngineServices services;
    ModlineChain chain;
    MidiFormatOutput formatter;
    InMemorySink sink;
};

void BM_ChainSourceToPacket(benchmark::State &state)
{
    ChainFixture f;
    ModlineRowDispatch rows;
    rows.attach(0, &f.chain);
    int value = 0;
    for (auto _ : state) {
        rows.deliver(value, 0, ModlineSource::PressureLive);
        value = nextValue(value);
    }
    report(state, f.sink);
}
BENCHMARK(BM_ChainSourceToPacket);

void BM_ChainTextSlotToPacket(benchmark::State &state)
{
    ChainFixture f;
    const QString source = QStringLiteral("Pressure Live");
    int value = 0;
    for (auto _ : state) {
        f.chain.slotTransformSource(value, 0, source);
        value = nextValue(value);
    }
    report(state, f.sink);
}
BENCHMARK(BM_ChainTextSlotToPacket);

// The row as a key shows it: built over its model and chain, in hosted
// mode, never shown.
void BM_HiddenRowSourceToPacket(benchmark::State &state)
{
    ManualTimerService time;
    const EngineServices services{&time, &WorkerHosting::inlineHosting()};
    ModlineChain chain(2, 0, ModlineChain::Options::keyRow(), services);
    ModlineRowModel model(chain, QStringLiteral("key3_modline1_"), true,
                          PresetSettingsReader::RowMenus::hostedKeyRow());
    Modline row(model, services);
    model.setMode(QStringLiteral("hosted"));
    model.setMenus(MenuVocabularies::hostedKeySources(), MenuVocabularies::hostedDestinations(),
                   MenuVocabularies::hostedKeyTables());
    model.setPorts({QStringLiteral("TRCOM Port 1"), QStringLiteral("Trevasko Share")});
    // Each field as a view's edit hands it to the model (setting a widget
    // by code is no user's edit, and the model would not hear of it).
    model.takeEdit(QStringLiteral("enable"), true);
    model.takeEdit(QStringLiteral("gain"), 1.0);
    model.takeEdit(QStringLiteral("table"), QStringLiteral("Sine"));
    model.takeEdit(QStringLiteral("max"), 127);
    model.takeEdit(QStringLiteral("destination"), QStringLiteral("CC"));
    model.takeEdit(QStringLiteral("device"), QStringLiteral("Trevasko Share"));
    model.takeEdit(QStringLiteral("channel"), 1);
    model.takeEdit(QStringLiteral("cc"), 7);
    model.takeEdit(QStringLiteral("source"), QStringLiteral("Pressure Live"));

    MidiFormatOutput formatter;
    InMemorySink sink;
    countPackets(formatter, sink);
    connectModlineToFormatter(&row.chain(), &formatter);

    ModlineRowDispatch rows;
    rows.attach(0, &row.chain());
    int value = 0;
    for (auto _ : state) {
        rows.deliver(value, 0, ModlineSource::PressureLive);
        value = nextValue(value);
    }
    report(state, sink);
}
BENCHMARK(BM_HiddenRowSourceToPacket);

} // namespace

int main(int argc, char **argv)
{
    useOffscreenPlatformUnlessSet();
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("trevasko.hosted.debug=false"));
    return runBenchmarks(argc, argv);
}
