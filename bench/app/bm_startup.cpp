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
// the resident memory at that moment; as main() does, it reads the library
// only after that first paint, and reports the moment its start-up is
// complete (library read, first preset recalled, device listened to) with
// the resident memory then ("main_to_loaded_ms", "loaded_rss_mb"); then it
// opens one key window and the settings window for the first time and
// reports how long each took to be painted. The time from process start to
// the first paint is the figure.
// After every editor, untimed, the program starts again in its plain role: a
// plain Qt window holding as many visible widgets as the editor showed, under
// an application style sheet, reporting the same figures; and then once more
// in its editor role against a bundle whose hosted library (the one read at
// start-up) holds 1000 generated presets, as a user's full library would.
// The counters give each side (the large library's prefixed "large_") and
// the ratios: editor over plain, and the large library over the factory
// files, at the first paint and once the library has been read. Tearing
// the processes down is not timed.
//
// BM_IdleAfterStartUp starts the editor the same way (no device, the system's
// clocks and threads) and leaves it alone: after a settle time it measures
// back-to-back windows of wall time, reporting the process's CPU time as a
// share of one core, the timer events delivered on the GUI thread and on the
// other threads, and the wake-ups (times scheduled onto a core) of the GUI
// thread and of all threads together. The worst window's share is reported
// beside the whole time's, so a figure that has not settled shows. The plain
// window is measured alongside, at rest under the same measure, as the floor.
//
// BM_LibraryInTheEditor/<members> starts the editor the same way against a
// hosted library of that many members, generated here: up to 1000 presets
// (the most a library holds) and, beyond them, members that are not presets,
// each a preset of its own as well. It reports the resident memory and its
// peak once the start-up is complete ("ready_rss_mb", "ready_peak_mb"), the
// time to get there, then recalls every preset once through the preset menu
// (the mean and slowest recall, "recall_ms", "recall_max_ms") and reports the
// memory then ("recalled_rss_mb"), then presses SAVE a few times with the
// write on the GUI thread as before ("save_inline_ms") and on its writer
// ("save_ms", the GUI thread's share; "save_written_ms" until written), and
// the memory and peak after the saves. Target: SAVE of 1000 presets holds
// the GUI thread <= 20 ms. Targets with 1000 presets: ready
// <= 64 MB, peak <= 120 MB, recalled <= 80 MB; 3000 members <= 100 MB.
//
// BM_MainWindowBuildAndShow builds and shows the window inside one warm
// process, for profiling the window alone.
#include "app/AppLook.h"
#include "app/EditorApplication.h"
#include "app/MainWindow.h"
#include "core/EngineServices.h"
#include "core/EngineThread.h"
#include "core/FileWriteQueue.h"
#include "core/ResourcePaths.h"
#include "core/TimerService.h"
#include "midi/InProcessMidiServices.h"
#include "midi/MidiServices.h"
#include "presets/PresetInterface.h"

#include "BenchmarkMain.h"
#include "VariedLibrary.h"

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
#include <QHash>
#include <QMap>
#include <QMutex>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <benchmark/benchmark.h>

#include <atomic>
#include <algorithm>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <utility>

#include <time.h>
#include <unistd.h>

// Qt's hook table for introspection tools: Qt calls the functions stored at
// these slots from every QObject's constructor and destructor.
QT_BEGIN_NAMESPACE
extern Q_CORE_EXPORT quintptr qtHookData[];
QT_END_NAMESPACE

