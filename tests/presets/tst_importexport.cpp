/*
 * Drives preset export and import end to end through a LibraryFixture in standalone or hosted
 * mode. A FakeChooser stands in for the file dialog: its answer is the path to pick, and its asked
 * list records the dialog's title, starting path and filter. Each test installs the chooser, calls
 * slotExportPreset or slotImportPreset, then checks the written file, the working and saved
 * libraries, log lines and signals. The chooser has to be unset after the call because it lives on
 * the test's stack. Most exported files go to one temporary folder that the test object keeps for
 * its whole life.
 */
#include "LibraryFixture.h"

#include <QSignalSpy>
#include <QTest>

namespace {
const QString hosted = QStringLiteral("hosted");
const QString standalone = QStringLiteral("standalone");
const QString port1 = QStringLiteral("TRCOM Port 1");
const QString share = QStringLiteral("Trevasko Share");
const QString expander = QStringLiteral("Trevasko Expander");
const QString filter = QStringLiteral("Trevasko Preset Files (*.trevaskopreset)");

// Counts entries whose key contains "_device" and whose value, as text, equals port. For example,
// {key1_device: port, key2_device: other, gain: port} gives 1, because gain's key lacks the
// marker.
int countDevices(const QVariantMap &preset, const QString &port)
{
    int n = 0;
    for (auto it = preset.cbegin(); it != preset.cend(); ++it)
        n += it.key().contains(QLatin1String("_device")) && it.value().toString() == port ? 1 : 0;
    return n;
}
} // namespace

class TestImportExport : public QObject
{
    Q_OBJECT

private:
    // Created once with the test object, so files from one test function or data row are still
    // there in the next one. It is removed with the object.
    QTemporaryDir files;

    QString filePath(const QString &name) const { return files.path() + QLatin1Char('/') + name; }

