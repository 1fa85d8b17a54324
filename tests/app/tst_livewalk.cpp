// A seeded random walk over one whole window in the in-process MIDI world
// with the simulated device: presses, releases, leans and pressure of keys 1
// to 4 and the nav pad's directions, the pedal, an external MIDI input line,
// edits of the rows' enable, source, table, destination, port, channel,
// note, slew and delay, rows added and deleted, presets chosen from the menu
// and stepped by the nav pad, the nav pad's mode switched, the device
// unplugged and plugged in again, and the engine clock moving on.
//
// After every step, every note sounding on "Trevasko Share" and on the
// external destination "Synth In" is one some row still holds (and so can
// end). At the end every key and direction is let go and the clock runs
// on: no key or direction is still down, no value is still changing, no
// engine timer runs, and once the window closes every note-on that reached
// a port has its note-off.
//
// The steps are drawn from the seed before the walk starts, so a failing
// walk can be run again on a fresh window with fewer steps: a failure prints
// its seed and the shortest step list found that still fails.
// TREVASKO_WALK_SEED and TREVASKO_WALK_STEPS choose another walk;
// TREVASKO_WALK_SHRINK=0 reports a failure without looking for a shorter one.

#include "app/AppLook.h"
#include "core/MenuVocabularies.h"
#include "editor/Key.h"
#include "editor/KeyForms.h"
#include "editor/Modline.h"
#include "editor/NavKey.h"
#include "editor/NavModline.h"
#include "hosted/DataCooker.h"
#include "hosted/NavDataCooker.h"
#include "settings/FactorySettings.h"
#include "settings/Settings.h"

#include "Bytes.h"
#include "ShareListener.h"
#include "WindowRig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QMutex>
#include <QRandomGenerator>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <optional>
#include <set>
#include <tuple>