namespace {

const char *const kEditorRole = "--start-up-child";
const char *const kPlainRole = "--plain-window-child";
const char *const kIdleRole = "--idle-child";
const char *const kLibraryRole = "--library-child";

// The idle measure: how long the editor is left before the first window,
// and the windows measured after it.
constexpr int kIdleSettleMs = 5000;
constexpr int kIdleWindowMs = 5000;
constexpr int kIdleWindows = 4;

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

// A figure of /proc/self/status in kB: "VmRSS:" the resident memory,
// "VmHWM:" its peak.
qint64 statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const qsizetype length = qsizetype(std::strlen(field));
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(length).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

qint64 residentKb()
{
    return statusKb("VmRSS:");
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
        // As main() runs it: the engine on its own thread.
        EngineThread engineThread;
        engineThread.start();
        EditorApplication editor(*midi, EngineServices::system(engineThread),
                                 EditorApplication::StartUp::LibraryAfterFirstPaint);
        MainWindow &window = editor.window();
        {
            FirstPaint watch(&window);
            window.show();
            watch.wait();
        }
        reportShown(sinceMain.nsecsElapsed() / 1000, objectsCounted);
        while (!editor.isStartedUp())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents,
                                            5);
        std::printf("loaded %lld rss_kb %lld\n",
                    static_cast<long long>(sinceMain.nsecsElapsed() / 1000),
                    static_cast<long long>(residentKb()));
        std::fflush(stdout);
        const QList<QAbstractButton *> keyOpeners =
            window.findChildren<QAbstractButton *>(QStringLiteral("openWindow"));
        timeFirstOpening(keyOpeners.value(0), "key");
        timeFirstOpening(window.findChild<QAbstractButton *>(QStringLiteral("opensettings")),
                         "settings");
    }
    return 0;
}

// The library role: main()'s steps, then a line once the start-up is
// complete, one once every preset has been recalled through the preset menu,
// and one after a few presses of SAVE, each with the resident memory and its
// peak in kB.
int runLibrary(int argc, char **argv, const QString &contentsDir)
{
    QElapsedTimer sinceMain;
    sinceMain.start();
    QApplication app(argc, argv);
    ResourcePaths::setContentsDirOverride(contentsDir);
    AppLook::apply();
    const auto memory = [] {
        return QStringLiteral("rss_kb %1 peak_kb %2")
            .arg(residentKb())
            .arg(statusKb("VmHWM:"))
            .toLatin1();
    };
    {
        const std::unique_ptr<MidiServices> midi = createMidiServices();
        // As main() runs it: the engine on its own thread.
        EngineThread engineThread;
        engineThread.start();
        EditorApplication editor(*midi, EngineServices::system(engineThread),
                                 EditorApplication::StartUp::LibraryAfterFirstPaint);
        MainWindow &window = editor.window();
        window.show();
        while (!editor.isStartedUp())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents,
                                            5);
        std::printf("ready %lld %s\n", static_cast<long long>(sinceMain.nsecsElapsed() / 1000),
                    memory().constData());
        std::fflush(stdout);

        auto *menu = window.findChild<QComboBox *>(QStringLiteral("presetmenu"));
        const int count = menu ? menu->count() : 0;
        qint64 totalNs = 0;
        qint64 slowestNs = 0;
        QElapsedTimer clock;
        // Preset 0 is current after the start-up; it comes last.
        for (int i = 1; i <= count; ++i) {
            clock.start();
            menu->setCurrentIndex(i % count);
            const qint64 ns = clock.nsecsElapsed();
            totalNs += ns;
            slowestNs = std::max(slowestNs, ns);
            QCoreApplication::processEvents();
        }
        std::printf("recalled %lld max_us %lld presets %d %s\n",
                    static_cast<long long>(count > 0 ? totalNs / count / 1000 : -1),
                    static_cast<long long>(slowestNs / 1000), count, memory().constData());
        std::fflush(stdout);

        auto *save = window.findChild<QAbstractButton *>(QStringLiteral("save"));
        auto *library = window.findChild<PresetInterface *>();
        auto *writes = editor.findChild<FileWriteQueue *>();
        constexpr int kSaves = 5;
        // As SAVE was before its write had a thread: the library's own
        // queue writes inline, on the GUI thread.
        qint64 inlineNs = 0;
        if (library)
            library->setFileWriteQueue(nullptr);
        for (int i = 0; i < kSaves && save; ++i) {
            clock.start();
            save->click();
            inlineNs += clock.nsecsElapsed();
            QCoreApplication::processEvents();
        }
        // On the window's writer: the click, then the GUI thread's share of
        // the outcome (every event processed until it is told), and the
        // time until the file is written.
        if (library)
            library->setFileWriteQueue(writes);
        qint64 clickNs = 0;
        qint64 doneNs = 0;
        qint64 writtenNs = 0;
        QElapsedTimer sinceClick;
        for (int i = 0; i < kSaves && save && writes; ++i) {
            sinceClick.start();
            clock.start();
            save->click();
            clickNs += clock.nsecsElapsed();
            while (writes->isBusy()) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                clock.start();
                QCoreApplication::processEvents();
                doneNs += clock.nsecsElapsed();
            }
            writtenNs += sinceClick.nsecsElapsed();
        }
        const auto perSave = [&](qint64 ns) {
            return static_cast<long long>(save && writes ? ns / kSaves / 1000 : -1);
        };
        std::printf("saved %lld done_us %lld written_us %lld inline_us %lld %s\n",
                    perSave(clickNs + doneNs), perSave(doneNs), perSave(writtenNs),
                    perSave(inlineNs), memory().constData());
        std::fflush(stdout);
    }
    return 0;
}

