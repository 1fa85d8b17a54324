// Start-up of the editor with the factory files present: from the program
// being started to its window shown (painted once), and what it holds then,
// measured against a plain Qt window started side by side in the same run.
//
// BM_StartUpToWindowShown starts a fresh process for every run, so nothing
// the first start pays (loading the libraries, the font database, the
// compiled images, the style sheets' caches) is left warm by an earlier
// run. The process is this program again in its editor role, which does
// what the editor's main() does, against the in-process MIDI world and a
// temporary bundle holding freshly generated factory files; it reports the
// moment the window is first painted with the widgets and objects alive and
// the resident memory at that moment, and then opens one key window and the
// settings window for the first time and reports how long each took to be
// painted. The time from process start to the first paint is the figure.
// After every editor, untimed, the program starts again in its plain role: a
// plain Qt window holding as many visible widgets as the editor showed, under
// an application style sheet, reporting the same figures. The counters give
// both sides and their ratios (editor over plain). Tearing the processes
// down is not timed.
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

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMap>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <benchmark/benchmark.h>

#include <atomic>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

// Qt's hook table for introspection tools: Qt calls the functions stored at
// these slots from every QObject's constructor and destructor.
QT_BEGIN_NAMESPACE
extern Q_CORE_EXPORT quintptr qtHookData[];
QT_END_NAMESPACE

namespace {

const char *const kEditorRole = "--start-up-child";
const char *const kPlainRole = "--plain-window-child";

// The slots of the hook table (stable since Qt 5.4).
enum HookSlot { HookDataSize = 1, HookQtVersion = 2, HookAddQObject = 3, HookRemoveQObject = 4 };

std::atomic<qint64> g_liveObjects{0};

void objectAdded(QObject *)
{
    g_liveObjects.fetch_add(1, std::memory_order_relaxed);
}

void objectRemoved(QObject *)
{
    g_liveObjects.fetch_sub(1, std::memory_order_relaxed);
}

// Counts every QObject from here on; false when this Qt has no hooks to
// count with, and the count is then not reported.
bool countObjects()
{
    if (qtHookData[HookDataSize] <= HookRemoveQObject || qtHookData[HookQtVersion] != QT_VERSION)
        return false;
    qtHookData[HookAddQObject] = reinterpret_cast<quintptr>(&objectAdded);
    qtHookData[HookRemoveQObject] = reinterpret_cast<quintptr>(&objectRemoved);
    return true;
}

qint64 residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Notes the first paint of any widget of one window.
class FirstPaint : public QObject
{
public:
    explicit FirstPaint(QWidget *window)
        : m_window(window)
    {
        qApp->installEventFilter(this);
    }
    ~FirstPaint() override { qApp->removeEventFilter(this); }

    bool painted = false;

    void wait()
    {
        while (!painted)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents,
                                            5);
    }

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

// One "shown" line: the time since main() in microseconds, the widgets
// alive and visible, the objects alive (-1 when not counted) and the
// resident memory in kB.
void reportShown(qint64 sinceMainUs, bool objectsCounted)
{
    const QWidgetList widgets = QApplication::allWidgets();
    const auto visible =
        std::count_if(widgets.cbegin(), widgets.cend(), [](QWidget *w) { return w->isVisible(); });
    std::printf("shown %lld widgets %lld visible %lld objects %lld rss_kb %lld\n",
                static_cast<long long>(sinceMainUs), static_cast<long long>(widgets.size()),
                static_cast<long long>(visible),
                static_cast<long long>(objectsCounted ? g_liveObjects.load() : -1),
                static_cast<long long>(residentKb()));
    std::fflush(stdout);
}

// Clicks a button that opens a window and reports, as "opened <what> <us>",
// the time from the click to the new window's first paint (building it
// included, when the click builds it).
void timeFirstOpening(QAbstractButton *opener, const char *what)
{
    if (!opener) {
        std::printf("opened %s -1\n", what);
        std::fflush(stdout);
        return;
    }
    QSet<QWidget *> shownBefore;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->isVisible())
            shownBefore.insert(top);
    }
    QElapsedTimer clock;
    clock.start();
    opener->click();
    QWidget *opened = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && !shownBefore.contains(top))
            opened = top;
    }
    qint64 us = -1;
    if (opened) {
        FirstPaint watch(opened);
        watch.wait();
        us = clock.nsecsElapsed() / 1000;
    }
    std::printf("opened %s %lld\n", what, static_cast<long long>(us));
    std::fflush(stdout);
}

