// The editor as the program runs it: the live engine on an engine thread of
// its own, the system's clocks and worker threads, a simulated device in the
// in-process MIDI world and another program listening on "Trevasko Share".
// While the GUI thread is held, the engine plays a key tap and takes a nav
// pad setlist step by itself; the window follows afterwards. An edit made
// before the window follows a step is the preset's the window shows, and
// does not play in the one stepped to. An edit in a key window reaches the
// engine and the library, and quitting with a key held ends its note before
// the program's objects go.
//
// One editor serves the functions, in order.

#include "app/AppStyle.h"
#include "app/EditorApplication.h"
#include "app/MainWindow.h"
#include "core/EngineServices.h"
#include "core/EngineThread.h"
#include "device/MidiDeviceManager.h"
#include "editor/Key.h"
#include "editor/Modline.h"
#include "editor/ModlineWidgets.h"
#include "hosted/DataCooker.h"
#include "hosted/NavDataCooker.h"
#include "hosted/SensorHop.h"
#include "presets/PresetInterface.h"
#include "settings/FactorySettings.h"
#include "settings/MidiInputRelay.h"

#include "ShareListener.h"
#include "WindowRig.h"
#include "RealThreadTestMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

constexpr int kHeldMs = 300;
constexpr int kEast = NavDataCooker::kSensorBaseCc + NavDataCooker::East;

// One enabled row of key 1, linear and full range, to the share source.
QVariantMap sendingRow(int modline, const QString &source, const QString &destination)
{
    return {{row(1, modline, "enable"), true},
            {row(1, modline, "source"), source},
            {row(1, modline, "gain"), 1.0},
            {row(1, modline, "table"), "Linear"},
            {row(1, modline, "min"), 0},
            {row(1, modline, "max"), 127},
            {row(1, modline, "destination"), destination},
            {row(1, modline, "channel"), 1},
            {row(1, modline, "device"), QString(trevasko::kShareName)}};
}

// "LIVE": key 1 sends its pressure as CC 20 and plays note 60 while down.
// "OTHER": key 1 sends its pressure as CC 30.
QVariantMap library()
{
    QVariantMap pressure = sendingRow(1, "Pressure Live", "CC");
    pressure.insert(row(1, 1, "cc"), 20);
    QVariantMap held = sendingRow(2, "Foot On", "Note Set");
    held.insert(row(1, 2, "note"), 60);
    held.insert(row(1, 2, "velocity"), 100);
    QVariantMap live = factoryPreset(QStringLiteral("hosted"), QStringLiteral("LIVE"));
    live.insert(QStringLiteral("preset_displayname"), QStringLiteral("LIVE"));
    live.insert(pressure);
    live.insert(held);

    QVariantMap other = factoryPreset(QStringLiteral("hosted"), QStringLiteral("OTHER"));
    QVariantMap otherPressure = sendingRow(1, "Pressure Live", "CC");
    otherPressure.insert(row(1, 1, "cc"), 30);
    other.insert(QStringLiteral("preset_displayname"), QStringLiteral("TWO"));
    other.insert(otherPressure);
    return libraryOf({live, other});
}

bool isNote(const QByteArray &m, int note, bool on)
{
    if (m.size() != 3 || quint8(m[1]) != note)
        return false;
    const int status = quint8(m[0]) & 0xF0;
    const bool sounding = status == 0x90 && m[2] != 0;
    return (status == 0x80 || status == 0x90) && sounding == on;
}

bool isControl(const QByteArray &m, int cc)
{
    return m.size() == 3 && (quint8(m[0]) & 0xF0) == 0xB0 && quint8(m[1]) == cc;
}

// The editor over its bundle, on the engine thread. The thread outlives
// the editor, as in main().
struct ThreadedEditor
{
    ThreadedEditor()
    {
        bundle.writePresetsFile(QStringLiteral("hosted_trevaskoadvanced.json"), library());
        bundle.writePresetsFile(QStringLiteral("hosted_setlist.json"),
                                setlistOf({QStringLiteral("OTHER"), QStringLiteral("LIVE")}));
        bundle.writePresetsFile(QStringLiteral("settings.json"), oneKeyAtATimeSettings());
        device.setQueryReply(identityPacket(kBuild, kVersion));
        device.plug();
        engineThread.start();
        app = std::make_unique<EditorApplication>(midi, EngineServices::system(engineThread));
        app->window().show();
        keys = byKeyIndex(app->window().findChildren<Key *>());
        presets = app->window().findChild<PresetInterface *>();
        presetMenu = app->window().findChild<QComboBox *>(QStringLiteral("presetmenu"));
        displayName = app->window().findChild<QLineEdit *>(QStringLiteral("displayName"));
        save = app->window().findChild<QWidget *>(QStringLiteral("save"));
    }
    ~ThreadedEditor()
    {
        app.reset();
        device.unplug();
    }

