// Cost of one sensor control change in a key cooker: every change reaches
// all ten key cookers, so rejecting a foreign controller must be nearly
// free, and the owner's work must stay well inside the device's report rate.
// And the same change through a whole key engine as hosted mode runs it: the
// cooker, its six rows and the output formatter, up to the finished packets.

#include "hosted/DataCooker.h"
#include "core/TimerService.h"
#include "core/EngineServices.h"
#include "hosted/KeyEngine.h"
#include "hosted/MidiFormatOutput.h"

#include <QLoggingCategory>
#include <benchmark/benchmark.h>

#include <array>

namespace {

// Stands in for a modline: keeps only its own index and source, as a
// modline's slotTransformSource does before its chain.
class StubModline : public QObject
{
    Q_OBJECT
public:
    StubModline(int index, QString source)
        : m_index(index)
        , m_source(std::move(source))
    {}

public slots:
    void slotTransformSource(int data, int modlineNum, const QString &source)
    {
        if (modlineNum == m_index && source == m_source)
            m_kept = data;
    }

public:
    int kept() const { return m_kept; }

private:
    int m_index;
    QString m_source;
    int m_kept = -1;
};

void silenceHostedLines()
{
    QLoggingCategory::setFilterRules(QStringLiteral("trevasko.hosted.debug=false"));
}

void BM_CookerForeignCC(benchmark::State &state)
{
    silenceHostedLines();
    ManualTimerService time;
    DataCooker cooker(0, EngineServices::singleThreaded(time));
    int value = 0;
    for (auto _ : state) {
        cooker.slotUpdateVals(52, value); // key index 1's controller
        value = (value + 1) & 127;
    }
    benchmark::DoNotOptimize(cooker.isKeyDown());
}
BENCHMARK(BM_CookerForeignCC);

void BM_CookerOwnCC(benchmark::State &state)
{
    silenceHostedLines();
    ManualTimerService time;
    DataCooker cooker(0, EngineServices::singleThreaded(time));
    const std::array<QString, 6> sources{"Pressure Live", "X Live", "Y Live",
                                         "Foot On",       "Top",    "Bottom"};
    std::vector<std::unique_ptr<StubModline>> rows;
    for (int i = 0; i < 6; ++i) {
        rows.push_back(std::make_unique<StubModline>(i, sources[i]));
        QObject::connect(&cooker, &DataCooker::signalTransformSource, rows.back().get(),
                         &StubModline::slotTransformSource);
        cooker.slotSetSource(sources[i], i);
    }
    for (int cc = 44; cc < 48; ++cc)
        cooker.slotUpdateVals(cc, 60); // the key is held from here on
    int value = 40;
    for (auto _ : state) {
        cooker.slotUpdateVals(44, value);
        value = value == 120 ? 40 : value + 1;
    }
    benchmark::DoNotOptimize(rows.front()->kept());
}
BENCHMARK(BM_CookerOwnCC);

// Six rows sending control changes to one port, three reading the pressure
// and one each X and Y, the sixth the pressure again through a curve.
void BM_KeyEngineOwnCC(benchmark::State &state)
{
    silenceHostedLines();
    ManualTimerService time;
    KeyEngine engine(0, EngineServices::singleThreaded(time));
    MidiFormatOutput formatter;
    long packets = 0;
    formatter.setPacketSink([&packets](const MidiPortRef &, const MIDIPacket &) { ++packets; });
    const std::array<QString, 6> sources{"Pressure Live", "X Live", "Y Live",
                                         "Pressure Live", "X Live", "Y Live"};
    const QString port = QString::fromLatin1("Trevasko Share");
    for (int i = 0; i < 6; ++i) {
        ModlineSettings settings;
        settings.transform = {true, 1.0f, 0, QStringLiteral("Linear"), 0, 127, 0, 0,
                              QStringLiteral("CC"), sources[i]};
        settings.setMessageFields(ModlineDestination::CC, {port, 1, i + 1, 0, QString()});
        engine.chain(i).refresh(settings);
        connectModlineToFormatter(&engine.chain(i), &formatter);
    }
    DataCooker &cooker = engine.dataCooker();
    for (int cc = 44; cc < 48; ++cc)
        cooker.slotUpdateVals(cc, 60); // the key is held from here on
    int value = 64;
    for (auto _ : state) {
        cooker.slotUpdateVals(44, value);
        value = value == 124 ? 64 : value + 4;
    }
    state.counters["packets_per_cc"] =
        benchmark::Counter(double(packets), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_KeyEngineOwnCC);

} // namespace

BENCHMARK_MAIN();

#include "bm_cooker.moc"