// The editor role: main()'s steps, then the "shown" line once the window
// has been painted, then the first opening of a key window and of the
// settings window.
int runEditor(int argc, char **argv, const QString &contentsDir)
{
    QElapsedTimer sinceMain;
    sinceMain.start();
    const bool objectsCounted = countObjects();
    QApplication app(argc, argv);
    ResourcePaths::setContentsDirOverride(contentsDir);
    AppLook::apply();
    {
        const std::unique_ptr<MidiServices> midi = createMidiServices();
        MainWindow window(*midi, EngineServices::system());
        {
            FirstPaint watch(&window);
            window.show();
            watch.wait();
        }
        reportShown(sinceMain.nsecsElapsed() / 1000, objectsCounted);
        const QList<QAbstractButton *> keyOpeners =
            window.findChildren<QAbstractButton *>(QStringLiteral("openWindow"));
        timeFirstOpening(keyOpeners.value(0), "key");
        timeFirstOpening(window.findChild<QAbstractButton *>(QStringLiteral("opensettings")),
                         "settings");
    }
    return 0;
}

// The plain role: a plain Qt window with `visible` visible widgets (itself
// included) of the kinds the editor's form shows, under an application
// style sheet, then the "shown" line once it has been painted.
int runPlain(int argc, char **argv, int visible)
{
    QElapsedTimer sinceMain;
    sinceMain.start();
    const bool objectsCounted = countObjects();
    QApplication app(argc, argv);
    app.setStyleSheet(QStringLiteral(
        "QWidget { background-color: #2b2b2b; color: #e0e0e0; font-size: 11px; }"
        "QPushButton, QToolButton { border: 1px solid #707070; border-radius: 3px; padding: 2px; }"
        "QPushButton:pressed, QToolButton:pressed { background-color: #505050; }"
        "QLineEdit, QComboBox { border: 1px solid #909090; background-color: #1e1e1e; }"
        "QCheckBox::indicator, QRadioButton::indicator { width: 12px; height: 12px; }"
        "QLabel { color: #c8c8c8; }"));
    QWidget window;
    window.setWindowTitle(QStringLiteral("Plain"));
    auto *grid = new QGridLayout(&window);
    for (int i = 1; i < visible; ++i) {
        QWidget *widget = nullptr;
        const QString text = QStringLiteral("Item %1").arg(i);
        switch (i % 7) {
        case 0:
            widget = new QLabel(text);
            break;
        case 1:
            widget = new QToolButton;
            static_cast<QToolButton *>(widget)->setText(text);
            break;
        case 2:
            widget = new QPushButton(text);
            break;
        case 3:
            widget = new QLineEdit(text);
            break;
        case 4:
            widget = new QCheckBox(text);
            break;
        case 5: {
            auto *menu = new QComboBox;
            menu->addItems({text, QStringLiteral("Other"), QStringLiteral("More")});
            widget = menu;
            break;
        }
        default:
            widget = new QRadioButton(text);
            break;
        }
        grid->addWidget(widget, (i - 1) / 8, (i - 1) % 8);
    }
    {
        FirstPaint watch(&window);
        window.show();
        watch.wait();
    }
    reportShown(sinceMain.nsecsElapsed() / 1000, objectsCounted);
    return 0;
}

// "name value name value ..." after the line's first word.
QMap<QByteArray, double> fieldsOf(const QByteArray &line)
{
    QMap<QByteArray, double> fields;
    const QList<QByteArray> words = line.simplified().split(' ');
    if (words.size() >= 2)
        fields.insert(words.at(0), words.at(1).toDouble());
    for (qsizetype i = 2; i + 1 < words.size(); i += 2)
        fields.insert(words.at(i), words.at(i + 1).toDouble());
    return fields;
}

// The milliseconds of an "opened <what> <us>" line.
double openingMs(const QByteArray &line)
{
    return line.simplified().split(' ').value(2).toDouble() / 1000.0;
}

QByteArray readLineOf(QProcess &child)
{
    QByteArray line;
    while (!line.endsWith('\n')) {
        if (child.canReadLine() || child.waitForReadyRead(60000))
            line += child.readLine();
        else
            break;
    }
    return line;
}