namespace {

constexpr int kWalkedKeys = 4;
constexpr int kNavTarget = kWalkedKeys; // a step's target: keys 0..3, or the nav pad
constexpr int kRows = 6;
constexpr int kInputLineCc = 11;
const QString kShare = QString(trevasko::kShareName);
const QString kSynthIn = QStringLiteral("Synth In");

enum class Op : quint8 {
    Sensors,
    Lean,
    Pedal,
    Nav,
    Advance,
    Enable,
    Source,
    Table,
    Destination,
    Port,
    Channel,
    Note,
    Slew,
    Delay,
    AddRow,
    DeleteRow,
    PresetMenu,
    NavMode,
    Unplug,
    Replug,
    InputLine,
};

const char *opName(Op op)
{
    static const char *const names[] = {
        "sensors", "lean",    "pedal",  "nav",      "advance", "enable", "source",
        "table",   "dest",    "port",   "channel",  "note",    "slew",   "delay",
        "add row", "del row", "preset", "nav mode", "unplug",  "replug", "input line",
    };
    return names[int(op)];
}

struct Step
{
    Op op = Op::Advance;
    int target = 0; // key index 0..3 or kNavTarget; the direction for Nav
    int row = 0;
    int value = 0;
};

QString describe(const Step &step)
{
    return QStringLiteral("%1 target %2 row %3 value %4")
        .arg(QLatin1String(opName(step.op)))
        .arg(step.target)
        .arg(step.row + 1)
        .arg(step.value);
}

// The steps of one walk, drawn from the seed.
QList<Step> drawSteps(quint32 seed, int count)
{
    static const std::pair<Op, int> weights[] = {
        {Op::Sensors, 24},    {Op::Lean, 6},    {Op::Pedal, 3},   {Op::Nav, 12},
        {Op::Advance, 16},    {Op::Enable, 3},  {Op::Source, 3},  {Op::Table, 3},
        {Op::Destination, 3}, {Op::Port, 2},    {Op::Channel, 2}, {Op::Note, 2},
        {Op::Slew, 3},        {Op::Delay, 3},   {Op::AddRow, 1},  {Op::DeleteRow, 1},
        {Op::PresetMenu, 2},  {Op::NavMode, 2}, {Op::Unplug, 1},  {Op::Replug, 2},
        {Op::InputLine, 4},
    };
    int total = 0;
    for (const auto &[op, weight] : weights)
        total += weight;
    QRandomGenerator rng(seed);
    auto pick = [&](std::initializer_list<int> values) {
        return *(values.begin() + rng.bounded(int(values.size())));
    };
    QList<Step> steps;
    for (int i = 0; i < count; ++i) {
        int draw = rng.bounded(total);
        Step step;
        for (const auto &[op, weight] : weights) {
            if (draw < weight) {
                step.op = op;
                break;
            }
            draw -= weight;
        }
        step.target = rng.bounded(kWalkedKeys + 1);
        step.row = rng.bounded(kRows);
        switch (step.op) {
        case Op::Sensors:
            step.target = rng.bounded(kWalkedKeys);
            step.value = rng.bounded(5) < 2 ? 0 : rng.bounded(128);
            break;
        case Op::Lean:
            step.target = rng.bounded(kWalkedKeys);
            step.value = rng.bounded(128);
            break;
        case Op::Nav:
            step.target = rng.bounded(4);
            step.value = pick({0, 0, 30, 100, 127});
            break;
        case Op::Advance:
            step.value = rng.bounded(4) == 0 ? rng.bounded(1, 1500) : rng.bounded(1, 40);
            break;
        case Op::Channel:
            step.value = pick({1, 2, 3, 16});
            break;
        case Op::Note:
            step.value = rng.bounded(36, 85);
            break;
        case Op::Slew:
            step.value = pick({0, 0, 5, 50, 500, 3000});
            break;
        case Op::Delay:
            step.value = pick({0, 0, 10, 100, 1000});
            break;
        default:
            step.value = rng.bounded(128);
            break;
        }
        steps.append(step);
    }
    return steps;
}

// The presets the walk starts from: keys 1 to 4 and the nav pad with rows
// of many kinds, notes among them, some slewed or delayed; the third preset
// starts in program change mode.
QVariantMap walkLibrary()
{
    const QStringList keySources{
        "Pressure Live", "Foot On",           "Foot Off",  "X Live",
        "Y Increment",   "Fast Trig",         "Long Trig", "Pressure Latch",
        "Key 1 Pressed", "Other Key Pressed", "MIDI A",    "Pedal",
        "Nav Y",         "Modline 1 Output",  "Off Trig",  "Top"};
    const QStringList navSources{"Nav N Foot On", "Nav Y Inc-Dec",   "Nav S Trig",
                                 "Nav Y",         "Nav N Trig Long", "Pedal"};
    const QStringList destinations{"Note Set", "Note Live", "CC", "Note Set", "None"};
    const QStringList tables{"Linear", "Linear", "Toggle", "Exponential", "Linear"};
    const int slews[] = {0, 0, 40, 400};
    const int delays[] = {0, 60, 0, 300};

    QVariantMap library;
    for (int p = 0; p < 3; ++p) {
        const QString name = QStringLiteral("WALK%1").arg(p + 1);
        QVariantMap preset = factoryPreset(QStringLiteral("hosted"), name);
        preset.insert(QStringLiteral("preset_displayname"), name.left(4));
        auto addRow = [&](const QString &prefix, int k, int m, const QString &source) {
            auto entry = [&](const char *field) { return prefix + QLatin1String(field); };
            preset.insert(entry("enable"), m <= 3 || (m == 4 && p == 1));
            preset.insert(entry("source"), source);
            preset.insert(entry("gain"), 1.0);
            preset.insert(entry("table"), tables.at((p * 2 + k + m) % tables.size()));
            preset.insert(entry("min"), 0);
            preset.insert(entry("max"), 127);
            preset.insert(entry("slew"), slews[(k + m + p) % 4]);
            preset.insert(entry("delay"), delays[(k * m + p) % 4]);
            preset.insert(entry("destination"), destinations.at((p + k + m) % destinations.size()));
            preset.insert(entry("note"), 48 + k * 4 + m);
            preset.insert(entry("velocity"), 100);
            preset.insert(entry("cc"), 20 + m);
            preset.insert(entry("channel"), 1 + m % 2);
            preset.insert(entry("device"), (k + m) % 2 ? kSynthIn : kShare);
        };
        for (int k = 1; k <= kWalkedKeys; ++k) {
            for (int m = 1; m <= kRows; ++m)
                addRow(QStringLiteral("key%1_modline%2_").arg(k).arg(m), k, m,
                       keySources.at((p * 7 + k * 5 + m * 3) % keySources.size()));
        }
        for (int m = 1; m <= 4; ++m)
            addRow(QStringLiteral("nav_modline%1_").arg(m), 5, m,
                   navSources.at((p + m * 2) % navSources.size()));
        preset.insert(QStringLiteral("nav_modlinemode"), p == 2 ? 1 : 0);
        preset.insert(QStringLiteral("nav_counter_min"), 0);
        preset.insert(QStringLiteral("nav_counter_max"), 20);
        library.insert(QStringLiteral("Preset_%1").arg(p, 3, 10, QLatin1Char('0')), preset);
    }
    return library;
}

using WireNote = std::tuple<QString, int, int>; // port, channel 0..15, note

// One window with everything around it, built afresh for every walk.
class World
{
public:
    World()
    {
        bundle.writePresetsFile(QStringLiteral("hosted_trevaskoadvanced.json"), walkLibrary());
        bundle.writePresetsFile(
            QStringLiteral("hosted_setlist.json"),
            setlistOf({QStringLiteral("WALK1"), QStringLiteral("WALK2"), QStringLiteral("WALK3")}));
        QVariantMap settingsFile = FactorySettings::document();
        QVariantMap global = settingsFile.value(QStringLiteral("Global")).toMap();
        global.insert(QStringLiteral("keylockoutmode"), 1);
        settingsFile.insert(QStringLiteral("Global"), global);
        bundle.writePresetsFile(QStringLiteral("settings.json"), settingsFile);

        synthOut = midi.addExternalSource(QStringLiteral("Synth Out"));
        synthIn = midi.addExternalDestination(kSynthIn, [this](const MIDIPacket &packet) {
            QMutexLocker lock(&synthInMutex);
            synthInReceived.append(
                QByteArray(reinterpret_cast<const char *>(packet.data.data()), packet.length));
        });
        device.setQueryReply(identityPacket(kBuild, kVersion));
        device.plug();
        window = std::make_unique<MainWindow>(midi, EngineServices::singleThreaded(clock));
        settle(3);
        keys = byKeyIndex(window->findChildren<Key *>());
        navKey = window->findChild<NavKey *>();
        presetMenu = window->findChild<QComboBox *>(QStringLiteral("presetmenu"));
        share.listen();

        // Line A hears CC 11 on channel 1 from "Synth Out".
        Ui_settingsForm::MidiRow &lineA = window->findChild<Settings *>()->form().midiRows[0];
        lineA.enable->setChecked(true);
        lineA.device->setCurrentIndex(lineA.device->findText(QStringLiteral("Synth Out")));
        lineA.channel->setValue(1);
        lineA.messagetype->setCurrentIndex(lineA.messagetype->findText(QStringLiteral("CC")));
        lineA.number->setValue(kInputLineCc);
        settle(6);
        sync();
    }
    ~World()
    {
        window.reset();
        device.unplug();
    }
    World(const World &) = delete;
    World &operator=(const World &) = delete;

