/*
 * Qt Test cases for the preset library, a PresetInterface that keeps a working copy, a saved copy
 * and a library file apart. Each case builds a LibraryFixture from a map of presets keyed by
 * LibraryFixture::presetString, then calls the library's slots directly. It checks the outcome
 * through QSignalSpy, LogCapture warnings, the fixture's menu items and its reads of the working
 * copy, saved copy and file. The assertions expect smallLibrary(n) to give presets named P0 up to
 * P(n-1), each with a value equal to its number.
 */
#include "LibraryFixture.h"

#include "core/EngineServices.h"
#include "core/FileWriteQueue.h"
#include "presets/CopyPasteHandler.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

// Each private slot is run by QTest as one test function, with a fixture of its own, so no state
// passes between cases.
class TestPresetList : public QObject
{
    Q_OBJECT

private slots:
    // The library hands its names, the working copies' in preset-number
    // order, to the preset menu and then to the setlist, as one list.
    void refillListsNamesAndRecallsNothing()
    {
        QVariantMap content = LibraryFixture::smallLibrary(3);
        // Preset 1 becomes a map with no preset_name, which is why the expected names carry an
        // empty entry at index 1.
        content[LibraryFixture::presetString(1)] = QVariantMap{{QStringLiteral("value"), 1}};
        LibraryFixture f(QStringLiteral("standalone"), content);
        f.select(2);
        // The last argument of slotStoreValue names the preset to edit, so preset 0 is renamed
        // while preset 2 stays current; later cases pass -1 for the current preset.
        f.library.slotStoreValue(QStringLiteral("preset_name"), QStringLiteral("Renamed"), 0);
        // The spy is made before the refill, so any recall the refill caused would be counted.
        QSignalSpy recalled(&f.library, &PresetInterface::signalRecallPreset);
        QStringList handed;
        // Both connections append into one list with a tag before each batch of names, so the
        // comparison below checks the order of the two signals as well as their contents.
        QObject::connect(&f.library, &PresetInterface::signalPopulatePresetMenu, &f.library,
                         [&handed](const QStringList &names) { handed << "menu" << names; });
        QObject::connect(&f.library, &PresetInterface::signalPopulateSetlistMenus, &f.library,
                         [&handed](const QStringList &names) { handed << "setlist" << names; });
        f.library.slotPopulatePresetMenu();
        // Preset 0 carries its new name, preset 1 has none, and preset 2 keeps P2.
        const QStringList names{"Renamed", "", "P2"};
        QCOMPARE(handed, QStringList{"menu"} + names + QStringList{"setlist"} + names);
        QCOMPARE(f.library.presetNames(), names);
        QCOMPARE(f.menuItems(), names);
        // The refill leaves the menu at index 0 but does not move currentPreset off 2 and does not
        // recall, so the view and the library disagree until the user picks again.
        QCOMPARE(f.presetMenu.currentIndex(), 0);
        QCOMPARE(f.library.currentPreset, 2);
        QCOMPARE(recalled.count(), 0);
        QCOMPARE(f.library.workingPresetList.size(), 3);
        // The menu recalls again once refilled, exactly once per change.
        f.presetMenu.setCurrentIndex(1);
        QCOMPARE(recalled.count(), 1);
        QCOMPARE(f.library.currentPreset, 1);
    }

    // Both preset 2 (not current) and preset 1 (current) are edited before the save; only preset 1
    // may reach the file.
    void saveCommitsOnlyTheCurrentPreset()
    {
        LibraryFixture f(QStringLiteral("standalone"), LibraryFixture::smallLibrary(3));
        f.library.slotStoreValue(QStringLiteral("value"), 20, 2);
        f.select(1);
        f.library.slotStoreValue(QStringLiteral("value"), 10, -1);
        // isDirty reports on the current preset, which is preset 1 here.
        QVERIFY(f.isDirty());
        QSignalSpy dirty(&f.library, &PresetInterface::signalPresetDirty);
        f.library.slotSavePreset();
        QCOMPARE(dirty.count(), 1);
        // A single dirty signal carrying false marks the successful save.
        QCOMPARE(dirty.at(0).at(0).toBool(), false);
        QCOMPARE(f.filePreset(1).value(QStringLiteral("value")).toInt(), 10);
        QCOMPARE(f.filePreset(2).value(QStringLiteral("value")).toInt(), 2);
        // Preset 2's edit survives in the working copy, while the file still holds 2 for it.
        QCOMPARE(f.working(2).value(QStringLiteral("value")).toInt(), 20);
        f.select(2);
        // Once preset 2 is current, its unsaved edit shows as dirty.
        QVERIFY(f.isDirty());
    }

