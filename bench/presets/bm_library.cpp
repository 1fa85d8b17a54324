// Loading and saving a full 1000-preset hosted library, against Qt's own JSON
// classes doing the same work. Targets: loading takes at most a quarter of
// the reference time, saving at most half, and the loaded library (saved and
// working copy together) stays under 200 MB resident.

#include "presets/FactoryPreset.h"
#include "core/JsonWriter.h"
#include "presets/PresetInterface.h"
#include "core/ResourcePaths.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QVariantMap>

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <memory>

namespace {

QTemporaryDir *bundle = nullptr;

QString libraryFile()
{
    return ResourcePaths::presetsDir() + QStringLiteral("hosted_trevaskoadvanced.json");
}

// The hosted factory preset with values varied per preset, as a user's
// library would have them.
QVariantMap makePreset(int n)
{
    static const auto factory = FactoryPreset::entries(FactoryPreset::Mode::Hosted);
    static const char *const sources[] = {"None",   "Pressure Live", "X Live",
                                          "Y Live", "Foot On",       "Long Trig"};
    QVariantMap preset;
    int index = 0;
    for (const auto &[name, value] : factory) {
        ++index;
        QVariant varied = value;
        switch (value.metaType().id()) {
        case QMetaType::Int:
            varied = (value.toInt() + n + index) % 128;
            break;
        case QMetaType::Double:
            varied = 0.25 + (n + index) % 400 * 0.01;
            break;
        default:
            if (name.endsWith(QLatin1String("_source")))
                varied = QString::fromLatin1(sources[(n + index) % 6]);
        }
        preset.insert(name, varied);
    }
    preset.insert(QStringLiteral("preset_name"), QStringLiteral("Preset number %1").arg(n));
    return preset;
}

// Writes the library one preset at a time, in the layout the writer gives a
// whole library, so that the heap is as fresh as a starting program's when
// the resident sizes are taken.
bool writeLibrary(const QString &path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const JsonWriter writer;
    PresetInterface names;
    file.write("{ ");
    for (int n = 0; n < PresetInterface::maxPresets; ++n) {
        if (n > 0)
            file.write(", ");
        file.write(writer.serialize(names.slotGetPresetStringFromInt(n)));
        file.write(" : ");
        file.write(writer.serialize(makePreset(n)));
    }
    file.write(" }");
    return file.commit();
}

long residentBytes()
{
    long pages = 0, resident = 0;
    if (FILE *statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

// Resident growth while `load` builds what it returns and keeps it alive.
template <typename Load> double residentMegabytes(Load load)
{
    malloc_trim(0);
    const long before = residentBytes();
    auto kept = load();
    const long after = residentBytes();
    benchmark::DoNotOptimize(kept);
    return double(after - before) / (1024.0 * 1024.0);
}

QByteArray readWhole(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

QVariantMap loadWithQtJson()
{
    return QJsonDocument::fromJson(readWhole(libraryFile())).object().toVariantMap();
}

std::unique_ptr<PresetInterface> loadWithPresetInterface()
{
    auto presets = std::make_unique<PresetInterface>();
    presets->slotSetMode(QStringLiteral("hosted"));
    presets->slotUpdateJSONPath();
    presets->slotReadJSON();
    return presets;
}

void BM_LibraryLoad(benchmark::State &state)
{
    PresetInterface presets;
    presets.slotSetMode(QStringLiteral("hosted"));
    presets.slotUpdateJSONPath();
    // Two warm-up loads, as the reference gets: from then on every load
    // finds the memory the one before last gave back.
    presets.slotReadJSON();
    presets.slotReadJSON();
    for (auto _ : state) {
        presets.slotReadJSON();
        benchmark::DoNotOptimize(presets.workingLibrary);
    }
    if (presets.savedLibrary.size() != PresetInterface::maxPresets)
        state.SkipWithError("the library did not load");
    state.SetBytesProcessed(state.iterations() * QFileInfo(libraryFile()).size());
}

void BM_LibraryLoadQtJsonReference(benchmark::State &state)
{
    QVariantMap warmUp = loadWithQtJson();
    warmUp = loadWithQtJson();
    for (auto _ : state) {
        QVariantMap library = loadWithQtJson();
        benchmark::DoNotOptimize(library);
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(libraryFile()).size());
}

void BM_LibrarySave(benchmark::State &state)
{
    auto presets = loadWithPresetInterface();
    const QString scratch = bundle->filePath(QStringLiteral("save.json"));
    presets->libraryPath = scratch;
    for (auto _ : state)
        presets->slotWriteJSON(presets->savedLibrary);
    state.SetBytesProcessed(state.iterations() * QFileInfo(scratch).size());
}

void BM_LibrarySaveQtJsonReference(benchmark::State &state)
{
    auto presets = loadWithPresetInterface();
    const QString scratch = bundle->filePath(QStringLiteral("save-qt.json"));
    for (auto _ : state) {
        QSaveFile file(scratch);
        file.open(QIODevice::WriteOnly);
        file.write(QJsonDocument(QJsonObject::fromVariantMap(presets->savedLibrary)).toJson());
        file.commit();
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(scratch).size());
}

// Fixed counts: a single load can take longer than any sensible minimum time,
// and one cold iteration would measure the system's page faults, not the code.
BENCHMARK(BM_LibraryLoad)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_LibraryLoadQtJsonReference)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_LibrarySave)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_LibrarySaveQtJsonReference)->Unit(benchmark::kMillisecond)->Iterations(6);

// Prints the ratios the targets are stated in after the usual table.
class TargetReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            times[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
    }

    void printTargets(double ownMegabytes, double referenceMegabytes) const
    {
        auto ratio = [&](const char *mine, const char *reference) {
            const auto a = times.find(mine), b = times.find(reference);
            return a == times.end() || b == times.end() || b->second <= 0 ? -1.0
                                                                          : a->second / b->second;
        };
        const double load = ratio("BM_LibraryLoad", "BM_LibraryLoadQtJsonReference");
        const double save = ratio("BM_LibrarySave", "BM_LibrarySaveQtJsonReference");
        std::printf("load / reference: %.3f (target <= 0.25) %s\n", load,
                    load >= 0 && load <= 0.25 ? "met" : "MISSED");
        std::printf("save / reference: %.3f (target <= 0.5) %s\n", save,
                    save >= 0 && save <= 0.5 ? "met" : "MISSED");
        std::printf("loaded library, saved and working copy: %.0f MB resident (target <= 200) %s\n",
                    ownMegabytes, ownMegabytes <= 200 ? "met" : "MISSED");
        std::printf("the same loaded with QJsonDocument: %.0f MB resident\n", referenceMegabytes);
    }

private:
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    QTemporaryDir dir;
    bundle = &dir;
    ResourcePaths::setContentsDirOverride(dir.filePath(QStringLiteral("Contents")));
    QDir().mkpath(ResourcePaths::presetsDir());
    if (!writeLibrary(libraryFile())) {
        std::fprintf(stderr, "cannot write the library to benchmark\n");
        return 1;
    }

    // Resident sizes first, while the heap is fresh.
    const double ownMegabytes = residentMegabytes(loadWithPresetInterface);
    const double referenceMegabytes = residentMegabytes(loadWithQtJson);

    TargetReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printTargets(ownMegabytes, referenceMegabytes);
    benchmark::Shutdown();
    return 0;
}