    // Exports the current preset of f to name (inside the test folder).
    void exportAs(LibraryFixture &f, const QString &name)
    {
        FakeChooser chooser;
        chooser.answer = filePath(name);
        f.library.setFileChooser(&chooser);
        f.library.slotExportPreset();
        // Unset before returning. The chooser is destroyed when this function ends, and the
        // library would otherwise keep pointing at it.
        f.library.setFileChooser(nullptr);
    }
    // Same sequence as exportAs, except that the path is used as given rather than joined to the
    // test folder.
    void importFrom(LibraryFixture &f, const QString &path)
    {
        FakeChooser chooser;
        chooser.answer = path;
        f.library.setFileChooser(&chooser);
        f.library.slotImportPreset();
        f.library.setFileChooser(nullptr);
    }

private slots:
    // The file always gets the extension Import lists, and the preset in
    // it is named after the file.
    void exportNamesThePresetAfterTheFile_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("presetName");
        QTest::newRow("proposed name") << "Lead.trevaskopreset"
                                       << "Lead.trevaskopreset"
                                       << "Lead";
        QTest::newRow("typed without extension") << "Bass"
                                                 << "Bass.trevaskopreset"
                                                 << "Bass";
        // A dot inside the name is not taken as an extension. The whole text becomes the preset
        // name and the extension is appended.
        QTest::newRow("a dot of its own") << "Lead 1.5"
                                          << "Lead 1.5.trevaskopreset"
                                          << "Lead 1.5";
        // The extension check is case-sensitive. The upper-case spelling does not count as the
        // extension, so the real one is appended and the upper-case part stays in the preset name.
        QTest::newRow("capital extension") << "Pad.TREVASKOPRESET"
                                           << "Pad.TREVASKOPRESET.trevaskopreset"
                                           << "Pad.TREVASKOPRESET";
        // Only the final extension is stripped for the name; the same text earlier in the name is
        // kept.
        QTest::newRow("extension twice") << "a.trevaskopresetb.trevaskopreset"
                                         << "a.trevaskopresetb.trevaskopreset"
                                         << "a.trevaskopresetb";
    }
    void exportNamesThePresetAfterTheFile()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        QFETCH(QString, presetName);
        LibraryFixture f(standalone, LibraryFixture::smallLibrary(2));
        f.select(1);
        // Index -1 stores into the current preset, preset 1. This makes the library dirty before
        // the export, and the snapshot below includes the edit.
        f.library.slotStoreValue(QStringLiteral("value"), 42, -1);
        const QVariantMap workingBefore = f.working(1);
        FakeChooser chooser;
        chooser.answer = filePath(chosen);
        f.library.setFileChooser(&chooser);
        LogCapture log;
        f.library.slotExportPreset();
        // The first export starts in the user's home, whatever the working
        // folder, with the file's extension proposed.
        QCOMPARE(chooser.asked,
                 (QStringList{QStringLiteral("Save Preset"),
                              QDir(QDir::homePath()).filePath(QStringLiteral("P1.trevaskopreset")),
                              filter}));
        // One log line reports the name, with the extension stripped.
        QCOMPARE(log.countStartingWith(QStringLiteral("filename: ") + presetName), 1);

        // The file holds the working copy, edit included, with only preset_name replaced by the
        // file's base name.
        QVariantMap expected = workingBefore;
        expected[QStringLiteral("preset_name")] = presetName;
        QCOMPARE(LibraryFixture::readFile(filePath(written)).toMap(), expected);
        // When the extension was appended, nothing may be written at the bare name that was
        // chosen.
        if (written != chosen)
            QVERIFY(!QFile::exists(filePath(chosen)));
        // The library is untouched: name, edits and dirty state stay.
        QCOMPARE(f.working(1), workingBefore);
        // The saved copy is still the fixture's original preset, so the export did not count as a
        // save.
        QCOMPARE(f.saved(1), LibraryFixture::smallPreset(1));
        QVERIFY(f.isDirty());
    }

    // Export and Import start in the folder either used last, the user's
    // home before that or when that folder is gone.
    void exportAndImportStartInTheLastFolderUsed()
    {
        LibraryFixture f(standalone, LibraryFixture::smallLibrary(1));
        QTemporaryDir other;
        const QString home = QDir::homePath();
        FakeChooser chooser;
        f.library.setFileChooser(&chooser);
        // Each lambda returns the second thing the chooser was asked, the starting path. value(1)
        // gives an empty string if the dialog was never shown.
        const auto exportTo = [&](const QString &path) {
            f.select(0);
            chooser.asked.clear();
            chooser.answer = path;
            f.library.slotExportPreset();
            return chooser.asked.value(1);
        };
        const auto importFrom = [&](const QString &path) {
            chooser.asked.clear();
            chooser.answer = path;
            f.library.slotImportPreset();
            return chooser.asked.value(1);
        };
        // Trace of the calls below. The cancelled import records nothing, so the first export
        // still starts at home. That export into files makes the next import start there. The
        // import from files makes the cancelled export start there. The import from other makes
        // the following export start in other. Once other is removed, the import falls back to
        // home.
        QCOMPARE(importFrom(QString()), home);
        // Export proposes a folder plus a file name; import proposes only a folder.
        QCOMPARE(exportTo(filePath(QStringLiteral("One"))),
                 QDir(home).filePath(QStringLiteral("P0.trevaskopreset")));
        QCOMPARE(importFrom(filePath(QStringLiteral("One.trevaskopreset"))), files.path());
        QCOMPARE(exportTo(QString()), filePath(QStringLiteral("P0.trevaskopreset")));
        const QString elsewhere = other.filePath(QStringLiteral("Two.trevaskopreset"));
        QVERIFY(QFile::copy(filePath(QStringLiteral("One.trevaskopreset")), elsewhere));
        QCOMPARE(importFrom(elsewhere), files.path());
        QCOMPARE(exportTo(QString()), other.filePath(QStringLiteral("P0.trevaskopreset")));
        QVERIFY(other.remove());
        QCOMPARE(importFrom(QString()), home);
        f.library.setFileChooser(nullptr);
    }

    // What an export cut short left in a folder goes at the next export
    // there, whatever file it was of; nothing else of the folder does.
    void anInterruptedExportsCopyGoesAtTheNextExportThere()
    {
        LibraryFixture f(standalone, LibraryFixture::smallLibrary(1));
        // These names are a preset file's name, the write-copy marker and six characters. One
        // belongs to a file other than the one exported, and both are expected to be removed.
        const QStringList leftovers{QStringLiteral("Old.trevaskopreset.trevasko-save-QsFkWz"),
                                    QStringLiteral("Lead.trevaskopreset.trevasko-save-a1b2c3")};
        // Near misses that must survive: a different suffix, a base file without the preset
        // extension, and a marker followed by only five characters.
        const QStringList kept{QStringLiteral("Old.trevaskopreset.backup"),
                               QStringLiteral("notes.txt.trevasko-save-QsFkWz"),
                               QStringLiteral("Old.trevaskopreset.trevasko-save-QsFkW")};
        QTemporaryDir folder;
        for (const QString &name : leftovers + kept)
            LibraryFixture::writeText(folder.filePath(name), "{}");
        // ignoreMessage also fails the test if the warning never arrives, so each leftover must be
        // reported by name. The name is escaped because its dots are regex metacharacters.
        for (const QString &name : leftovers)
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QStringLiteral("^WARNING: removed .*%1, a copy "
                                                                   "left by a write of ")
                                                        .arg(QRegularExpression::escape(name))));
        FakeChooser chooser;
        chooser.answer = folder.filePath(QStringLiteral("Lead"));
        f.library.setFileChooser(&chooser);
        f.library.slotExportPreset();
        f.library.setFileChooser(nullptr);
        // Both lists are sorted so the comparison does not depend on listing order.
        QStringList left = QDir(folder.path()).entryList(QDir::Files);
        QStringList expected = kept + QStringList{QStringLiteral("Lead.trevaskopreset")};
        left.sort();
        expected.sort();
        QCOMPARE(left, expected);
    }

    // A path under folders that do not exist cannot be written; exactly one warning line is
    // expected.
    void failedExportIsReported()
    {
        LibraryFixture f(standalone, LibraryFixture::smallLibrary(1));
        LogCapture log;
        exportAs(f, QStringLiteral("no/such/folder/Lead.trevaskopreset"));
        QCOMPARE(log.countStartingWith(QStringLiteral("WARNING: ")), 1);
    }

    // A fixture without a library has no current preset, so export stops before asking for a file.
    // The chooser records nothing, its answer is never created, and one warning is logged.
    void exportWithoutCurrentPresetAsksNothing()
    {
        LibraryFixture f(standalone);
        FakeChooser chooser;
        chooser.answer = filePath(QStringLiteral("none.trevaskopreset"));
        f.library.setFileChooser(&chooser);
        LogCapture log;
        f.library.slotExportPreset();
        QCOMPARE(log.countStartingWith(QStringLiteral("WARNING: ")), 1);
        QVERIFY(chooser.asked.isEmpty());
        QVERIFY(!QFile::exists(chooser.answer));
    }

    void roundTripInOneMode_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("standalone") << standalone;
        QTest::newRow("hosted") << hosted;
    }
    void roundTripInOneMode()
    {
        QFETCH(QString, mode);
        // A factory preset plus a device value outside the port mapping and a gain, to show that
        // both pass through the round trip unchanged.
        QVariantMap preset = factoryPreset(mode, QStringLiteral("Mine"));
        preset[QStringLiteral("key3_modline2_device")] = QStringLiteral("Other Synth");
        preset[QStringLiteral("key3_modline2_gain")] = 0.5;
        LibraryFixture f(mode, libraryOf({preset}));
        exportAs(f, QStringLiteral("Theirs.trevaskopreset"));
        LogCapture log;
        QSignalSpy shown(&f.library, &PresetInterface::signalPresetMenu);
        importFrom(f, filePath(QStringLiteral("Theirs.trevaskopreset")));
        // Within one mode, the import reports no missing or extra entries.
        QCOMPARE(log.countStartingWith(QStringLiteral("From slotImportPreset")), 0);
        // The menu is rebuilt once, selecting index 1, the preset appended after Mine.
        QCOMPARE(shown.count(), 1);
        QCOMPARE(shown.at(0).at(0).toInt(), 1);
        QCOMPARE(f.library.currentPreset, 1);
        QCOMPARE(f.menuItems(), (QStringList{"Mine", "Theirs"}));

        QVariantMap expected = f.working(0);
        expected[QStringLiteral("preset_name")] = QStringLiteral("Theirs");
        // A hosted import rewrites each device equal to port1 to share, so the expectation is
        // adjusted the same way. Standalone keeps them.
        if (mode == hosted) {
            for (auto it = expected.begin(); it != expected.end(); ++it) {
                if (it.key().contains(QLatin1String("_device")) && it.value() == port1)
                    it.value() = share;
            }
        }
        const QVariantMap imported = f.working(1);
        QCOMPARE(imported.keys(), expected.keys());
        // Compared key by key with PresetValues::equal because values return from the file with
        // file types, such as integers read as unsigned. Plain map equality would reject those.
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QVERIFY2(PresetValues::equal(imported.value(it.key()), it.value()),
                     qPrintable(it.key()));
        QCOMPARE(imported.value(QStringLiteral("key3_modline2_device")).toString(),
                 QStringLiteral("Other Synth"));
        // The imported preset counts as saved and is in the library file at once.
        QCOMPARE(f.saved(1), imported);
        QVERIFY(!f.isDirty());
        QCOMPARE(f.filePreset(1).size(), imported.size());
    }

    void crossingModesCompletesTrimsAndConverts()
    {
        LibraryFixture f(standalone, libraryOf({factoryPreset(standalone, QStringLiteral("S"))}));
        exportAs(f, QStringLiteral("S.trevaskopreset"));

        f.switchMode(hosted);
        // Switching mode leaves an empty working library, so the import lands at index 0.
        QVERIFY(f.library.workingLibrary.isEmpty());
        LogCapture log;
        importFrom(f, filePath(QStringLiteral("S.trevaskopreset")));
        // A standalone preset lacks 231 of the hosted entries. Each is reported and filled, giving
        // 1410 + 231 = 1641 below.
        QCOMPARE(log.countStartingWith(QStringLiteral("From slotImportPreset - This was MISSING:")),
                 231);
        QCOMPARE(log.countStartingWith(QStringLiteral("From slotImportPreset - This was EXTRA:")),
                 0);
        QVariantMap inHosted = f.working(0);
        QCOMPARE(inHosted.size(), 1641);
        // All 60 port1 devices became share; the 6 expander devices count the same as before.
        QCOMPARE(countDevices(inHosted, share), 60);
        QCOMPARE(countDevices(inHosted, expander), 6);
        QCOMPARE(inHosted.value(QStringLiteral("7_key_counter_max")).toInt(), 127);
        QCOMPARE(inHosted.value(QStringLiteral("preset_name")).toString(), QStringLiteral("S"));

        exportAs(f, QStringLiteral("H.trevaskopreset"));
        f.switchMode(standalone);
        log.clear();
        importFrom(f, filePath(QStringLiteral("H.trevaskopreset")));
        // Going back, the same 231 entries are extra and trimmed, leaving 1641 - 231 = 1410, and
        // share maps back to port1.
        QCOMPARE(log.countStartingWith(QStringLiteral("From slotImportPreset - This was EXTRA:")),
                 231);
        QCOMPARE(log.countStartingWith(QStringLiteral("From slotImportPreset - This was MISSING:")),
                 0);
        const QVariantMap back = f.working(1);
        QCOMPARE(back.size(), 1410);
        QCOMPARE(countDevices(back, port1), 60);
        QCOMPARE(countDevices(back, expander), 6);
        QCOMPARE(back.value(QStringLiteral("preset_name")).toString(), QStringLiteral("H"));
    }

    void sparseFileBecomesTheFactoryPreset()
    {
        const QString path = filePath(QStringLiteral("sparse.trevaskopreset"));
        // Two entries the hosted factory preset has, plus one it lacks.
        LibraryFixture::writeText(
            path, R"({"preset_name": "X", "key1_modline1_device": "TRCOM Port 1", "junk": 1})");
        LibraryFixture f(hosted);
        LogCapture log;
        importFrom(f, path);
        // So 1641 - 2 = 1639 entries are reported missing and filled from the factory preset. junk
        // is reported extra once and does not survive into the preset.
        QCOMPARE(log.countStartingWith(QStringLiteral("From slotImportPreset - This was MISSING:")),
                 1641 - 2);
        QCOMPARE(log.countStartingWith(QStringLiteral("From slotImportPreset - This was EXTRA:")),
                 1);
        QVariantMap expected = factoryPreset(hosted, QStringLiteral("X"));
        // The expectation maps any value equal to port1 to share, as the hosted import does.
        for (auto it = expected.begin(); it != expected.end(); ++it) {
            if (it.value() == port1)
                it.value() = share;
        }
        QCOMPARE(f.working(0), expected);
        QCOMPARE(f.menuItems(), QStringList{QStringLiteral("X")});
    }

    void importKeepsOtherPresetsUnsavedEdits()
    {
        const QString path = filePath(QStringLiteral("p.trevaskopreset"));
        LibraryFixture::writeFile(path, factoryPreset(standalone, QStringLiteral("New")));
        LibraryFixture f(standalone, LibraryFixture::smallLibrary(3));
        // Explicit indexes edit presets 0 and 2 without recalling them.
        f.library.slotStoreValue(QStringLiteral("value"), 50, 0);
        f.library.slotStoreValue(QStringLiteral("value"), 52, 2);
        importFrom(f, path);
        // The import appends after the three presets and becomes the current one.
        QCOMPARE(f.library.currentPreset, 3);
        QCOMPARE(f.working(0).value(QStringLiteral("value")).toInt(), 50);
        QCOMPARE(f.working(2).value(QStringLiteral("value")).toInt(), 52);
        // The file written by the import holds the saved values, 0 and 2, not the unsaved edits,
        // while the working copies keep those edits.
        QCOMPARE(f.filePreset(0).value(QStringLiteral("value")).toInt(), 0);
        QCOMPARE(f.filePreset(2).value(QStringLiteral("value")).toInt(), 2);
        QCOMPARE(f.filePreset(3).value(QStringLiteral("preset_name")).toString(),
                 QStringLiteral("New"));
        // Preset 2 still differs from its saved copy, so selecting it shows it dirty.
        f.select(2);
        QVERIFY(f.isDirty());
    }

    void importRefusals_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("presets");
        QTest::addColumn<QString>("expected");
        // <cancel> and <missing> are markers that the test function turns into an empty path and
        // an absent file.
        QTest::newRow("cancelled")
            << standalone << QByteArray("<cancel>") << 1 << "nothing selected";
        QTest::newRow("missing file") << standalone << QByteArray("<missing>") << 1 << "WARNING: ";
        QTest::newRow("empty file") << standalone << QByteArray() << 1 << "WARNING: ";
        QTest::newRow("not JSON") << hosted << QByteArray("preset") << 1 << "WARNING: ";
        QTest::newRow("a list") << hosted << QByteArray(R"(["a"])") << 1 << "WARNING: ";
        // Mode names are case-sensitive, so this one matches neither known mode.
        QTest::newRow("unknown mode")
            << "Hosted" << QByteArray(R"({"preset_name":"A"})") << 1 << "WARNING: ";
        // Readable on its own, one level too deep inside a library.
        QTest::newRow("nested as deep as a preset file allows")
            << standalone
            << "{\"preset_name\":\"A\",\"preset_displayname\":" + QByteArray(1022, '[') + "1" +
                   QByteArray(1022, ']') + "}"
            << 1 << "WARNING: ";
        // The fixture starts with kMaxPresets presets, leaving no room for one more.
        QTest::newRow("library full") << standalone << QByteArray(R"({"preset_name":"A"})")
                                      << trevasko::kMaxPresets << "WARNING: ";
    }
    void importRefusals()
    {
        QFETCH(QString, mode);
        QFETCH(QByteArray, text);
        QFETCH(int, presets);
        QFETCH(QString, expected);
        QString path = filePath(QStringLiteral("in.trevaskopreset"));
        // Removed first because the folder outlives each row, and an earlier row's file would
        // otherwise be read.
        QFile::remove(path);
        if (text == "<cancel>")
            path.clear();
        else if (text != "<missing>")
            LibraryFixture::writeText(path, text);
        LibraryFixture f(mode, LibraryFixture::smallLibrary(presets));
        // Snapshot of the library file, used to show that a refused import writes nothing.
        const QVariantMap fileBefore = f.file();
        QSignalSpy added(&f.library, &PresetInterface::signalAddRemovePreset);
        LogCapture log;
        importFrom(f, path);
        // Exactly one line explains each refusal; a cancel is logged as nothing selected rather
        // than as a warning.
        QCOMPARE(log.countStartingWith(expected), 1);
        QCOMPARE(added.count(), 0);
        QCOMPARE(f.library.workingLibrary.size(), presets);
        QCOMPARE(f.file(), fileBefore);
    }
};

// Expands to a main that runs every private slot of the class as a test.
QTEST_MAIN(TestImportExport)
#include "tst_importexport.moc"