    // The GUI thread's events and the MIDI world's deliveries, for a while.
    void settle(int ms = 50)
    {
        midi.waitForDeliveries();
        QTest::qWait(ms);
        midi.waitForDeliveries();
        QCoreApplication::processEvents();
    }
    // Key 1's four corners, from whatever thread.
    void press(int value)
    {
        const int base = DataCooker::sensorBaseCcFor(0);
        for (int corner = 0; corner < 4; ++corner)
            device.sendControlChange(base + corner, value);
    }
    // What the listener heard since the last call is added to `heard`.
    const QList<QByteArray> &hear()
    {
        heard += share.take();
        return heard;
    }
    int indexOf(const std::function<bool(const QByteArray &)> &match)
    {
        hear();
        for (int i = 0; i < heard.size(); ++i) {
            if (match(heard.at(i)))
                return i;
        }
        return -1;
    }

    Bundle bundle;
    InProcessMidiServices midi;
    SimulatedDevice device{midi};
    ShareListener share{midi};
    EngineThread engineThread{QStringLiteral("test engine")};
    std::unique_ptr<EditorApplication> app;
    QList<Key *> keys;
    PresetInterface *presets = nullptr;
    QComboBox *presetMenu = nullptr;
    QLineEdit *displayName = nullptr;
    QWidget *save = nullptr;
    QList<QByteArray> heard;
};

// Holds the GUI thread for kHeldMs while `device` plays on another thread;
// returns once both are done, before any event is processed.
void holdGuiThreadWhile(const std::function<void()> &device)
{
    std::thread player(device);
    QThread::msleep(kHeldMs);
    player.join();
}

} // namespace

class TestEngineThread : public QObject
{
    Q_OBJECT

    std::unique_ptr<ThreadedEditor> m_editor;

private slots:
    void initTestCase()
    {
        m_editor = std::make_unique<ThreadedEditor>();
        ThreadedEditor &e = *m_editor;
        QTRY_VERIFY(e.app->isStartedUp());
        // The engine, and the MIDI input lines' hop to its cookers.
        QCOMPARE(e.keys.at(0)->engine().thread(), e.engineThread.thread());
        const auto *relay = e.app->findChild<MidiInputRelay *>();
        QVERIFY(relay);
        QCOMPARE(relay->hop().thread(), e.engineThread.thread());
        QTRY_VERIFY(e.share.listen());
        QCOMPARE(e.presetMenu->currentText(), QStringLiteral("LIVE"));
        e.settle(200);
    }

    void cleanupTestCase() { m_editor.reset(); }

    // Pressed and released 40 ms apart while the GUI thread sleeps: both
    // are heard, in order, before it wakes.
    void aKeyTapIsHeardWhileTheGuiThreadIsHeld()
    {
        ThreadedEditor &e = *m_editor;
        e.hear();
        e.heard.clear();
        holdGuiThreadWhile([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            e.press(100);
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
            e.press(0);
            // The engine thread has kHeldMs - 70 ms left to play it.
        });
        const int on = e.indexOf([](const QByteArray &m) { return isNote(m, 60, true); });
        const int off = e.indexOf([](const QByteArray &m) { return isNote(m, 60, false); });
        QVERIFY2(on >= 0, "the press was not heard while the GUI thread was held");
        QVERIFY2(off > on,
                 "the release was not heard after the press while the GUI thread was held");
        QVERIFY(e.indexOf([](const QByteArray &m) { return isControl(m, 20); }) >= 0);
        e.settle();
    }

