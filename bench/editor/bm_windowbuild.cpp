// What building the editor's windows costs: one key modline row, one nav
// row, one key (its box, its window and six rows), the nav pad and the
// settings window, each built as the main window builds it (the
// application's look applied, the compiled sheets and images at hand,
// nothing shown), a key window's first show, which polishes its rows, and
// the first opening of a key's and the nav pad's window with two rows shown
// and of a key's with six, building included.
// Only the building of the views is timed (their engine parts are built
// once, as the window builds the hosted engine before the views); tearing
// down is not.
#include "app/AppLook.h"
#include "core/EngineServices.h"
#include "core/TimerService.h"
#include "editor/Key.h"
#include "editor/Modline.h"
#include "editor/NavKey.h"
#include "editor/NavModline.h"
#include "hosted/HostedEngine.h"
#include "hosted/KeyEngine.h"
#include "hosted/NavEngine.h"
#include "settings/Settings.h"
#include "settings/SettingsDocument.h"

#include "BenchmarkMain.h"

#include <QApplication>
#include <QEvent>
#include <QLoggingCategory>
#include <QPointer>
#include <QSet>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// The engine's clock never runs here: nothing is timed but the building.
struct Rig
{
    ManualTimerService time;
    EngineServices services{&time, &WorkerHosting::inlineHosting()};
    HostedEngine engine{services};
};

template <typename Build> void buildRepeatedly(benchmark::State &state, Build build)
{
    Rig rig;
    // The first build of the process pays the font and image caches once.
    build(rig).reset();
    for (auto _ : state) {
        auto built = build(rig);
        benchmark::DoNotOptimize(built.get());
        state.PauseTiming();
        built.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_BuildKeyRow(benchmark::State &state)
{
    buildRepeatedly(state, [](Rig &rig) {
        return std::make_unique<Modline>(rig.engine.key(2).rowModel(3), rig.services);
    });
}
BENCHMARK(BM_BuildKeyRow)->Unit(benchmark::kMillisecond);

void BM_BuildNavRow(benchmark::State &state)
{
    buildRepeatedly(state, [](Rig &rig) {
        return std::make_unique<NavModline>(rig.engine.nav().rowModel(3), rig.services);
    });
}
BENCHMARK(BM_BuildNavRow)->Unit(benchmark::kMillisecond);

void BM_BuildKey(benchmark::State &state)
{
    buildRepeatedly(
        state, [](Rig &rig) { return std::make_unique<Key>(rig.engine.key(4), rig.services); });
}
BENCHMARK(BM_BuildKey)->Unit(benchmark::kMillisecond);

void BM_BuildNavKey(benchmark::State &state)
{
    buildRepeatedly(
        state, [](Rig &rig) { return std::make_unique<NavKey>(rig.engine.nav(), rig.services); });
}
BENCHMARK(BM_BuildNavKey)->Unit(benchmark::kMillisecond);

// The settings window with the document and the engine it shows.
struct SettingsWithDocument
{
    explicit SettingsWithDocument(const EngineServices &services)
        : document(services)
        , engine(document, services)
        , window(engine)
    {}
    SettingsDocument document;
    SettingsEngine engine;
    Settings window;
};

void BM_BuildSettings(benchmark::State &state)
{
    buildRepeatedly(state, [](Rig &rig) {
        return std::make_unique<SettingsWithDocument>(rig.services);
    });
}
BENCHMARK(BM_BuildSettings)->Unit(benchmark::kMillisecond);

// Counts the paints a window's widgets get.
class PaintWatch : public QObject
{
public:
    bool painted = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(watched, event);
    }
};

// A built key's window opened for the first time: polished, laid out and
// painted once, with all six rows shown.
void BM_FirstShowOfKeyWindow(benchmark::State &state)
{
    Rig rig;
    for (auto _ : state) {
        state.PauseTiming();
        auto key = std::make_unique<Key>(rig.engine.key(4), rig.services);
        key->slotWindowHeight(6);
        PaintWatch watch;
        key->keyWindow()->installEventFilter(&watch);
        QCoreApplication::processEvents();
        state.ResumeTiming();

        key->slotOpenWindow();
        while (!watch.painted)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);

        state.PauseTiming();
        key->keyWindow()->removeEventFilter(&watch);
        key.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FirstShowOfKeyWindow)->Unit(benchmark::kMillisecond);

// Notes the windows whose widgets get a paint.
class PaintedWindows : public QObject
{
public:
    QSet<const QWidget *> windows;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType())
            windows.insert(static_cast<QWidget *>(watched)->window());
        return QObject::eventFilter(watched, event);
    }
};

// A key's or the nav pad's window opened for the first time with `rows`
// rows shown, as after recalling a preset that enables that many: built,
// polished, laid out and painted once.
template <typename View, typename Make, typename Window>
void firstOpening(benchmark::State &state, int rows, Make make, Window window)
{
    Rig rig;
    PaintedWindows painted;
    QCoreApplication::instance()->installEventFilter(&painted);
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<View> view(make(rig));
        view->slotWindowHeight(rows);
        painted.windows.clear();
        QCoreApplication::processEvents();
        state.ResumeTiming();

        view->slotOpenWindow();
        while (!painted.windows.contains(window(*view)))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);

        state.PauseTiming();
        view.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    QCoreApplication::instance()->removeEventFilter(&painted);
    state.SetItemsProcessed(state.iterations());
}

void BM_FirstOpeningOfKeyWindowWithTwoRows(benchmark::State &state)
{
    firstOpening<Key>(
        state, 2, [](Rig &rig) { return new Key(rig.engine.key(4), rig.services); },
        [](Key &key) { return key.keyWindow(); });
}
BENCHMARK(BM_FirstOpeningOfKeyWindowWithTwoRows)->Unit(benchmark::kMillisecond);

// The window a full preset opens: all six rows shown.
void BM_FirstOpeningOfKeyWindowWithSixRows(benchmark::State &state)
{
    firstOpening<Key>(
        state, 6, [](Rig &rig) { return new Key(rig.engine.key(4), rig.services); },
        [](Key &key) { return key.keyWindow(); });
}
BENCHMARK(BM_FirstOpeningOfKeyWindowWithSixRows)->Unit(benchmark::kMillisecond);

void BM_FirstOpeningOfNavWindowWithTwoRows(benchmark::State &state)
{
    firstOpening<NavKey>(
        state, 2, [](Rig &rig) { return new NavKey(rig.engine.nav(), rig.services); },
        [](NavKey &nav) { return nav.navWindow(); });
}
BENCHMARK(BM_FirstOpeningOfNavWindowWithTwoRows)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    useOffscreenPlatformUnlessSet();
    QApplication app(argc, argv);
    AppLook::apply();
    QLoggingCategory::setFilterRules(QStringLiteral("trevasko.hosted.debug=false"));
    return runBenchmarks(argc, argv);
}
