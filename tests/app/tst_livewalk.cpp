// Seeded random walks over one whole window in the in-process MIDI world
// with the simulated device, doing what a musician does mid-press: presses,
// releases, leans and pressure of keys 1 to 4 and the nav pad's directions,
// the pedal, an external MIDI input line; edits of the rows through their
// widgets (enable, source, table, destination, port, channel, note, gain,
// offset, range, slew and delay), rows added and deleted; the key, nav pad,
// settings and setlist windows opened and closed; presets chosen from the
// menu, stepped through the setlist by the nav pad, reverted, deleted, saved
// under a new name and imported, a key copied and pasted onto another; the
// nav pad's mode switched; the input line edited; the pedal calibration
// started and reset; the device unplugged and plugged in again; the engine
// clock moving on; and the program quit, which ends a walk.
//
// The judge listens from outside, on every port the program sends to:
// "Trevasko Share", the external destination "Synth In" and the simulated
// device's two ports, each kept as a synthesizer keeps it (WireLedger). After
// every step, every note sounding on a port is one some row still holds (and
// so can end); right after the device goes away, every controller, pitch
// bend and aftertouch fed by a row at rest (a trigger's pulse up having
// fallen at once) already stands at that row's rest value. A walk that runs
// all its steps lets everything go and runs the clock past the longest slew
// and delay: then no note sounds but those rows at rest sound by their
// settings, and every controller, pitch bend and aftertouch fed by a row at
// rest stands at that row's rest value. Whether the walk quits mid-press or
// after that, once the window has closed every note-on that reached a port
// has its note-off, and every such value fed by a row at rest, by one whose
// key or direction was down as the program quit, or by a trigger whose
// pulse was up then (it falls as the window closes), stands at its rest
// value.
//
// The steps are drawn from the seed before the walk starts, so a failing
// walk can be run again on a fresh window with fewer steps: a failure prints
// its seed and the shortest step list found that still fails.
// TREVASKO_WALK_SEED chooses the first walk's seed (the others follow it),
// TREVASKO_WALK_COUNT the number of walks and TREVASKO_WALK_STEPS the steps
// of each; TREVASKO_WALK_SHRINK=0 reports a failure without looking for a
// shorter one.

#include "app/AppLook.h"
#include "app/OverlayBoxes.h"
#include "core/MenuVocabularies.h"
#include "core/SystemNames.h"
#include "editor/Key.h"
#include "editor/KeyForms.h"
#include "editor/Modline.h"
#include "editor/NavKey.h"
#include "editor/NavModline.h"
#include "hosted/DataCooker.h"
#include "hosted/NavDataCooker.h"
#include "hosted/Pedal.h"
#include "hosted/Tables.h"
#include "presets/PresetInterface.h"
#include "presets/Setlist.h"
#include "settings/FactorySettings.h"
#include "settings/PedalCalibration.h"
#include "settings/Settings.h"

#include "Bytes.h"
#include "MainWindowFixture.h"
#include "ShareListener.h"
#include "WireLedger.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QMutex>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <tuple>

namespace {

constexpr int kWalkedKeys = 4;
constexpr int kNavTarget = kWalkedKeys; // a step's target: keys 0..3, or the nav pad
constexpr int kInputLineCc = 11;
// One step in this many quits the program: most walks of a thousand steps
// quit on the way, with keys held or not, and some run to their end.
constexpr int kQuitOdds = 2000;
const QString kShare = QString(trevasko::kShareName);
const QString kSynthIn = QStringLiteral("Synth In");
const QString kDevicePort1 = QString(trevasko::kDevicePort1Name);
const QString kDevicePort2 = QString(trevasko::kDevicePort2Name);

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
    Shape,
    Slew,
    Delay,
    AddRow,
    DeleteRow,
    PresetMenu,
    NavMode,
    Unplug,
    Replug,
    InputLine,
    OpenWindow,
    CloseWindow,
    Revert,
    DeletePreset,
    PasteKey,
    Import,
    SaveAs,
    SetlistStep,
    InputEdit,
    CalibrationStart,
    CalibrationReset,
    Quit,
};

const char *opName(Op op)
{
    static const char *const names[] = {
        "sensors",    "lean",        "pedal",
        "nav",        "advance",     "enable",
        "source",     "table",       "dest",
        "port",       "channel",     "note",
        "shape",      "slew",        "delay",
        "add row",    "del row",     "preset",
        "nav mode",   "unplug",      "replug",
        "input line", "open window", "close window",
        "revert",     "del preset",  "paste key",
        "import",     "save as",     "setlist step",
        "input edit", "calibrate",   "reset calibration",
        "quit",
    };
    return names[int(op)];
}

