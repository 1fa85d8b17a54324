// Closing the window, by its close button or File > Quit (Ctrl+Q), with
// presets that hold unsaved edits: the question it puts (above the tool
// windows), what each answer does to the edits, the library file and the
// window, and the message a save that fails leaves. Closing it with keys
// held: every note ends where it sounds, and every controller they moved
// stands at its release.

#include "app/AppLook.h"
#include "app/AppStyle.h"
#include "hosted/DataCooker.h"
#include "hosted/NavDataCooker.h"
#include "settings/FactorySettings.h"

#include "MainWindowFixture.h"
#include "ShareListener.h"
#include "WireLedger.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QMutex>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <set>
#include <thread>

namespace {

// Answers the question the window puts, once it is up, and tells whether
// one was put.
class Answerer
{
public:
    explicit Answerer(std::function<void(QMessageBox *)> answer)
    {
        QTimer::singleShot(0, [this, answer] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || box->objectName() != QLatin1String("unsavedWorkQuestion"))
                return;
            asked = true;
            text = box->text();
            answer(box);
        });
    }
    bool asked = false;
    QString text;
};

void pressKey(QMessageBox *box, Qt::Key key)
{
    QTest::keyClick(box, key);
}

// Where a question or message stands once shown: above the tool windows,
// the active window, with the keyboard on the given button.
struct Standing
{
    bool onTop = false;
    bool active = false;
    bool focusOnButton = false;
};

Standing standingOf(QMessageBox *box, QAbstractButton *button)
{
    if (!QTest::qWaitFor([box] { return box->isActiveWindow(); }, 2000))
        return {};
    return {box->windowFlags().testFlag(Qt::WindowStaysOnTopHint), box->isActiveWindow(),
            QApplication::focusWidget() == button && button->isVisible()};
}

// The message a write that failed left open, if any.
QMessageBox *failureMessage(QWidget *window)
{
    auto *box = window->findChild<QMessageBox *>(QStringLiteral("saveFailedMessage"));
    return box && box->isVisible() ? box : nullptr;
}

QString savedName(MainWindowProbe &p, const char *preset)
{
    return p.library().savedLibrary.value(preset).toMap().value("4_key_name").toString();
}

void renameKey4(MainWindowProbe &p, const QString &name)
{
    QLineEdit *field = p.keys().at(3)->boxForm().keyName;
    field->clear();
    QTest::keyClicks(field, name);
}

const QString kSynthIn = QStringLiteral("Synth In");

// A row playing a note on "Trevasko Share" or "Synth In" while its source
// is held: keys' rows by `key_modline` entries, the nav pad's by `nav_`.
void addNoteRow(QVariantMap &preset,
                const QString &prefix,
                const QString &source,
                const QString &destination,
                const QString &port,
                int note,
                int channel = 1)
{
    const auto entry = [&prefix](const char *field) { return prefix + QLatin1String(field); };
    preset.insert(entry("enable"), true);
    preset.insert(entry("source"), source);
    preset.insert(entry("gain"), 1.0);
    preset.insert(entry("table"), QStringLiteral("Linear"));
    preset.insert(entry("min"), 0);
    preset.insert(entry("max"), 127);
    preset.insert(entry("destination"), destination);
    preset.insert(entry("note"), note);
    preset.insert(entry("velocity"), 100);
    preset.insert(entry("channel"), channel);
    preset.insert(entry("device"), port);
}

