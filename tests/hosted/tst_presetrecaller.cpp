// The engine's own recall of presets: the window's recall, and the nav pad's
// setlist step made from what the library and the setlist published, on one
// thread (manual clock, inline hosting).

#include "LogCapture.h"
#include "core/EngineServices.h"
#include "core/PublishedPresets.h"
#include "core/SetlistStepping.h"
#include "core/TimerService.h"
#include "hosted/AlphaNumManager.h"
#include "hosted/HostedEngine.h"
#include "hosted/KeyEngine.h"
#include "hosted/NavEngine.h"
#include "hosted/PresetRecaller.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

namespace {

class MapSnapshot final : public PresetSnapshot
{
public:
    explicit MapSnapshot(QVariantMap entries)
        : m_entries(std::move(entries))
    {}
    QVariantMap entries() const override { return m_entries; }

private:
    const QVariantMap m_entries;
};

QVariantMap named(const QString &name)
{
    return {{QStringLiteral("preset_name"), name},
            {QStringLiteral("preset_displayname"), name.left(4)}};
}

// Presets under the menu's names (item i names preset i); the entries carry
// names of their own, so which one was recalled shows.
PublishedPresets presetsOf(const QStringList &menuNames, const QStringList &entryNames)
{
    PublishedPresets::Presets presets;
    for (const QString &name : entryNames)
        presets.push_back(std::make_shared<const MapSnapshot>(named(name)));
    return PublishedPresets(menuNames, std::move(presets));
}

// Slots filled with the names given; an empty text is an empty slot.
SetlistStepping setlistOf(const QStringList &names)
{
    SetlistStepping stepping;
    for (int slot = 0; slot < names.size(); ++slot) {
        stepping.filled[size_t(slot)] = !names.at(slot).isEmpty();
        stepping.listed[size_t(slot)] =
            names.at(slot).isEmpty() ? QString(trevasko::kEmptySetlistSlot) : names.at(slot);
        stepping.listedAny = stepping.listedAny || !names.at(slot).isEmpty();
    }
    for (int slot = int(names.size()); slot < trevasko::kSetlistSlotCount; ++slot)
        stepping.listed[size_t(slot)] = QString(trevasko::kEmptySetlistSlot);
    return stepping;
}

struct RecallRig
{
    ManualTimerService clock;
    HostedEngine engine{EngineServices::singleThreaded(clock)};
    PresetRecaller recaller{engine};
    QSignalSpy stepped{&recaller, &PresetRecaller::signalSetlistStepped};
    QSignalSpy recalled{&recaller, &PresetRecaller::signalPresetRecalled};

    QString playing() const { return engine.nav().currentPresetName(); }
};

} // namespace

class TestPresetRecaller : public QObject
{
    Q_OBJECT

private slots:
    void stepsRecallFromThePublishedCopy();
    void stepToThePresetPlayingRecallsNothing();
    void stepToANameTheLibraryLacks();
    void stepsCarryTheLastWindowRecall();
    void editsPlayOnlyOnceTheWindowFollowsAStep();
    void portsRecallThePresetPlayingAgain();
};

// The slots name presets by the menu's names; a step recalls the first
// preset the menu names so (here "B" twice: the first), skipping empty
// slots and wrapping, and says each position it reached.
void TestPresetRecaller::stepsRecallFromThePublishedCopy()
{
    RecallRig rig;
    rig.recaller.slotSetPresets(presetsOf({"A", "B", "B", "C"}, {"a", "b1", "b2", "c"}));
    rig.recaller.slotSetSetlist(setlistOf({"C", "", "B", "A"}));

    const struct
    {
        bool next;
        int position;
        int preset;
        const char *playing;
    } steps[] = {
        {true, 0, 3, "c"}, {true, 2, 1, "b1"}, {true, 3, 0, "a"},
        {true, 0, 3, "c"}, {false, 3, 0, "a"}, {false, 2, 1, "b1"},
    };
    for (const auto &step : steps) {
        rig.recalled.clear();
        rig.recaller.slotStep(step.next);
        QCOMPARE(rig.stepped.takeLast().at(0).toInt(), step.position);
        QCOMPARE(rig.recalled.size(), 1);
        QCOMPARE(rig.recalled.at(0).at(0).toInt(), step.preset);
        QCOMPARE(rig.playing(), QString::fromLatin1(step.playing));
        QCOMPARE(rig.recaller.currentPreset(), step.preset);
    }

    // A setlist with nothing listed steps nowhere.
    rig.recaller.slotSetSetlist(SetlistStepping());
    rig.recalled.clear();
    rig.recaller.slotStep(true);
    QCOMPARE(rig.stepped.takeLast().at(0).toInt(), -1);
    QVERIFY(rig.recalled.isEmpty());
    QCOMPARE(rig.playing(), QStringLiteral("b1"));
}