// A row edit: the step's row of the target's window, through its widgets.
bool isRowEdit(Op op)
{
    return op >= Op::Enable && op <= Op::Delay;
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
        {Op::Sensors, 24},
        {Op::Lean, 6},
        {Op::Pedal, 3},
        {Op::Nav, 12},
        {Op::Advance, 16},
        {Op::Enable, 3},
        {Op::Source, 2},
        {Op::Table, 2},
        {Op::Destination, 2},
        {Op::Port, 2},
        {Op::Channel, 2},
        {Op::Note, 2},
        {Op::Shape, 3},
        {Op::Slew, 4},
        {Op::Delay, 3},
        {Op::AddRow, 1},
        {Op::DeleteRow, 1},
        {Op::PresetMenu, 2},
        {Op::NavMode, 2},
        {Op::Unplug, 1},
        {Op::Replug, 2},
        {Op::InputLine, 4},
        {Op::OpenWindow, 3},
        {Op::CloseWindow, 3},
        {Op::Revert, 1},
        {Op::DeletePreset, 1},
        {Op::PasteKey, 1},
        {Op::Import, 1},
        {Op::SaveAs, 1},
        {Op::SetlistStep, 2},
        {Op::InputEdit, 2},
        {Op::CalibrationStart, 1},
        {Op::CalibrationReset, 1},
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
        if (rng.bounded(kQuitOdds) == 0)
            step.op = Op::Quit;
        step.target = rng.bounded(kWalkedKeys + 1);
        step.row = rng.bounded(trevasko::kModlineCount);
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
            step.value = pick({0, 0, 3, 5, 50, 500, 3000});
            break;
        case Op::Delay:
            step.value = pick({0, 0, 10, 100, 400, 1000});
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
        "Pressure Live", "Foot On",   "Foot Off",      "X Live",        "Y Increment",
        "Fast Trig",     "Long Trig", "Pressure Live", "Key 1 Pressed", "Other Key Pressed",
        "MIDI A",        "Pedal",     "Pressure Live", "Nav Y",         "Modline 1 Output",
        "Off Trig",      "Top",       "Foot On",       "Pressure Latch"};
    const QStringList navSources{"Nav N Foot On",   "Nav Y Inc-Dec", "Nav S Trig",    "Nav Y",
                                 "Nav N Trig Long", "Pedal",         "Nav S Foot Off"};
    const QStringList destinations{"Note Set", "Note Live", "CC",         "Note Set",
                                   "None",     "CC",        "Pitch Bend", "Aftertouch"};
    const QStringList tables{"Linear", "Linear", "Toggle", "Exponential",
                             "Linear", "Cosine", "Linear"};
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
            // Each row its own note, controller and channel, so that few
            // rows share what they keep standing on a port.
            preset.insert(entry("note"), 36 + k * 8 + m);
            preset.insert(entry("velocity"), 100);
            preset.insert(entry("cc"), 20 + k * 8 + m);
            preset.insert(entry("channel"), 1 + (k * 7 + m) % 16);
            preset.insert(entry("device"), (k + m) % 2 ? kSynthIn : kShare);
        };
        for (int k = 1; k <= kWalkedKeys; ++k) {
            for (int m = 1; m <= trevasko::kModlineCount; ++m)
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

// The port a message reaches, by the name a row sends to: the nav rows
// may spell the device's first port in capitals.
QString wirePort(const QString &rowPort)
{
    if (rowPort.compare(kDevicePort1, Qt::CaseInsensitive) == 0)
        return kDevicePort1;
    return rowPort;
}

// ---- what a row sends at rest

// The triggers' pulses, which rise and fall by themselves: a trigger
// latch's source is the pressure, dipped for a moment.
bool isPulse(const QString &source)
{
    return source.contains(QLatin1String("Trig")) && !source.contains(QLatin1String("Latch"));
}

// What a source gives once its key or direction is let go, for the sources
// whose rest is one value whatever happened before: pressure, position and
// foot sources, and the pulses of the triggers, which fall back to 0. The
// others have no such value, and their rows are not judged at rest: latches
// (and the trigger latches) hold their last value, increments and the nav
// counter stand where they were moved, key-press and key-value sources keep
// the last key, the pedal stays where the foot left it, the MIDI and OSC
// lines keep their last value, a row's output follows that row, and "Init"
// comes only with a recall.
std::optional<int> restSourceValue(const QString &source, bool nav)
{
    static const std::map<QString, int> keyRests{
        {"Pressure Live", 0}, {"X Live", 63},   {"Y Live", 63},  {"Foot On", 0},
        {"Foot Off", 127},    {"Top", 0},       {"Bottom", 0},   {"Fast Trig", 0},
        {"Dbl Trig", 0},      {"Long Trig", 0}, {"Off Trig", 0},
    };
    static const std::map<QString, int> navRests{
        {"Nav N Foot On", 0}, {"Nav S Foot On", 0},   {"Nav N Foot Off", 1}, {"Nav S Foot Off", 1},
        {"Nav N Trig", 0},    {"Nav N Trig Fast", 0}, {"Nav N Trig Dbl", 0}, {"Nav N Trig Long", 0},
        {"Nav S Trig", 0},    {"Nav S Trig Fast", 0}, {"Nav S Trig Dbl", 0}, {"Nav S Trig Long", 0},
    };
    const std::map<QString, int> &rests = nav ? navRests : keyRests;
    const auto found = rests.find(source);
    if (found == rests.end())
        return std::nullopt;
    return found->second;
}

// The value an enabled row sends for its source at rest: gain and offset,
// clamped to 0..127, the curve table, then min and max. Only the curve
// tables have one: "Toggle" and the counter tables answer a value with what
// came before it. A nav row runs only in modline mode, and keeps in program
// change mode what it sent as the pad left modline mode, a direction held
// then having been let go for it.
std::optional<int> restOutput(const ModlineSettings &settings, bool nav)
{
    static const Tables curves;
    const ModlineTransformValues &t = settings.transform;
    if (!t.enabled)
        return std::nullopt;
    const std::optional<int> source = restSourceValue(t.source, nav);
    const quint8 *curve = curves.table(t.table);
    if (!source || !curve)
        return std::nullopt;
    const double shaped = std::trunc(double(float(*source) * t.gain + float(t.offset)));
    int value = curve[qBound(0, int(qBound(-1000.0, shaped, 1000.0)), 127)];
    if (t.min <= t.max)
        value = qBound(t.min, value, t.max);
    return value;
}

// What decides a row's rest value and where it goes: while it stays the
// same, a row whose source went away from rest and came back has sent its
// rest value. Slew and delay are not part of it: they decide when the value
// arrives, never whether.
struct RestSignature
{
    bool enabled = false;
    float gain = 0;
    int offset = 0;
    QString table;
    int min = 0;
    int max = 0;
    QString destination;
    QString source;
    QString port;
    int channel = 0;
    int number = 0;
    int velocity = 0;
    bool operator==(const RestSignature &) const = default;
};

RestSignature restSignature(const ModlineSettings &settings)
{
    const ModlineTransformValues &t = settings.transform;
    const ModlineMessageFields f =
        settings.messageFields(ModlineChain::destinationFor(t.destination));
    return {t.enabled,     t.gain,   t.offset, t.table,   t.min,    t.max,
            t.destination, t.source, f.port,   f.channel, f.number, f.velocity};
}

// A value a row keeps standing on a port: a controller, a pitch bend, a
// channel aftertouch or a poly aftertouch.
struct Feed
{
    enum Kind { Controller, PitchBend, Aftertouch, PolyAftertouch };
    QString port;
    int channel = 0; // 0..15
    Kind kind = Controller;
    int number = 0;
    bool operator<(const Feed &other) const
    {
        return std::tie(port, channel, kind, number) <
               std::tie(other.port, other.channel, other.kind, other.number);
    }
};

// Where a row's values stand and what each holds for a rest value (or,
// without one, nothing to expect); a channel outside 1..16 sends nothing.
QList<std::pair<Feed, std::optional<int>>> feedsOf(const ModlineSettings &settings,
                                                   std::optional<int> rest)
{
    const ModlineDestination destination =
        ModlineChain::destinationFor(settings.transform.destination);
    const ModlineMessageFields f = settings.messageFields(destination);
    if (!settings.transform.enabled || f.channel < 1 || f.channel > 16)
        return {};
    const QString port = wirePort(f.port);
    const int channel = f.channel - 1;
    switch (destination) {
    case ModlineDestination::CC:
        return {{{port, channel, Feed::Controller, f.number}, rest}};
    case ModlineDestination::Bank:
        return {{{port, channel, Feed::Controller, 0},
                 rest ? std::optional<int>(qBound(0, f.number, 127)) : std::nullopt},
                {{port, channel, Feed::Controller, 32}, rest}};
    case ModlineDestination::PitchBend:
        return {{{port, channel, Feed::PitchBend, 0},
                 rest ? std::optional<int>(*rest * 128) : std::nullopt}};
    case ModlineDestination::Aftertouch:
        return {{{port, channel, Feed::Aftertouch, 0}, rest}};
    case ModlineDestination::PolyAftertouch:
        return {{{port, channel, Feed::PolyAftertouch, f.number}, rest}};
    default:
        return {};
    }
}

QString describe(const Feed &feed)
{
    static const char *const kinds[] = {"controller", "pitch bend", "aftertouch",
                                        "poly aftertouch"};
    QString what = QLatin1String(kinds[feed.kind]);
    if (feed.kind == Feed::Controller || feed.kind == Feed::PolyAftertouch)
        what += QStringLiteral(" %1").arg(feed.number);
    return QStringLiteral("%1 on channel %2 of \"%3\"")
        .arg(what)
        .arg(feed.channel + 1)
        .arg(feed.port);
}

std::optional<int> valueOn(const WireLedger &ledger, const Feed &feed)
{
    switch (feed.kind) {
    case Feed::Controller:
        return ledger.controller(feed.channel, feed.number);
    case Feed::PitchBend:
        return ledger.pitchBend(feed.channel);
    case Feed::Aftertouch:
        return ledger.aftertouch(feed.channel);
    case Feed::PolyAftertouch:
        return ledger.polyAftertouch(feed.channel, feed.number);
    }
    return std::nullopt;
}

using WireNote = std::tuple<QString, int, int>; // port, channel 0..15, note

QString describe(const WireNote &note)
{
    return QStringLiteral("note %1 on channel %2 of \"%3\"")
        .arg(std::get<2>(note))
        .arg(std::get<1>(note) + 1)
        .arg(std::get<0>(note));
}

// A fault found, and its kind: where it was found and its first finding
// with every number left out, so that a shorter walk failing in another way
// does not pass for the same fault.
struct Fault
{
    QString text;
    QString kind;
};

Fault faultAt(const QString &where, const QString &category, const QStringList &findings)
{
    QString kind = findings.first();
    kind.remove(QRegularExpression(QStringLiteral("[0-9]+")));
    return {where + findings.join(QStringLiteral("; ")), category + QStringLiteral(": ") + kind};
}

// The file a walk imports: the second preset under a name of its own.
QVariantMap importedPreset()
{
    QVariantMap preset = walkLibrary().value(QStringLiteral("Preset_001")).toMap();
    preset.insert(QStringLiteral("preset_name"), QStringLiteral("IMPORTED"));
    return preset;
}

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
        chooser.answer = bundle.filePath(QStringLiteral("walk.trevaskopreset"));
        LibraryFixture::writeFile(chooser.answer, importedPreset());

        synthOut = midi.addExternalSource(QStringLiteral("Synth Out"));
        synthIn = midi.addExternalDestination(kSynthIn, [this](const MIDIPacket &packet) {
            QMutexLocker lock(&synthInMutex);
            synthInReceived.append(
                QByteArray(reinterpret_cast<const char *>(packet.data.data()), packet.length));
        });
        device.setQueryReply(identityPacket(kBuild, kVersion));
        device.plug();
        window.start(midi, EngineServices::singleThreaded(clock));
        settle(3);
        keys = byKeyIndex(window->findChildren<Key *>());
        navKey = window->findChild<NavKey *>();
        presetMenu = window->findChild<QComboBox *>(QStringLiteral("presetmenu"));
        settings = window->findChild<Settings *>();
        setlist = window->findChild<Setlist *>();
        if (auto *library = window->findChild<PresetInterface *>())
            library->setFileChooser(&chooser);
        probe = std::make_unique<MainWindowProbe>(*window.app());
        share.listen();

        // Line A hears CC 11 on channel 1 from "Synth Out".
        Ui_settingsForm::MidiRow &lineA = settings->form().midiRows[0];
        lineA.enable->setChecked(true);
        lineA.device->setCurrentIndex(lineA.device->findText(QStringLiteral("Synth Out")));
        lineA.channel->setValue(1);
        lineA.messagetype->setCurrentIndex(lineA.messagetype->findText(QStringLiteral("CC")));
        lineA.number->setValue(kInputLineCc);
        settle(6);
        sync();
        watchRows();
    }
    ~World()
    {
        window.reset();
        device.unplug();
    }
    World(const World &) = delete;
    World &operator=(const World &) = delete;

    bool ready() const
    {
        return keys.size() == trevasko::kKeyCount && navKey && presetMenu && settings && setlist;
    }

    // Runs the steps, checking after each, up to a quit or the end; the
    // first fault found, if any.
    std::optional<Fault> walk(const QList<Step> &steps, int *failedAt = nullptr)
    {
        for (int i = 0; i < steps.size(); ++i) {
            if (steps.at(i).op == Op::Quit) {
                quitMidPress = true;
                const std::optional<QString> fault = quit(steps.at(i).value);
                if (!fault)
                    return std::nullopt;
                if (failedAt)
                    *failedAt = i;
                return faultAt(QStringLiteral("at the quit, step %1: ").arg(i + 1),
                               QStringLiteral("quit"), {*fault});
            }
            const QList<std::pair<int, int>> held = heldAcrossRecall(steps.at(i).op);
            const bool wasModlineMode = navModlineMode();
            apply(steps.at(i));
            sync();
            // A direction held as the pad left modline mode was let go for
            // its rows before they stopped.
            const bool leftModlineMode = wasModlineMode && !navModlineMode();
            for (const std::pair<int, int> &row : held) {
                if (!(leftModlineMode && row.first == kNavTarget))
                    watches[row].state = RowWatch::Unsettled;
            }
            watchRows();
            QStringList faults;
            if (const std::optional<QString> fault = orphanNote())
                faults << *fault;
            else if (const std::optional<QString> fault = heldWithoutCause())
                faults << *fault;
            // The device gone, every release and every trigger pulse's fall
            // has left at once: what rests stands at rest already.
            if (faults.isEmpty() && justUnplugged)
                faults << valuesAtRest(Moment::Unplugged);
            if (!faults.isEmpty()) {
                if (failedAt)
                    *failedAt = i;
                return faultAt(
                    QStringLiteral("after step %1 (%2): ").arg(i + 1).arg(describe(steps.at(i))),
                    QStringLiteral("step"), faults);
            }
        }
        return finish();
    }

    int noteOns() const
    {
        int count = 0;
        for (const auto &[port, ledger] : ledgers)
            count += ledger.noteOns();
        return count;
    }
    bool quitMidPress = false;
    int rowsJudged = 0;
    int valuesJudged = 0;