void startChild(QProcess &child, const QStringList &arguments)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("TREVASKO_MIDI_BACKEND"), QStringLiteral("inprocess"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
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

// Sums of one side's figures over the runs.
struct Side
{
    double execToShownMs = 0;
    double mainToShownMs = 0;
    double widgets = 0;
    double visible = 0;
    double objects = 0;
    double rssMb = 0;

    void add(const QMap<QByteArray, double> &shown, double execMs)
    {
        execToShownMs += execMs;
        mainToShownMs += shown.value("shown") / 1000.0;
        widgets += shown.value("widgets");
        visible += shown.value("visible");
        objects += shown.value("objects");
        rssMb += shown.value("rss_kb") / 1024.0;
    }

    // The side's averages as counters, each name behind the prefix.
    void report(benchmark::State &state, const std::string &prefix) const
    {
        const auto average = [](double sum) {
            return benchmark::Counter(sum, benchmark::Counter::kAvgIterations);
        };
        state.counters[prefix + "exec_to_shown_ms"] = average(execToShownMs);
        state.counters[prefix + "main_to_shown_ms"] = average(mainToShownMs);
        state.counters[prefix + "widgets"] = average(widgets);
        state.counters[prefix + "visible_widgets"] = average(visible);
        state.counters[prefix + "objects"] = average(objects);
        state.counters[prefix + "rss_mb"] = average(rssMb);
    }
};

double ratio(double editor, double plain)
{
    return plain > 0 ? editor / plain : 0;
}

void BM_StartUpToWindowShown(benchmark::State &state)
{
    const FactoryFiles factory;
    Side editor;
    Side plain;
    double keyWindowMs = 0;
    double settingsWindowMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir contents;
        factory.copyInto(contents.path());
        QProcess child;
        QElapsedTimer clock;
        state.ResumeTiming();

        clock.start();
        startChild(child, {QLatin1String(kEditorRole), contents.path()});
        const QByteArray line = readLineOf(child);

        state.PauseTiming();
        const double execMs = clock.nsecsElapsed() / 1e6;
        if (!line.startsWith("shown ")) {
            state.SkipWithError("the editor did not show its window");
            break;
        }
        const QMap<QByteArray, double> shown = fieldsOf(line);
        editor.add(shown, execMs);
        keyWindowMs += openingMs(readLineOf(child));
        settingsWindowMs += openingMs(readLineOf(child));
        child.waitForFinished(60000);

        QProcess plainChild;
        clock.start();
        startChild(plainChild, {QLatin1String(kPlainRole),
                                QString::number(qRound(shown.value("visible")))});
        const QByteArray plainLine = readLineOf(plainChild);
        const double plainExecMs = clock.nsecsElapsed() / 1e6;
        if (!plainLine.startsWith("shown ")) {
            state.SkipWithError("the plain window was not shown");
            break;
        }
        plain.add(fieldsOf(plainLine), plainExecMs);
        plainChild.waitForFinished(60000);
        state.ResumeTiming();
    }
    editor.report(state, "");
    plain.report(state, "plain_");
    const auto average = [](double sum) {
        return benchmark::Counter(sum, benchmark::Counter::kAvgIterations);
    };
    state.counters["x_exec_to_shown"] = ratio(editor.execToShownMs, plain.execToShownMs);
    state.counters["x_main_to_shown"] = ratio(editor.mainToShownMs, plain.mainToShownMs);
    state.counters["x_widgets"] = ratio(editor.widgets, plain.widgets);
    state.counters["x_objects"] = ratio(editor.objects, plain.objects);
    state.counters["x_rss"] = ratio(editor.rssMb, plain.rssMb);
    state.counters["key_window_first_open_ms"] = average(keyWindowMs);
    state.counters["settings_window_first_open_ms"] = average(settingsWindowMs);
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
        {
            FirstPaint watch(window.get());
            window->show();
            watch.wait();
        }

        state.PauseTiming();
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
    if (argc == 3 && std::strcmp(argv[1], kEditorRole) == 0)
        return runEditor(argc, argv, QString::fromLocal8Bit(argv[2]));
    if (argc == 3 && std::strcmp(argv[1], kPlainRole) == 0)
        return runPlain(argc, argv, std::atoi(argv[2]));
    useOffscreenPlatformUnlessSet();
    QApplication app(argc, argv);
    AppLook::apply();
    QLoggingCategory::setFilterRules(QStringLiteral("trevasko.hosted.debug=false"));
    return runBenchmarks(argc, argv);
}
