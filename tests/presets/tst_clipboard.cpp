/*
 * Tests the clipboard handler against a preset library held on disk by LibraryFixture. It covers
 * copying one key's entries, pasting them onto another key under the new key number, and copying
 * whole presets and pasting them across the standalone and hosted modes. It also covers pasting a
 * preset as a new one, and the refusals that only log a warning. Each test builds the fixture
 * first, then a CopyPasteHandler bound to its library, and gives the handler its mode separately
 * before copying. Results are read from the library's working and saved maps, from the file and
 * from the signals emitted.
 */
#include "LibraryFixture.h"

#include "presets/CopyPasteHandler.h"

#include <QSignalSpy>
#include <QTest>

namespace {
// The mode texts are matched exactly: the refusals test shows that "Standalone" with a capital
// letter fits no mode.
const QString hosted = QStringLiteral("hosted");
const QString standalone = QStringLiteral("standalone");

// A factory preset in which every entry of key k holds a value naming k, so
// pasted entries show where they came from.
QVariantMap markedPreset(const QString &mode, const QString &name)
{
    QVariantMap preset = factoryPreset(mode, name);
    // Keys run 1 to 10, so key 7 gets the name "K7", the source "S7" and the gain 0.7. These
    // differ from the factory values, so a pasted value can be traced back to its key.
    for (int key = 1; key <= 10; ++key) {
        preset[QStringLiteral("%1_key_name").arg(key)] = QStringLiteral("K%1").arg(key);
        preset[QStringLiteral("key%1_modline2_source").arg(key)] = QStringLiteral("S%1").arg(key);
        preset[QStringLiteral("key%1_modline6_gain").arg(key)] = key / 10.0;
    }
    return preset;
}

// Key entries are named in two styles, "<k>_key_..." and "key<k>_...". The trailing underscore
// keeps key 1 apart from key 10: "10_key_name" does not start with "1_key_", and "key10_x" does
// not start with "key1_".
bool belongsToKey(const QString &name, int key)
{
    return name.startsWith(QStringLiteral("%1_key_").arg(key)) ||
           name.startsWith(QStringLiteral("key%1_").arg(key));
}
} // namespace