    bool ready() const { return keys.size() == trevasko::kKeyCount && navKey && presetMenu; }

    // Runs the steps, checking after each; the first fault found, if any.
    std::optional<QString> walk(const QList<Step> &steps, int *failedAt = nullptr)
    {
        for (int i = 0; i < steps.size(); ++i) {
            apply(steps.at(i));
            sync();
            std::optional<QString> fault = orphanNote();
            if (!fault)
                fault = heldWithoutCause();
            if (fault) {
                if (failedAt)
                    *failedAt = i;
                return QStringLiteral("after step %1 (%2): %3")
                    .arg(i + 1)
                    .arg(describe(steps.at(i)), *fault);
            }
        }
        return finish();
    }

private:
    void settle(int rounds)
    {
        for (int i = 0; i < rounds; ++i) {
            clock.advance(100);
            sync();
        }
    }

    // Everything sent has arrived and been handled.
    void sync()
    {
        for (int i = 0; i < 2; ++i) {
            midi.waitForDeliveries();
            QCoreApplication::processEvents();
        }
        midi.waitForDeliveries();
        for (const QByteArray &message : share.take())
            hear(kShare, message);
        QList<QByteArray> fromSynthIn;
        {
            QMutexLocker lock(&synthInMutex);
            fromSynthIn = std::exchange(synthInReceived, {});
        }
        for (const QByteArray &message : fromSynthIn)
            hear(kSynthIn, message);
    }

