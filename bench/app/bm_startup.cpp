// Start-up of the editor with the factory files present: from the program
// being started to its window shown (painted once).
//
// BM_StartUpToWindowShown starts a fresh process for every run, so nothing
// the first start pays (loading the libraries, the font database, the
// compiled images, the style sheets' caches) is left warm by an earlier
// run. The process is this program again in its child role, which does
// what the editor's main() does, against the in-process MIDI world and a
// temporary bundle holding freshly generated factory files; it reports the
// moment the window is first painted, and the time from process start to
// that moment is the figure. Tearing the process down is not timed.
//
// BM_MainWindowBuildAndShow builds and shows the window inside one warm
// process, for profiling the window alone.
#include "app/AppLook.h"
#include "app/MainWindow.h"
#include "core/EngineServices.h"
#include "core/ResourcePaths.h"
#include "core/TimerService.h"
#include "device/midi/InProcessMidiServices.h"
#include "device/midi/MidiServices.h"

#include "BenchmarkMain.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QLoggingCategory>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

const char *const kChildRole = "--start-up-child";

// Notes the first paint of any widget of one window.
class FirstPaint : public QObject
{
public:
    explicit FirstPaint(QWidget *window)
        : m_window(window)
    {}
    bool painted = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!painted && event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget *>(watched)->window() == m_window)
            painted = true;
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *m_window;
};

// The child role: main()'s steps, then "shown" on standard output once the
// window has been painted.
int runChild(int argc, char **argv, const QString &contentsDir)
{
    QElapsedTimer sinceMain;
    sinceMain.start();
    QApplication app(argc, argv);
    ResourcePaths::setContentsDirOverride(contentsDir);
    AppLook::apply();
    int exitCode = 0;
    {
        const std::unique_ptr<MidiServices> midi = createMidiServices();
        MainWindow window(*midi, EngineServices::system());
        FirstPaint watch(&window);
        app.installEventFilter(&watch);
        window.show();
        while (!watch.painted)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents,
                                            5);
        std::printf("shown %lld\n", static_cast<long long>(sinceMain.nsecsElapsed() / 1000));
        std::fflush(stdout);
        app.removeEventFilter(&watch);
    }
    return exitCode;
}

// Freshly generated factory files, made once per run of the benchmark.
class FactoryFiles
{
public:
    FactoryFiles()
    {
        const QString resources = m_dir.filePath(QStringLiteral("Resources"));
        for (const char *tool : {FACTORY_PRESETS_TOOL, FACTORY_SETTINGS_TOOL}) {
            QProcess process;
            process.start(QLatin1String(tool), {resources});
            if (!process.waitForFinished(60000) || process.exitCode() != 0)
                qFatal("cannot generate the factory files with %s", tool);
        }
    }
    // A new bundle's Contents folder holding a copy of the files.
    void copyInto(const QString &contents) const
    {
        const QDir source(m_dir.filePath(QStringLiteral("Resources/presets")));
        const QDir target(QDir(contents).filePath(QStringLiteral("Resources/presets")));
        QDir().mkpath(target.path());
        for (const QString &name : source.entryList(QDir::Files))
            QFile::copy(source.filePath(name), target.filePath(name));
    }

private:
    QTemporaryDir m_dir;
};

void BM_StartUpToWindowShown(benchmark::State &state)
{
    const FactoryFiles factory;
    double mainToShownMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir contents;
        factory.copyInto(contents.path());
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("TREVASKO_MIDI_BACKEND"), QStringLiteral("inprocess"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        state.ResumeTiming();

        child.start(QCoreApplication::applicationFilePath(),
                    {QLatin1String(kChildRole), contents.path()});
        QByteArray line;
        while (!line.endsWith('\n') && child.waitForReadyRead(60000))
            line += child.readLine();

        state.PauseTiming();
        if (!line.startsWith("shown ")) {
            state.SkipWithError("the editor did not show its window");
            break;
        }
        mainToShownMs += line.mid(6).trimmed().toDouble() / 1000.0;
        child.waitForFinished(60000);
        state.ResumeTiming();
    }
    state.counters["main_to_shown_ms"] =
        benchmark::Counter(mainToShownMs, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_StartUpToWindowShown)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_MainWindowBuildAndShow(benchmark::State &state)
{
    const FactoryFiles factory;
    ManualTimerService clock;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir contents;
        factory.copyInto(contents.path());
        ResourcePaths::setContentsDirOverride(contents.path());
        InProcessMidiServices midi;
        state.ResumeTiming();

        auto window = std::make_unique<MainWindow>(midi, EngineServices::singleThreaded(clock));
        FirstPaint watch(window.get());
        qApp->installEventFilter(&watch);
        window->show();
        while (!watch.painted)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);

        state.PauseTiming();
        qApp->removeEventFilter(&watch);
        window.reset();
        QCoreApplication::processEvents();
        ResourcePaths::setContentsDirOverride(QString());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MainWindowBuildAndShow)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], kChildRole) == 0)
        return runChild(argc, argv, QString::fromLocal8Bit(argv[2]));
    useOffscreenPlatformUnlessSet();
    QApplication app(argc, argv);
    AppLook::apply();
    QLoggingCategory::setFilterRules(QStringLiteral("trevasko.hosted.debug=false"));
    return runBenchmarks(argc, argv);
}