// As the preset menu does when its item is chosen again.
void TestPresetRecaller::stepToThePresetPlayingRecallsNothing()
{
    RecallRig rig;
    rig.recaller.slotSetPresets(presetsOf({"A", "B"}, {"a", "b"}));
    rig.recaller.slotSetSetlist(setlistOf({"B", "A"}));
    rig.recaller.slotRecallPreset(1, named("b"), 1);
    QCOMPARE(rig.playing(), QStringLiteral("b"));

    rig.recaller.slotStep(true); // slot 0: B, playing
    QCOMPARE(rig.stepped.takeLast().at(0).toInt(), 0);
    QVERIFY(rig.recalled.isEmpty());
    rig.recaller.slotStep(true); // slot 1: A
    QCOMPARE(rig.recalled.size(), 1);
    QCOMPARE(rig.playing(), QStringLiteral("a"));
}

void TestPresetRecaller::stepToANameTheLibraryLacks()
{
    RecallRig rig;
    rig.recaller.slotSetPresets(presetsOf({"A"}, {"a"}));
    rig.recaller.slotSetSetlist(setlistOf({"GONE", "A"}));
    LogCapture log;
    rig.recaller.slotStep(true);
    QCOMPARE(log.count(QStringLiteral("WARNING: setlist preset \"GONE\" not found")), 1);
    QCOMPARE(rig.stepped.takeLast().at(0).toInt(), 0);
    QVERIFY(rig.recalled.isEmpty());
    QCOMPARE(rig.recaller.currentPreset(), -1);
    // The step moved on all the same: the next reaches A.
    rig.recaller.slotStep(true);
    QCOMPARE(rig.recalled.size(), 1);
    QCOMPARE(rig.playing(), QStringLiteral("a"));

    // A name the menu holds beyond the presets published is not found
    // either.
    rig.recaller.slotSetPresets(presetsOf({"A", "LATE"}, {"a"}));
    rig.recaller.slotSetSetlist(setlistOf({"LATE"}));
    rig.recaller.slotStep(true);
    QCOMPARE(log.count(QStringLiteral("WARNING: setlist preset \"LATE\" not found")), 1);
    QCOMPARE(rig.recalled.size(), 1);
}

// The window's recall plays what it carries, whatever the copy holds, and
// the steps after it carry its serial number back.
void TestPresetRecaller::stepsCarryTheLastWindowRecall()
{
    RecallRig rig;
    rig.recaller.slotSetPresets(presetsOf({"A", "B"}, {"a", "b"}));
    rig.recaller.slotSetSetlist(setlistOf({"A", "B"}));
    rig.recaller.slotRecallPreset(1, named("edited b"), 7);
    QCOMPARE(rig.playing(), QStringLiteral("edited b"));
    QCOMPARE(rig.recaller.currentPreset(), 1);
    QVERIFY(rig.recalled.isEmpty());
    rig.recaller.slotStep(true);
    QCOMPARE(rig.recalled.size(), 1);
    QCOMPARE(rig.recalled.at(0).at(0).toInt(), 0);
    QCOMPARE(rig.recalled.at(0).at(1).toULongLong(), quint64(7));
}