// Keys 1 to 4 each play a note on both ports while down, and their
// pressure as a live note and, with a slew, as a controller on the share,
// each on a channel of its own; north plays a note on both ports and its
// foot as controller 30 on the share.
QVariantMap heldNotesLibrary()
{
    QVariantMap preset = factoryPreset(QStringLiteral("hosted"), QStringLiteral("HELD"));
    const QString share(trevasko::kShareName);
    for (int key = 1; key <= 4; ++key) {
        const auto prefix = [key](int m) {
            return QStringLiteral("key%1_modline%2_").arg(key).arg(m);
        };
        addNoteRow(preset, prefix(1), "Foot On", "Note Set", share, 40 + key);
        addNoteRow(preset, prefix(2), "Foot On", "Note Set", kSynthIn, 50 + key);
        addNoteRow(preset, prefix(3), "Pressure Live", "Note Live", share, 0, 1 + key);
        addNoteRow(preset, prefix(4), "Pressure Live", "CC", share, 0, 1 + key);
        preset.insert(prefix(4) + QStringLiteral("cc"), 20 + key);
        preset.insert(prefix(4) + QStringLiteral("slew"), 100);
    }
    addNoteRow(preset, "nav_modline1_", "Nav N Foot On", "Note Set", share, 60);
    addNoteRow(preset, "nav_modline2_", "Nav N Foot On", "Note Set", kSynthIn, 61);
    addNoteRow(preset, "nav_modline3_", "Nav N Foot On", "CC", share, 0);
    preset.insert(QStringLiteral("nav_modline3_cc"), 30);
    preset.insert(QStringLiteral("nav_modlinemode"), 0);
    return libraryOf({preset});
}

// Another program keeping the MIDI world busy: a thread sending from its own
// source to its own listener, with a backlog of deliveries always waiting.
class BusyWorld
{
public:
    static constexpr int kBacklog = 3000;

    explicit BusyWorld(InProcessMidiServices &midi)
        : m_midi(midi)
    {
        m_source = midi.addExternalSource(QStringLiteral("Busy Out"));
        m_client = midi.clientCreate(QStringLiteral("Busy"), {});
        m_port = midi.inputPortCreate(m_client, QStringLiteral("Busy In"),
                                      [this](const MIDIPacketList &packets, quintptr) {
                                          m_delivered += int(packets.size());
                                      });
        midi.portConnectSource(m_port, m_source, 0);
    }
    ~BusyWorld()
    {
        stop();
        m_midi.portDispose(m_port);
    }

    // Returns once the backlog is there, or after a while on a machine
    // whose receive thread keeps up.
    void start()
    {
        m_stopping = false;
        m_filled = false;
        m_thread = std::thread([this] {
            const QByteArray message = QByteArray::fromHex("B0107F");
            while (!m_stopping) {
                if (m_sent - m_delivered.load() < kBacklog) {
                    m_midi.injectFromSource(m_source, message);
                    ++m_sent;
                } else {
                    m_filled = true;
                    std::this_thread::yield();
                }
            }
        });
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
        while (!m_filled && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
    }
    void stop()
    {
        m_stopping = true;
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    InProcessMidiServices &m_midi;
    MIDIEndpointRef m_source = 0;
    MIDIClientRef m_client = 0;
    MIDIPortRef m_port = 0;
    std::thread m_thread;
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_filled{false};
    std::atomic<int> m_delivered{0};
    int m_sent = 0;
};

// Key 1's fast trigger holds the sustain pedal (controller 64) down for its
// pulse, north's fast trigger controller 65, both on the share.
QVariantMap sustainPulseLibrary()
{
    QVariantMap preset = factoryPreset(QStringLiteral("hosted"), QStringLiteral("HELD"));
    const QString share(trevasko::kShareName);
    addNoteRow(preset, "key1_modline1_", "Fast Trig", "CC", share, 0);
    preset.insert(QStringLiteral("key1_modline1_cc"), 64);
    addNoteRow(preset, "nav_modline1_", "Nav N Trig Fast", "CC", share, 0);
    preset.insert(QStringLiteral("nav_modline1_cc"), 65);
    preset.insert(QStringLiteral("nav_modlinemode"), 0);
    return libraryOf({preset});
}

// The editor on a library whose keys play (by default, notes), with the
// factory settings, an outside listener on "Trevasko Share" and the external
// destination "Synth In".
struct HeldNotesRig : WindowRig
{
    explicit HeldNotesRig(const QVariantMap &library = heldNotesLibrary())
        : WindowRig(2)
    {
        bundle.writePresetsFile(QStringLiteral("hosted_trevaskoadvanced.json"), library);
        bundle.writePresetsFile(QStringLiteral("hosted_setlist.json"),
                                setlistOf({QStringLiteral("HELD")}));
        bundle.writePresetsFile(QStringLiteral("settings.json"), FactorySettings::document());
        midi.addExternalDestination(kSynthIn, [this](const MIDIPacket &packet) {
            QMutexLocker lock(&synthInMutex);
            synthInReceived.append(
                QByteArray(reinterpret_cast<const char *>(packet.data.data()), packet.length));
        });
        device.setQueryReply(identityPacket(kBuild, kVersion));
        device.plug();
    }
    ~HeldNotesRig() { window.reset(); }

    // Everything sent so far has reached both ports' ledgers.
    void hearAll()
    {
        midi.waitForDeliveries();
        for (const QByteArray &message : listener.take())
            share.hear(message);
        QMutexLocker lock(&synthInMutex);
        for (const QByteArray &message : std::exchange(synthInReceived, {}))
            synthIn.hear(message);
    }

    ShareListener listener{midi};
    QMutex synthInMutex;
    QList<QByteArray> synthInReceived;
    WireLedger share;
    WireLedger synthIn;
};

} // namespace

class TestWindowClose : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { AppLook::apply(); }

