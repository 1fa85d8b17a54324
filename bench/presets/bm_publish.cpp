// What the copy of the presets the library publishes for the engine costs
// the library, with a full 1000-preset hosted library read from its file:
// the whole library published (after a read, a refill, a renumbering), and
// an edit stored into the current preset with its dirty check, as the
// window makes one, against the same edit stored as it was before the
// library published a copy. Target: an edit no more than 1.5 times the one
// without a copy.

#include "core/ResourcePaths.h"
#include "presets/PresetInterface.h"

#include "BenchmarkMain.h"
#include "VariedLibrary.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

const QString kEdited = QStringLiteral("key4_modline2_gain");
constexpr int kCurrent = 500;

// The library read, its menu refilled and preset kCurrent recalled; what it
// publishes is held as the engine holds it, so an edit's entries are
// shared with the copy when the next edit comes.
struct Library
{
    Library()
    {
        presets.slotSetMode(QStringLiteral("hosted"));
        presets.slotUpdateJSONPath();
        QObject::connect(&presets, &PresetInterface::signalPresetsPublished,
                         [this](const PublishedPresets &copy) { engineCopy = copy; });
        presets.slotReadJSON();
        presets.slotPopulatePresetMenu();
        presets.slotRecallPreset(kCurrent);
    }
    PresetInterface presets;
    PublishedPresets engineCopy;
};

void BM_PublishWholeLibrary(benchmark::State &state)
{
    Library library;
    for (auto _ : state)
        library.presets.publishPresets();
    state.counters["presets"] = double(library.engineCopy.count());
}
BENCHMARK(BM_PublishWholeLibrary)->Unit(benchmark::kMicrosecond);

void BM_EditStored(benchmark::State &state)
{
    Library library;
    int value = 0;
    for (auto _ : state) {
        library.presets.slotStoreValue(kEdited, 0.5 + (value++ % 100) * 0.01, -1);
        library.presets.slotCheckSaveState();
    }
}
BENCHMARK(BM_EditStored)->Unit(benchmark::kMicrosecond);

// The store as it was: the same steps, without the copy.
void BM_EditStoredWithoutCopy(benchmark::State &state)
{
    Library library;
    const QString presetString = library.presets.slotGetPresetStringFromInt(kCurrent);
    int value = 0;
    for (auto _ : state) {
        QVariant &stored = library.presets.workingLibrary[presetString];
        PresetMap preset = library.presets.presetOf(stored);
        stored = QVariant();
        preset.insert(kEdited, 0.5 + (value++ % 100) * 0.01);
        stored = QVariant(std::move(preset));
        library.presets.slotCheckSaveState();
    }
}
BENCHMARK(BM_EditStoredWithoutCopy)->Unit(benchmark::kMicrosecond);

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // A run's time, or with repetitions their median.
        for (const Run &run : runs)
            if (!run.error_occurred &&
                (run.run_type == Run::RT_Iteration || run.aggregate_name == "median"))
                times[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
    void printTargets() const
    {
        const auto edit = times.find("BM_EditStored");
        const auto plain = times.find("BM_EditStoredWithoutCopy");
        if (edit == times.end() || plain == times.end() || plain->second <= 0) {
            std::printf("edit / edit without copy: not measured (target <= 1.5)\n");
            return;
        }
        const double ratio = edit->second / plain->second;
        std::printf("edit / edit without copy: %.3f (target <= 1.5) %s\n", ratio,
                    ratio <= 1.5 ? "met" : "MISSED");
    }

private:
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char **argv)
{
    useOffscreenPlatformUnlessSet();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    ResourcePaths::setContentsDirOverride(dir.filePath(QStringLiteral("Contents")));
    QDir().mkpath(ResourcePaths::presetsDir());
    if (!writeVariedLibrary(
            ResourcePaths::presetsDir() + QStringLiteral("hosted_trevaskoadvanced.json"),
            trevasko::kMaxPresets,
            [](int n) { return QStringLiteral("Preset_%1").arg(n, 3, 10, QLatin1Char('0')); })) {
        std::fprintf(stderr, "cannot write the library to benchmark\n");
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printTargets();
    benchmark::Shutdown();
    return 0;
}