    // East steps to the setlist's first slot, "OTHER", while the GUI thread
    // sleeps: the engine recalls it by itself, so a press made after the step
    // plays OTHER's CC 30 before the GUI thread wakes; the preset menu, the
    // display name field and the library follow afterwards.
    void aNavPadStepCompletesWhileTheGuiThreadIsHeld()
    {
        ThreadedEditor &e = *m_editor;
        e.hear();
        e.heard.clear();
        holdGuiThreadWhile([&] {
            e.device.sendControlChange(kEast, 100);
            e.device.sendControlChange(kEast, 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
            e.press(100);
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            e.press(0);
        });
        QVERIFY2(e.indexOf([](const QByteArray &m) { return isControl(m, 30); }) >= 0,
                 "the stepped-to preset did not play while the GUI thread was held");
        QCOMPARE(e.indexOf([](const QByteArray &m) { return isNote(m, 60, true); }), -1);
        // Nothing on the GUI thread has run yet.
        QCOMPARE(e.presetMenu->currentText(), QStringLiteral("LIVE"));

        QTRY_COMPARE(e.presetMenu->currentText(), QStringLiteral("OTHER"));
        QTRY_COMPARE(e.displayName->text(), QStringLiteral("TWO"));
        QCOMPARE(e.presets->currentPreset, 1);
        // Back to LIVE for what follows, from the window's menu.
        e.presetMenu->setCurrentIndex(0);
        e.settle();
        QCOMPARE(e.presets->currentPreset, 0);
    }

    // OTHER chosen in the menu, east steps to the setlist's second slot,
    // LIVE, on the engine thread; before the window has heard of it, row 1
    // of key 1 is switched off in the key's window. The edit is stored into
    // OTHER, the preset the window shows, and LIVE plays on unchanged: a
    // press after the window followed still plays LIVE's CC 20, and the
    // key's window shows LIVE's row as it plays.
    void anEditBeforeTheWindowFollowsAStepStaysInThePresetItShows()
    {
        ThreadedEditor &e = *m_editor;
        e.presetMenu->setCurrentIndex(1);
        e.settle();
        QCOMPARE(e.presets->currentPreset, 1);
        Key *key = e.keys.at(0);
        // Built, not shown (see below).
        QVERIFY(key->keyWindow());
        e.settle();
        QCheckBox *enable = key->modline(0)->widgets().enable();
        QVERIFY(enable->isChecked());

        // Whether the engine plays LIVE, asked on its thread; the GUI thread
        // waits for the answer running none of its events (an atomic: the
        // hand-off inside Qt is not seen by the thread sanitizer).
        const auto playsLive = [&e, key] {
            std::atomic<int> answer{0};
            e.engineThread.post([&answer, key] {
                const bool live = key->engine().currentPresetName() == QStringLiteral("LIVE");
                answer.store(live ? 2 : 1, std::memory_order_release);
            });
            while (answer.load(std::memory_order_acquire) == 0)
                std::this_thread::yield();
            return answer.load(std::memory_order_acquire) == 2;
        };
        e.device.sendControlChange(kEast, 100);
        e.device.sendControlChange(kEast, 0);
        for (int tries = 0; tries < 200 && !playsLive(); ++tries)
            QThread::msleep(5);
        QVERIFY(playsLive());
        // The window has not followed: the menu and the library show OTHER.
        QCOMPARE(e.presets->currentPreset, 1);
        enable->click();
        QCOMPARE(e.presets->getPresetMap(1).value(row(1, 1, "enable")), QVariant(false));

        QTRY_COMPARE(e.presetMenu->currentText(), QStringLiteral("LIVE"));
        QTRY_VERIFY(enable->isChecked());
        QCOMPARE(e.presets->getPresetMap(0).value(row(1, 1, "enable")), QVariant(true));
        e.hear();
        e.heard.clear();
        e.press(100);
        QTRY_VERIFY(e.indexOf([](const QByteArray &m) { return isControl(m, 20); }) >= 0);
        e.press(0);
        e.settle();
        QCOMPARE(e.presets->currentPreset, 0);
    }

    // Row 1 of key 1 switched off in the key's window: the engine takes it
    // (a press plays the note but no CC 20 any more) and SAVE shows the
    // preset unsaved. Quitting with the key held then ends the note
    // before the editor is gone, the engine thread joined.
    void anEditReachesTheEngineAndQuitLetsAHeldKeyGo()
    {
        ThreadedEditor &e = *m_editor;
        Key *key = e.keys.at(0);
        // Built, not shown: offscreen, showing a tool window warns that the
        // platform cannot raise it, which QT_FATAL_WARNINGS makes fatal.
        QVERIFY(key->keyWindow());
        e.settle();
        QCheckBox *enable = key->modline(0)->widgets().enable();
        QVERIFY(enable->isChecked());
        QVERIFY(e.save->styleSheet() != AppStyle::saveDirty());
        enable->click();
        QTRY_COMPARE(e.save->styleSheet(), AppStyle::saveDirty());

        e.hear();
        e.heard.clear();
        e.press(100);
        QTRY_VERIFY(e.indexOf([](const QByteArray &m) { return isNote(m, 60, true); }) >= 0);
        e.settle();
        QCOMPARE(e.indexOf([](const QByteArray &m) { return isControl(m, 20); }), -1);

        // The key is still down as the editor goes. By the time the device
        // link goes, closing its ports, the note has ended and the engine
        // thread has been joined.
        auto *link = e.app->findChild<MidiDeviceManager *>();
        QVERIFY(link);
        bool endedBeforeLinkWent = false;
        bool joinedBeforeLinkWent = false;
        connect(link, &QObject::destroyed, this, [&] {
            e.midi.waitForDeliveries();
            endedBeforeLinkWent =
                e.indexOf([](const QByteArray &m) { return isNote(m, 60, false); }) >= 0;
            joinedBeforeLinkWent = !e.engineThread.isRunning();
        });
        e.app.reset();
        QVERIFY2(endedBeforeLinkWent, "the held key's note did not end before the link went");
        QVERIFY(joinedBeforeLinkWent);
    }
};

REAL_THREAD_TEST_MAIN(TestEngineThread, "")

#include "tst_windowenginethread.moc"
