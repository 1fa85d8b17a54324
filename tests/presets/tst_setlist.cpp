/*
 * Tests a sixteen-slot setlist window, where each slot pairs a preset menu with an enable box and
 * the whole setlist is kept in a JSON file chosen by mode. Before each test, init points the
 * resource paths at a temporary contents folder and empties its presets directory. Each test
 * builds a Setlist and drives it with applyMode, which calls the mode, path, read and refill slots
 * in the order the main window uses. Written files are compared byte for byte against fileFor's
 * text. The tests also check the window's resource images and how stepping through filled slots
 * emits recalls.
 */
#include "FileSizeLimit.h"

#include "core/ResourcePaths.h"
#include "presets/Setlist.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

namespace {
// The text an empty slot shows in its menu and writes to the file; fileFor puts it in every slot
// the given list doesn't reach.
const QString empty = QStringLiteral("[EMPTY]");
}

class TestSetlist : public QObject
{
    Q_OBJECT

private:
    // One temporary folder serves the whole test object; init clears only its presets directory,
    // so no file carries over from one test to the next.
    QTemporaryDir contents;
    QString presetsDir;

    // Both paths build on presetsDir, which ends in a slash and is set only by init.
    QString standalonePath() const { return presetsDir + QStringLiteral("setlist.json"); }
    QString hostedPath() const { return presetsDir + QStringLiteral("hosted_setlist.json"); }

    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        // A file that can't be opened reads as "<missing>", so comparing it with expected content
        // fails instead of matching an empty array.
        if (!file.open(QIODevice::ReadOnly))
            return QByteArray("<missing>");
        return file.readAll();
    }
    static void writeFile(const QString &path, const QByteArray &text)
    {
        QFile file(path);
        // QVERIFY here returns only from this helper; the failure is still recorded, but the
        // calling test goes on.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    // The file the setlist writes for the given slot texts (slot order).
    static QByteArray fileFor(const QStringList &slotTexts)
    {
        // Keys are sorted as text, giving "0", "1", "10" to "15", then "2" to "9"; the
        // byte-for-byte comparisons expect the members in that order.
        QStringList keys;
        for (int i = 0; i < 16; ++i)
            keys.append(QString::number(i));
        keys.sort();
        QStringList members;
        for (const QString &key : keys)
            members.append(
                QStringLiteral("\"%1\" : \"%2\"").arg(key, slotTexts.value(key.toInt(), empty)));
        // The exact spacing matters, since files are compared byte for byte: "{ " then members as
        // "\"0\" : \"A\"" joined by ", " and closed with " }".
        return ("{ " + members.join(QStringLiteral(", ")) + " }").toUtf8();
    }

    static QComboBox *menuOf(Setlist &setlist, int row)
    {
        // Rows are found by object name and numbered 1 to 16, while slots elsewhere are 0-based,
        // so callers pass slot + 1; findChild gives null for a name that isn't there.
        return setlist.setlistWindowWidget()->findChild<QComboBox *>(
            QStringLiteral("setlistmenu%1").arg(row));
    }
    static QCheckBox *boxOf(Setlist &setlist, int row)
    {
        return setlist.setlistWindowWidget()->findChild<QCheckBox *>(
            QStringLiteral("enable%1").arg(row));
    }

    // The main window's mode sequence: mode, path, read, refill, reselect.
    static void applyMode(Setlist &setlist, const QStringList &presetNames, const QString &mode)
    {
        // Mode before path, because slotUpdateJSONPath picks the file from the mode; read before
        // refill, so the refill can reselect the names that were read.
        setlist.slotSetMode(mode);
        setlist.slotUpdateJSONPath();
        setlist.slotReadSetlist();
        setlist.slotPopulateSetlistMenus(presetNames);
        setlist.slotRefreshSetlistMenus(presetNames);
    }

    // Fills the given slots (0-based) with the preset named like the slot.
    static void fillSlots(Setlist &setlist, const QList<int> &filled,
                          const QStringList &presetNames)
    {
        // Index 0 of each menu is the empty marker, so a name's menu index is its list index plus
        // 1; a name not in the list gives -1 + 1 = 0, the empty slot.
        for (int slot : filled)
            menuOf(setlist, slot + 1)
                ->setCurrentIndex(presetNames.indexOf(QStringLiteral("P%1").arg(slot)) + 1);
    }

    static void press(QWidget *box, QEvent::Type type = QEvent::MouseButtonPress)
    {
        // Sent synchronously with sendEvent, so the box's state can be checked on the very next
        // line; the global position is mapped from the local point (5, 5).
        QMouseEvent event(type, QPointF(5, 5), box->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(box, &event);
    }

    // Names P0 to P15 let fillSlots put "Pi" into slot i, and in each menu that name sits at index
    // i + 1.
    static QStringList slotNames()
    {
        QStringList names;
        for (int i = 0; i < 16; ++i)
            names.append(QStringLiteral("P%1").arg(i));
        return names;
    }

private slots:
    // Runs before every test function; removeRecursively then mkpath leaves an empty presets
    // directory, and the override makes the setlist look for its file there.
    void init()
    {
        QVERIFY(contents.isValid());
        presetsDir = contents.path() + QStringLiteral("/Resources/presets/");
        QDir(presetsDir).removeRecursively();
        QVERIFY(QDir().mkpath(presetsDir));
        ResourcePaths::setContentsDirOverride(contents.path());
    }

    // Checks the window before any mode or names are set: placeholder menu items, fixed sizes and
    // flags, all boxes unchecked.
    void formRightAfterConstruction()
    {
        QWidget owner;
        Setlist setlist(&owner);
        QWidget *window = setlist.setlistWindowWidget();
        QCOMPARE(window->objectName(), QStringLiteral("setlistForm"));
        QCOMPARE(window->windowTitle(), QStringLiteral("Setlist"));
        QCOMPARE(window->size(), QSize(244, 448));
        QCOMPARE(window->minimumSize(), QSize(200, 445));
        QCOMPARE(window->maximumSize(), QSize(500, 500));
        QVERIFY(window->windowFlags().testFlag(Qt::Tool));
        QVERIFY(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(!window->isVisible());
        QVERIFY(setlist.isHidden());
        for (int row = 1; row <= 16; ++row) {
            QComboBox *menu = menuOf(setlist, row);
            QCheckBox *box = boxOf(setlist, row);
            QVERIFY(menu && box);
            QCOMPARE(menu->count(), 11);
            QCOMPARE(menu->currentText(), QStringLiteral("PRESET_NAME_HERE"));
            QCOMPARE(menu->itemText(10), QStringLiteral("10"));
            QVERIFY(!box->isChecked());
            // Each row sits 25 pixels below the one before; for row 3 the box is at y 90 and the
            // menu at y 88.
            QCOMPARE(box->geometry(), QRect(10, 40 + 25 * (row - 1), 22, 22));
            QCOMPARE(menu->geometry(), QRect(37, 38 + 25 * (row - 1), 195, 22));
            // Each row's badges carry its own number, in both states.
            QVERIFY(box->styleSheet().contains(
                QStringLiteral(":/resources/setlistWindow_enable%1_on.png").arg(row)));
            QVERIFY(box->styleSheet().contains(
                QStringLiteral(":/resources/setlistWindow_enable%1_off.png").arg(row)));
        }
        // Construction compiled nothing, so nothing was written anywhere.
        QVERIFY(!QFile::exists(standalonePath()));
        // Showing the setlist shows its separate tool window; the Setlist widget itself stays
        // hidden.
        setlist.slotShowSetlist();
        QVERIFY(window->isVisible());
        QVERIFY(setlist.isHidden());
    }

    // The style sheets name ":/resources/<alias>"; every alias must be in the
    // resource file, drawn at the size the window shows unscaled, and at twice
    // its pixels ("<alias>@2x.png") for a screen scaled by 2.
    void imagesAreInTheResourceFile()
    {
        // The qrc path comes from the SETLIST_RESOURCE_FILE macro; the test reads the XML
        // directly, not the compiled resources.
        QFile qrc(QStringLiteral(SETLIST_RESOURCE_FILE));
        QVERIFY(qrc.open(QIODevice::ReadOnly));
        QMap<QString, QString> files;
        QXmlStreamReader xml(&qrc);
        QString prefix;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("qresource"))
                prefix = xml.attributes().value(QLatin1String("prefix")).toString();
            // Each file element is keyed by ":" + the enclosing qresource prefix + "/" + its
            // alias, the form the style sheets use; the value is the file path relative to the
            // qrc.
            if (xml.isStartElement() && xml.name() == QLatin1String("file")) {
                const QString alias = xml.attributes().value(QLatin1String("alias")).toString();
                files.insert(QStringLiteral(":") + prefix + QLatin1Char('/') + alias,
                             xml.readElementText());
            }
        }
        // 16 rows times 2 states times 2 scales gives 64, plus the arrow image at 2 scales gives
        // 66.
        QCOMPARE(files.size(), 66);
        QMap<QString, QSize> expected;
        for (int row = 1; row <= 16; ++row) {
            const int height = (row == 3 || row == 10) ? 18 : 19;
            expected.insert(QStringLiteral(":/resources/setlistWindow_enable%1_on.png").arg(row),
                            QSize(18, height));
            expected.insert(QStringLiteral(":/resources/setlistWindow_enable%1_off.png").arg(row),
                            QSize(19, height));
        }
        expected.insert(QStringLiteral(":/resources/setlist_combobox_menu_arrows.png"),
                        QSize(6, 12));
        // keys() returns a copy taken before the loop, so inserting the @2x entries doesn't
        // disturb the iteration.
        for (const QString &plain : expected.keys()) {
            QString doubled = plain;
            doubled.insert(doubled.size() - 4, QStringLiteral("@2x"));
            expected.insert(doubled, expected.value(plain) * 2);
        }
        // Both maps keep their keys sorted, so equal key lists mean the resource file holds
        // exactly these aliases and nothing more.
        QCOMPARE(files.keys(), expected.keys());
        const QDir qrcDir = QFileInfo(qrc).dir();
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            // File paths in a qrc are relative to its own directory, so they are resolved from
            // there.
            const QImage image(qrcDir.filePath(files.value(it.key())));
            QVERIFY2(!image.isNull(), qPrintable(it.key()));
            QCOMPARE(image.size(), it.value());
        }
    }

    void filePathFollowsMode_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("file");
        QTest::newRow("hosted") << "hosted"
                                << "hosted_setlist.json";
        QTest::newRow("standalone") << "standalone"
                                    << "setlist.json";
        QTest::newRow("none yet") << ""
                                  << "setlist.json";
        QTest::newRow("other text") << "Hosted"
                                    << "setlist.json";
    }
    void filePathFollowsMode()
    {
        QFETCH(QString, mode);
        QFETCH(QString, file);
        Setlist setlist;
        setlist.slotSetMode(mode);
        // The path stays empty until slotUpdateJSONPath is called; only the exact text "hosted"
        // selects the hosted file, so "Hosted" and an empty mode both give setlist.json.
        QVERIFY(setlist.path().isEmpty());
        setlist.slotUpdateJSONPath();
        QCOMPARE(setlist.path(), presetsDir + file);
    }

    // With no setlist file present, reading writes sixteen empty slots to the mode's file only;
    // each menu holds the marker plus the two names, hence 3 items.
    void firstStartWritesSixteenEmptySlots()
    {
        Setlist setlist;
        QStringList presetNames = {QStringLiteral("A"), QStringLiteral("B")};
        applyMode(setlist, presetNames, QStringLiteral("standalone"));
        QCOMPARE(readFile(standalonePath()), fileFor({}));
        QVERIFY(!QFile::exists(hostedPath()));
        for (int row = 1; row <= 16; ++row) {
            QCOMPARE(menuOf(setlist, row)->count(), 3);
            QCOMPARE(menuOf(setlist, row)->currentText(), empty);
            QVERIFY(!boxOf(setlist, row)->isChecked());
        }
        QVERIFY(setlist.getSetlistMap().isEmpty());
    }

    void fileIsReselectedByName_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("expectedSlots");
        QTest::newRow("only slot 0")
            << QByteArray(R"({"0": "B"})") << QStringList{QStringLiteral("B")};
        // Only as many slots as the map has entries are looked at, by key.
        QTest::newRow("only slot 5") << QByteArray(R"({"5": "B"})") << QStringList{};
        // Keys "16" and "x" are never read: the expected slots stop at 15, and the rewrite drops
        // them.
        QTest::newRow("more than 16 members")
            << QByteArray(R"({"0":"A","1":"B","2":"A","3":"A","4":"A","5":"A","6":"A","7":"A",)"
                          R"("8":"A","9":"A","10":"A","11":"A","12":"A","13":"A","14":"A",)"
                          R"("15":"B","16":"B","x":"A"})")
            << QStringList{"A", "B", "A", "A", "A", "A", "A", "A",
                           "A", "A", "A", "A", "A", "A", "A", "B"};
        // An unknown name and a non-string value both leave their slot empty, while "A" under key
        // "2" is still read, since the map has three entries.
        QTest::newRow("unknown name and odd values")
            << QByteArray(R"({"0": "Gone", "1": ["B"], "2": "A"})")
            << QStringList{empty, empty, QStringLiteral("A")};
    }
    void fileIsReselectedByName()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, expectedSlots);
        writeFile(standalonePath(), file);
        Setlist setlist;
        QStringList presetNames = {QStringLiteral("A"), QStringLiteral("B")};
        applyMode(setlist, presetNames, QStringLiteral("standalone"));
        for (int slot = 0; slot < 16; ++slot) {
            const QString expected = expectedSlots.value(slot, empty);
            QCOMPARE(menuOf(setlist, slot + 1)->currentText(), expected);
            QCOMPARE(boxOf(setlist, slot + 1)->isChecked(), expected != empty);
        }
        // After reading, the setlist rewrites its file from the menus, so dropped entries
        // disappear from it.
        QCOMPARE(readFile(standalonePath()), fileFor(expectedSlots));
    }

    void duplicateNamesSelectTheFirstPreset()
    {
        writeFile(standalonePath(), R"({"0": "Twin"})");
        Setlist setlist;
        QStringList presetNames = {QStringLiteral("X"), QStringLiteral("Twin"),
                                   QStringLiteral("Twin")};
        applyMode(setlist, presetNames, QStringLiteral("standalone"));
        // Index 2 is the first "Twin" (list index 1 plus the marker), not the second.
        QCOMPARE(menuOf(setlist, 1)->currentIndex(), 2);
    }

    void unreadableFileIsKeptAside()
    {
        const QByteArray broken = "{\"0\": \"A\", oops";
        writeFile(hostedPath(), broken);
        Setlist setlist;
        QStringList presetNames = {QStringLiteral("A")};
        // ignoreMessage both expects the warning and keeps it out of the log; the test fails if
        // the warning never comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^WARNING: ")));
        applyMode(setlist, presetNames, QStringLiteral("hosted"));
        // The unparseable text is kept as a ".unreadable" copy before a fresh empty setlist
        // replaces it.
        QCOMPARE(readFile(hostedPath() + QStringLiteral(".unreadable")), broken);
        QCOMPARE(readFile(hostedPath()), fileFor({}));
    }

    void unreadableFileThatCannotBeCopiedIsNotWrittenOver()
    {
        // 64 KiB of '[' makes the text unparseable and larger than the 32 KiB limit set below.
        const QByteArray broken = "{ \"0\" : \"A\", " + QByteArray(64 * 1024, '[');
        writeFile(standalonePath(), broken);
        Setlist setlist;
        QStringList presetNames = {QStringLiteral("A")};
        {
            // No room for a copy of it, room enough for a setlist.
            FileSizeLimit limit(32 * 1024);
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QStringLiteral("^WARNING: .*copied aside")));
            QTest::ignoreMessage(
                QtWarningMsg, QRegularExpression(QStringLiteral("^WARNING: .*not written over")));
            applyMode(setlist, presetNames, QStringLiteral("standalone"));
            // A menu choice would normally rewrite the file; here that rewrite must be held back
            // too, leaving the broken text in place.
            menuOf(setlist, 2)->setCurrentIndex(1);
        }
        QCOMPARE(readFile(standalonePath()), broken);
    }

    // While the mode's library could not be read, the names its setlist
    // holds match nothing: a rewrite would empty every slot.
    void setlistOfAnUnreadableLibraryIsNotWrittenOver()
    {
        const QByteArray names = fileFor({QStringLiteral("Lead"), QStringLiteral("Pad")});
        writeFile(hostedPath(), names);
        Setlist setlist;
        QStringList presetNames;
        // Marked unreadable before applyMode, so the refill with no names doesn't empty the saved
        // slots.
        setlist.slotSetLibraryReadable(false);
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^WARNING: .*not written over")));
        applyMode(setlist, presetNames, QStringLiteral("hosted"));
        // Emptying slot 3 is a change that would otherwise rewrite the file.
        menuOf(setlist, 3)->setCurrentIndex(0);
        QCOMPARE(readFile(hostedPath()), names);

        // Once the library reads again, so does the setlist, and it is kept
        // up to date again.
        presetNames = QStringList{QStringLiteral("Lead")};
        // Now the read and refill go through: "Pad" no longer exists, so only "Lead" stays, in
        // slot 0.
        setlist.slotSetLibraryReadable(true);
        applyMode(setlist, presetNames, QStringLiteral("hosted"));
        QCOMPARE(readFile(hostedPath()), fileFor({QStringLiteral("Lead")}));
    }

    // An empty library (its file was missing) names nothing: the setlist
    // file keeps its names until presets exist to follow.
    void setlistOfAnEmptyLibraryKeepsItsNames()
    {
        const QByteArray names = fileFor({QStringLiteral("Lead"), QStringLiteral("Pad")});
        writeFile(hostedPath(), names);
        Setlist setlist;
        QStringList presetNames;
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^WARNING: .*empty library")));
        applyMode(setlist, presetNames, QStringLiteral("hosted"));
        // The menus show the marker, since there are no names to select, yet the file keeps "Lead"
        // and "Pad".
        QCOMPARE(menuOf(setlist, 1)->currentIndex(), 0);
        QCOMPARE(readFile(hostedPath()), names);

        presetNames = QStringList{QStringLiteral("Pad")};
        setlist.slotPopulateSetlistMenus(presetNames);
        setlist.slotRefreshSetlistMenus(presetNames);
        // Once a name exists, the refill rewrites the file: "Lead" is gone, so slot 0 is empty,
        // and "Pad" stays in slot 1.
        QCOMPARE(readFile(hostedPath()),
                 fileFor({QStringLiteral("[EMPTY]"), QStringLiteral("Pad")}));
    }

    void failedWriteIsReported()
    {
        Setlist setlist;
        QStringList presetNames = {QStringLiteral("A")};
        applyMode(setlist, presetNames, QStringLiteral("standalone"));
        // With the directory gone, the write after the next menu choice fails; the warning is the
        // only effect checked.
        QVERIFY(QDir(presetsDir).removeRecursively());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^WARNING: .*setlist")));
        menuOf(setlist, 1)->setCurrentIndex(1);
    }

    void menuChoiceChecksBoxAndWrites()
    {
        Setlist setlist;
        QStringList presetNames = {QStringLiteral("A"), QStringLiteral("B")};
        applyMode(setlist, presetNames, QStringLiteral("hosted"));
        // Index 2 is "B"; getSetlistMap lists only the filled slots' names, in slot order.
        menuOf(setlist, 3)->setCurrentIndex(2);
        QVERIFY(boxOf(setlist, 3)->isChecked());
        QCOMPARE(readFile(hostedPath()), fileFor({empty, empty, QStringLiteral("B")}));
        QCOMPARE(setlist.getSetlistMap(), QStringList{QStringLiteral("B")});
        menuOf(setlist, 3)->setCurrentIndex(0);
        QVERIFY(!boxOf(setlist, 3)->isChecked());
        QCOMPARE(readFile(hostedPath()), fileFor({}));
    }

    void enableBoxOnlyEmptiesFilledSlots()
    {
        Setlist setlist;
        QStringList presetNames = {QStringLiteral("A"), QStringLiteral("B")};
        applyMode(setlist, presetNames, QStringLiteral("hosted"));
        QCheckBox *box = boxOf(setlist, 2);

        // An unchecked box cannot be checked, by mouse or keyboard, and
        // nothing is written.
        QFile::remove(hostedPath());
        press(box);
        press(box, QEvent::MouseButtonDblClick);
        for (Qt::Key key : {Qt::Key_Space, Qt::Key_Select}) {
            QTest::keyClick(box, key);
            QVERIFY(!box->isChecked());
        }
        QCOMPARE(menuOf(setlist, 2)->currentIndex(), 0);
        QVERIFY(!QFile::exists(hostedPath()));

        // A double-click (press, release, double-click) on a filled slot
        // empties it once.
        menuOf(setlist, 2)->setCurrentIndex(1);
        QVERIFY(box->isChecked());
        // A single press on a checked box empties the slot and writes the file; the double-click
        // that follows finds it unchecked and changes nothing.
        press(box);
        QVERIFY(!box->isChecked());
        QCOMPARE(menuOf(setlist, 2)->currentText(), empty);
        QCOMPARE(readFile(hostedPath()), fileFor({}));
        press(box, QEvent::MouseButtonDblClick);
        QVERIFY(!box->isChecked());

        // The space bar empties a filled slot the same way.
        menuOf(setlist, 2)->setCurrentIndex(2);
        QTest::keyClick(box, Qt::Key_Space);
        QVERIFY(!box->isChecked());
        QCOMPARE(menuOf(setlist, 2)->currentText(), empty);
        QCOMPARE(readFile(hostedPath()), fileFor({}));
    }

    // Stepping from the start, next lands on the first filled slot and previous on the last, and
    // both wrap around; with slots 2 and 9 filled, previous gives P9, P2, P9.
    void stepping_data()
    {
        QTest::addColumn<QList<int>>("filled");
        QTest::addColumn<bool>("next");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("one slot, next") << QList<int>{7} << true << QStringList{"P7", "P7", "P7"};
        QTest::newRow("one slot, previous") << QList<int>{7} << false << QStringList{"P7", "P7"};
        QTest::newRow("two slots, next")
            << QList<int>{2, 9} << true << QStringList{"P2", "P9", "P2"};
        QTest::newRow("two slots, previous")
            << QList<int>{2, 9} << false << QStringList{"P9", "P2", "P9"};
        QTest::newRow("first and last, next")
            << QList<int>{0, 15} << true << QStringList{"P0", "P15", "P0"};
        QTest::newRow("first and last, previous")
            << QList<int>{0, 15} << false << QStringList{"P15", "P0", "P15"};
    }
    void stepping()
    {
        QFETCH(QList<int>, filled);
        QFETCH(bool, next);
        QFETCH(QStringList, expected);
        Setlist setlist;
        QStringList presetNames = slotNames();
        applyMode(setlist, presetNames, QStringLiteral("hosted"));
        fillSlots(setlist, filled, presetNames);
        QSignalSpy recalled(&setlist, &Setlist::signalRecallPresetFromSetlist);
        QStringList names;
        for (int i = 0; i < expected.size(); ++i) {
            setlist.slotChangePreset(next);
            // Each step should emit one recall; takeFirst removes it so the next step's signal is
            // at the front.
            names.append(recalled.takeFirst().at(0).toString());
        }
        QCOMPARE(names, expected);
    }

    void steppingAnEmptySetlistEmitsNothing()
    {
        Setlist setlist;
        QStringList presetNames = slotNames();
        applyMode(setlist, presetNames, QStringLiteral("hosted"));
        QSignalSpy recalled(&setlist, &Setlist::signalRecallPresetFromSetlist);
        // With no filled slot, neither direction emits; with only slot 4 filled, both directions
        // land on P4.
        setlist.slotChangePreset(true);
        setlist.slotChangePreset(false);
        QCOMPARE(recalled.count(), 0);
        fillSlots(setlist, {4}, presetNames);
        setlist.slotChangePreset(false);
        setlist.slotChangePreset(true);
        QCOMPARE(recalled.count(), 2);
        QCOMPARE(recalled.at(0).at(0).toString(), QStringLiteral("P4"));
        QCOMPARE(recalled.at(1).at(0).toString(), QStringLiteral("P4"));
    }

    void nameContainingEmptyMarkerIsSkippedWhenStepping()
    {
        Setlist setlist;
        QStringList presetNames = {QStringLiteral("My [EMPTY] one"),
                                   QStringLiteral("Real")};
        applyMode(setlist, presetNames, QStringLiteral("hosted"));
        menuOf(setlist, 1)->setCurrentIndex(1);
        QVERIFY(boxOf(setlist, 1)->isChecked());
        QSignalSpy recalled(&setlist, &Setlist::signalRecallPresetFromSetlist);
        // A name containing the marker text counts as empty when stepping, even though it stays
        // selected and getSetlistMap lists it.
        setlist.slotChangePreset(true);
        QCOMPARE(recalled.count(), 0);
        QCOMPARE(setlist.getSetlistMap(), QStringList{QStringLiteral("My [EMPTY] one")});
        // Row 6 gets "Real" (index 2); both following steps land on it, since it is the only slot
        // stepping counts.
        menuOf(setlist, 6)->setCurrentIndex(2);
        setlist.slotChangePreset(true);
        setlist.slotChangePreset(true);
        QCOMPARE(recalled.count(), 2);
        QCOMPARE(recalled.at(1).at(0).toString(), QStringLiteral("Real"));
    }

    void deletedPresetLeavesItsSlots()
    {
        Setlist setlist;
        QStringList presetNames = {QStringLiteral("A"), QStringLiteral("Doomed"),
                                   QStringLiteral("C")};
        applyMode(setlist, presetNames, QStringLiteral("standalone"));
        // Rows 4 and 9 hold "Doomed" and row 10 holds "C"; once "Doomed" is gone, rows 4 and 9 are
        // empty and "C" moves from index 3 to index 2.
        menuOf(setlist, 4)->setCurrentIndex(2);
        menuOf(setlist, 9)->setCurrentIndex(2);
        menuOf(setlist, 10)->setCurrentIndex(3);
        presetNames = QStringList{QStringLiteral("A"), QStringLiteral("C")};
        setlist.slotPopulateSetlistMenus(presetNames);
        setlist.slotRefreshSetlistMenus(presetNames);
        QCOMPARE(menuOf(setlist, 4)->currentText(), empty);
        QVERIFY(!boxOf(setlist, 4)->isChecked());
        QVERIFY(!boxOf(setlist, 9)->isChecked());
        QCOMPARE(menuOf(setlist, 10)->currentIndex(), 2);
        QVERIFY(!readFile(standalonePath()).contains("Doomed"));
        QCOMPARE(setlist.getSetlistMap(), QStringList{QStringLiteral("C")});
    }

    void modeSwitchKeepsEachModesFileAndStepPosition()
    {
        // The hosted file fills slots 0 and 3 and the standalone file slots 0 and 5; two next
        // steps in hosted mode reach P3, leaving the position at slot 3.
        writeFile(hostedPath(), R"({"0":"P0","1":"[EMPTY]","2":"[EMPTY]","3":"P3"})");
        writeFile(standalonePath(), R"({"0":"P0","1":"[EMPTY]","2":"[EMPTY]","3":"[EMPTY]",)"
                                    R"("4":"[EMPTY]","5":"P5"})");
        Setlist setlist;
        QStringList presetNames = slotNames();
        applyMode(setlist, presetNames, QStringLiteral("hosted"));
        QSignalSpy recalled(&setlist, &Setlist::signalRecallPresetFromSetlist);
        setlist.slotChangePreset(true);
        setlist.slotChangePreset(true);
        QCOMPARE(recalled.takeLast().at(0).toString(), QStringLiteral("P3"));
        applyMode(setlist, presetNames, QStringLiteral("standalone"));
        QCOMPARE(setlist.getSetlistMap(), (QStringList{"P0", "P5"}));
        // Position 3 carries over: the next filled slot after it is 5.
        setlist.slotChangePreset(true);
        QCOMPARE(recalled.takeLast().at(0).toString(), QStringLiteral("P5"));
        // Reading and stepping in standalone mode leave the hosted file as the hosted steps left
        // it.
        QCOMPARE(readFile(hostedPath()), fileFor({"P0", empty, empty, "P3"}));
    }
};

QTEST_MAIN(TestSetlist)
#include "tst_setlist.moc"
