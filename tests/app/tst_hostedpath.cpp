// The hosted path end to end through the real window, its wiring and a
// simulated device in the in-process MIDI world: the device's sensor stream
// in, MIDI out on "Trevasko Share" as another program reads it, LED and
// display updates back to the device, key safety across the keys, the
// settings and an external MIDI input line reaching the keys, the nav pad
// stepping the setlist without leaving a note hanging, and a device plugged
// in again shown what it showed.
//
// One window serves every check, in order; each leaves every key released.

#include "app/AppLook.h"
#include "editor/Key.h"
#include "editor/NavKey.h"
#include "hosted/DataCooker.h"
#include "hosted/NavDataCooker.h"
#include "presets/Setlist.h"
#include "settings/FactorySettings.h"
#include "settings/Settings.h"

#include "Bytes.h"
#include "ShareListener.h"
#include "WindowRig.h"

#include <QComboBox>
#include <QSpinBox>
#include <QTest>

#include <set>

namespace {

constexpr int kEast = NavDataCooker::kSensorBaseCc + NavDataCooker::East;
constexpr int kWest = NavDataCooker::kSensorBaseCc + NavDataCooker::West;

// One enabled row of key `key` (number), linear and full range, sending to
// the editor's virtual source on channel 1 unless said otherwise.
QVariantMap sendingRow(int key, int modline, const QString &source, const QString &destination)
{
    return {{row(key, modline, "enable"), true},
            {row(key, modline, "source"), source},
            {row(key, modline, "gain"), 1.0},
            {row(key, modline, "table"), "Linear"},
            {row(key, modline, "min"), 0},
            {row(key, modline, "max"), 127},
            {row(key, modline, "destination"), destination},
            {row(key, modline, "channel"), 1},
            {row(key, modline, "device"), QString(trevasko::kShareName)}};
}

QVariantMap hostedPreset(const QString &name, const QString &displayName, QList<QVariantMap> parts)
{
    QVariantMap preset = factoryPreset(QStringLiteral("hosted"), name);
    preset.insert(QStringLiteral("preset_displayname"), displayName);
    for (const QVariantMap &part : parts)
        preset.insert(part);
    return preset;
}

// "LIVE": key 1 sends its pressure as CC 20 (green LED while it is not 0),
// plays note 60 while down and its pressure as a live note on channel 2, and
// shows its name when pressed; key 2 answers key 1's presses on CC 21, sends
// its pressure as CC 23 and MIDI input line A as CC 22.
// "OTHER": key 1 sends its pressure as CC 30 and plays notes from the
// pedal alone, on the same destinations as "LIVE": a key held across the
// change is released there without any value reaching those rows.
QVariantMap liveLibrary()
{
    QVariantMap pressure = sendingRow(1, 1, "Pressure Live", "CC");
    pressure.insert(row(1, 1, "cc"), 20);
    pressure.insert(row(1, 1, "ledgreen"), "True");
    QVariantMap held = sendingRow(1, 2, "Foot On", "Note Set");
    held.insert(row(1, 2, "note"), 60);
    held.insert(row(1, 2, "velocity"), 100);
    QVariantMap live = sendingRow(1, 3, "Pressure Live", "Note Live");
    live.insert(row(1, 3, "channel"), 2);
    live.insert(row(1, 3, "velocity"), 90);
    QVariantMap answer = sendingRow(2, 1, "Key 1 Pressed", "CC");
    answer.insert(row(2, 1, "cc"), 21);
    QVariantMap own = sendingRow(2, 2, "Pressure Live", "CC");
    own.insert(row(2, 2, "cc"), 23);
    QVariantMap input = sendingRow(2, 3, "MIDI A", "CC");
    input.insert(row(2, 3, "cc"), 22);
    const QVariantMap names{{"1_key_name", "KEY1"}, {"1_key_displaymode", "Always"}};

    QVariantMap other = sendingRow(1, 1, "Pressure Live", "CC");
    other.insert(row(1, 1, "cc"), 30);
    QVariantMap pedalNote = sendingRow(1, 2, "Pedal", "Note Set");
    pedalNote.insert(row(1, 2, "note"), 64);
    pedalNote.insert(row(1, 2, "velocity"), 100);
    QVariantMap pedalLive = sendingRow(1, 3, "Pedal", "Note Live");
    pedalLive.insert(row(1, 3, "channel"), 2);

    return libraryOf(
        {hostedPreset("LIVE", "LIVE", {pressure, held, live, answer, own, input, names}),
         hostedPreset("OTHER", "TWO", {other, pedalNote, pedalLive})});
}

// The (channel, note) pairs still sounding after the messages, in order.
std::set<std::pair<int, int>> soundingNotes(const QList<QByteArray> &messages)
{
    std::set<std::pair<int, int>> sounding;
    for (const QByteArray &m : messages) {
        if (m.size() != 3)
            continue;
        const int status = quint8(m[0]) & 0xF0;
        const std::pair<int, int> note{quint8(m[0]) & 0x0F, int(m[1])};
        if (status == 0x90 && m[2] != 0)
            sounding.insert(note);
        else if (status == 0x80 || status == 0x90)
            sounding.erase(note);
    }
    return sounding;
}

// The editor with its bundle: the libraries above, a setlist of the two
// presets, the factory settings with one key at a time, and an external
// source "Synth Out" for the MIDI input lines.
struct HostedRig : WindowRig
{
    HostedRig()
        : WindowRig(2)
    {
        bundle.writePresetsFile(QStringLiteral("hosted_trevaskoadvanced.json"), liveLibrary());
        bundle.writePresetsFile(QStringLiteral("hosted_setlist.json"),
                                setlistOf({QStringLiteral("LIVE"), QStringLiteral("OTHER")}));
        bundle.writePresetsFile(QStringLiteral("settings.json"), oneKeyAtATimeSettings());

        synthOut = midi.addExternalSource(QStringLiteral("Synth Out"));
        device.setQueryReply(identityPacket(kBuild, kVersion));
        device.plug();
        start();
        keys = byKeyIndex(window->findChildren<Key *>());
        settings = window->findChild<Settings *>();
        presetMenu = window->findChild<QComboBox *>(QStringLiteral("presetmenu"));
        listening = share.listen();
    }
    // The window goes first, while the listener it sends to is still there.
    ~HostedRig() { window.reset(); }