private:
    void settle(int rounds)
    {
        for (int i = 0; i < rounds; ++i) {
            clock.advance(100);
            sync();
        }
    }

    // Everything sent has arrived and been handled, and each port's ledger
    // has heard it.
    void sync()
    {
        for (int i = 0; i < 2; ++i) {
            midi.waitForDeliveries();
            QCoreApplication::processEvents();
        }
        midi.waitForDeliveries();
        for (const QByteArray &message : share.take())
            ledgers[kShare].hear(message);
        QList<QByteArray> fromSynthIn;
        {
            QMutexLocker lock(&synthInMutex);
            fromSynthIn = std::exchange(synthInReceived, {});
        }
        for (const QByteArray &message : fromSynthIn)
            ledgers[kSynthIn].hear(message);
        const QList<SimulatedDevice::Message> fromDevice = device.channelMessagesFrom(deviceHeard);
        deviceHeard += fromDevice.size();
        for (const SimulatedDevice::Message &message : fromDevice)
            ledgers[message.port == 1 ? kDevicePort1 : kDevicePort2].hear(message.bytes);
    }

    // Every row of the ten keys and the nav pad: owner (key index or
    // kNavTarget), row index, engine.
    struct RowRef
    {
        int owner;
        int modline;
        ModlineOwnerEngine *engine;
        bool nav() const { return owner == kNavTarget; }
        QString name() const
        {
            if (nav())
                return QStringLiteral("nav row %1").arg(modline + 1);
            return QStringLiteral("key %1 row %2")
                .arg((owner < 0 ? -1 - owner : owner) + 1)
                .arg(modline + 1);
        }
        ModlineChain &chain() const { return engine->chain(modline); }
        ModlineSettings settings() const { return engine->rowModel(modline).shownSettings(); }
    };
    QList<RowRef> allRows() const
    {
        QList<RowRef> rows;
        for (Key *key : keys) {
            for (int m = 0; m < trevasko::kModlineCount; ++m)
                rows.append({key->keyIndex() < kWalkedKeys ? key->keyIndex() : -1 - key->keyIndex(),
                             m, &key->engine()});
        }
        for (int m = 0; m < trevasko::kModlineCount; ++m)
            rows.append({kNavTarget, m, &navKey->engine()});
        return rows;
    }
    bool navModlineMode() const
    {
        return navKey->engine().navCooker().modlineMode() == QLatin1String("modline");
    }

    // For every row of the walked keys and the nav pad, whether its rest
    // value has gone out with what it holds now: since its settings last
    // changed, its source stood away from rest (or was another) after some
    // step and has come back to rest after a later one, so the return passed
    // the row's repeat filter under these settings.
    //
    // A trigger row's pulse is up while the last value that entered it,
    // under these settings, was its pulse: the chain's entry serial tells a
    // value that entered since the last step from one left over from before
    // the settings changed, and its raw value tells the pulse from an init.
    //
    // A row whose settings change before it was judged at rest may leave
    // where it sent a value that is not its rest value: its key held across
    // a recall (the release plays through the incoming row), an init value,
    // a row disabled or sent elsewhere while its key is down. Nothing sends
    // there again until some row does, so another row that feeds the same
    // value and was judged at rest before (a pasted key's row shares all its
    // destinations) has no say there until its own rest value leaves again.
    struct RowWatch
    {
        enum State { Unsettled, Away, Judged };
        RestSignature signature;
        QList<Feed> feeds;
        State state = Unsettled;
        quint64 entries = 0;
        bool pulseUp = false;
    };
    void watchRows()
    {
        std::set<Feed> leftNow;
        for (const RowRef &row : allRows()) {
            if (row.owner < 0)
                continue;
            RowWatch &watch = watches[{row.owner, row.modline}];
            const ModlineSettings settings = row.settings();
            const RestSignature signature = restSignature(settings);
            if (!(signature == watch.signature)) {
                if (watch.state != RowWatch::Judged)
                    leftNow.insert(watch.feeds.cbegin(), watch.feeds.cend());
                watch.signature = signature;
                watch.feeds.clear();
                for (const auto &[feed, rest] : feedsOf(settings, std::nullopt))
                    watch.feeds.append(feed);
                watch.state = RowWatch::Unsettled;
                watch.pulseUp = false;
            }
            const ModlineChain &chain = row.chain();
            const bool entered =
                std::exchange(watch.entries, chain.entrySerial()) != chain.entrySerial();
            const std::optional<int> rest = restSourceValue(settings.transform.source, row.nav());
            if (!rest)
                continue;
            const bool atRest = chain.lastSourceName() == settings.transform.source &&
                                chain.lastSourceValue() == *rest;
            if (atRest)
                watch.pulseUp = false;
            else if (entered && isPulse(settings.transform.source) &&
                     chain.lastSourceName() == settings.transform.source &&
                     chain.lastRaw() == chain.lastSourceValue())
                watch.pulseUp = true;
            if (!atRest) {
                watch.state = RowWatch::Away;
            } else if (watch.state == RowWatch::Away) {
                watch.state = RowWatch::Judged;
                // Its rest value has gone out over what was left there.
                for (const Feed &feed : watch.feeds)
                    leftStanding.erase(feed);
            }
        }
        // Within one step the order is unknown: what was left stays.
        leftStanding.merge(leftNow);
    }
    // The steps that may recall a preset: a preset chosen, stepped to
    // (through the setlist, or by the nav pad in program change mode),
    // reverted, deleted, saved as or imported, a key pasted, the device
    // plugged in again (the port list may change). A row that stops then
    // lets the value still in its slew or delay leave at once as the last
    // value that entered it. For a key row whose key is held that value is
    // the held one, and the release that follows plays through the row the
    // recalled preset puts there, so its rest value may never leave where
    // the row sent before: such a row (a held one with a value in flight)
    // is not judged until its source has moved away and back again; so is
    // a held nav row whose pad stays in modline mode. A row whose source
    // stood at rest sent its rest value as it stopped and stays judged. No
    // nav row is excused when the pad leaves modline mode (its mode
    // switched, a preset recalled in program change mode): a direction held
    // then is let go for the rows before they stop. The device going away
    // and the program quitting excuse no row: every key and direction is
    // let go before the rows stop, so the releases leave at once, and the
    // values are judged right after.
    QList<std::pair<int, int>> heldAcrossRecall(Op op) const
    {
        static const std::set<Op> recalling{Op::PresetMenu,  Op::Revert, Op::DeletePreset,
                                            Op::PasteKey,    Op::Import, Op::SaveAs,
                                            Op::SetlistStep, Op::Nav,    Op::Replug};
        QList<std::pair<int, int>> rows;
        if (!recalling.contains(op))
            return rows;
        for (const RowRef &row : allRows()) {
            const ModlineChain &chain = row.chain();
            if (row.owner < 0 || !chain.hasValuesInFlight())
                continue;
            const QString &source = chain.transformValues().source;
            const std::optional<int> rest = restSourceValue(source, row.nav());
            const bool atRest = rest && chain.lastSourceName() == source &&
                                chain.lastSourceValue() == *rest;
            if (!atRest)
                rows.append({row.owner, row.modline});
        }
        return rows;
    }

    // The row's rest value, when it is judged at rest.
    std::optional<int> judgedRest(const RowRef &row, const ModlineSettings &settings) const
    {
        if (row.owner < 0)
            return std::nullopt;
        const auto watch = watches.find({row.owner, row.modline});
        if (watch == watches.end() || watch->second.state != RowWatch::Judged)
            return std::nullopt;
        return restOutput(settings, row.nav());
    }

    // A note sounding that no row holds: nothing will ever end it.
    std::optional<QString> orphanNote() const
    {
        std::set<WireNote> held;
        for (const RowRef &row : allRows()) {
            for (const ModlineChain::SoundingNote &n : row.chain().soundingNotes())
                held.insert({wirePort(n.port), n.channel - 1, qBound(0, n.note, 127)});
        }
        for (const auto &[port, ledger] : ledgers) {
            for (const auto &[channel, note] : ledger.sounding()) {
                const WireNote wire{port, channel, note};
                if (!held.contains(wire))
                    return describe(wire) + QStringLiteral(" sounds and no row holds it");
            }
        }
        return std::nullopt;
    }

    // A sounding note and the rows that hold it, for the report.
    QString heldBy(const WireNote &note) const
    {
        QStringList rows;
        for (const RowRef &row : allRows()) {
            const ModlineChain &chain = row.chain();
            for (const ModlineChain::SoundingNote &n : chain.soundingNotes()) {
                if (WireNote{wirePort(n.port), n.channel - 1, qBound(0, n.note, 127)} == note)
                    rows << QStringLiteral("%1 (%2, %3)")
                                .arg(row.name(), chain.transformValues().source,
                                     chain.transformValues().destination);
            }
        }
        return describe(note) + QStringLiteral(" held by ") +
               (rows.isEmpty() ? QStringLiteral("no row") : rows.join(QStringLiteral(", ")));
    }

    // What nothing may hold after a step: a disabled row a note, a nav row
    // a note in program change mode, and, right after the device went away,
    // any key, direction or note.
    std::optional<QString> heldWithoutCause() const
    {
        const bool programMode = !navModlineMode();
        for (const RowRef &row : allRows()) {
            const ModlineChain &chain = row.chain();
            if (chain.soundingNotes().isEmpty())
                continue;
            if (!chain.transformValues().enabled)
                return QStringLiteral("key %1 row %2 is disabled and holds a note")
                    .arg(chain.keyIndex() + 1)
                    .arg(chain.modlineIndex() + 1);
            // The pedal reaches the nav rows in either mode.
            if (programMode && row.nav() &&
                chain.transformValues().source != QLatin1String("Pedal"))
                return QStringLiteral("nav row %1 holds a note in program change mode")
                    .arg(chain.modlineIndex() + 1);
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
        for (const QString &port : {kShare, kSynthIn}) {
            const auto ledger = ledgers.find(port);
            if (ledger != ledgers.end() && !ledger->second.sounding().empty()) {
                const auto &[channel, note] = *ledger->second.sounding().begin();
                return QStringLiteral("%1 notes sound on \"%2\" with the device gone, such as %3")
                    .arg(ledger->second.sounding().size())
                    .arg(port, heldBy({port, channel, note}));
            }
        }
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
    // Two times in three one of the items a musician plays with most (and
    // whose rows have a rest value to judge), else any item.
    static void chooseMostly(QComboBox *menu, const QStringList &items, int value)
    {
        const int index = value % 3 ? menu->findText(items.at(value % items.size())) : -1;
        if (index >= 0)
            menu->setCurrentIndex(index);
        else
            choose(menu, value);
    }

    void sensors(int key, const std::array<int, 4> &values)
    {
        if (!device.isPlugged())
            return;
        const int base = DataCooker::sensorBaseCcFor(key);
        for (int i = 0; i < 4; ++i)
            device.sendControlChange(base + i, values[i]);
    }

    void navSensor(int direction, int value)
    {
        if (device.isPlugged())
            device.sendControlChange(NavDataCooker::kSensorBaseCc + direction, value);
    }

    // The window a step opens or closes: a key's, the nav pad's, the
    // settings' or the setlist's.
    QWidget *windowOf(const Step &step) const
    {
        switch (step.value % 4) {
        case 0:
            return keys.at(step.target % kWalkedKeys)->keyWindow();
        case 1:
            return navKey->windowForm().addmodline->window();
        case 2:
            return settings->form().midiRows[0].enable->window();
        default:
            return setlist->setlistWindowWidget();
        }
    }
    void openWindow(const Step &step) const
    {
        switch (step.value % 4) {
        case 0:
            keys.at(step.target % kWalkedKeys)->slotOpenWindow();
            return;
        case 1:
            navKey->slotOpenWindow();
            return;
        case 2:
            settings->slotOpenSettings();
            return;
        default:
            setlist->slotShowSetlist();
            return;
        }
    }

    void shape(const ModlineWidgets &w, const Step &step)
    {
        switch (step.value % 4) {
        case 0:
            w.form().gain->setValue(std::array{1.0, 0.5, -1.0, 2.0}[step.row % 4]);
            return;
        case 1:
            w.form().offset->setValue(std::array{0, 0, 20, -30}[step.row % 4]);
            return;
        case 2:
            w.form().min->setValue(std::array{0, 0, 10, 64}[step.row % 4]);
            return;
        default:
            w.form().max->setValue(std::array{127, 127, 100, 30}[step.row % 4]);
            return;
        }
    }

    void apply(const Step &step)
    {
        justUnplugged = false;
        const ModlineWidgets *w = isRowEdit(step.op) ? &rowOf(step)->widgets() : nullptr;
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
                device.sendControlChange(Pedal::kPedalCc, step.value);
            return;
        case Op::Nav:
            navSensor(step.target, step.value);
            return;
        case Op::Advance:
            clock.advance(step.value);
            return;
        case Op::Enable:
            f->enable->click();
            return;
        case Op::Source:
            chooseMostly(f->source,
                         step.target == kNavTarget
                             ? QStringList{"Nav N Foot On", "Nav S Foot Off", "Nav N Trig",
                                           "Nav S Trig Long"}
                             : QStringList{"Pressure Live", "Foot On", "Foot Off", "X Live",
                                           "Bottom", "Fast Trig", "Off Trig"},
                         step.value);
            return;
        case Op::Table:
            chooseMostly(f->table, {"Linear", "Cosine", "Exponential", "Sine", "Logarithmic"},
                         step.value);
            return;
        case Op::Destination:
            chooseMostly(f->destination,
                         {"Note Set", "CC", "Note Live", "Pitch Bend", "Aftertouch",
                          "Poly Aftertouch", "Bank"},
                         step.value);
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
        case Op::Shape:
            shape(*w, step);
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
                // A device unplugged forgets what it sounded.
                ledgers[kDevicePort1].clear();
                ledgers[kDevicePort2].clear();
            }
            return;
        case Op::Replug:
            if (!device.isPlugged())
                device.plug();
            return;
        case Op::InputLine:
            midi.injectFromSource(synthOut, bytes({0xB0, kInputLineCc, quint8(step.value)}));
            return;
        case Op::OpenWindow:
            openWindow(step);
            return;
        case Op::CloseWindow:
            windowOf(step)->close();
            return;
        case Op::Revert:
            probe->ui().revert->click();
            return;
        case Op::DeletePreset:
            probe->ui().deletepreset->click();
            (step.value % 4 ? probe->deleteForm().delete_2 : probe->deleteForm().cancel)->click();
            return;
        case Op::PasteKey: {
            const int to = (step.target % kWalkedKeys + 1 + step.value % 3) % kWalkedKeys;
            keys.at(step.target % kWalkedKeys)->boxForm().keyBackground->click();
            probe->copyKey()->trigger();
            keys.at(to)->boxForm().keyBackground->click();
            probe->pasteKey()->trigger();
            return;
        }
        case Op::Import:
            window->findChild<QAction *>(QStringLiteral("importPreset"))->trigger();
            return;
        case Op::SaveAs: {
            probe->ui().saveas->click();
            probe->saveAs().name->setText(QStringLiteral("SAVED%1").arg(++savedAs));
            probe->saveAs().save->click();
            auto *boxes = window->findChild<OverlayBoxes *>();
            if (boxes->saveAsBox()->isVisibleTo(window.get()))
                probe->saveAs().cancel->click();
            return;
        }
        case Op::SetlistStep: {
            const int direction = step.value % 2 ? NavDataCooker::East : NavDataCooker::West;
            navSensor(direction, 100);
            navSensor(direction, 0);
            return;
        }
        case Op::InputEdit: {
            Ui_settingsForm::MidiRow &lineA = settings->form().midiRows[0];
            switch (step.value % 4) {
            case 0:
                lineA.enable->click();
                return;
            case 1:
                lineA.channel->setValue(1 + step.row % 2);
                return;
            case 2:
                lineA.number->setValue(kInputLineCc + step.row % 2);
                return;
            default:
                choose(lineA.messagetype, step.row);
                return;
            }
        }
        case Op::CalibrationStart:
            settings->form().startcalibration_button->click();
            calibrated = true;
            return;
        case Op::CalibrationReset:
            settings->form().resetcalibration_button->click();
            return;
        case Op::Quit:
            return;
        }
    }

    // Every key and direction let go and the clock run past the longest
    // slew and delay (and the nav pad's long trigger, whose pulse comes a
    // second after its press); then what stands at rest is judged, and the
    // program quits.
    std::optional<Fault> finish()
    {
        for (int key = 0; key < kWalkedKeys; ++key)
            sensors(key, {0, 0, 0, 0});
        for (int d = 0; d < NavDataCooker::DirectionCount; ++d)
            navSensor(d, 0);
        sync();
        int longest = 1100;
        if (calibrated)
            longest = PedalCalibration::kCalibrationMs + PedalCalibration::kCompleteShownMs;
        for (const RowRef &row : allRows()) {
            const ModlineTransformValues &t = row.chain().transformValues();
            longest = qMax(longest, t.slew + t.delay);
        }
        for (int ran = 0; ran <= longest + 500; ran += 250) {
            clock.advance(250);
            sync();
        }
        watchRows();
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
        for (const RowRef &row : allRows()) {
            if (row.chain().hasValuesInFlight())
                faults << row.name() + QStringLiteral(" still has values in flight");
        }
        // Every timer runs only while it has work, the previews of the rows
        // an open window shows too.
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
        faults << notesAtRest() << valuesAtRest(Moment::End);
        if (const std::optional<QString> fault = quit(0))
            faults << *fault;
        // A walk that played nothing proves nothing.
        if (noteOns() == 0)
            faults << QStringLiteral("no note was played");
        if (faults.isEmpty())
            return std::nullopt;
        return faultAt(QStringLiteral("at the end: "), QStringLiteral("end"), faults);
    }

    // At rest no note sounds but those a row sounds by its settings: a row
    // judged at rest with "Note Set" sounds its note while its rest value
    // is not 0, with "Note Live" its rest value as the note, each unless its
    // velocity is 0, and nothing else; a row that is not judged may still
    // sound what it holds (a toggle or latch left on, a counter, a source
    // that stays up, or a row whose settings changed since its source last
    // moved).
    QStringList notesAtRest()
    {
        std::set<WireNote> allowed;
        for (const RowRef &row : allRows()) {
            const ModlineSettings settings = row.settings();
            const std::optional<int> rest = judgedRest(row, settings);
            if (!rest) {
                for (const ModlineChain::SoundingNote &n : row.chain().soundingNotes())
                    allowed.insert({wirePort(n.port), n.channel - 1, qBound(0, n.note, 127)});
                continue;
            }
            ++rowsJudged;
            const ModlineDestination destination =
                ModlineChain::destinationFor(settings.transform.destination);
            const ModlineMessageFields f = settings.messageFields(destination);
            if (f.velocity == 0 || f.channel < 1 || f.channel > 16)
                continue;
            if (destination == ModlineDestination::NoteSet && *rest != 0)
                allowed.insert({wirePort(f.port), f.channel - 1, f.number});
            else if (destination == ModlineDestination::NoteLive)
                allowed.insert({wirePort(f.port), f.channel - 1, *rest});
        }
        QStringList faults;
        for (const auto &[port, ledger] : ledgers) {
            for (const auto &[channel, note] : ledger.sounding()) {
                const WireNote wire{port, channel, note};
                if (!allowed.contains(wire))
                    faults << heldBy(wire) + QStringLiteral(" sounds at rest");
            }
        }
        return faults;
    }

    // When values are judged: at the end, with the clock run past every
    // slew, delay and trigger pulse; right after the device went away; or
    // once the program has quit, a trigger's pulse up having fallen with it.
    enum class Moment { End, Unplugged, Quit };

    // Whether the row's key or direction is down, with the row fed by it
    // and its source away from rest: as the program quits it is let go
    // before the rows stop, so the release reaches the row and leaves at
    // once.
    bool letGoAtQuit(const RowRef &row) const
    {
        const QString source = row.settings().transform.source;
        const ModlineChain &chain = row.chain();
        if (row.owner < 0 || chain.lastSourceName() != source ||
            chain.lastSourceValue() == restSourceValue(source, row.nav()))
            return false;
        if (!row.nav())
            return keys.at(row.owner)->engine().dataCooker().isKeyDown();
        const NavDataCooker &nav = navKey->engine().navCooker();
        if (!navModlineMode())
            return false;
        if (source.startsWith(QLatin1String("Nav N")))
            return nav.isDown(NavDataCooker::North);
        if (source.startsWith(QLatin1String("Nav S")))
            return nav.isDown(NavDataCooker::South);
        return false;
    }

    // Whether the row's trigger pulse is up: as the program quits it falls
    // at once, before the rows stop.
    bool pulseUpAtQuit(const RowRef &row) const
    {
        if (row.owner < 0)
            return false;
        const auto watch = watches.find({row.owner, row.modline});
        return watch != watches.end() && watch->second.pulseUp;
    }

    // For every value the rows feed: the values it should stand at (none
    // for a row not judged) and the rows that feed it.
    using Expectations = std::map<Feed, std::pair<std::set<std::optional<int>>, QStringList>>;
    Expectations expectedAtRest(Moment moment) const
    {
        Expectations feeds;
        for (const RowRef &row : allRows()) {
            const ModlineSettings settings = row.settings();
            const bool pulse = settings.transform.source.contains(QLatin1String("Trig"));
            std::optional<int> rest = judgedRest(row, settings);
            if (!rest && moment == Moment::Quit && (pulse ? pulseUpAtQuit(row) : letGoAtQuit(row)))
                rest = restOutput(settings, row.nav());
            for (const auto &[feed, expected] : feedsOf(settings, rest)) {
                auto &[values, rows] = feeds[feed];
                values.insert(expected);
                rows << QStringLiteral("%1 (%2, %3, %4)")
                            .arg(row.name(), settings.transform.source, settings.transform.table,
                                 settings.transform.destination);
            }
        }
        return feeds;
    }

    // Every controller, pitch bend and aftertouch that rows judged at rest
    // feed and that was ever sent stands at their rest value, on "Trevasko
    // Share" and "Synth In";
    // one that a row not judged also feeds, or two judged rows feed with
    // different rest values, or where a row left a value standing as its
    // settings changed and no rest value went out since, has no one value
    // to stand at. The device's ports are left out: its LEDs and display
    // share the first one's channel 1, and an unplugged device misses what
    // is sent meanwhile.
    QStringList valuesAtRest(Moment moment) { return judgeValues(expectedAtRest(moment), moment); }
    QStringList judgeValues(const Expectations &feeds, Moment moment)
    {
        QStringList faults;
        for (const auto &[feed, what] : feeds) {
            const auto &[values, rows] = what;
            if (feed.port != kShare && feed.port != kSynthIn)
                continue;
            if (values.size() != 1 || !*values.begin() || leftStanding.contains(feed))
                continue;
            // Where nothing was ever sent, nothing stands.
            const auto ledger = ledgers.find(feed.port);
            const std::optional<int> heard =
                ledger == ledgers.end() ? std::nullopt : valueOn(ledger->second, feed);
            if (!heard)
                continue;
            if (moment == Moment::End)
                ++valuesJudged;
            const int expected = **values.begin();
            if (heard != expected)
                faults << QStringLiteral("%1 stands at %2 at rest, not at %3 (fed by %4)")
                              .arg(describe(feed))
                              .arg(*heard)
                              .arg(expected)
                              .arg(rows.join(QStringLiteral(", ")));
        }
        return faults;
    }

    // File > Quit, the unsaved-work question answered as the step says
    // (save or discard), the window closed and gone: then every note-on
    // that reached a port has its note-off, and every value fed by a row at
    // rest, or by one whose key or direction was down, stands at its rest
    // value.
    std::optional<QString> quit(int answer)
    {
        const Expectations expected = expectedAtRest(Moment::Quit);
        QTimer::singleShot(0, [answer] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (box && box->objectName() == QLatin1String("unsavedWorkQuestion"))
                box->button(answer % 2 ? QMessageBox::Save : QMessageBox::Discard)->click();
        });
        window->findChild<QAction *>(QStringLiteral("quit"))->trigger();
        if (window->isVisible())
            return QStringLiteral("the window did not close");
        window.reset();
        sync();
        QStringList faults;
        for (const auto &[port, ledger] : ledgers) {
            for (const auto &[channel, note] : ledger.sounding())
                faults << describe(WireNote{port, channel, note});
        }
        QStringList found;
        if (!faults.isEmpty())
            found << QStringLiteral("%1 notes still sound after the window closed: %2")
                         .arg(faults.size())
                         .arg(faults.join(QStringLiteral(", ")));
        found << judgeValues(expected, Moment::Quit);
        if (found.isEmpty())
            return std::nullopt;
        return found.join(QStringLiteral("; "));
    }

    Bundle bundle;
    FakeChooser chooser;
    ManualTimerService clock;
    InProcessMidiServices midi;
    SimulatedDevice device{midi};
    ShareListener share{midi};
    MIDIEndpointRef synthOut = 0;
    MIDIEndpointRef synthIn = 0;
    QMutex synthInMutex;
    QList<QByteArray> synthInReceived;
    qsizetype deviceHeard = 0;
    EditorWindow window;
    std::unique_ptr<MainWindowProbe> probe;
    QList<Key *> keys;
    NavKey *navKey = nullptr;
    QComboBox *presetMenu = nullptr;
    Settings *settings = nullptr;
    Setlist *setlist = nullptr;
    std::map<QString, WireLedger> ledgers;
    std::map<std::pair<int, int>, RowWatch> watches;
    // The values a row left standing as its settings changed (RowWatch).
    std::set<Feed> leftStanding;
    bool justUnplugged = false;
    int savedAs = 0;
    bool calibrated = false;
};