    void nothingIsAskedWhenNothingIsUnsaved()
    {
        Editor editor;
        editor.start();
        Answerer answerer([](QMessageBox *box) { pressKey(box, Qt::Key_Escape); });
        QVERIFY(editor.window->close());
        QCoreApplication::processEvents();
        QVERIFY(!answerer.asked);
        QVERIFY(!editor.window->isVisible());
    }

    // Return saves (every unsaved preset, the current one and one left
    // with edits), Escape keeps the window and the edits, Discard closes
    // and leaves the file as it was.
    void eachAnswerDoesWhatItSays_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("saved");
        QTest::newRow("Return saves") << int(QMessageBox::Save) << true << true;
        QTest::newRow("Escape cancels") << int(QMessageBox::Cancel) << false << false;
        QTest::newRow("Discard") << int(QMessageBox::Discard) << true << false;
    }
    void eachAnswerDoesWhatItSays()
    {
        QFETCH(int, answer);
        QFETCH(bool, closed);
        QFETCH(bool, saved);
        Editor editor;
        editor.start();
        MainWindowProbe &p = *editor.probe;
        const QString before = savedName(p, "Preset_000");
        renameKey4(p, QStringLiteral("FOUR"));
        // Preset 0 keeps its edit while preset 1 is current and edited.
        p.ui().presetmenu->setCurrentIndex(1);
        editor.settle();
        renameKey4(p, QStringLiteral("ONE"));

        Answerer answerer([answer](QMessageBox *box) {
            if (answer == QMessageBox::Save)
                pressKey(box, Qt::Key_Return);
            else if (answer == QMessageBox::Cancel)
                pressKey(box, Qt::Key_Escape);
            else
                box->button(QMessageBox::Discard)->click();
        });
        QCOMPARE(editor.window->close(), closed);
        QVERIFY(answerer.asked);
        QCOMPARE(answerer.text,
                 QStringLiteral("Save the changes to your presets before quitting?"));
        QCOMPARE(editor.window->isVisible(), !closed);
        QCOMPARE(savedName(p, "Preset_000"), saved ? QStringLiteral("FOUR") : before);
        QCOMPARE(p.library().hasUnsavedPresets(), !saved);

        // The library file holds what was saved.
        QFile file(editor.bundle.presetsPath(QStringLiteral("hosted_trevaskoadvanced.json")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject onFile = QJsonDocument::fromJson(file.readAll()).object();
        QCOMPARE(onFile.value("Preset_001").toObject().value("4_key_name").toString() ==
                     QStringLiteral("ONE"),
                 saved);
    }

    // Saving edits that cannot reach the file keeps them, and the window.
    void aSaveThatFailsKeepsTheWindowOpen()
    {
        Editor editor;
        editor.start();
        MainWindowProbe &p = *editor.probe;
        renameKey4(p, QStringLiteral("FOUR"));
        // A folder where the library file goes: no write can replace it.
        const QString library =
            editor.bundle.presetsPath(QStringLiteral("hosted_trevaskoadvanced.json"));
        QVERIFY(QFile::remove(library));
        QVERIFY(QDir().mkdir(library));

        Answerer answerer([](QMessageBox *box) { pressKey(box, Qt::Key_Return); });
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^WARNING: Save: the unsaved presets"));
        QVERIFY(!editor.window->close());
        QVERIFY(answerer.asked);
        QVERIFY(editor.window->isVisible());
        QVERIFY(p.library().hasUnsavedPresets());
        QCOMPARE(p.ui().save->styleSheet(), AppStyle::saveDirty());

        // The window says so: which file, and why.
        QMessageBox *message = failureMessage(editor.window.get());
        QVERIFY(message);
        QCOMPARE(message->text(), p.library().libraryPath + QStringLiteral(" was not written."));
        QVERIFY2(message->informativeText().startsWith("It could not be opened for writing ("),
                 qPrintable(message->informativeText()));
        const Standing standing = standingOf(message, message->button(QMessageBox::Ok));
        QVERIFY(standing.onTop && standing.active && standing.focusOnButton);
        QTest::keyClick(message, Qt::Key_Return);
        QTRY_VERIFY(!failureMessage(editor.window.get()));
        QVERIFY(editor.window->isVisible());
    }

    // With tool windows open, and one of them active, the question opens
    // above them as the active window, the keyboard on Save.
    void theQuestionOpensAboveTheToolWindows()
    {
        Editor editor;
        editor.start();
        MainWindowProbe &p = *editor.probe;
        renameKey4(p, QStringLiteral("FOUR"));
        QWidget *setlist = editor.setlist()->setlistWindowWidget();
        p.keys().at(3)->slotOpenWindow();
        editor.setlist()->slotShowSetlist();
        setlist->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(setlist));

        Standing standing;
        Answerer answerer([&standing](QMessageBox *box) {
            standing = standingOf(box, box->button(QMessageBox::Save));
            pressKey(box, Qt::Key_Escape);
        });
        QVERIFY(!editor.window->close());
        QVERIFY(answerer.asked);
        QVERIFY(standing.onTop);
        QVERIFY(standing.active);
        QVERIFY(standing.focusOnButton);
    }

    // File > Quit and its shortcut close through the same question.
    void quitAsksTheSameQuestion()
    {
        Editor editor;
        editor.start();
        MainWindowProbe &p = *editor.probe;
        auto *quit = editor.window->findChild<QAction *>(QStringLiteral("quit"));
        QVERIFY(quit);
        QCOMPARE(quit->text(), QStringLiteral("Quit"));
        QCOMPARE(quit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
        QCOMPARE(quit->parent()->objectName(), QStringLiteral("FileMenu"));
        renameKey4(p, QStringLiteral("FOUR"));

        editor.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(editor.window.get()));
        {
            Answerer answerer([](QMessageBox *box) { pressKey(box, Qt::Key_Escape); });
            QTest::keyClick(editor.window.get(), Qt::Key_Q, Qt::ControlModifier);
            QVERIFY(answerer.asked);
            QVERIFY(editor.window->isVisible());
        }
        Answerer answerer([](QMessageBox *box) { pressKey(box, Qt::Key_Return); });
        quit->trigger();
        QVERIFY(answerer.asked);
        QVERIFY(!editor.window->isVisible());
        QCOMPARE(savedName(p, "Preset_000"), QStringLiteral("FOUR"));
    }

    // Keys 1 to 4 and north held as the window closes, quit after quit,
    // while another program keeps the MIDI world busy: once the window is
    // gone every note begun on "Trevasko Share" and on "Synth In" has ended
    // there, and every controller the keys and north moved stands at 0, as
    // their releases left it.
    void quittingWithKeysHeldLetsEverythingGoOutside()
    {
        constexpr int kQuits = 4;
        HeldNotesRig rig;
        // Before any window: the world's notifications go to the client
        // made last, the window's.
        BusyWorld busy(rig.midi);
        for (int quit = 1; quit <= kQuits; ++quit) {
            rig.start();
            QVERIFY(rig.listener.listen());
            for (int key = 0; key < 4; ++key) {
                const int base = DataCooker::sensorBaseCcFor(key);
                for (int cc = base; cc < base + 4; ++cc)
                    rig.device.sendControlChange(cc, 127);
            }
            rig.device.sendControlChange(NavDataCooker::kSensorBaseCc + NavDataCooker::North, 100);
            rig.settle();
            rig.hearAll();
            // Four set notes, four live notes and north's on the share.
            QCOMPARE(int(rig.share.sounding().size()), 9);
            QCOMPARE(int(rig.synthIn.sounding().size()), 5);
            // Channel 1 + key, controller 21 + key; north's on channel 1;
            // -1 for one never heard.
            const auto controllers = [&rig] {
                QList<int> values;
                for (int key = 0; key < 4; ++key)
                    values << rig.share.controller(1 + key, 21 + key).value_or(-1);
                values << rig.share.controller(0, 30).value_or(-1);
                return values;
            };
            for (const int value : controllers())
                QVERIFY(value > 0);

            busy.start();
            QVERIFY(rig.window->close());
            rig.window.reset();
            busy.stop();
            rig.hearAll();
            QVERIFY2(rig.share.sounding().empty(),
                     qPrintable(QStringLiteral("quit %1: %2 notes on \"Trevasko Share\" never "
                                               "ended")
                                    .arg(quit)
                                    .arg(rig.share.sounding().size())));
            QVERIFY2(rig.synthIn.sounding().empty(),
                     qPrintable(QStringLiteral("quit %1: %2 notes on \"Synth In\" never ended")
                                    .arg(quit)
                                    .arg(rig.synthIn.sounding().size())));
            QCOMPARE(controllers(), QList<int>(5, 0));
        }
    }

    // Key 1 tapped and north held, their fast triggers' pulses up on
    // controllers 64 and 65, as the window closes within the pulses' 100
    // ms: both fall with it, and no sustain is left on.
    void aTriggerPulseUpAsTheWindowClosesFalls()
    {
        HeldNotesRig rig(sustainPulseLibrary());
        rig.start();
        QVERIFY(rig.listener.listen());
        const int base = DataCooker::sensorBaseCcFor(0);
        for (const int value : {127, 0}) {
            for (int cc = base; cc < base + 4; ++cc)
                rig.device.sendControlChange(cc, value);
        }
        rig.device.sendControlChange(NavDataCooker::kSensorBaseCc + NavDataCooker::North, 100);
        // The sensors reach the engine and the triggers' clocks run out, a
        // few milliseconds of the pulses' 100.
        for (int ms = 0; ms < 5; ++ms) {
            rig.midi.waitForDeliveries();
            QCoreApplication::processEvents();
            rig.clock.advance(1);
        }
        rig.hearAll();
        QCOMPARE(rig.share.controller(0, 64), std::optional<int>(127));
        QVERIFY(rig.share.controller(0, 65).value_or(0) > 0);

        QVERIFY(rig.window->close());
        rig.window.reset();
        rig.hearAll();
        QCOMPARE(rig.share.controller(0, 64), std::optional<int>(0));
        QCOMPARE(rig.share.controller(0, 65), std::optional<int>(0));
    }
};

QTEST_MAIN(TestWindowClose)
#include "tst_windowclose.moc"