    // All four sensors of a key (number 1..10) at one value, as the device
    // streams them.
    void sensors(int key, int value)
    {
        const int base = DataCooker::sensorBaseCcFor(key - 1);
        for (int cc = base; cc < base + 4; ++cc)
            device.sendControlChange(cc, value);
        settle();
    }
    // What "Trevasko Share" carried since the last call; every message is
    // also kept for the note count.
    QList<QByteArray> shared()
    {
        const QList<QByteArray> taken = share.take();
        everyShared += taken;
        return taken;
    }
    QString lastDisplayText() const
    {
        const QStringList texts = displayTexts();
        return texts.isEmpty() ? QString() : texts.last();
    }
    // The LED updates the device was sent: (key index, colour, state).
    QList<QList<int>> ledUpdates() const
    {
        QList<QList<int>> updates;
        const QList<QPair<int, int>> ccs = device.controlChanges(1);
        for (qsizetype i = 0; i + 2 < ccs.size(); ++i) {
            if (ccs[i].first == 40 && ccs[i + 1].first == 41 && ccs[i + 2].first == 42)
                updates.append({ccs[i].second, ccs[i + 1].second, ccs[i + 2].second});
        }
        return updates;
    }

    ShareListener share{midi};
    MIDIEndpointRef synthOut = 0;
    QList<Key *> keys;
    Settings *settings = nullptr;
    QComboBox *presetMenu = nullptr;
    bool listening = false;
    QList<QByteArray> everyShared;
};

} // namespace

class TestHostedPath : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        AppLook::apply();
        rig = std::make_unique<HostedRig>();
        QVERIFY(rig->listening);
        QCOMPARE(rig->presetMenu->currentText(), QStringLiteral("LIVE"));
    }
    void cleanupTestCase() { rig.reset(); }

    void sensorsBecomeMidiLedsAndDisplay();
    void keySafetyHoldsBackOtherKeys();
    void settingsAndInputLinesReachTheKeys();
    void navPadStepsTheSetlistAndNoNoteHangs();
    void deviceBackGetsItsDisplayAndLeds();
    void deviceLostMidPressEndsNotesAndLetsGo();