struct WalkResult
{
    std::optional<Fault> fault;
    int noteOns = 0;
    int rowsJudged = 0;
    int valuesJudged = 0;
    bool quitMidPress = false;
};

WalkResult runOnFreshWorld(const QList<Step> &steps, int *failedAt = nullptr)
{
    World world;
    if (!world.ready())
        return {Fault{QStringLiteral("the window did not come up"), QStringLiteral("start")}};
    WalkResult result;
    result.fault = world.walk(steps, failedAt);
    result.noteOns = world.noteOns();
    result.rowsJudged = world.rowsJudged;
    result.valuesJudged = world.valuesJudged;
    result.quitMidPress = world.quitMidPress;
    return result;
}

// Delta reduction: drops ever smaller chunks of the steps while the walk
// still fails with a fault of the same kind, within a budget of fresh
// windows and time.
QList<Step> shortestFailing(QList<Step> steps, const QString &kind)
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
            const std::optional<Fault> fault = runOnFreshWorld(rest, &failedAt).fault;
            if (fault && fault->kind == kind) {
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
    void theLedgerHearsTheWireAsASynthesizerDoes();
    void theJudgeForgetsNoValueARowLeftStanding();
    void noNoteOrValueOutlivesItsCause();
};

void TestLiveWalk::theLedgerHearsTheWireAsASynthesizerDoes()
{
    struct Case
    {
        const char *name;
        QList<QByteArray> packets;
        std::set<WireLedger::Note> sounding;
        int noteOns;
        std::function<bool(const WireLedger &)> holds;
    };
    const QList<Case> cases{
        {"running status starts and ends notes, velocity 0 ending",
         {QByteArray::fromHex("903C64"), QByteArray::fromHex("3E64"), QByteArray::fromHex("3C00")},
         {{0, 0x3E}},
         2,
         {}},
        {"note-off ends whatever its velocity; another channel's note stays",
         {QByteArray::fromHex("913C64923C64813C40")},
         {{2, 0x3C}},
         2,
         {}},
        {"real-time bytes inside a message change nothing",
         {QByteArray::fromHex("90F83CFE64")},
         {{0, 0x3C}},
         1,
         {}},
        {"system-exclusive cancels running status",
         {QByteArray::fromHex("903C64F07E01F73E64")},
         {{0, 0x3C}},
         1,
         {}},
        {"All Notes Off ends the channel's notes",
         {QByteArray::fromHex("903C64903E64913C64B07B00")},
         {{1, 0x3C}},
         3,
         {}},
        {"controllers, running on",
         {QByteArray::fromHex("B0077F"), QByteArray::fromHex("0700"), QByteArray::fromHex("0A40")},
         {},
         0,
         [](const WireLedger &l) {
             return l.controller(0, 7) == 0 && l.controller(0, 10) == 64 && !l.controller(1, 7);
         }},
        {"pitch bend, aftertouch, poly aftertouch and program",
         {QByteArray::fromHex("E10040D255A23C10C305")},
         {},
         0,
         [](const WireLedger &l) {
             return l.pitchBend(1) == 8192 && l.aftertouch(2) == 0x55 &&
                    l.polyAftertouch(2, 0x3C) == 0x10 && l.program(3) == 5 && !l.pitchBend(0);
         }},
    };
    for (const Case &c : cases) {
        WireLedger ledger;
        for (const QByteArray &packet : c.packets)
            ledger.hear(packet);
        QVERIFY2(ledger.sounding() == c.sounding, c.name);
        QVERIFY2(ledger.noteOns() == c.noteOns, c.name);
        QVERIFY2(!c.holds || c.holds(ledger), c.name);
    }
}