const char *const kPlainStyleSheet =
    "QWidget { background-color: #2b2b2b; color: #e0e0e0; font-size: 11px; }"
    "QPushButton, QToolButton { border: 1px solid #707070; border-radius: 3px; padding: 2px; }"
    "QPushButton:pressed, QToolButton:pressed { background-color: #505050; }"
    "QLineEdit, QComboBox { border: 1px solid #909090; background-color: #1e1e1e; }"
    "QCheckBox::indicator, QRadioButton::indicator { width: 12px; height: 12px; }"
    "QLabel { color: #c8c8c8; }";

// Fills window with `visible` - 1 widgets of the kinds the editor's form
// shows, in a grid.
void fillPlainWindow(QWidget &window, int visible)
{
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
}

// The plain role: a plain Qt window with `visible` visible widgets (itself
// included) under an application style sheet, then the "shown" line once it
// has been painted.
int runPlain(int argc, char **argv, int visible)
{
    QElapsedTimer sinceMain;
    sinceMain.start();
    const bool objectsCounted = countObjects();
    QApplication app(argc, argv);
    app.setStyleSheet(QLatin1String(kPlainStyleSheet));
    QWidget window;
    fillPlainWindow(window, visible);
    {
        FirstPaint watch(&window);
        window.show();
        watch.wait();
    }
    reportShown(sinceMain.nsecsElapsed() / 1000, objectsCounted);
    return 0;
}

// Counts the timer events sent on the GUI thread and on the others, apart
// from those of the measure's own timer, and names the GUI thread's by what
// received them.
class TimerCountingApplication : public QApplication
{
public:
    using QApplication::QApplication;

    // The measure's own timer, not counted.
    QObject *ownTimer = nullptr;
    std::atomic<qint64> guiTimerEvents{0};
    std::atomic<qint64> otherTimerEvents{0};

    // What received the GUI thread's timer events since the last call.
    QHash<QByteArray, int> takeGuiReceivers()
    {
        const QMutexLocker lock(&m_mutex);
        return std::exchange(m_guiReceivers, {});
    }

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (event->type() == QEvent::Timer && receiver != ownTimer) {
            if (QThread::currentThread() == thread()) {
                guiTimerEvents.fetch_add(1, std::memory_order_relaxed);
                QByteArray name = receiver->metaObject()->className();
                if (receiver->parent())
                    name += QByteArray(" in ") + receiver->parent()->metaObject()->className();
                const QMutexLocker lock(&m_mutex);
                ++m_guiReceivers[name];
            } else {
                otherTimerEvents.fetch_add(1, std::memory_order_relaxed);
            }
        }
        return QApplication::notify(receiver, event);
    }

private:
    QMutex m_mutex;
    QHash<QByteArray, int> m_guiReceivers;
};

qint64 nowNs(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// What the idle measure reads at the start and end of each window.
struct IdleSnapshot
{
    qint64 wallNs = 0;
    qint64 cpuNs = 0;
    qint64 guiTimerEvents = 0;
    qint64 otherTimerEvents = 0;
    // Times scheduled onto a core: the GUI thread's and all threads'.
    qint64 guiWakeups = 0;
    qint64 allWakeups = 0;
    qint64 threads = 0;

    static IdleSnapshot take(const TimerCountingApplication &app)
    {
        IdleSnapshot now;
        now.wallNs = nowNs(CLOCK_MONOTONIC);
        now.cpuNs = nowNs(CLOCK_PROCESS_CPUTIME_ID);
        now.guiTimerEvents = app.guiTimerEvents.load();
        now.otherTimerEvents = app.otherTimerEvents.load();
        const QString gui = QString::number(getpid());
        const QDir tasks(QStringLiteral("/proc/self/task"));
        for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile schedstat(tasks.filePath(task + QStringLiteral("/schedstat")));
            if (!schedstat.open(QIODevice::ReadOnly))
                continue;
            // Time on a core, time waiting for one, times run.
            const qint64 runs = schedstat.readAll().simplified().split(' ').value(2).toLongLong();
            now.allWakeups += runs;
            if (task == gui)
                now.guiWakeups = runs;
            ++now.threads;
        }
        return now;
    }
};