    void hear(const QString &port, const QByteArray &m)
    {
        if (m.size() != 3)
            return;
        const int status = quint8(m[0]) & 0xF0;
        const WireNote note{port, quint8(m[0]) & 0x0F, int(m[1])};
        if (status == 0x90 && m[2] != 0) {
            sounding.insert(note);
            ++noteOns;
        } else if (status == 0x80 || status == 0x90)
            sounding.erase(note);
    }

    QList<ModlineChain *> chains() const
    {
        QList<ModlineChain *> all;
        for (Key *key : keys) {
            for (int m = 0; m < Key::kModlines; ++m)
                all << &key->modline(m)->chain();
        }
        for (int m = 0; m < NavKey::kModlines; ++m)
            all << &navKey->modline(m)->chain();
        return all;
    }

    // A note sounding that no row holds: nothing will ever end it.
    std::optional<QString> orphanNote() const
    {
        std::set<WireNote> held;
        for (const ModlineChain *chain : chains()) {
            for (const ModlineChain::SoundingNote &n : chain->soundingNotes())
                held.insert({n.port, n.channel - 1, qBound(0, n.note, 127)});
        }
        for (const WireNote &note : sounding) {
            if (!held.contains(note))
                return QStringLiteral("note %1 on channel %2 of \"%3\" sounds and no row holds it")
                    .arg(std::get<2>(note))
                    .arg(std::get<1>(note) + 1)
                    .arg(std::get<0>(note));
        }
        return std::nullopt;
    }

    // A sounding note and the rows that hold it, for the report.
    QString heldBy(const WireNote &note) const
    {
        QStringList rows;
        for (const ModlineChain *chain : chains()) {
            for (const ModlineChain::SoundingNote &n : chain->soundingNotes()) {
                if (WireNote{n.port, n.channel - 1, qBound(0, n.note, 127)} == note)
                    rows << QStringLiteral("key %1 row %2 (%3, %4)")
                                .arg(chain->keyIndex() + 1)
                                .arg(chain->modlineIndex() + 1)
                                .arg(chain->transformValues().source,
                                     chain->transformValues().destination);
            }
        }
        return QStringLiteral("note %1 on channel %2 of \"%3\" held by %4")
            .arg(std::get<2>(note))
            .arg(std::get<1>(note) + 1)
            .arg(std::get<0>(note),
                 rows.isEmpty() ? QStringLiteral("no row") : rows.join(QStringLiteral(", ")));
    }

