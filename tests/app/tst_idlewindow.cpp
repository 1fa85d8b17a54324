// The window at rest. Once start-up is over and nothing comes in, no engine
// clock runs and no worker thread has started, so the idle program wakes for
// nothing, a key's and the nav pad's windows open or not (their rows'
// previews sleep while nothing moves); a device's traffic starts only the
// clocks it needs, and they stop again once it is over.

#include "app/AppLook.h"

#include "CountingHosting.h"
#include "MainWindowFixture.h"
#include "editor/NavKey.h"

#include <QTest>

class TestIdleWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { AppLook::apply(); }

    void restingWindowRunsNoClockAndNoWorker()
    {
        Bundle bundle;
        for (const char *name : {"trevaskoadvanced.json", "hosted_trevaskoadvanced.json"})
            QFile::copy(factoryLibraries().filePath(QLatin1String(name)),
                        bundle.presetsPath(QLatin1String(name)));
        ManualTimerService clock;
        CountingHosting hosting;
        InProcessMidiServices midi;
        SimulatedDevice device(midi);
        EditorApplication editor(midi, {&clock, &hosting});
        MainWindow &window = editor.window();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const auto settle = [&] {
            for (int i = 0; i < 5; ++i) {
                clock.advance(1000);
                midi.waitForDeliveries();
                QCoreApplication::processEvents();
            }
        };
        settle();
        QCOMPARE(clock.activeTimerCount(), 0);
        QCOMPARE(hosting.running(), QStringList());

        Key *key = window.findChildren<Key *>().first();
        NavKey *nav = window.findChild<NavKey *>();
        key->slotOpenWindow();
        nav->slotOpenWindow();
        QVERIFY(key->keyWindow()->isVisible() && nav->navWindow()->isVisible());
        settle();
        QCOMPARE(clock.activeTimerCount(), 0);

        // A device comes and goes: it is shown the display and the LEDs,
        // and everything that ran for it stops again.
        device.plug();
        settle();
        QVERIFY(!device.controlChanges(1).isEmpty());
        device.unplug();
        settle();
        QCOMPARE(clock.activeTimerCount(), 0);
        QCOMPARE(hosting.running(), QStringList());
    }
};

QTEST_MAIN(TestIdleWindow)
#include "tst_idlewindow.moc"