// Shows window, reports the "shown" line once it has been painted (with no
// time) and, once `settleMs` have passed, measures `windows` windows of
// `windowMs`, each reported as one "window" line. The measure's own timer wakes the GUI
// thread once at the end of each window; that wake-up is not counted, and
// the CPU time the measure spends after reading the clock (reading the
// threads' figures, printing) is reported apart from the window's, as
// measure_cpu_us. What received the GUI thread's timer events goes to
// standard error.
int measureIdle(TimerCountingApplication &app, QWidget &window, int settleMs, int windowMs,
                int windows)
{
    {
        FirstPaint watch(&window);
        window.show();
        watch.wait();
    }
    reportShown(-1, false);
    QTimer measure;
    measure.setTimerType(Qt::PreciseTimer);
    measure.setSingleShot(true);
    app.ownTimer = &measure;
    int measured = -1;
    IdleSnapshot start;
    // When the measure's work at the start of the window was done.
    qint64 measuredCpuNs = 0;
    QObject::connect(&measure, &QTimer::timeout, &app, [&] {
        const IdleSnapshot end = IdleSnapshot::take(app);
        const QHash<QByteArray, int> receivers = app.takeGuiReceivers();
        if (measured >= 0) {
            std::printf("window %d wall_us %lld cpu_us %lld measure_cpu_us %lld gui_timers %lld "
                        "other_timers %lld gui_wakeups %lld all_wakeups %lld threads %lld\n",
                        measured, static_cast<long long>((end.wallNs - start.wallNs) / 1000),
                        static_cast<long long>((end.cpuNs - measuredCpuNs) / 1000),
                        static_cast<long long>((measuredCpuNs - start.cpuNs) / 1000),
                        static_cast<long long>(end.guiTimerEvents - start.guiTimerEvents),
                        static_cast<long long>(end.otherTimerEvents - start.otherTimerEvents),
                        static_cast<long long>(end.guiWakeups - start.guiWakeups - 1),
                        static_cast<long long>(end.allWakeups - start.allWakeups - 1),
                        static_cast<long long>(end.threads));
            std::fflush(stdout);
            for (auto it = receivers.cbegin(); it != receivers.cend(); ++it)
                std::fprintf(stderr, "idle window %d: %d timer events for %s\n", measured,
                             it.value(), it.key().constData());
        }
        start = end;
        if (++measured == windows) {
            app.quit();
        } else {
            measure.start(windowMs);
            measuredCpuNs = nowNs(CLOCK_PROCESS_CPUTIME_ID);
        }
    });
    measure.start(settleMs);
    return app.exec();
}

// The idle roles: the editor as main() starts it, or the plain window with
// as many visible widgets, each measured at rest.
int runIdle(int argc, char **argv, const QString &what, int settleMs, int windowMs,
            int windows)
{
    TimerCountingApplication app(argc, argv);
    bool isNumber = false;
    const int plainVisible = what.toInt(&isNumber);
    if (isNumber) {
        app.setStyleSheet(QLatin1String(kPlainStyleSheet));
        QWidget window;
        fillPlainWindow(window, plainVisible);
        return measureIdle(app, window, settleMs, windowMs, windows);
    }
    ResourcePaths::setContentsDirOverride(what);
    AppLook::apply();
    const std::unique_ptr<MidiServices> midi = createMidiServices();
    EngineThread engineThread;
    engineThread.start();
    EditorApplication editor(*midi, EngineServices::system(engineThread),
                             EditorApplication::StartUp::LibraryAfterFirstPaint);
    MainWindow &window = editor.window();
    return measureIdle(app, window, settleMs, windowMs, windows);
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

const char *const kHostedLibraryName = "hosted_trevaskoadvanced.json";
constexpr int kLargeLibraryPresets = 1000;

// A library of count varied presets at path.
bool writeLargeLibrary(const QString &path, int count)
{
    return writeVariedLibrary(path, count, [](int n) {
        return QStringLiteral("Preset_%1").arg(n, 3, 10, QLatin1Char('0'));
    });
}

constexpr int kMembersNotPresets = 1000000;

// The factory library at source with count members that are not presets
// beside its presets, at path: small numbers under names of their own, as a
// tool that misused the file might leave them. The program keeps them and
// writes them back; it reads no preset from them.
bool writeLibraryWithMembersNotPresets(const QString &source, const QString &path, int count)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QByteArray text = in.readAll().trimmed();
    if (!text.endsWith('}'))
        return false;
    text.chop(1);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text);
    for (int n = 0; n < count; ++n)
        file.write(QStringLiteral(", \"note_%1\" : %2").arg(n, 7, 10, QLatin1Char('0')).arg(n % 128).toUtf8());
    file.write(" }");
    return file.commit();
}