private:
    std::unique_ptr<HostedRig> rig;
};

void TestHostedPath::sensorsBecomeMidiLedsAndDisplay()
{
    HostedRig &r = *rig;
    r.shared();
    r.device.clearRecords();

    r.sensors(1, 100);
    // Pressure 100 over the on threshold 10 is (100 - 10) / 117 of 127.
    const QList<QByteArray> down = r.shared();
    QVERIFY(down.contains(bytes({0xB0, 20, 97})));
    QVERIFY(down.contains(bytes({0x90, 60, 100})));
    QVERIFY(down.contains(bytes({0x91, 97, 90})));
    // Key 2 hears key 1's press through the cookers.
    QVERIFY(down.contains(bytes({0xB0, 21, 127})));
    QVERIFY(r.ledUpdates().contains(QList<int>{0, 0, 1}));
    QVERIFY(r.displayTexts().contains(QStringLiteral("KEY1")));

    r.sensors(1, 0);
    const QList<QByteArray> up = r.shared();
    QVERIFY(up.contains(bytes({0xB0, 20, 0})));
    QVERIFY(up.contains(bytes({0x80, 60, 0})));
    QCOMPARE(r.ledUpdates().last(), (QList<int>{0, 0, 0}));
    // Nothing of the hosted output reaches the device's port 1 but LEDs
    // and display.
    for (const auto &[controller, value] : r.device.controlChanges(1))
        QVERIFY2((controller >= 40 && controller <= 42) || (controller >= 50 && controller <= 53),
                 qPrintable(QString::number(controller)));
}

void TestHostedPath::keySafetyHoldsBackOtherKeys()
{
    HostedRig &r = *rig;
    r.sensors(1, 100);
    r.shared();
    // One key at a time: key 2 stays silent while key 1 is down.
    r.sensors(2, 100);
    QVERIFY(!r.shared().contains(bytes({0xB0, 23, 97})));
    QCOMPARE(r.keys[1]->engine().dataCooker().lockoutList(), QList<int>{0});
    QCOMPARE(r.keys[9]->engine().dataCooker().lockoutList(), QList<int>{0});

    // Key 1 lets go; key 2, still held, is admitted with its next value.
    r.sensors(1, 0);
    r.sensors(2, 100);
    QVERIFY(r.shared().contains(bytes({0xB0, 23, 97})));
    QCOMPARE(r.keys[0]->engine().dataCooker().lockoutList(), QList<int>{1});

    // A device that goes away never reports key 2's release: the lists
    // forget it.
    r.device.unplug();
    r.settle();
    for (Key *key : std::as_const(r.keys))
        QVERIFY(key->engine().dataCooker().lockoutList().isEmpty());
    r.device.plug();
    r.settle();
    r.sensors(2, 0);
    r.sensors(1, 100);
    QVERIFY(r.shared().contains(bytes({0xB0, 20, 97})));
    r.sensors(1, 0);
}

void TestHostedPath::settingsAndInputLinesReachTheKeys()
{
    HostedRig &r = *rig;
    QWidget *window = r.settings->settingsWindowWidget();
    auto *onThreshold = window->findChild<QSpinBox *>(QStringLiteral("key1_settings_onthresh"));
    QVERIFY(onThreshold);
    // An on threshold above the pressure: key 1 no longer goes down once
    // the settings are saved and sent.
    onThreshold->setValue(120);
    Ui_settingsForm::MidiRow &lineA = r.settings->form().midiRows[0];
    lineA.enable->click();
    QVERIFY(lineA.enable->isChecked());
    lineA.device->setCurrentIndex(lineA.device->findText(QStringLiteral("Synth Out")));
    QCOMPARE(lineA.device->currentText(), QStringLiteral("Synth Out"));
    lineA.channel->setValue(1);
    lineA.messagetype->setCurrentIndex(lineA.messagetype->findText(QStringLiteral("CC")));
    lineA.number->setValue(11);
    r.settle(6);
    r.shared();

    r.sensors(1, 100);
    QVERIFY(r.shared().isEmpty());
    r.sensors(1, 0);

    // Line A hears CC 11 from "Synth Out" and hands it to key 2's row.
    r.midi.injectFromSource(r.synthOut, bytes({0xB0, 11, 77}));
    r.settle();
    QCOMPARE(r.shared(), QList<QByteArray>{bytes({0xB0, 22, 77})});

    onThreshold->setValue(10);
    r.settle(6);
    r.sensors(1, 100);
    QVERIFY(r.shared().contains(bytes({0xB0, 20, 97})));
    r.sensors(1, 0);
}

