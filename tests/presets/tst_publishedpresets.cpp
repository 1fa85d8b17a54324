// The immutable copy of the presets the library publishes for the engine,
// and the library following a recall the engine made by itself.

#include "presets/CopyPasteHandler.h"
#include "presets/SetlistModel.h"

#include "LibraryFixture.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>

class TestPublishedPresets : public QObject
{
    Q_OBJECT

private slots:
    void everyChangePublishesTheWorkingPresets();
    void followsTheEnginesRecallWithoutASecondOne();
    void setlistPublishesWhatAStepReads();
};

namespace {
// Whether the copy holds the working presets under the menu's names.
bool matchesLibrary(LibraryFixture &f, const PublishedPresets &copy)
{
    if (copy.names() != f.menuItems() || copy.count() != f.library.slotGetNumPresetsInJson())
        return false;
    for (int n = 0; n < copy.count(); ++n)
        if (copy.entries(n) != f.working(n))
            return false;
    return true;
}
} // namespace

void TestPublishedPresets::everyChangePublishesTheWorkingPresets()
{
    LibraryFixture f(QStringLiteral("hosted"), LibraryFixture::smallLibrary(3));
    CopyPasteHandler clipboard(&f.library);
    clipboard.slotSetMode(QStringLiteral("hosted"));
    QSignalSpy published(&f.library, &PresetInterface::signalPresetsPublished);
    QVERIFY(matchesLibrary(f, f.library.publishedPresets()));
    const PublishedPresets beforeEdits = f.library.publishedPresets();

    const QList<std::pair<const char *, std::function<void()>>> changes{
        {"edit", [&] { f.library.slotStoreValue(QStringLiteral("value"), 99, 1); }},
        {"edit of the current", [&] { f.library.slotStoreValue(QStringLiteral("text"), "x", -1); }},
        {"revert", [&] { f.library.slotRevertPreset(); }},
        {"save as", [&] { f.library.slotSavePresetAs(QStringLiteral("NEW")); }},
        {"paste",
         [&] {
             f.select(1);
             clipboard.slotCopyPreset();
             f.select(0);
             clipboard.slotPastePreset();
         }},
        {"save", [&] { f.library.slotSavePreset(); }},
        {"delete",
         [&] {
             f.select(2);
             f.library.slotDeletePreset();
         }},
        {"mode's library", [&] { f.switchMode(QStringLiteral("standalone")); }},
    };
    for (const auto &[what, change] : changes) {
        published.clear();
        change();
        QVERIFY2(!published.isEmpty(), what);
        const auto last = published.last().at(0).value<PublishedPresets>();
        QVERIFY2(matchesLibrary(f, last), what);
        QVERIFY2(matchesLibrary(f, f.library.publishedPresets()), what);
    }
    // A copy handed on stays as it was.
    QCOMPARE(beforeEdits.count(), 3);
    QCOMPARE(beforeEdits.entries(1), LibraryFixture::smallPreset(1));
    QCOMPARE(beforeEdits.indexOf(QStringLiteral("P2")), 2);
    QCOMPARE(beforeEdits.indexOf(QStringLiteral("P9")), -1);
}

void TestPublishedPresets::followsTheEnginesRecallWithoutASecondOne()
{
    LibraryFixture f(QStringLiteral("hosted"), LibraryFixture::smallLibrary(3));
    QSignalSpy engineRecalls(&f.library, &PresetInterface::signalEngineRecall);
    QSignalSpy recalls(&f.library, &PresetInterface::signalRecallPreset);
    QSignalSpy dirty(&f.library, &PresetInterface::signalPresetDirty);
    f.library.slotStoreValue(QStringLiteral("value"), 42, 2); // unsaved
    f.select(1);
    QCOMPARE(engineRecalls.last().at(0).toInt(), 1);
    const quint64 request = engineRecalls.last().at(2).toULongLong();
    engineRecalls.clear();
    recalls.clear();
    dirty.clear();

    // Decided before the window's last recall reached the engine: the
    // engine plays that one, and nothing follows.
    QVERIFY(!f.library.followRecall(2, request - 1));
    // No such preset.
    QVERIFY(!f.library.followRecall(3, request));
    QVERIFY(recalls.isEmpty() && dirty.isEmpty());
    QCOMPARE(f.library.currentPreset, 1);

    // The engine's own recall of the edited preset: the window hears it
    // with its edit, and its dirty state, once; the engine nothing more.
    QVERIFY(f.library.followRecall(2, request));
    QCOMPARE(f.library.currentPreset, 2);
    QCOMPARE(recalls.size(), 1);
    QCOMPARE(recalls.at(0).at(0).toMap().value(QStringLiteral("value")).toInt(), 42);
    QCOMPARE(dirty.size(), 1);
    QCOMPARE(dirty.at(0).at(0).toBool(), true);
    QVERIFY(engineRecalls.isEmpty());
}

void TestPublishedPresets::setlistPublishesWhatAStepReads()
{
    QTemporaryDir contents;
    ResourcePaths::setContentsDirOverride(contents.path());
    QDir().mkpath(contents.path() + QStringLiteral("/Resources/presets"));
    SetlistModel model;
    model.slotSetMode(QStringLiteral("hosted"));
    model.slotUpdateJSONPath();
    QSignalSpy published(&model, &SetlistModel::signalSteppingChanged);
    model.slotPopulateSetlistMenus({"A", "B", "C"});
    model.setChoice(1, 3);
    model.setChoice(4, 1);
    SetlistStepping last = published.last().at(0).value<SetlistStepping>();
    QCOMPARE(last.listed[1], QStringLiteral("C"));
    QCOMPARE(last.listed[4], QStringLiteral("A"));
    QVERIFY(last.listedAny && last.filled[1] && last.filled[4] && !last.filled[2]);
    QCOMPARE(last.step(-1, true), 1);
    QCOMPARE(last.step(1, true), 4);
    QCOMPARE(last.step(-1, false), 4);

    // The model's own step goes on from where the engine's reached.
    QSignalSpy recalled(&model, &SetlistModel::signalRecallPresetFromSetlist);
    model.slotFollowStep(4);
    model.slotChangePreset(true);
    QCOMPARE(model.position(), 1);
    QCOMPARE(recalled.takeFirst().at(0).toString(), QStringLiteral("C"));

    // New names empty every slot: a step reads none filled.
    model.slotPopulateSetlistMenus({"D"});
    last = published.last().at(0).value<SetlistStepping>();
    QCOMPARE(last.step(1, true), -1);
    ResourcePaths::setContentsDirOverride(QString());
}

QTEST_MAIN(TestPublishedPresets)
#include "tst_publishedpresets.moc"