// The library a started editor finds.
enum class Library { Factory, Large, NotPresets };

// Freshly generated factory files, and a large hosted library beside them,
// made once per run of the benchmark.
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
        if (!writeLargeLibrary(largeLibrary(), kLargeLibraryPresets))
            qFatal("cannot write the large library");
    }
    // Written when first asked for: it is large.
    void makeLibraryWithMembersNotPresets()
    {
        if (!writeLibraryWithMembersNotPresets(
                m_dir.filePath(QStringLiteral("Resources/presets/") +
                               QLatin1String(kHostedLibraryName)),
                notPresetsLibrary(), kMembersNotPresets))
            qFatal("cannot write the library with members that are not presets");
    }
    // A new bundle's Contents folder holding a copy of the files, the hosted
    // library replaced by the large one when asked.
    void copyInto(const QString &contents, Library library = Library::Factory) const
    {
        const QDir source(m_dir.filePath(QStringLiteral("Resources/presets")));
        const QDir target(QDir(contents).filePath(QStringLiteral("Resources/presets")));
        QDir().mkpath(target.path());
        for (const QString &name : source.entryList(QDir::Files))
            QFile::copy(source.filePath(name), target.filePath(name));
        if (library != Library::Factory) {
            const QString hosted = target.filePath(QLatin1String(kHostedLibraryName));
            QFile::remove(hosted);
            QFile::copy(library == Library::Large ? largeLibrary() : notPresetsLibrary(), hosted);
        }
    }

private:
    QString largeLibrary() const { return m_dir.filePath(QLatin1String(kHostedLibraryName)); }
    QString notPresetsLibrary() const
    {
        return m_dir.filePath(QStringLiteral("not_presets.json"));
    }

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
    double mainToLoadedMs = 0;
    double loadedRssMb = 0;

    // An editor's figures once its library has been read.
    void addLoaded(const QMap<QByteArray, double> &loaded)
    {
        mainToLoadedMs += loaded.value("loaded") / 1000.0;
        loadedRssMb += loaded.value("rss_kb") / 1024.0;
    }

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

    // The figures once the library has been read, each name behind the
    // prefix.
    void reportLoaded(benchmark::State &state, const std::string &prefix) const
    {
        const auto average = [](double sum) {
            return benchmark::Counter(sum, benchmark::Counter::kAvgIterations);
        };
        state.counters[prefix + "main_to_loaded_ms"] = average(mainToLoadedMs);
        state.counters[prefix + "loaded_rss_mb"] = average(loadedRssMb);
    }
};

double ratio(double editor, double plain)
{
    return plain > 0 ? editor / plain : 0;
}