// After a step the window has not followed, the window's edits were stored
// into the preset it still shows: none plays in the one the step recalled
// (a row, a key's header, the display name), each still tells its front it
// was taken in and then shows what plays. The window's follow of the last
// step, or a recall of its own, lets edits play again.
void TestPresetRecaller::editsPlayOnlyOnceTheWindowFollowsAStep()
{
    RecallRig rig;
    rig.recaller.slotSetPresets(presetsOf({"A", "B", "C"}, {"a", "b", "c"}));
    rig.recaller.slotSetSetlist(setlistOf({"B", "C"}));
    rig.recaller.slotRecallPreset(0, named("a"), 1);
    KeyEngine &key = rig.engine.key(2);
    ModlineRowModel &row = key.rowModel(1);
    QList<ModlineRowModel::Change> rowChanges;
    QList<ModlineOwnerEngine::Change> keyChanges;
    connect(&row, &ModlineRowModel::signalPublished, &row,
            [&rowChanges](const ModlineRowModel::Shown &, ModlineRowModel::Change change) {
                rowChanges << change;
            });
    connect(&key, &ModlineOwnerEngine::signalPublished, &key,
            [&keyChanges](const ModlineOwnerEngine::Shown &, ModlineOwnerEngine::Change change) {
                keyChanges << change;
            });
    using RowChange = ModlineRowModel::Change;
    using KeyChange = ModlineOwnerEngine::Change;
    // How many of the three edits played: all or none.
    const auto editsPlayed = [&](int cc, const QString &text) {
        rowChanges.clear();
        keyChanges.clear();
        row.takeEdit(QStringLiteral("cc"), cc);
        key.takeHeaderEdit(QStringLiteral("name"), text);
        rig.engine.setPresetDisplayName(text);
        const bool played =
            row.chosen().settings.messageFields(ModlineDestination::CC).number == cc;
        const QList<RowChange> rowShown =
            played ? QList{RowChange::Edit} : QList{RowChange::Edit, RowChange::Shown};
        const QList<KeyChange> keyShown =
            played ? QList{KeyChange::HeaderEdit} : QList{KeyChange::HeaderEdit, KeyChange::Recall};
        const bool allAlike = key.displaySettings().name == text && played &&
                              rig.engine.nav().alphaNumManager().presetDisplayName() == text;
        const bool noneAlike = key.displaySettings().name != text && !played &&
                               rig.engine.nav().alphaNumManager().presetDisplayName() != text;
        if (rowChanges != rowShown || keyChanges != keyShown || (!allAlike && !noneAlike))
            return -1;
        return played ? 1 : 0;
    };
    const auto ownRecall = [&rig] { return rig.recalled.takeLast().at(2).toULongLong(); };

    QCOMPARE(editsPlayed(11, "K1"), 1);
    rig.recaller.slotStep(true); // B
    const quint64 toB = ownRecall();
    QCOMPARE(editsPlayed(12, "K2"), 0);
    rig.recaller.slotStep(true); // C, before the window followed B
    const quint64 toC = ownRecall();
    rig.recaller.slotFollowed(toB);
    QCOMPARE(editsPlayed(13, "K3"), 0);
    rig.recaller.slotFollowed(toC);
    QCOMPARE(editsPlayed(14, "K4"), 1);

    rig.recaller.slotStep(true); // B again
    QCOMPARE(editsPlayed(15, "K5"), 0);
    rig.recaller.slotRecallPreset(0, named("a"), 2);
    QCOMPARE(editsPlayed(16, "K6"), 1);
}

// The rows' ports change: the engine recalls the preset it plays again from
// the published copy (an edit published since included), whichever preset
// the window last asked for, and asks nobody to follow; before any recall
// there is nothing to recall.
void TestPresetRecaller::portsRecallThePresetPlayingAgain()
{
    RecallRig rig;
    QSignalSpy navRecalls{&rig.engine.nav(), &ModlineOwnerEngine::signalRecalled};
    rig.recaller.slotSetRowPorts({"P1"}, {"P1"});
    QVERIFY(navRecalls.isEmpty());

    const PublishedPresets presets = presetsOf({"A", "B"}, {"a", "b"});
    rig.recaller.slotSetPresets(presets);
    rig.recaller.slotSetSetlist(setlistOf({"B"}));
    rig.recaller.slotRecallPreset(0, named("a"), 1);
    rig.recaller.slotStep(true);
    QCOMPARE(rig.playing(), QStringLiteral("b"));
    QVariantMap edited = named("b");
    edited.insert(QStringLiteral("preset_displayname"), QStringLiteral("EDIT"));
    rig.recaller.slotSetPresets(presets.withPreset(1, std::make_shared<const MapSnapshot>(edited)));
    rig.recalled.clear();
    navRecalls.clear();

    rig.recaller.slotSetRowPorts({"P1", "P2"}, {"P1", "P2"});
    QCOMPARE(navRecalls.size(), 1);
    QCOMPARE(rig.playing(), QStringLiteral("b"));
    QCOMPARE(rig.engine.nav().alphaNumManager().presetDisplayName(), QStringLiteral("EDIT"));
    QCOMPARE(rig.engine.key(0).rowModel(0).menus().ports, (QStringList{"P1", "P2"}));
    QCOMPARE(rig.recaller.currentPreset(), 1);
    QVERIFY(rig.recalled.isEmpty());
}

QTEST_GUILESS_MAIN(TestPresetRecaller)
#include "tst_presetrecaller.moc"