    // What nothing may hold after a step: a disabled row a note, a nav row
    // a note in program change mode, and, right after the device went away,
    // any key, direction or note.
    std::optional<QString> heldWithoutCause() const
    {
        const bool programMode = navKey->engine().navCooker().modlineMode() == QLatin1String("program");
        for (const ModlineChain *chain : chains()) {
            if (chain->soundingNotes().isEmpty())
                continue;
            if (!chain->transformValues().enabled)
                return QStringLiteral("key %1 row %2 is disabled and holds a note")
                    .arg(chain->keyIndex() + 1)
                    .arg(chain->modlineIndex() + 1);
            // The pedal reaches the nav rows in either mode.
            if (programMode && chain->keyIndex() < 0 &&
                chain->transformValues().source != QLatin1String("Pedal"))
                return QStringLiteral("nav row %1 holds a note in program change mode")
                    .arg(chain->modlineIndex() + 1);
        }
        if (!justUnplugged)
            return std::nullopt;
        for (Key *key : keys) {
            if (key->engine().dataCooker().isKeyDown())
                return QStringLiteral("key %1 is down with the device gone")
                    .arg(key->keyIndex() + 1);
        }
        for (int d = 0; d < NavDataCooker::DirectionCount; ++d) {
            if (navKey->engine().navCooker().isDown(NavDataCooker::Direction(d)))
                return QStringLiteral("nav direction %1 is down with the device gone").arg(d);
        }
        if (!sounding.empty())
            return QStringLiteral("%1 notes sound with the device gone, such as %2")
                .arg(sounding.size())
                .arg(heldBy(*sounding.begin()));
        return std::nullopt;
    }

    ModlineRow *rowOf(const Step &step) const
    {
        if (step.target == kNavTarget)
            return navKey->modline(step.row);
        return keys.at(step.target)->modline(step.row);
    }

    static void choose(QComboBox *menu, int value)
    {
        if (menu && menu->count() > 0)
            menu->setCurrentIndex(value % menu->count());
    }

    void sensors(int key, const std::array<int, 4> &values)
    {
        if (!device.isPlugged())
            return;
        const int base = DataCooker::sensorBaseCcFor(key);
        for (int i = 0; i < 4; ++i)
            device.sendControlChange(base + i, values[i]);
    }

    void apply(const Step &step)
    {
        justUnplugged = false;
        const ModlineWidgets *w =
            step.op >= Op::Enable && step.op <= Op::Delay ? &rowOf(step)->widgets() : nullptr;
        const Ui_modlineFormBase *f = w ? &w->form() : nullptr;
        switch (step.op) {
        case Op::Sensors:
            sensors(step.target, {step.value, step.value, step.value, step.value});
            return;
        case Op::Lean:
            sensors(step.target, step.row % 2 ? std::array<int, 4>{step.value, 0, step.value, 0}
                                              : std::array<int, 4>{step.value, step.value, 0, 0});
            return;
        case Op::Pedal:
            if (device.isPlugged())
                device.sendControlChange(DataCooker::pedalCc, step.value);
            return;
        case Op::Nav:
            if (device.isPlugged())
                device.sendControlChange(NavDataCooker::sensorBaseCc + step.target, step.value);
            return;
        case Op::Advance:
            clock.advance(step.value);
            return;
        case Op::Enable:
            f->enable->click();
            return;
        case Op::Source:
            choose(f->source, step.value);
            return;
        case Op::Table:
            choose(f->table, step.value);
            return;
        case Op::Destination:
            choose(f->destination, step.value);
            return;
        case Op::Port: {
            const QList<QComboBox *> ports = w->portMenus();
            QComboBox *port = ports.at(step.value % ports.size());
            const int index = port->findText(step.value % 2 ? kSynthIn : kShare);
            if (index >= 0)
                port->setCurrentIndex(index);
            return;
        }
        case Op::Channel: {
            const QList<QSpinBox *> boxes = w->channelBoxes();
            boxes.at(step.row % boxes.size())->setValue(step.value);
            return;
        }
        case Op::Note:
            f->notenumber->setValue(step.value);
            return;
        case Op::Slew:
            f->slew->setValue(step.value);
            return;
        case Op::Delay:
            f->delay->setValue(step.value);
            return;
        case Op::AddRow:
        case Op::DeleteRow: {
            const bool add = step.op == Op::AddRow;
            if (step.target == kNavTarget) {
                const Ui_navKeyWindowForm &f = navKey->windowForm();
                (add ? f.addmodline : f.deletemodline)->click();
            } else {
                const Ui_keyWindowForm &f = keys.at(step.target)->windowForm();
                (add ? f.addmodline : f.deletemodline)->click();
            }
            return;
        }
        case Op::PresetMenu:
            choose(presetMenu, step.value);
            return;
        case Op::NavMode: {
            const Ui_navKeyWindowForm &f = navKey->windowForm();
            (step.value % 2 ? f.navpadmode_programchange : f.navpadmode_modline)->click();
            return;
        }
        case Op::Unplug:
            if (device.isPlugged()) {
                device.unplug();
                justUnplugged = true;
            }
            return;
        case Op::Replug:
            if (!device.isPlugged())
                device.plug();
            return;
        case Op::InputLine:
            midi.injectFromSource(synthOut, bytes({0xB0, kInputLineCc, quint8(step.value)}));
            return;
        }
    }