// One editor started against a fresh copy of the files: its "shown" line,
// its figures and the time from exec added to side and the openings' times
// to their sums. Empty when the editor did not show its window. With a
// state, called with its timing paused, starting the editor until its window
// is shown is the benchmark's time.
QMap<QByteArray, double> startEditor(benchmark::State *timed, const FactoryFiles &files,
                                     Library library, Side &side, double &keyWindowMs,
                                     double &settingsWindowMs)
{
    QTemporaryDir contents;
    files.copyInto(contents.path(), library);
    QProcess child;
    QElapsedTimer clock;
    if (timed)
        timed->ResumeTiming();

    clock.start();
    startChild(child, {QLatin1String(kEditorRole), contents.path()});
    const QByteArray line = readLineOf(child);

    if (timed)
        timed->PauseTiming();
    const double execMs = clock.nsecsElapsed() / 1e6;
    if (!line.startsWith("shown ")) {
        child.kill();
        child.waitForFinished(60000);
        return {};
    }
    const QMap<QByteArray, double> shown = fieldsOf(line);
    side.add(shown, execMs);
    side.addLoaded(fieldsOf(readLineOf(child)));
    keyWindowMs += openingMs(readLineOf(child));
    settingsWindowMs += openingMs(readLineOf(child));
    child.waitForFinished(60000);
    return shown;
}

void BM_StartUpToWindowShown(benchmark::State &state)
{
    const FactoryFiles factory;
    Side editor;
    Side plain;
    Side large;
    double keyWindowMs = 0;
    double settingsWindowMs = 0;
    double largeKeyWindowMs = 0;
    double largeSettingsWindowMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QMap<QByteArray, double> shown =
            startEditor(&state, factory, Library::Factory, editor, keyWindowMs, settingsWindowMs);
        if (shown.isEmpty()) {
            state.SkipWithError("the editor did not show its window");
            break;
        }

        QProcess plainChild;
        QElapsedTimer clock;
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

        if (startEditor(nullptr, factory, Library::Large, large, largeKeyWindowMs,
                        largeSettingsWindowMs)
                .isEmpty()) {
            state.SkipWithError("the editor did not show its window with the large library");
            break;
        }
        state.ResumeTiming();
    }
    editor.report(state, "");
    plain.report(state, "plain_");
    large.report(state, "large_");
    editor.reportLoaded(state, "");
    large.reportLoaded(state, "large_");
    const auto average = [](double sum) {
        return benchmark::Counter(sum, benchmark::Counter::kAvgIterations);
    };
    state.counters["x_exec_to_shown"] = ratio(editor.execToShownMs, plain.execToShownMs);
    state.counters["x_main_to_shown"] = ratio(editor.mainToShownMs, plain.mainToShownMs);
    state.counters["x_widgets"] = ratio(editor.widgets, plain.widgets);
    state.counters["x_objects"] = ratio(editor.objects, plain.objects);
    state.counters["x_rss"] = ratio(editor.rssMb, plain.rssMb);
    state.counters["x_large_main_to_shown"] = ratio(large.mainToShownMs, editor.mainToShownMs);
    state.counters["x_large_rss"] = ratio(large.rssMb, editor.rssMb);
    state.counters["x_large_main_to_loaded"] = ratio(large.mainToLoadedMs, editor.mainToLoadedMs);
    state.counters["key_window_first_open_ms"] = average(keyWindowMs);
    state.counters["settings_window_first_open_ms"] = average(settingsWindowMs);
    state.counters["large_key_window_first_open_ms"] = average(largeKeyWindowMs);
    state.counters["large_settings_window_first_open_ms"] = average(largeSettingsWindowMs);
}
BENCHMARK(BM_StartUpToWindowShown)->Unit(benchmark::kMillisecond)->Iterations(10);

// A hosted library of `members` varied presets at path: the first 1000
// under preset strings, the rest under names that are not presets.
bool writeLibraryOfMembers(const QString &path, int members)
{
    return writeVariedLibrary(path, members, [](int n) {
        return n < kLargeLibraryPresets
                   ? QStringLiteral("Preset_%1").arg(n, 3, 10, QLatin1Char('0'))
                   : QStringLiteral("Member_%1").arg(n, 4, 10, QLatin1Char('0'));
    });
}

