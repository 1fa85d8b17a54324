// The engine's own recall of presets: the window's recall, and the nav pad's
// setlist step made from what the library and the setlist published, on one
// thread (manual clock, inline hosting).

#include "LogCapture.h"
#include "core/EngineServices.h"
#include "core/PublishedPresets.h"
#include "core/SetlistStepping.h"
#include "core/TimerService.h"
#include "hosted/HostedEngine.h"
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

QTEST_GUILESS_MAIN(TestPresetRecaller)
#include "tst_presetrecaller.moc"
