// Loading and saving a full 1000-preset hosted library, against Qt's own JSON
// classes doing the same work, and what the library gives each recall.
// Targets: loading takes at most a quarter of the reference time with the
// whole program on one core (`taskset -c 0 bench_presets_bm_library`) and
// at most 0.15 of it on all cores; saving at most 0.2; the first load in a
// fresh process, which start-up pays, at most 1.5 times a repeated one; and
// the loaded library (saved and working copy together) stays at or under
// 154 MB resident.
//
// Loads run on several threads, each side in a new process of its own: times
// are real times, load_cpu_ms is the CPU time of the whole loading process.
// Beside the times: the page faults and the system time per load, where fresh
// memory shows. With --benchmark_repetitions the targets compare medians.

#include "core/JsonWriter.h"
#include "core/ParallelParts.h"
#include "core/ResourcePaths.h"
#include "presets/PresetInterface.h"

#include "BenchmarkMain.h"
#include "VariedLibrary.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QVariantMap>

#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace {

QTemporaryDir *bundle = nullptr;

// Page faults and system time of the whole process: what taking in fresh
// memory costs shows there, beside the times.
struct Usage
{
    double minorFaults = 0;
    double systemSeconds = 0;

    static Usage now()
    {
        rusage r{};
        getrusage(RUSAGE_SELF, &r);
        return {double(r.ru_minflt), double(r.ru_stime.tv_sec) + double(r.ru_stime.tv_usec) * 1e-6};
    }
    Usage operator-(const Usage &before) const
    {
        return {minorFaults - before.minorFaults, systemSeconds - before.systemSeconds};
    }
    Usage &operator+=(const Usage &more)
    {
        minorFaults += more.minorFaults;
        systemSeconds += more.systemSeconds;
        return *this;
    }
};

// Per iteration, as counters beside the times.
void reportUsage(benchmark::State &state, const Usage &total)
{
    state.counters["page_faults"] =
        benchmark::Counter(total.minorFaults, benchmark::Counter::kAvgIterations);
    state.counters["sys_ms"] =
        benchmark::Counter(total.systemSeconds * 1000, benchmark::Counter::kAvgIterations);
}

QString libraryFile()
{
    return ResourcePaths::presetsDir() + QStringLiteral("hosted_trevaskoadvanced.json");
}