void BM_LibraryInTheEditor(benchmark::State &state)
{
    const int members = int(state.range(0));
    const FactoryFiles files;
    QTemporaryDir generated;
    const QString library = generated.filePath(QLatin1String(kHostedLibraryName));
    if (!writeLibraryOfMembers(library, members)) {
        state.SkipWithError("cannot write the library");
        return;
    }
    QMap<QByteArray, double> sums;
    const auto add = [&sums](const QByteArray &prefix, const QMap<QByteArray, double> &fields) {
        for (auto it = fields.cbegin(); it != fields.cend(); ++it)
            sums[prefix + it.key()] += it.value();
    };
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir contents;
        files.copyInto(contents.path());
        const QString hosted =
            QDir(contents.path()).filePath(QStringLiteral("Resources/presets/")) +
            QLatin1String(kHostedLibraryName);
        QFile::remove(hosted);
        QFile::copy(library, hosted);
        QProcess child;
        startChild(child, {QLatin1String(kLibraryRole), contents.path()});
        const QByteArray ready = readLineOf(child);
        const QByteArray recalled = readLineOf(child);
        const QByteArray saved = readLineOf(child);
        child.waitForFinished(120000);
        if (!ready.startsWith("ready ") || !recalled.startsWith("recalled ") ||
            !saved.startsWith("saved ")) {
            state.SkipWithError("the editor did not go through the library");
            break;
        }
        add("ready_", fieldsOf(ready));
        add("recalled_", fieldsOf(recalled));
        add("saved_", fieldsOf(saved));
        state.ResumeTiming();
    }
    const auto average = [](double sum, double scale) {
        return benchmark::Counter(sum * scale, benchmark::Counter::kAvgIterations);
    };
    constexpr double kMb = 1.0 / 1024.0;
    constexpr double kMs = 1.0 / 1000.0;
    state.counters["ready_ms"] = average(sums.value("ready_ready"), kMs);
    state.counters["ready_rss_mb"] = average(sums.value("ready_rss_kb"), kMb);
    state.counters["ready_peak_mb"] = average(sums.value("ready_peak_kb"), kMb);
    state.counters["recall_ms"] = average(sums.value("recalled_recalled"), kMs);
    state.counters["recall_max_ms"] = average(sums.value("recalled_max_us"), kMs);
    state.counters["recalled_rss_mb"] = average(sums.value("recalled_rss_kb"), kMb);
    // SAVE's hold of the GUI thread with the write on its writer (the click
    // and the outcome), against the write made on the GUI thread as before
    // ("save_inline_ms"), in the same run; and the time until the file is
    // written.
    state.counters["save_ms"] = average(sums.value("saved_saved"), kMs);
    state.counters["save_done_ms"] = average(sums.value("saved_done_us"), kMs);
    state.counters["save_written_ms"] = average(sums.value("saved_written_us"), kMs);
    state.counters["save_inline_ms"] = average(sums.value("saved_inline_us"), kMs);
    state.counters["saved_rss_mb"] = average(sums.value("saved_rss_kb"), kMb);
    state.counters["saved_peak_mb"] = average(sums.value("saved_peak_kb"), kMb);
}
BENCHMARK(BM_LibraryInTheEditor)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(3000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// The same start against a hosted library whose factory presets share it
// with a million members that are not presets: the time until the start-up
// is complete and the resident memory then.
void BM_StartUpWithAMillionMembersNotPresets(benchmark::State &state)
{
    FactoryFiles files;
    files.makeLibraryWithMembersNotPresets();
    Side editor;
    double keyWindowMs = 0;
    double settingsWindowMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (startEditor(nullptr, files, Library::NotPresets, editor, keyWindowMs,
                        settingsWindowMs)
                .isEmpty()) {
            state.SkipWithError("the editor did not show its window");
            break;
        }
        state.ResumeTiming();
    }
    editor.reportLoaded(state, "");
}
BENCHMARK(BM_StartUpWithAMillionMembersNotPresets)->Unit(benchmark::kMillisecond)->Iterations(2);

// An idle program's figures summed over the windows of all runs.
struct IdleSums
{
    double wallUs = 0;
    double cpuUs = 0;
    double measureCpuUs = 0;
    double worstWindowCpuPct = 0;
    double guiTimers = 0;
    double otherTimers = 0;
    double guiWakeups = 0;
    double allWakeups = 0;
    double threads = 0;

    void add(const QMap<QByteArray, double> &window)
    {
        const double wall = window.value("wall_us");
        wallUs += wall;
        cpuUs += window.value("cpu_us");
        measureCpuUs += window.value("measure_cpu_us");
        if (wall > 0)
            worstWindowCpuPct = std::max(worstWindowCpuPct, 100.0 * window.value("cpu_us") / wall);
        guiTimers += window.value("gui_timers");
        otherTimers += window.value("other_timers");
        guiWakeups += window.value("gui_wakeups");
        allWakeups += window.value("all_wakeups");
        threads = std::max(threads, window.value("threads"));
    }

