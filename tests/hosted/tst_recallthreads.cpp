// The nav pad's setlist step with the hosted engine on a thread of its own
// and the library on the test's: the engine recalls the preset the step
// reaches while the test's thread sleeps, and the library and the preset
// menu follow once it wakes. Run with fatal warnings: any warning (an
// object used from the wrong thread, a timer on the wrong thread) ends it.

#include "core/EngineServices.h"
#include "hosted/HostedEngine.h"
#include "hosted/NavEngine.h"
#include "hosted/PresetRecaller.h"
#include "presets/SetlistModel.h"

#include "../presets/LibraryFixture.h"
#include "RealThreadTestMain.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QSignalBlocker>
#include <QTest>
#include <QThread>

#include <atomic>
#include <chrono>

namespace {

// Stands for the nav pad's cooker, whose step reaches the engine's recall
// across threads, as a queued signal.
class Pad : public QObject
{
    Q_OBJECT
signals:
    void signalStep(bool next);
};

// What the engine's thread saw as it recalled, read once it is done.
struct Observed
{
    std::atomic<bool> recalled{false};
    bool onEngineThread = false;
    QString playing;
    std::chrono::steady_clock::time_point at;
};

} // namespace

class TestRecallThreads : public QObject
{
    Q_OBJECT

private slots:
    void stepRecallsWhileTheWindowsThreadIsHeld();
};

void TestRecallThreads::stepRecallsWhileTheWindowsThreadIsHeld()
{
    LibraryFixture f(QStringLiteral("hosted"),
                     libraryOf({factoryPreset(QStringLiteral("hosted"), QStringLiteral("P0")),
                                factoryPreset(QStringLiteral("hosted"), QStringLiteral("P1"))}));
    SetlistModel setlist;
    setlist.slotSetMode(QStringLiteral("hosted"));
    setlist.slotUpdateJSONPath();

    // Written on the engine's thread, made before it starts.
    Observed observed;
    std::atomic<int> playing{-2};
    QThread engineThread;
    engineThread.setObjectName(QStringLiteral("engine"));
    auto *engine = new HostedEngine(EngineServices::system());
    auto *recaller = new PresetRecaller(*engine, engine);
    engine->moveToThread(&engineThread);
    engineThread.start();

    // As the window wires them.
    Pad pad;
    connect(&pad, &Pad::signalStep, recaller, &PresetRecaller::slotStep);
    connect(&f.library, &PresetInterface::signalPresetsPublished, recaller,
            &PresetRecaller::slotSetPresets);
    connect(&f.library, &PresetInterface::signalEngineRecall, recaller,
            &PresetRecaller::slotRecallPreset);
    connect(&setlist, &SetlistModel::signalSteppingChanged, recaller,
            &PresetRecaller::slotSetSetlist);
    connect(recaller, &PresetRecaller::signalSetlistStepped, &setlist,
            &SetlistModel::slotFollowStep);
    connect(recaller, &PresetRecaller::signalPresetRecalled, &f.library,
            [&f](int presetNum, quint64 request) {
                if (!f.library.followRecall(presetNum, request))
                    return;
                const QSignalBlocker blocker(f.presetMenu);
                f.presetMenu.setCurrentIndex(presetNum);
            });
    connect(
        recaller, &PresetRecaller::signalPresetRecalled, recaller,
        [&observed, &engineThread, engine] {
            observed.onEngineThread = QThread::currentThread() == &engineThread;
            observed.playing = engine->nav().currentPresetName();
            observed.at = std::chrono::steady_clock::now();
            observed.recalled.store(true, std::memory_order_release);
        },
        Qt::DirectConnection);

    // The library publishes and recalls P0; the setlist holds P0, then P1.
    f.library.slotPopulatePresetMenu();
    setlist.slotPopulateSetlistMenus(f.library.presetNames());
    setlist.setChoice(0, 1);
    setlist.setChoice(1, 2);
    f.select(0);
    // Everything queued to the engine before is taken in before this (an
    // atomic: the hand-off inside Qt is not seen by the thread sanitizer).
    QMetaObject::invokeMethod(
        recaller, [recaller, &playing] { playing.store(recaller->currentPreset()); },
        Qt::BlockingQueuedConnection);
    QCOMPARE(playing.load(), 0);

    // Two steps (P0 is playing, so the first recalls nothing) while this
    // thread sleeps.
    emit pad.signalStep(true);
    emit pad.signalStep(true);
    QThread::msleep(300);
    const auto woke = std::chrono::steady_clock::now();
    QVERIFY(observed.recalled.load(std::memory_order_acquire));
    QVERIFY(observed.onEngineThread);
    QCOMPARE(observed.playing, QStringLiteral("P1"));
    QVERIFY(observed.at < woke);
    // Nothing here has followed yet.
    QCOMPARE(f.library.currentPreset, 0);
    QCOMPARE(f.presetMenu.currentIndex(), 0);

    QTRY_COMPARE(f.library.currentPreset, 1);
    QCOMPARE(f.presetMenu.currentIndex(), 1);
    QCOMPARE(setlist.position(), 1);

    // The engine goes on its own thread, before the thread ends.
    QMetaObject::invokeMethod(
        engine, [engine] { delete engine; }, Qt::BlockingQueuedConnection);
    engineThread.quit();
    engineThread.wait();
}

REAL_THREAD_TEST_MAIN(TestRecallThreads, "trevasko.presets.debug=false\ntrevasko.hosted.debug=false")
#include "tst_recallthreads.moc"