// The library under the names the program gives its presets.
bool writeLibrary(const QString &path)
{
    PresetInterface names;
    return writeVariedLibrary(path, trevasko::kMaxPresets,
                              [&names](int n) { return names.slotGetPresetStringFromInt(n); });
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

// Each side's loads run in a process of their own, a new one for every
// benchmark run: in one process the side measured second would find the
// memory the first one took in and gave back already mapped (in huge pages,
// after a large library of ours), and the order of the benchmarks would
// weigh on the ratio. Every process first loads twice unmeasured, so that
// each measured load finds the memory the one before last gave back; the
// first load of a program is the cold one.
constexpr char loadsOption[] = "--loads-in";

enum class Side { Own, Reference };

const char *optionFor(Side side)
{
    return side == Side::Own ? "own" : "reference";
}

struct Timing
{
    double realSeconds = 0;
    // Of all the process's threads.
    double cpuSeconds = 0;
    Usage usage;
};

// The loads of one new process, empty when the process failed. The process is
// spawned, not forked: a fork would mark every page of this process
// copy-on-write and slow down the benchmarks that run after it.
std::vector<Timing> loadsInNewProcess(Side side, int warmUps, int loads)
{
    int reply[2];
    if (pipe2(reply, O_CLOEXEC) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, reply[1], STDOUT_FILENO);
    const QByteArray program = QCoreApplication::applicationFilePath().toLocal8Bit();
    const QByteArray contents = ResourcePaths::contentsDir().toLocal8Bit();
    const QByteArray warmUpCount = QByteArray::number(warmUps);
    const QByteArray loadCount = QByteArray::number(loads);
    char *const arguments[] = {const_cast<char *>(program.constData()),
                               const_cast<char *>(loadsOption),
                               const_cast<char *>(contents.constData()),
                               const_cast<char *>(optionFor(side)),
                               const_cast<char *>(warmUpCount.constData()),
                               const_cast<char *>(loadCount.constData()),
                               nullptr};
    pid_t child = 0;
    const int spawned =
        posix_spawn(&child, program.constData(), &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(reply[1]);
    QByteArray text;
    char buffer[256];
    for (;;) {
        const ssize_t got = read(reply[0], buffer, sizeof buffer);
        if (got > 0)
            text.append(buffer, got);
        else if (got == 0 || errno != EINTR)
            break;
    }
    close(reply[0]);
    int status = 0;
    if (spawned != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return {};
    std::vector<Timing> timings;
    for (const QByteArray &line : text.trimmed().split('\n')) {
        const QList<QByteArray> numbers = line.trimmed().split(' ');
        if (numbers.size() != 4)
            return {};
        bool read[4] = {};
        Timing timing;
        timing.realSeconds = numbers[0].toDouble(&read[0]);
        timing.cpuSeconds = numbers[1].toDouble(&read[1]);
        timing.usage.minorFaults = numbers[2].toDouble(&read[2]);
        timing.usage.systemSeconds = numbers[3].toDouble(&read[3]);
        if (!std::all_of(std::begin(read), std::end(read), [](bool b) { return b; }))
            return {};
        timings.push_back(timing);
    }
    if (timings.size() != size_t(loads))
        return {};
    return timings;
}

// Sets each iteration's time from the loads and reports their averages.
void reportLoads(benchmark::State &state, const std::vector<Timing> &timings)
{
    double cpuSeconds = 0;
    Usage usage;
    auto timing = timings.begin();
    for (auto _ : state) {
        state.SetIterationTime(timing->realSeconds);
        cpuSeconds += timing->cpuSeconds;
        usage += timing->usage;
        ++timing;
    }
    reportUsage(state, usage);
    state.SetBytesProcessed(state.iterations() * QFileInfo(libraryFile()).size());
    // The CPU column is this process's, which only waits.
    state.counters["load_cpu_ms"] =
        benchmark::Counter(cpuSeconds * 1000, benchmark::Counter::kAvgIterations);
}

// Warm loads of one side, all in one new process.
void loadWarm(benchmark::State &state, Side side)
{
    const std::vector<Timing> timings = loadsInNewProcess(side, 2, int(state.max_iterations));
    if (timings.empty()) {
        state.SkipWithError("the loads in a new process failed");
        return;
    }
    reportLoads(state, timings);
}

void BM_LibraryLoad(benchmark::State &state)
{
    loadWarm(state, Side::Own);
}

void BM_LibraryLoadQtJsonReference(benchmark::State &state)
{
    loadWarm(state, Side::Reference);
}

// The first load of a program: a new process for each.
void BM_LibraryLoadCold(benchmark::State &state)
{
    std::vector<Timing> timings;
    for (benchmark::IterationCount i = 0; i < state.max_iterations; ++i) {
        const std::vector<Timing> first = loadsInNewProcess(Side::Own, 0, 1);
        if (first.empty()) {
            state.SkipWithError("the load in a new process failed");
            return;
        }
        timings.push_back(first.front());
    }
    reportLoads(state, timings);
}

double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// One load of the side in this process, its library kept until the next one
// is loaded, as a program holds it. False when it did not load.
class Loader
{
public:
    explicit Loader(Side side)
        : m_side(side)
    {
        if (side == Side::Own) {
            m_presets.slotSetMode(QStringLiteral("hosted"));
            m_presets.slotUpdateJSONPath();
        }
    }

    bool load()
    {
        if (m_side == Side::Reference) {
            // As the preset interface does: the old library goes first.
            m_reference = QVariantMap();
            m_reference = loadWithQtJson();
            return m_reference.size() == trevasko::kMaxPresets;
        }
        m_presets.slotReadJSON();
        return m_presets.savedLibrary.size() == trevasko::kMaxPresets;
    }

private:
    Side m_side;
    PresetInterface m_presets;
    QVariantMap m_reference;
};

// The child's side: the loads asked for, for each measured one a line of its
// real and CPU time in seconds, its page faults and its system time in
// seconds on standard output.
int loadInThisProcess(Side side, int warmUps, int loads)
{
    Loader loader(side);
    for (int i = 0; i < warmUps; ++i) {
        if (!loader.load())
            return 1;
    }
    for (int i = 0; i < loads; ++i) {
        const double cpuBefore = processCpuSeconds();
        const Usage usageBefore = Usage::now();
        const auto start = std::chrono::steady_clock::now();
        const bool loaded = loader.load();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        const double cpu = processCpuSeconds() - cpuBefore;
        const Usage usage = Usage::now() - usageBefore;
        if (!loaded)
            return 1;
        std::printf("%.9f %.9f %.0f %.9f\n", took.count(), cpu, usage.minorFaults,
                    usage.systemSeconds);
    }
    return 0;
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
    // Qt's classes take the presets' entries, however the library holds them.
    QVariantMap library;
    for (auto it = presets->savedLibrary.cbegin(); it != presets->savedLibrary.cend(); ++it)
        library.insert(it.key(), it.value().toMap());
    const QString scratch = bundle->filePath(QStringLiteral("save-qt.json"));
    for (auto _ : state) {
        QSaveFile file(scratch);
        file.open(QIODevice::WriteOnly);
        file.write(QJsonDocument(QJsonObject::fromVariantMap(library)).toJson());
        file.commit();
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(scratch).size());
}

// What the library gives a recall: the working preset's entries, each of the
// library's presets in turn, as a walk through the preset menu asks for them.
void BM_PresetForRecall(benchmark::State &state)
{
    auto presets = loadWithPresetInterface();
    int n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(presets->getPresetMap(n));
        n = (n + 1) % trevasko::kMaxPresets;
    }
}
BENCHMARK(BM_PresetForRecall)->Unit(benchmark::kMicrosecond)->Iterations(trevasko::kMaxPresets);

// Fixed counts: a single load can take longer than any sensible minimum time.
// Saves take real time, and the CPU time of every thread of the process.
BENCHMARK(BM_LibraryLoad)->Unit(benchmark::kMillisecond)->Iterations(6)->UseManualTime();
BENCHMARK(BM_LibraryLoadCold)->Unit(benchmark::kMillisecond)->Iterations(6)->UseManualTime();
BENCHMARK(BM_LibraryLoadQtJsonReference)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(6)
    ->UseManualTime();
BENCHMARK(BM_LibrarySave)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(6)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_LibrarySaveQtJsonReference)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(6)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// Prints the ratios the targets are stated in after the usual table. Each
// benchmark's time is the median of its repetitions (one run without).
class TargetReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            const std::string &name = run.run_name.function_name;
            if (run.error_occurred)
                failed.push_back(name);
            else if (run.run_type == Run::RT_Iteration)
                samples[name].push_back(run.GetAdjustedRealTime());
            // Only aggregates are shown with --benchmark_display_aggregates_only.
            else if (run.aggregate_name == "median")
                medians[name] = run.GetAdjustedRealTime();
        }
    }

    void printTargets(double ownMegabytes, double referenceMegabytes) const
    {
        auto ratio = [&](const char *mine, const char *reference) {
            const double a = median(mine), b = median(reference);
            return a < 0 || b <= 0 ? -1.0 : a / b;
        };
        auto print = [](const char *what, double value, double target) {
            if (value < 0)
                std::printf("%s: not measured (target <= %g)\n", what, target);
            else
                std::printf("%s: %.3f (target <= %g) %s\n", what, value, target,
                            value <= target ? "met" : "MISSED");
        };
        const size_t cores = ParallelParts::cores();
        std::printf("cores: %zu\n", cores);
        print("load / reference", ratio("BM_LibraryLoad", "BM_LibraryLoadQtJsonReference"),
              cores == 1 ? 0.25 : 0.15);
        print("cold load / load", ratio("BM_LibraryLoadCold", "BM_LibraryLoad"), 1.5);
        print("save / reference", ratio("BM_LibrarySave", "BM_LibrarySaveQtJsonReference"), 0.2);
        std::printf("loaded library, saved and working copy: %.1f MB resident (target <= 154) %s\n",
                    ownMegabytes, ownMegabytes <= 154 ? "met" : "MISSED");
        std::printf("the same loaded with QJsonDocument: %.0f MB resident\n", referenceMegabytes);
    }