class TestClipboard : public QObject
{
    Q_OBJECT

private slots:
    // The key index is 0-based, so rows 0 and 9 test keys 1 and 10, the two ends. The entry counts
    // of one key are 150 in hosted mode and 129 in standalone mode.
    void copyKeySelectsExactlyOneKey_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("keyIndex");
        QTest::addColumn<int>("entries");
        QTest::newRow("hosted key 1") << hosted << 0 << 150;
        QTest::newRow("hosted key 10") << hosted << 9 << 150;
        QTest::newRow("standalone key 1") << standalone << 0 << 129;
        QTest::newRow("standalone key 10") << standalone << 9 << 129;
    }
    void copyKeySelectsExactlyOneKey()
    {
        QFETCH(QString, mode);
        QFETCH(int, keyIndex);
        QFETCH(int, entries);
        LibraryFixture f(mode, libraryOf({factoryPreset(mode, QStringLiteral("A"))}));
        CopyPasteHandler clipboard(&f.library);
        clipboard.slotSetMode(mode);
        clipboard.slotSetCurrentKey(keyIndex);
        // The spy is created after the setup, so it counts only what the copy emits.
        QSignalSpy availability(&clipboard, &CopyPasteHandler::signalUpdatePasteAvailability);
        clipboard.slotCopyKey();
        QCOMPARE(availability.count(), 1);
        // The size check, together with the loop below showing that every copied name belongs to
        // the key, proves that the clipboard holds exactly that key's entries.
        QCOMPARE(clipboard.getKeyClipboard().size(), entries);
        const auto names = clipboard.getKeyClipboard().keys();
        for (const QString &name : names)
            QVERIFY2(belongsToKey(name, keyIndex + 1), qPrintable(name));
    }

    // The rows give 1-based key numbers. "4 onto 4" pastes a key onto itself, which changes no
    // value.
    void pasteKeyRewritesKeyNumbers_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::newRow("1 onto 10") << 1 << 10;
        QTest::newRow("10 onto 1") << 10 << 1;
        QTest::newRow("10 onto 3") << 10 << 3;
        QTest::newRow("4 onto 4") << 4 << 4;
    }
    void pasteKeyRewritesKeyNumbers()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        LibraryFixture f(hosted, libraryOf({markedPreset(hosted, QStringLiteral("A"))}));
        // This snapshot, taken before any paste, is the reference both for the untouched entries
        // and for the saved map.
        const QVariantMap before = f.working(0);
        CopyPasteHandler clipboard(&f.library);
        clipboard.slotSetMode(hosted);
        clipboard.slotSetCurrentKey(from - 1);
        clipboard.slotCopyKey();
        clipboard.slotSetCurrentKey(to - 1);
        // The paste must ask for exactly one recall of the edited preset.
        QSignalSpy recalled(&f.library, &PresetInterface::signalRecallPreset);
        clipboard.slotPasteKey();
        QCOMPARE(recalled.count(), 1);

        const QVariantMap after = f.working(0);
        // The size is unchanged, so the paste only rewrites entries of the target key and adds
        // none.
        QCOMPARE(after.size(), before.size());
        QCOMPARE(after.value(QStringLiteral("%1_key_name").arg(to)).toString(),
                 QStringLiteral("K%1").arg(from));
        QCOMPARE(after.value(QStringLiteral("key%1_modline2_source").arg(to)).toString(),
                 QStringLiteral("S%1").arg(from));
        QCOMPARE(after.value(QStringLiteral("key%1_modline6_gain").arg(to)).toDouble(),
                 from / 10.0);
        // Nothing outside the target key changed.
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            if (!belongsToKey(it.key(), to))
                QCOMPARE(after.value(it.key()), it.value());
        }
        // The saved map still equals the pre-paste state, so a key paste is only a working edit.
        QCOMPARE(f.saved(0), before);
        // Dirty is true only when a value differs. Pasting key 4 onto itself leaves every value
        // equal, so the preset stays clean.
        QCOMPARE(f.isDirty(), from != to);
        // The clipboard still holds the source key's names after the paste, which lets one copy be
        // pasted again and again, as the next test does.
        QVERIFY(clipboard.getKeyClipboard().contains(QStringLiteral("%1_key_name").arg(from)));
    }

    void oneCopyPastesOntoManyKeys()
    {
        LibraryFixture f(standalone, libraryOf({markedPreset(standalone, QStringLiteral("A"))}));
        CopyPasteHandler clipboard(&f.library);
        clipboard.slotSetMode(standalone);
        // Index 6 is key 7. The check below also includes key 7 itself, so the source key keeps
        // its own values.
        clipboard.slotSetCurrentKey(6);
        clipboard.slotCopyKey();
        for (int key : {2, 3, 4}) {
            clipboard.slotSetCurrentKey(key - 1);
            clipboard.slotPasteKey();
        }
        for (int key : {2, 3, 4, 7})
            QCOMPARE(
                f.working(0).value(QStringLiteral("key%1_modline2_source").arg(key)).toString(),
                QStringLiteral("S7"));
    }

    void pasteKeySkipsNamesThePresetLacks()
    {
        QVariantMap target = LibraryFixture::smallPreset(0);
        target[QStringLiteral("key2_modline1_cc")] = 1;
        target[QStringLiteral("key5_modline1_cc")] = 2;
        QVariantMap source = target;
        source[QStringLiteral("key2_modline1_cc")] = 11;
        source[QStringLiteral("key2_modline1_note")] = 12;
        // Preset 0 is the source, and the fixture selects it on construction. Preset 1 is the
        // target, which has the cc entries for keys 2 and 5 but no note entry.
        LibraryFixture f(standalone, libraryOf({source, target}));
        CopyPasteHandler clipboard(&f.library);
        clipboard.slotSetMode(standalone);
        clipboard.slotSetCurrentKey(1);
        clipboard.slotCopyKey();
        // The two entries are key2_modline1_cc and key2_modline1_note. The preset_name, value and
        // text entries of the small preset belong to no key.
        QCOMPARE(clipboard.getKeyClipboard().size(), 2);
        // Preset 1 lacks key2_modline1_note, so that entry is not pasted even
        // though key5_modline1_note would be its target.
        f.select(1);
        clipboard.slotSetCurrentKey(4);
        clipboard.slotPasteKey();
        QCOMPARE(f.working(1).value(QStringLiteral("key5_modline1_cc")).toInt(), 11);
        QVERIFY(!f.working(1).contains(QStringLiteral("key5_modline1_note")));
    }

    void presetsCrossModesKeysDoNot()
    {
        QVariantMap standalonePreset = markedPreset(standalone, QStringLiteral("S"));
        standalonePreset[QStringLiteral("key2_modline1_device")] = QStringLiteral("Other");
        LibraryFixture f(standalone, libraryOf({standalonePreset}));
        // This writes a hosted library beside the standalone one, so after the mode switch there
        // is a preset 0 to select and paste onto.
        LibraryFixture::writeFile(
            f.contents.path() + QStringLiteral("/Resources/presets/hosted_trevaskoadvanced.json"),
            libraryOf({factoryPreset(hosted, QStringLiteral("H"))}));
        CopyPasteHandler clipboard(&f.library);
        clipboard.slotSetMode(standalone);
        clipboard.slotSetCurrentKey(0);
        clipboard.slotCopyKey();
        // Both clipboards are filled in standalone mode, so the mode change can be seen to treat
        // them differently.
        clipboard.slotCopyPreset();

        f.switchMode(hosted);
        clipboard.slotSetMode(hosted);
        // The mode change empties the key clipboard. The preset clipboard stays exactly the
        // standalone preset until a paste fits it to the new mode.
        QVERIFY(clipboard.getKeyClipboard().isEmpty());
        QCOMPARE(clipboard.getPresetClipboard(), standalonePreset);
        f.select(0);
        clipboard.slotPastePreset();
        const QVariantMap pasted = f.working(0);
        // 1641 is the size of the hosted factory preset. The pasted preset gains every hosted-only
        // entry: the counter wrap of key 3 comes from the factory values, while the marked name K3
        // and the preset name S are kept. Key 1's port 1 device becomes the hosted device text,
        // key 2's "Other" stays as it was, and the nav device is unchanged.
        QCOMPARE(pasted.size(), 1641);
        QCOMPARE(pasted.value(QStringLiteral("key1_modline1_device")).toString(),
                 QStringLiteral("Trevasko Share"));
        QCOMPARE(pasted.value(QStringLiteral("key2_modline1_device")).toString(),
                 QStringLiteral("Other"));
        QCOMPARE(pasted.value(QStringLiteral("nav_modline1_device")).toString(),
                 QStringLiteral("Trevasko Expander"));
        QCOMPARE(pasted.value(QStringLiteral("3_key_counter_wrap")).toInt(), 1);
        QCOMPARE(pasted.value(QStringLiteral("3_key_name")).toString(), QStringLiteral("K3"));
        QCOMPARE(pasted.value(QStringLiteral("preset_name")).toString(), QStringLiteral("S"));
        // After the paste, the clipboard holds the fitted hosted version rather than the
        // standalone original.
        QCOMPARE(clipboard.getPresetClipboard(), pasted);

        // And back: the hosted-only entries go, the virtual source becomes
        // port 1 again.
        clipboard.slotCopyPreset();
        f.switchMode(standalone);
        clipboard.slotSetMode(standalone);
        f.select(0);
        // Renaming the current preset first shows that the paste replaces the whole working
        // preset, and does not merge into it.
        f.library.slotStoreValue(QStringLiteral("preset_name"), QStringLiteral("changed"), -1);
        clipboard.slotPastePreset();
        // The round trip gives back the original exactly: the hosted-only entries are dropped, the
        // device is mapped back, and key 2's "Other" survives both moves.
        QCOMPARE(f.working(0), standalonePreset);
    }

    // Preset A is factory and preset B is marked. B is copied and pasted onto A.
    void pastePresetIsAnUnsavedEdit()
    {
        LibraryFixture f(standalone, libraryOf({factoryPreset(standalone, QStringLiteral("A")),
                                                markedPreset(standalone, QStringLiteral("B"))}));
        const QVariantMap fileBefore = f.file();
        CopyPasteHandler clipboard(&f.library);
        clipboard.slotSetMode(standalone);
        f.select(1);
        clipboard.slotCopyPreset();
        f.select(0);
        QSignalSpy added(&clipboard, &CopyPasteHandler::signalAddRemovePreset);
        QSignalSpy dirty(&f.library, &PresetInterface::signalPresetDirty);
        clipboard.slotPastePreset();
        QCOMPARE(added.count(), 0);
        QVERIFY(!dirty.isEmpty());
        QCOMPARE(dirty.last().at(0).toBool(), true);
        // Working preset 0 becomes equal to preset 1 in full, including its preset name, while the
        // file stays as it was.
        QCOMPARE(f.working(0), f.working(1));
        QCOMPARE(f.file(), fileBefore);
        // A second paste finds the clipboard already fitted.
        const QVariantMap clip = clipboard.getPresetClipboard();
        clipboard.slotPastePreset();
        QCOMPARE(clipboard.getPresetClipboard(), clip);
        // The revert brings back the saved preset, named "A", and it clears the dirty state.
        f.library.slotRevertPreset();
        QCOMPARE(f.working(0).value(QStringLiteral("preset_name")).toString(), QStringLiteral("A"));
        QVERIFY(!f.isDirty());
    }

    void pasteToNewAppendsAndSelects_data()
    {
        QTest::addColumn<bool>("emptyLibrary");
        QTest::newRow("after three presets") << false;
        QTest::newRow("into an empty library") << true;
    }
    // The copied preset "M" sits after zero or three small presets. When the library is empty the
    // copy is deleted before the paste, so the new preset must become number 0. Otherwise presets
    // 0 and 2 get unsaved edits, and the new preset must become number 4.
    void pasteToNewAppendsAndSelects()
    {
        QFETCH(bool, emptyLibrary);
        QVariantMap content = LibraryFixture::smallLibrary(emptyLibrary ? 0 : 3);
        const int copiedNumber = int(content.size());
        content.insert(LibraryFixture::presetString(copiedNumber),
                       markedPreset(standalone, QStringLiteral("M")));
        LibraryFixture f(standalone, content);
        CopyPasteHandler clipboard(&f.library);
        clipboard.slotSetMode(standalone);
        // These connections wire the clipboard's signals the way the fixture wires the library's
        // own: a refill of the menu, then a selection.
        QObject::connect(&clipboard, &CopyPasteHandler::signalAddRemovePreset, &f.library,
                         [&f] { f.library.slotPopulatePresetMenu(); });
        QObject::connect(&clipboard, &CopyPasteHandler::signalPresetMenu, &f.library,
                         [&f](int n) { f.select(n); });
        f.select(copiedNumber);
        clipboard.slotCopyPreset();
        const QVariantMap copied = clipboard.getPresetClipboard();
        if (emptyLibrary) {
            f.library.slotDeletePreset();
            QVERIFY(f.library.workingLibrary.isEmpty());
        } else {
            // The edited values 70 and 72 differ from the file's values 0 and 2, which makes the
            // later checks able to tell whether the edits were saved.
            f.library.slotStoreValue(QStringLiteral("value"), 70, 0);
            f.library.slotStoreValue(QStringLiteral("value"), 72, 2);
        }
        const int expectedNumber = emptyLibrary ? 0 : 4;
        QSignalSpy shown(&clipboard, &CopyPasteHandler::signalPresetMenu);
        clipboard.slotPasteNewPreset();

        QCOMPARE(shown.count(), 1);
        QCOMPARE(shown.at(0).at(0).toInt(), expectedNumber);
        QCOMPARE(f.library.currentPreset, expectedNumber);
        QCOMPARE(f.menuItems().size(), expectedNumber + 1);
        QCOMPARE(f.menuItems().last(), QStringLiteral("M"));
        QCOMPARE(f.working(expectedNumber), copied);
        QCOMPARE(f.saved(expectedNumber), copied);
        // The file grows by one preset, so the new preset is written out and is clean. The checks
        // below show that the edits of the other presets stay in the working map only.
        QCOMPARE(f.file().size(), expectedNumber + 1);
        QVERIFY(!f.isDirty());
        if (!emptyLibrary) {
            // Other presets keep their edits, unsaved and out of the file.
            QCOMPARE(f.working(2).value(QStringLiteral("value")).toInt(), 72);
            QCOMPARE(f.filePreset(2).value(QStringLiteral("value")).toInt(), 2);
            QCOMPARE(f.filePreset(0).value(QStringLiteral("value")).toInt(), 0);
            f.select(0);
            // Preset 0 still carries the unsaved value 70, so selecting it reports dirty.
            QVERIFY(f.isDirty());
        }
    }

    void refusals()
    {
        LibraryFixture f(standalone, LibraryFixture::smallLibrary(2));
        CopyPasteHandler clipboard(&f.library);
        clipboard.slotSetMode(standalone);
        clipboard.slotSetCurrentKey(0);
        // The small presets have no key entries, so this stored cc value is what gives key 1
        // something to copy.
        f.library.slotStoreValue(QStringLiteral("key1_modline1_cc"), 5, -1);
        clipboard.slotCopyKey();
        clipboard.slotCopyPreset();
        const QVariantMap clip = clipboard.getPresetClipboard();
        // The capture starts after the copies, so only the warnings from the refused pastes are
        // counted.
        LogCapture log;

        // No current preset: nothing is made up under its number.
        f.library.currentPreset = 5;
        clipboard.slotPastePreset();
        clipboard.slotPasteKey();
        QCOMPARE(log.countStartingWith(QStringLiteral("WARNING: ")), 2);
        QCOMPARE(f.library.workingLibrary.size(), 2);

        // An unknown mode text fits nothing.
        f.library.currentPreset = 0;
        // The library keeps its valid mode. Only the handler gets the miscased text, and both
        // pastes then refuse with a warning each, which brings the count to 4.
        clipboard.slotSetMode(QStringLiteral("Standalone"));
        clipboard.slotPastePreset();
        clipboard.slotPasteNewPreset();
        QCOMPARE(log.countStartingWith(QStringLiteral("WARNING: ")), 4);
        QCOMPARE(clipboard.getPresetClipboard(), clip);
        QCOMPARE(f.library.workingLibrary.size(), 2);
        QCOMPARE(f.file().size(), 2);
    }

    void pasteToNewIsRefusedAtTheLimit()
    {
        // A library already holding kMaxPresets presets has no room. The copy takes preset 0,
        // which the fixture selected.
        LibraryFixture f(standalone, LibraryFixture::smallLibrary(trevasko::kMaxPresets));
        CopyPasteHandler clipboard(&f.library);
        clipboard.slotSetMode(standalone);
        clipboard.slotCopyPreset();
        QSignalSpy added(&clipboard, &CopyPasteHandler::signalAddRemovePreset);
        LogCapture log;
        clipboard.slotPasteNewPreset();
        QCOMPARE(log.countStartingWith(QStringLiteral("WARNING: ")), 1);
        QCOMPARE(added.count(), 0);
        // The refused paste emits no add signal and leaves the preset count where it was.
        QCOMPARE(f.library.workingLibrary.size(), trevasko::kMaxPresets);
    }

    void selectingAKeyReportsItsIndex()
    {
        LibraryFixture f(standalone);
        CopyPasteHandler clipboard(&f.library);
        LogCapture log;
        // The index is logged just as it was given, 0-based, with no mode set and no copy made.
        // The log check also requires that this is the only line.
        clipboard.slotSetCurrentKey(9);
        QCOMPARE(log.lines(),
                 QStringList{QStringLiteral("from copy paste handler - current key number is: 9")});
    }
};

QTEST_MAIN(TestClipboard)
#include "tst_clipboard.moc"
