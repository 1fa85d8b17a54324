// One modline row on the hot path: a source value in, the MIDI packet the
// formatter hands on out. The chain alone, and the whole row (widgets built,
// never shown, so its previews stay idle) reading its message fields from
// the widgets as it sends. Target: under 2 us per value.
#include "core/EngineServices.h"
#include "core/MenuVocabularies.h"
#include "core/TimerService.h"
#include "editor/Modline.h"
#include "hosted/ModlineChain.h"
#include "hosted/MidiFormatOutput.h"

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

void BM_ChainSourceToPacket(benchmark::State &state)
{
    ManualTimerService time;
    const EngineServices services{&time, &WorkerHosting::inlineHosting()};
    ModlineChain chain(2, 0, ModlineChain::Options::keyRow(), services);
    MidiFormatOutput formatter;
    InMemorySink sink;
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

    const QString source = values.source;
    int value = 0;
    for (auto _ : state) {
        chain.slotTransformSource(value, 0, source);
        value = nextValue(value);
    }
    benchmark::DoNotOptimize(sink.bytes);
    state.SetItemsProcessed(state.iterations());
    state.counters["packets_per_value"] = double(sink.packets) / double(state.iterations());
}
BENCHMARK(BM_ChainSourceToPacket);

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
    Ui_modlineForm &f = row.form();
    f.enable->setChecked(true);
    f.gain->setValue(1.0);
    f.table->setCurrentText(QStringLiteral("Sine"));
    f.max->setValue(127);
    f.destination->setCurrentText(QStringLiteral("CC"));
    f.controldevice->setCurrentText(QStringLiteral("Trevasko Share"));
    f.controlchannel->setValue(1);
    f.cc->setValue(7);
    f.source->setCurrentText(QStringLiteral("Pressure Live"));

    MidiFormatOutput formatter;
    InMemorySink sink;
    countPackets(formatter, sink);
    connectModlineToFormatter(&row.chain(), &formatter);

    const QString source = QStringLiteral("Pressure Live");
    int value = 0;
    for (auto _ : state) {
        row.chain().slotTransformSource(value, 0, source);
        value = nextValue(value);
    }
    benchmark::DoNotOptimize(sink.bytes);
    state.SetItemsProcessed(state.iterations());
    state.counters["packets_per_value"] = double(sink.packets) / double(state.iterations());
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