private:
    // -1 when the benchmark did not run or failed.
    double median(const std::string &name) const
    {
        if (std::find(failed.begin(), failed.end(), name) != failed.end())
            return -1;
        if (const auto found = samples.find(name); found != samples.end()) {
            std::vector<double> sorted = found->second;
            std::sort(sorted.begin(), sorted.end());
            const size_t half = sorted.size() / 2;
            return sorted.size() % 2 ? sorted[half] : (sorted[half - 1] + sorted[half]) / 2;
        }
        const auto found = medians.find(name);
        return found == medians.end() ? -1 : found->second;
    }

    std::map<std::string, std::vector<double>> samples;
    std::map<std::string, double> medians;
    std::vector<std::string> failed;
};

} // namespace

int main(int argc, char **argv)
{
    useOffscreenPlatformUnlessSet();
    QApplication app(argc, argv);
    if (argc == 6 && std::strcmp(argv[1], loadsOption) == 0) {
        ResourcePaths::setContentsDirOverride(QString::fromLocal8Bit(argv[2]));
        const Side side = std::strcmp(argv[3], "reference") == 0 ? Side::Reference : Side::Own;
        return loadInThisProcess(side, std::atoi(argv[4]), std::atoi(argv[5]));
    }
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
    // Speed counts only while what is loaded is written back byte for byte.
    const bool roundTrip =
        JsonWriter().serialize(loadWithPresetInterface()->savedLibrary) == readWhole(libraryFile());

    TargetReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printTargets(ownMegabytes, referenceMegabytes);
    std::printf("loaded library written back: %s\n",
                roundTrip ? "the same bytes" : "DIFFERENT BYTES");
    benchmark::Shutdown();
    return roundTrip ? 0 : 1;
}