    double cpuPct() const { return wallUs > 0 ? 100.0 * cpuUs / wallUs : 0; }

    // The figures as counters, each name behind the prefix.
    void report(benchmark::State &state, const std::string &prefix) const
    {
        const double seconds = wallUs / 1e6;
        const auto perRun = [](double sum) {
            return benchmark::Counter(sum, benchmark::Counter::kAvgIterations);
        };
        state.counters[prefix + "idle_cpu_pct"] = cpuPct();
        state.counters[prefix + "idle_cpu_pct_worst_window"] = worstWindowCpuPct;
        state.counters[prefix + "idle_s"] = perRun(seconds);
        state.counters[prefix + "measure_cpu_ms"] = perRun(measureCpuUs / 1000);
        state.counters[prefix + "gui_timer_events"] = perRun(guiTimers);
        state.counters[prefix + "other_timer_events"] = perRun(otherTimers);
        state.counters[prefix + "gui_wakeups_per_s"] = seconds > 0 ? guiWakeups / seconds : 0;
        state.counters[prefix + "all_wakeups_per_s"] = seconds > 0 ? allWakeups / seconds : 0;
        state.counters[prefix + "threads"] = threads;
    }
};

void startIdleChild(QProcess &child, const QString &what)
{
    startChild(child, {QLatin1String(kIdleRole), what, QString::number(kIdleSettleMs),
                       QString::number(kIdleWindowMs), QString::number(kIdleWindows)});
}

// Reads an idle child's windows into sums; false when one is missing.
bool readIdleWindows(QProcess &child, IdleSums &sums)
{
    for (int i = 0; i < kIdleWindows; ++i) {
        const QByteArray line = readLineOf(child);
        if (!line.startsWith("window "))
            return false;
        sums.add(fieldsOf(line));
    }
    return child.waitForFinished(60000);
}

// The editor at rest and, at the same time, the plain window with as many
// visible widgets under the same measure: its figures are the floor of what
// the measure can tell (the wake-up that ends each window costs CPU time of
// its own), and the editor's share above it is reported apart.
void BM_IdleAfterStartUp(benchmark::State &state)
{
    const FactoryFiles factory;
    IdleSums editor;
    IdleSums plain;
    for (auto _ : state) {
        QTemporaryDir contents;
        factory.copyInto(contents.path());
        QProcess editorChild;
        startIdleChild(editorChild, contents.path());
        const QByteArray shown = readLineOf(editorChild);
        if (!shown.startsWith("shown ")) {
            state.SkipWithError("the idle editor did not show its window");
            break;
        }
        QProcess plainChild;
        startIdleChild(plainChild, QString::number(qRound(fieldsOf(shown).value("visible"))));
        const bool plainShown = readLineOf(plainChild).startsWith("shown ");
        if (!readIdleWindows(editorChild, editor) || !plainShown ||
            !readIdleWindows(plainChild, plain)) {
            state.SkipWithError("an idle program did not report its windows");
            break;
        }
    }
    editor.report(state, "");
    plain.report(state, "plain_");
    state.counters["idle_cpu_pct_above_plain"] = editor.cpuPct() - plain.cpuPct();
}
BENCHMARK(BM_IdleAfterStartUp)->Unit(benchmark::kSecond)->Iterations(2);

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

        auto editor =
            std::make_unique<EditorApplication>(midi, EngineServices::singleThreaded(clock));
        {
            FirstPaint watch(&editor->window());
            editor->window().show();
            watch.wait();
        }

        state.PauseTiming();
        editor.reset();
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
    if (argc == 3 && std::strcmp(argv[1], kLibraryRole) == 0)
        return runLibrary(argc, argv, QString::fromLocal8Bit(argv[2]));
    if (argc == 6 && std::strcmp(argv[1], kIdleRole) == 0)
        return runIdle(argc, argv, QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]),
                       std::atoi(argv[4]), std::atoi(argv[5]));
    useOffscreenPlatformUnlessSet();
    QApplication app(argc, argv);
    AppLook::apply();
    QLoggingCategory::setFilterRules(QStringLiteral("trevasko.hosted.debug=false"));
    return runBenchmarks(argc, argv);
}