// Key 3 is pasted onto key 4, so key 4's row 2 feeds key 3's row 2's
// controller; key 4 held sends that controller its held value, and the
// preset chosen while it is held gives key 4's row 2 other settings, so the
// release plays through them and the held value stays. Key 3's row 2, at
// rest since it last sent its rest value, must not be taken for what
// stands there now.
void TestLiveWalk::theJudgeForgetsNoValueARowLeftStanding()
{
    const QList<Step> steps{
        {Op::SaveAs, 0, 3, 72},      {Op::Import, 0, 2, 118},   {Op::DeletePreset, 4, 5, 103},
        {Op::Sensors, 2, 4, 0},      {Op::PasteKey, 2, 3, 126}, {Op::Lean, 3, 1, 92},
        {Op::PresetMenu, 3, 0, 119}, {Op::Unplug, 3, 5, 62},
    };
    // Eight steps sound no note: that is all the walk may find.
    const std::optional<Fault> fault = runOnFreshWorld(steps).fault;
    QVERIFY2(!fault || fault->text == QLatin1String("at the end: no note was played"),
             qPrintable(fault->text));
}

void TestLiveWalk::noNoteOrValueOutlivesItsCause()
{
    const quint32 firstSeed = envNumber("TREVASKO_WALK_SEED", 20261214);
    const int walks = int(envNumber("TREVASKO_WALK_COUNT", 3));
    const int count = int(envNumber("TREVASKO_WALK_STEPS", 1000));
    for (int walk = 0; walk < walks; ++walk) {
        const quint32 seed = firstSeed + quint32(walk);
        const QList<Step> steps = drawSteps(seed, count);
        int failedAt = -1;
        const WalkResult result = runOnFreshWorld(steps, &failedAt);
        qInfo().noquote() << QStringLiteral("walk with seed %1: %2 note-ons heard, %3")
                                 .arg(seed)
                                 .arg(result.noteOns)
                                 .arg(result.quitMidPress
                                          ? QStringLiteral("quit on the way")
                                          : QStringLiteral("ran to its end, %1 rows and %2 values "
                                                           "judged at rest")
                                                .arg(result.rowsJudged)
                                                .arg(result.valuesJudged));
        if (!result.fault)
            continue;

        qWarning().noquote() << QStringLiteral("walk with seed %1 (%2 steps) failed %3")
                                    .arg(seed)
                                    .arg(count)
                                    .arg(result.fault->text);
        const QList<Step> failing = failedAt >= 0 ? steps.mid(0, failedAt + 1) : steps;
        const QList<Step> shortest = envNumber("TREVASKO_WALK_SHRINK", 1)
                                         ? shortestFailing(failing, result.fault->kind)
                                         : failing;
        const std::optional<Fault> shortFault = runOnFreshWorld(shortest).fault;
        QStringList lines;
        for (const Step &step : shortest)
            lines << QStringLiteral("  ") + describe(step);
        qWarning().noquote() << QStringLiteral("seed %1: shortest failing walk, %2 steps, %3:\n%4")
                                    .arg(seed)
                                    .arg(shortest.size())
                                    .arg(shortFault ? shortFault->text
                                                    : QStringLiteral("(passes alone)"),
                                         lines.join(QLatin1Char('\n')));
        QFAIL(qPrintable(QStringLiteral("seed %1: %2").arg(seed).arg(result.fault->text)));
    }
}

QTEST_MAIN(TestLiveWalk)
#include "tst_livewalk.moc"