    // Every key and direction let go, the clock run on, then the window
    // closed.
    std::optional<QString> finish()
    {
        for (int key = 0; key < kWalkedKeys; ++key)
            sensors(key, {0, 0, 0, 0});
        for (int d = 0; d < NavDataCooker::DirectionCount; ++d) {
            if (device.isPlugged())
                device.sendControlChange(NavDataCooker::sensorBaseCc + d, 0);
        }
        sync();
        for (int i = 0; i < 30; ++i) {
            clock.advance(1000);
            sync();
        }
        QStringList faults;
        if (const std::optional<QString> fault = orphanNote())
            faults << *fault;
        for (Key *key : keys) {
            const DataCooker &cooker = key->engine().dataCooker();
            if (cooker.isKeyDown())
                faults << QStringLiteral("key %1 is still down").arg(key->keyIndex() + 1);
            for (DataCooker::Axis axis : {DataCooker::Axis::X, DataCooker::Axis::Y}) {
                if (cooker.isIncrementClockRunning(axis))
                    faults << QStringLiteral("key %1's %2 increment still moves")
                                  .arg(key->keyIndex() + 1)
                                  .arg(axis == DataCooker::Axis::X ? "X" : "Y");
            }
        }
        const NavDataCooker &nav = navKey->engine().navCooker();
        for (int d = 0; d < NavDataCooker::DirectionCount; ++d) {
            if (nav.isDown(NavDataCooker::Direction(d)))
                faults << QStringLiteral("nav direction %1 is still down").arg(d);
        }
        if (nav.isIncrementClockRunning())
            faults << QStringLiteral("the nav Y increment still moves");
        for (const ModlineChain *chain : chains()) {
            if (chain->hasValuesInFlight())
                faults << QStringLiteral("key %1 row %2 still has values in flight")
                              .arg(chain->keyIndex() + 1)
                              .arg(chain->modlineIndex() + 1);
        }
        const int running = clock.activeTimerCount();
        QStringList owners;
        for (const EngineTimer *timer : window->findChildren<EngineTimer *>()) {
            if (timer->isActive())
                owners << QString::fromLatin1(timer->parent()->metaObject()->className());
        }
        if (running != 0)
            faults << QStringLiteral("%1 engine timers still run (%2)")
                          .arg(running)
                          .arg(owners.join(QStringLiteral(", ")));
        window.reset();
        sync();
        for (const WireNote &note : sounding)
            faults << QStringLiteral("note %1 on channel %2 of \"%3\" still sounds after the "
                                     "window closed")
                          .arg(std::get<2>(note))
                          .arg(std::get<1>(note) + 1)
                          .arg(std::get<0>(note));
        qInfo().noquote() << QStringLiteral("walk: %1 note-ons heard").arg(noteOns);
        // A walk that played nothing proves nothing.
        if (noteOns == 0)
            faults << QStringLiteral("no note was played");
        if (faults.isEmpty())
            return std::nullopt;
        return QStringLiteral("at the end: ") + faults.join(QStringLiteral("; "));
    }