    void failedSaveKeepsThePresetDirty()
    {
        LibraryFixture f(QStringLiteral("standalone"), LibraryFixture::smallLibrary(2));
        f.select(1);
        f.library.slotStoreValue(QStringLiteral("value"), 10, -1);
        // The folder went away: nothing can be written there.
        QVERIFY(QDir(QFileInfo(f.library.libraryPath).path()).removeRecursively());
        QSignalSpy dirty(&f.library, &PresetInterface::signalPresetDirty);
        LogCapture log;
        f.library.slotSavePreset();
        QCOMPARE(dirty.count(), 1);
        // The one dirty signal carries true, because the edit was not committed.
        QCOMPARE(dirty.at(0).at(0).toBool(), true);
        // The saved copy keeps the value from before the edit, 1.
        QCOMPARE(f.saved(1).value(QStringLiteral("value")).toInt(), 1);
        QVERIFY(f.isDirty());
        QVERIFY(log.countStartingWith(QStringLiteral("WARNING: ")) > 0);
    }

    // The preset is edited again while its save is being written (here,
    // inside the write, as the window would between the SAVE and its
    // outcome): the file holds what was saved, the edit stays unsaved, and a
    // failed write leaves the saved copy as it was and is said.
    void anEditDuringASaveStaysUnsaved_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("written") << false;
        QTest::newRow("failed") << true;
    }
    void anEditDuringASaveStaysUnsaved()
    {
        QFETCH(bool, fails);
        // The assertions right after slotSavePreset rely on the write having run by the time that
        // call returns.
        FileWriteQueue queue(WorkerHosting::inlineHosting());
        LibraryFixture f(QStringLiteral("standalone"), LibraryFixture::smallLibrary(2));
        f.library.setFileWriteQueue(&queue);
        f.select(1);
        f.library.slotStoreValue(QStringLiteral("value"), 10, -1);
        // The writer first stores 11 into the current preset, as an edit arriving in the middle of
        // the save. It then either reports a failure with a message or writes through
        // JsonFile::writeAtomically.
        queue.setFileWriter([&](const QString &path, const QByteArray &data, QString *error) {
            f.library.slotStoreValue(QStringLiteral("value"), 11, -1);
            if (fails) {
                *error = QStringLiteral("No space left on device");
                return JsonFile::WriteResult::WriteFailed;
            }
            return JsonFile::writeAtomically(path, data, error);
        });
        QSignalSpy dirty(&f.library, &PresetInterface::signalPresetDirty);
        QSignalSpy failures(&f.library, &PresetInterface::signalWriteFailed);
        LogCapture log;
        f.library.slotSavePreset();
        QCOMPARE(dirty.count(), 1);
        // The signal is true in both rows: working holds 11, which differs from the 10 that was
        // saved, or from the 1 that stayed when the write failed.
        QCOMPARE(dirty.at(0).at(0).toBool(), true);
        QCOMPARE(f.working(1).value(QStringLiteral("value")).toInt(), 11);
        QCOMPARE(f.saved(1).value(QStringLiteral("value")).toInt(), fails ? 1 : 10);
        QCOMPARE(f.filePreset(1).value(QStringLiteral("value")).toInt(), fails ? 1 : 10);
        QCOMPARE(failures.count(), fails ? 1 : 0);
        // The warning names the preset number that failed, here 1.
        QCOMPARE(log.countStartingWith(QStringLiteral("WARNING: Save: preset 1 was not saved")),
                 fails ? 1 : 0);
        // Saved again, the second edit reaches the file too.
        queue.setFileWriter({});
        f.library.slotSavePreset();
        QVERIFY(!f.isDirty());
        QCOMPARE(f.filePreset(1).value(QStringLiteral("value")).toInt(), 11);
        f.library.setFileWriteQueue(nullptr);
    }

    void saveAsMovesTheEditsToTheNewPreset()
    {
        // This case runs in hosted mode, while the others use standalone.
        LibraryFixture f(QStringLiteral("hosted"), LibraryFixture::smallLibrary(3));
        f.library.slotStoreValue(QStringLiteral("value"), 22, 2);
        f.select(1);
        f.library.slotStoreValue(QStringLiteral("value"), 11, -1);
        f.library.slotStoreValue(QStringLiteral("added"), QStringLiteral("x"), -1);
        QSignalSpy added(&f.library, &PresetInterface::signalAddRemovePreset);
        QSignalSpy shown(&f.library, &PresetInterface::signalPresetMenu);
        // The new preset takes number 3, the next after 0 to 2. One add/remove signal and one menu
        // signal pointing at 3 follow.
        f.library.slotSavePresetAs(QStringLiteral("Copy"));

        QCOMPARE(added.count(), 1);
        QCOMPARE(shown.count(), 1);
        QCOMPARE(shown.at(0).at(0).toInt(), 3);
        QCOMPARE(f.library.currentPreset, 3);
        QCOMPARE(f.menuItems(), (QStringList{"P0", "P1", "P2", "Copy"}));
        // Only the name differs from the edited preset it was made from.
        QVariantMap expected = LibraryFixture::smallPreset(1);
        expected[QStringLiteral("preset_name")] = QStringLiteral("Copy");
        expected[QStringLiteral("value")] = 11;
        expected[QStringLiteral("added")] = QStringLiteral("x");
        QCOMPARE(f.working(3), expected);
        QCOMPARE(f.saved(3), expected);
        QCOMPARE(f.filePreset(3).value(QStringLiteral("value")).toInt(), 11);
        QVERIFY(!f.isDirty());
        // The preset it was made from is back to its saved self, and other
        // presets keep their unsaved edits out of the file.
        QCOMPARE(f.working(1).value(QStringLiteral("value")).toInt(), 1);
        QVERIFY(!f.working(1).contains(QStringLiteral("added")));
        QCOMPARE(f.working(2).value(QStringLiteral("value")).toInt(), 22);
        QCOMPARE(f.filePreset(2).value(QStringLiteral("value")).toInt(), 2);
        // The file holds four presets, the three originals and the copy; preset 2's edit to 22 was
        // not written.
        QCOMPARE(f.file().size(), 4);
    }

    void revertRestoresTheSavedPreset()
    {
        LibraryFixture f(QStringLiteral("standalone"), LibraryFixture::smallLibrary(2));
        f.select(1);
        // Two edits go to the current preset 1, and one edit goes to preset 0 to show that revert
        // leaves other presets alone.
        f.library.slotStoreValue(QStringLiteral("value"), 99, -1);
        f.library.slotStoreValue(QStringLiteral("added"), true, -1);
        f.library.slotStoreValue(QStringLiteral("value"), 98, 0);
        QSignalSpy recalled(&f.library, &PresetInterface::signalRecallPreset);
        f.library.slotRevertPreset();
        QCOMPARE(recalled.count(), 1);
        // The recall signal carries the saved map, so the controls receive the saved values.
        QCOMPARE(recalled.at(0).at(0).toMap(), f.saved(1));
        QCOMPARE(f.working(1), f.saved(1));
        QVERIFY(!f.isDirty());
        // Preset 0's unsaved edit, 98, is still in the working copy after the revert.
        QCOMPARE(f.working(0).value(QStringLiteral("value")).toInt(), 98);
    }

    void deleteRenumbers_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("deleted");
        QTest::addColumn<QStringList>("remaining");
        // Each row gives the library size, the number to delete, and the names expected after the
        // numbering closes up.
        QTest::newRow("middle of five") << 5 << 2 << QStringList{"P0", "P1", "P3", "P4"};
        QTest::newRow("first of five") << 5 << 0 << QStringList{"P1", "P2", "P3", "P4"};
        QTest::newRow("last of five") << 5 << 4 << QStringList{"P0", "P1", "P2", "P3"};
        QTest::newRow("the only one") << 1 << 0 << QStringList{};
    }
    void deleteRenumbers()
    {
        QFETCH(int, count);
        QFETCH(int, deleted);
        QFETCH(QStringList, remaining);
        LibraryFixture f(QStringLiteral("standalone"), LibraryFixture::smallLibrary(count));
        f.select(deleted);
        QSignalSpy shown(&f.library, &PresetInterface::signalPresetMenu);
        f.library.slotDeletePreset();
        QCOMPARE(shown.count(), 1);
        // After a delete the menu always points at entry 0, even when no presets remain.
        QCOMPARE(shown.at(0).at(0).toInt(), 0);
        QCOMPARE(f.menuItems(), remaining);
        // A delete commits at once, so the working and saved copies match and the file is
        // rewritten.
        QCOMPARE(f.library.workingLibrary, f.library.savedLibrary);
        QCOMPARE(f.library.workingLibrary.size(), remaining.size());
        QCOMPARE(f.file().size(), remaining.size());
        for (int i = 0; i < remaining.size(); ++i) {
            // Names are read by new number, which checks that each later preset moved down by one.
            QCOMPARE(f.saved(i).value(QStringLiteral("preset_name")).toString(), remaining.at(i));
            QCOMPARE(f.filePreset(i).value(QStringLiteral("preset_name")).toString(),
                     remaining.at(i));
        }
        QCOMPARE(f.library.currentPreset, 0);
        if (remaining.isEmpty()) {
            QFile file(f.library.libraryPath);
            QVERIFY(file.open(QIODevice::ReadOnly));
            // When the last preset is gone the file is still written, as an empty JSON object with
            // exactly this text.
            QCOMPARE(file.readAll(), QByteArray("{  }"));
        }
    }

    void deleteKeepsUnsavedEditsOfOtherPresets()
    {
        LibraryFixture f(QStringLiteral("standalone"), LibraryFixture::smallLibrary(4));
        // Presets 3 and 1 get unsaved edits before preset 2 is deleted.
        f.library.slotStoreValue(QStringLiteral("value"), 30, 3);
        f.library.slotStoreValue(QStringLiteral("value"), 10, 1);
        f.select(2);
        f.library.slotDeletePreset();
        QCOMPARE(f.working(1).value(QStringLiteral("value")).toInt(), 10);
        // Old preset 3 now sits at number 2 and still carries its unsaved 30, while its saved copy
        // at 227 keeps 3.
        QCOMPARE(f.working(2).value(QStringLiteral("value")).toInt(), 30);
        QCOMPARE(f.working(2).value(QStringLiteral("preset_name")).toString(),
                 QStringLiteral("P3"));
        QCOMPARE(f.saved(2).value(QStringLiteral("value")).toInt(), 3);
        // Preset 1's unsaved edit stays out of the rewritten file.
        QCOMPARE(f.filePreset(1).value(QStringLiteral("value")).toInt(), 1);
    }

    void operationsWithoutCurrentPresetDoNothing_data()
    {
        QTest::addColumn<int>("current");
        // Row "none" uses -1 and row "beyond the library" uses 7, which is past the two presets.
        QTest::newRow("none") << -1;
        QTest::newRow("beyond the library") << 7;
    }
    void operationsWithoutCurrentPresetDoNothing()
    {
        QFETCH(int, current);
        LibraryFixture f(QStringLiteral("standalone"), LibraryFixture::smallLibrary(2));
        const QVariantMap fileBefore = f.file();
        f.library.currentPreset = current;
        QSignalSpy added(&f.library, &PresetInterface::signalAddRemovePreset);
        QSignalSpy recalled(&f.library, &PresetInterface::signalRecallPreset);
        LogCapture log;
        f.library.slotSavePreset();
        f.library.slotRevertPreset();
        f.library.slotSavePresetAs(QStringLiteral("New"));
        // Save, revert and save-as each log exactly one warning and change nothing.
        QCOMPARE(log.countStartingWith(QStringLiteral("WARNING: ")), 3);
        QCOMPARE(f.library.workingLibrary.size(), 2);
        QCOMPARE(f.library.savedLibrary.size(), 2);
        QCOMPARE(f.file(), fileBefore);
        QCOMPARE(added.count(), 0);
        QCOMPARE(recalled.count(), 0);
    }

    // A hand-edited library may skip numbers; no operation may then put a
    // preset under a number another preset holds.
    void gapsInTheNumberingLoseNoPreset_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QStringList>("names");
        // Numbers 0 and 2 exist, and 1 is missing. Every row expects the names in ascending order;
        // delete removes P0, leaving P2.
        QTest::newRow("read") << "read" << QStringList{"P0", "P2"};
        QTest::newRow("save as") << "save as" << QStringList{"P0", "P2", "Copy"};
        QTest::newRow("import") << "import" << QStringList{"P0", "P2", "Imported"};
        QTest::newRow("paste to new") << "paste to new" << QStringList{"P0", "P2", "P2"};
        QTest::newRow("delete") << "delete" << QStringList{"P2"};
    }
    void gapsInTheNumberingLoseNoPreset()
    {
        QFETCH(QString, operation);
        QFETCH(QStringList, names);
        QTemporaryDir files;
        // The import source is a factory preset named Imported, written to a temporary folder; the
        // fake chooser returns its path.
        const QString presetFile = files.filePath(QStringLiteral("in.trevaskopreset"));
        LibraryFixture::writeFile(presetFile,
                                  factoryPreset(QStringLiteral("standalone"), "Imported"));
        const QVariantMap content{
            {LibraryFixture::presetString(0), LibraryFixture::smallPreset(0)},
            {LibraryFixture::presetString(2), LibraryFixture::smallPreset(2)}};
        LogCapture log;
        LibraryFixture f(QStringLiteral("standalone"), content);
        CopyPasteHandler clipboard(&f.library);
        clipboard.slotSetMode(QStringLiteral("standalone"));
        // The handler's two signals are routed to a menu refill and a selection, so a pasted
        // preset appears in the menu.
        QObject::connect(&clipboard, &CopyPasteHandler::signalAddRemovePreset, &f.library,
                         [&f] { f.library.slotPopulatePresetMenu(); });
        QObject::connect(&clipboard, &CopyPasteHandler::signalPresetMenu, &f.library,
                         [&f](int n) { f.select(n); });
        FakeChooser chooser;
        chooser.answer = presetFile;
        f.library.setFileChooser(&chooser);

        if (operation == QLatin1String("save as")) {
            f.library.slotSavePresetAs(QStringLiteral("Copy"));
        } else if (operation == QLatin1String("import")) {
            f.library.slotImportPreset();
        } else if (operation == QLatin1String("paste to new")) {
            // Entry 1 of the menu is P2, so the paste adds a second P2 at the end.
            f.select(1);
            clipboard.slotCopyPreset();
            clipboard.slotPasteNewPreset();
        } else if (operation == QLatin1String("delete")) {
            f.library.slotDeletePreset();
        }
        // The chooser is a local declared after the fixture and is destroyed before it, so the
        // library drops its pointer here.
        f.library.setFileChooser(nullptr);

        QCOMPARE(f.menuItems(), names);
        QCOMPARE(f.library.workingLibrary.size(), names.size());
        QCOMPARE(f.library.savedLibrary.size(), names.size());
        // Only the read row keeps the file untouched, gap included; every other row rewrites it
        // with one entry per name.
        if (operation == QLatin1String("read")) {
            // Reading alone changes no file.
            QCOMPARE(f.file(), content);
        } else {
            QCOMPARE(f.file().size(), names.size());
        }
        for (int n = 0; n < names.size(); ++n) {
            QCOMPARE(f.working(n).value(QStringLiteral("preset_name")).toString(), names[n]);
            // The file is checked only when an operation wrote it.
            if (operation != QLatin1String("read"))
                QCOMPARE(f.filePreset(n).value(QStringLiteral("preset_name")).toString(), names[n]);
        }
    }

    void saveAsOnAnEmptyLibraryIsRefused()
    {
        // The fixture is built with no content, so the library starts empty.
        LibraryFixture f(QStringLiteral("standalone"));
        LogCapture log;
        f.library.slotSavePresetAs(QStringLiteral("New"));
        // Save-as on an empty library logs one warning and adds nothing.
        QCOMPARE(log.countStartingWith(QStringLiteral("WARNING: ")), 1);
        QVERIFY(f.library.workingLibrary.isEmpty());
        QVERIFY(f.library.savedLibrary.isEmpty());
    }

    void saveAsIsRefusedAtTheLimit()
    {
        LibraryFixture f(QStringLiteral("standalone"),
                         LibraryFixture::smallLibrary(trevasko::kMaxPresets));
        f.select(999);
        QSignalSpy added(&f.library, &PresetInterface::signalAddRemovePreset);
        LogCapture log;
        // The library already holds trevasko::kMaxPresets presets, so save-as logs one warning and
        // emits no add/remove signal.
        f.library.slotSavePresetAs(QStringLiteral("One too many"));
        QCOMPARE(log.countStartingWith(QStringLiteral("WARNING: ")), 1);
        QCOMPARE(added.count(), 0);
        QCOMPARE(f.library.workingLibrary.size(), trevasko::kMaxPresets);
        // The refusal also leaves no entry under an empty key.
        QVERIFY(!f.library.workingLibrary.contains(QString()));
    }
};

// QTEST_MAIN supplies main and runs every private slot. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestPresetList)
#include "tst_presetlist.moc"