void TestHostedPath::navPadStepsTheSetlistAndNoNoteHangs()
{
    HostedRig &r = *rig;
    // Key 1 holds note 60 and a live note when the pad changes the preset.
    r.sensors(1, 100);
    QVERIFY(!soundingNotes(r.everyShared + r.shared()).empty());
    r.tap(kEast); // the first filled slot, "LIVE"
    r.tap(kEast);
    QCOMPARE(r.presetMenu->currentText(), QStringLiteral("OTHER"));
    QCOMPARE(r.lastDisplayText(), QStringLiteral("TWO "));
    r.shared();
    // Released under "OTHER", whose note rows hear nothing of it.
    r.sensors(1, 0);
    QVERIFY(r.shared().contains(bytes({0xB0, 30, 0})));
    const auto hanging = soundingNotes(r.everyShared);
    QVERIFY2(hanging.empty(), qPrintable(QStringLiteral("%1 notes still sounding, the first "
                                                        "on channel %2, note %3")
                                             .arg(hanging.size())
                                             .arg(hanging.begin()->first + 1)
                                             .arg(hanging.begin()->second)));

    r.tap(kWest);
    QCOMPARE(r.presetMenu->currentText(), QStringLiteral("LIVE"));
    QCOMPARE(r.lastDisplayText(), QStringLiteral("LIVE"));
    // The setlist stepped with its window never opened.
    QVERIFY(!r.window->findChild<Setlist *>()->isWindowBuilt());
}

// The device goes away while key 1 and north are held: its notes end at
// once, the key and the direction are let go, and after the replug the
// first press is a press that plays again.
void TestHostedPath::deviceLostMidPressEndsNotesAndLetsGo()
{
    HostedRig &r = *rig;
    r.sensors(1, 100);
    r.device.sendControlChange(NavDataCooker::kSensorBaseCc + NavDataCooker::North, 100);
    r.settle();
    QVERIFY(!soundingNotes(r.everyShared + r.shared()).empty());

    r.device.unplug();
    r.settle();
    r.shared();
    QVERIFY(soundingNotes(r.everyShared).empty());
    QVERIFY(!r.keys[0]->engine().dataCooker().isKeyDown());
    QVERIFY(!r.window->findChild<NavKey *>()->engine().navCooker().isDown(NavDataCooker::North));

    r.device.plug();
    r.settle();
    r.sensors(1, 100);
    const QList<QByteArray> down = r.shared();
    QVERIFY(down.contains(bytes({0x90, 60, 100})));
    QVERIFY(down.contains(bytes({0xB0, 20, 97})));
    r.sensors(1, 0);
    r.device.sendControlChange(NavDataCooker::kSensorBaseCc + NavDataCooker::North, 0);
    r.settle();
    QVERIFY(!soundingNotes(r.everyShared + r.shared()).contains({0, 60}));
}

void TestHostedPath::deviceBackGetsItsDisplayAndLeds()
{
    HostedRig &r = *rig;
    // The last display update was "LIVE", and every key's LEDs were last
    // sent as the recalled preset left them: a device plugged in again is
    // sent all of it once more, though it repeats what was sent last.
    r.device.unplug();
    r.settle();
    r.device.clearRecords();
    r.device.plug();
    r.settle();
    QVERIFY(r.device.repliesSent() > 0);
    QVERIFY(r.displayTexts().contains(QStringLiteral("LIVE")));
    const QList<MIDIPacket> key1Leds = r.keys[0]->engine().ledManager().lastLedPackets();
    QCOMPARE(key1Leds.size(), 6);
    for (qsizetype i = 0; i < key1Leds.size(); i += 3) {
        const QList<int> update{key1Leds[i].data[2], key1Leds[i + 1].data[2],
                                key1Leds[i + 2].data[2]};
        QVERIFY(r.ledUpdates().contains(update));
    }
}

QTEST_MAIN(TestHostedPath)
#include "tst_hostedpath.moc"