    Bundle bundle;
    ManualTimerService clock;
    InProcessMidiServices midi;
    SimulatedDevice device{midi};
    ShareListener share{midi};
    MIDIEndpointRef synthOut = 0;
    MIDIEndpointRef synthIn = 0;
    QMutex synthInMutex;
    QList<QByteArray> synthInReceived;
    std::unique_ptr<MainWindow> window;
    QList<Key *> keys;
    NavKey *navKey = nullptr;
    QComboBox *presetMenu = nullptr;
    std::set<WireNote> sounding;
    bool justUnplugged = false;

public:
    int noteOns = 0;
};

std::optional<QString> runOnFreshWorld(const QList<Step> &steps, int *failedAt = nullptr)
{
    World world;
    if (!world.ready())
        return QStringLiteral("the window did not come up");
    return world.walk(steps, failedAt);
}

// Delta reduction: drops ever smaller chunks of the steps while the walk
// still fails, within a budget of fresh windows and time.
QList<Step> shortestFailing(QList<Step> steps)
{
    constexpr int kMaxRuns = 200;
    constexpr qint64 kMaxMs = 10 * 60 * 1000;
    QElapsedTimer elapsed;
    elapsed.start();
    int runs = 0;
    int parts = 2;
    while (steps.size() >= 2 && runs < kMaxRuns && elapsed.elapsed() < kMaxMs) {
        const int chunk = int((steps.size() + parts - 1) / parts);
        bool reduced = false;
        for (int start = 0; start < steps.size() && runs < kMaxRuns; start += chunk) {
            QList<Step> rest = steps.mid(0, start) + steps.mid(start + chunk);
            ++runs;
            int failedAt = -1;
            if (runOnFreshWorld(rest, &failedAt)) {
                // A walk that fails early needs nothing after the step that failed.
                steps = failedAt >= 0 ? rest.mid(0, failedAt + 1) : rest;
                parts = qMax(parts - 1, 2);
                reduced = true;
                break;
            }
        }
        if (!reduced) {
            if (parts >= steps.size())
                break;
            parts = int(qMin<qsizetype>(steps.size(), 2 * parts));
        }
    }
    return steps;
}

quint32 envNumber(const char *name, quint32 fallback)
{
    bool ok = false;
    const quint32 value = qEnvironmentVariable(name).toUInt(&ok);
    return ok ? value : fallback;
}

} // namespace

class TestLiveWalk : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        AppLook::apply();
        // Thousands of steps: the engine's debug lines would bury the
        // walk's own report.
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    }
    void noNoteOrValueOutlivesItsCause();
};

void TestLiveWalk::noNoteOrValueOutlivesItsCause()
{
    const quint32 seed = envNumber("TREVASKO_WALK_SEED", 20261214);
    const int count = int(envNumber("TREVASKO_WALK_STEPS", 3000));
    const QList<Step> steps = drawSteps(seed, count);

    int failedAt = -1;
    const std::optional<QString> fault = runOnFreshWorld(steps, &failedAt);
    if (!fault)
        return;

    qWarning().noquote() << QStringLiteral("walk with seed %1 (%2 steps) failed %3")
                                .arg(seed)
                                .arg(count)
                                .arg(*fault);
    const QList<Step> failing = failedAt >= 0 ? steps.mid(0, failedAt + 1) : steps;
    const QList<Step> shortest =
        envNumber("TREVASKO_WALK_SHRINK", 1) ? shortestFailing(failing) : failing;
    const std::optional<QString> shortFault = runOnFreshWorld(shortest);
    QStringList lines;
    for (const Step &step : shortest)
        lines << QStringLiteral("  ") + describe(step);
    qWarning().noquote() << QStringLiteral("seed %1: shortest failing walk, %2 steps, %3:\n%4")
                                .arg(seed)
                                .arg(shortest.size())
                                .arg(shortFault.value_or(QStringLiteral("(passes alone)")),
                                     lines.join(QLatin1Char('\n')));
    QFAIL(qPrintable(QStringLiteral("seed %1: %2").arg(seed).arg(*fault)));
}

QTEST_MAIN(TestLiveWalk)
#include "tst_livewalk.moc"
