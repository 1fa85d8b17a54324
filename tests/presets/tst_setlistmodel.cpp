// The setlist without its window: stepping, compiling and the file, with
// no widget built; and the window opened late showing what one opened at
// once shows after the same mode switches, refreshes and edits.

#include "core/JsonReader.h"
#include "core/ResourcePaths.h"
#include "presets/Setlist.h"
#include "presets/SetlistModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QString kEmpty = QStringLiteral("[EMPTY]");

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

void writeFile(const QString &path, const QByteArray &text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

QStringList presetNames(int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names.append(QStringLiteral("P%1").arg(i));
    return names;
}

// What the file holds for these slot texts, the rest empty.
QVariantMap slotsOf(const QStringList &texts)
{
    QVariantMap map;
    for (int slot = 0; slot < trevasko::kSetlistSlotCount; ++slot)
        map.insert(QString::number(slot), texts.value(slot, kEmpty));
    return map;
}
} // namespace

class TestSetlistModel : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir contents;
    QString presetsDir;

    QString hostedPath() const { return presetsDir + QStringLiteral("hosted_setlist.json"); }
    QString standalonePath() const { return presetsDir + QStringLiteral("setlist.json"); }

    // The main window's mode sequence on the model alone.
    static void applyMode(SetlistModel &model, const QString &mode, const QStringList &names)
    {
        model.slotSetMode(mode);
        model.slotUpdateJSONPath();
        model.slotReadSetlist();
        model.slotPopulateSetlistMenus(names);
        model.slotRefreshSetlistMenus(names);
    }

    static QVariantMap fileMap(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return JsonReader().parse(file.readAll()).toMap();
    }

    // One step of a scenario, on the setlist whose window, if built, takes
    // the edits as a user makes them:
    //   "mode hosted"      the mode switch (read, refill, reselect)
    //   "names A B"        the library's names handed over, the slots reselected
    //   "fill A B"         the library's names handed over, nothing reselected
    //   "pick 3 B"         slot 3 (0-based) chooses B
    //   "empty 3"          slot 3 emptied by its enable box
    //   "unreadable"       the library could not be read ("readable" again)
    static void run(Setlist &setlist, QStringList &names, const QString &step)
    {
        QStringList words = step.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString verb = words.takeFirst();
        if (verb == QLatin1String("mode")) {
            setlist.slotSetMode(words.value(0));
            setlist.slotUpdateJSONPath();
            setlist.slotReadSetlist();
            setlist.slotPopulateSetlistMenus(names);
            setlist.slotRefreshSetlistMenus(names);
        } else if (verb == QLatin1String("names") || verb == QLatin1String("fill")) {
            names = words;
            setlist.slotPopulateSetlistMenus(names);
            if (verb == QLatin1String("names"))
                setlist.slotRefreshSetlistMenus(names);
        } else if (verb == QLatin1String("pick") || verb == QLatin1String("empty")) {
            const int slot = words.value(0).toInt();
            const int index =
                verb == QLatin1String("pick") ? setlist.model().names().indexOf(words.value(1)) : 0;
            if (!setlist.isWindowBuilt()) {
                setlist.model().setChoice(slot, index);
            } else if (verb == QLatin1String("pick")) {
                menuOf(setlist, slot)->setCurrentIndex(index);
            } else {
                QWidget *box = boxOf(setlist, slot);
                QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5),
                                  box->mapToGlobal(QPointF(5, 5)), Qt::LeftButton, Qt::LeftButton,
                                  Qt::NoModifier);
                QCoreApplication::sendEvent(box, &press);
            }
        } else {
            setlist.slotSetLibraryReadable(verb == QLatin1String("readable"));
        }
    }

    static QComboBox *menuOf(Setlist &setlist, int slot)
    {
        return setlist.setlistWindowWidget()->findChild<QComboBox *>(
            QStringLiteral("setlistmenu%1").arg(slot + 1));
    }
    static QCheckBox *boxOf(Setlist &setlist, int slot)
    {
        return setlist.setlistWindowWidget()->findChild<QCheckBox *>(
            QStringLiteral("enable%1").arg(slot + 1));
    }

    // Every row as the window shows it: its menu's items and choice, and
    // its box.
    static QStringList shown(Setlist &setlist)
    {
        QStringList rows;
        for (int slot = 0; slot < trevasko::kSetlistSlotCount; ++slot) {
            const QComboBox *menu = menuOf(setlist, slot);
            QStringList items;
            for (int i = 0; i < menu->count(); ++i)
                items.append(menu->itemText(i));
            rows.append(QStringLiteral("%1 of [%2]%3")
                            .arg(menu->currentIndex())
                            .arg(items.join(QLatin1Char(',')))
                            .arg(boxOf(setlist, slot)->isChecked() ? QStringLiteral(" checked")
                                                                   : QString()));
        }
        return rows;
    }

private slots:
    void init()
    {
        QVERIFY(contents.isValid());
        presetsDir = contents.path() + QStringLiteral("/Resources/presets/");
        QDir(presetsDir).removeRecursively();
        QVERIFY(QDir().mkpath(presetsDir));
        ResourcePaths::setContentsDirOverride(contents.path());
    }

    void noWidgetUntilTheWindowIsAskedFor()
    {
        QWidget owner;
        auto *setlist = new Setlist(&owner);
        QStringList names = presetNames(3);
        run(*setlist, names, QStringLiteral("mode hosted"));
        run(*setlist, names, QStringLiteral("pick 2 P1"));
        QVERIFY(!setlist->isWindowBuilt());
        QVERIFY(setlist->findChildren<QWidget *>().isEmpty());
        QCOMPARE(fileMap(hostedPath()), slotsOf({kEmpty, kEmpty, "P1"}));

        QSignalSpy built(setlist, &Setlist::signalWindowBuilt);
        QWidget *window = setlist->setlistWindowWidget();
        QCOMPARE(setlist->setlistWindowWidget(), window);
        QCOMPARE(built.count(), 1);
        QCOMPARE(built.at(0).at(0).value<QWidget *>(), window);
        QVERIFY(!window->isVisible());
        QCOMPARE(menuOf(*setlist, 2)->currentText(), QStringLiteral("P1"));
        QVERIFY(boxOf(*setlist, 2)->isChecked());
        // Going with its owner, the window's rows report to nothing gone.
        delete setlist;
    }

    void stepsCompilesAndWritesWithoutAWindow()
    {
        writeFile(hostedPath(), R"({"0":"P0","1":"[EMPTY]","2":"[EMPTY]","3":"P3"})");
        SetlistModel model;
        QSignalSpy recalled(&model, &SetlistModel::signalRecallPresetFromSetlist);
        const auto steps = [&](const QList<bool> &directions) {
            recalled.clear();
            for (bool next : directions)
                model.slotChangePreset(next);
            QStringList names;
            for (const QList<QVariant> &args : std::as_const(recalled))
                names.append(args.at(0).toString());
            return names;
        };
        // Nothing compiled yet: no step searches.
        QCOMPARE(steps({true, false}), QStringList{});

        const QStringList names = presetNames(8);
        applyMode(model, QStringLiteral("hosted"), names);
        QCOMPARE(fileMap(hostedPath()), slotsOf({"P0", kEmpty, kEmpty, "P3"}));
        QCOMPARE(model.getSetlistMap(), (QStringList{"P0", "P3"}));
        QCOMPARE(steps({true, true, true, false}), (QStringList{"P0", "P3", "P0", "P3"}));

        // A choice compiles and writes at once; the step goes on from slot 3.
        model.setChoice(5, names.indexOf("P5") + 1);
        QCOMPARE(fileMap(hostedPath()), slotsOf({"P0", kEmpty, kEmpty, "P3", kEmpty, "P5"}));
        QCOMPARE(steps({true}), QStringList{"P5"});
        model.setChoice(3, 0);
        QCOMPARE(model.getSetlistMap(), (QStringList{"P0", "P5"}));
        QCOMPARE(steps({false}), QStringList{"P0"});

        // A choice outside the names, or the same again, is none: nothing
        // is written.
        QVERIFY(QFile::remove(hostedPath()));
        QSignalSpy changed(&model, &SetlistModel::signalChoiceChanged);
        for (const auto &[slot, index] : {std::pair{0, 9}, std::pair{0, -1}, std::pair{16, 1},
                                          std::pair{-1, 1}, std::pair{0, 1}})
            model.setChoice(slot, index);
        QCOMPARE(changed.count(), 0);
        QVERIFY(!QFile::exists(hostedPath()));

        // Refilled names empty every slot until the reselection: meanwhile
        // no slot is stepped to, though the compiled list still names them.
        model.slotPopulateSetlistMenus(names);
        QVERIFY(model.getSetlistMap().isEmpty());
        QCOMPARE(steps({true, false}), QStringList{});
        model.slotRefreshSetlistMenus(names);
        QCOMPARE(steps({true, true}), (QStringList{"P0", "P5"}));
        QCOMPARE(fileMap(hostedPath()), slotsOf({"P0", kEmpty, kEmpty, kEmpty, kEmpty, "P5"}));
    }

    // A choice the file does not take is reported with the file and why;
    // a compile the program makes (a refresh) is not, its debug lines
    // suffice.
    void aChoiceTheFileDoesNotTakeIsReported()
    {
        SetlistModel model;
        const QStringList names = presetNames(4);
        applyMode(model, QStringLiteral("hosted"), names);
        QSignalSpy failures(&model, &SetlistModel::signalWriteFailed);
        QVERIFY(QFile::remove(hostedPath()));
        QVERIFY(QDir().mkdir(hostedPath()));
        model.slotRefreshSetlistMenus(names);
        QCOMPARE(failures.count(), 0);
        model.setChoice(1, 2);
        QCOMPARE(failures.count(), 1);
        QCOMPARE(failures.at(0).at(0).toString(), hostedPath());
        QVERIFY2(failures.at(0).at(1).toString().startsWith("it could not be opened for writing ("),
                 qPrintable(failures.at(0).at(1).toString()));

        // Held while the library could not be read.
        QVERIFY(QDir().rmdir(hostedPath()));
        model.slotSetLibraryReadable(false);
        model.setChoice(2, 3);
        QCOMPARE(failures.count(), 2);
        QCOMPARE(failures.at(1).at(1).toString(),
                 QStringLiteral("it is not written over while the library of its presets could "
                                "not be read"));
        QVERIFY(!QFile::exists(hostedPath()));
    }

    // Each scenario runs twice from the same files: once with the window
    // built first and taking the edits, once with the window built at the
    // end. Both show the same rows and leave the same files and list.
    void windowOpenedLateShowsTheSame_data()
    {
        QTest::addColumn<QByteArray>("hostedFile");
        QTest::addColumn<QByteArray>("standaloneFile");
        QTest::addColumn<QStringList>("scenario");
        const QByteArray hosted = R"({"0":"P1","1":"[EMPTY]","2":"P2"})";
        const QByteArray standalone = R"({"0":"[EMPTY]","1":"P0"})";
        QTest::newRow("mode switches with edits between")
            << hosted << standalone
            << QStringList{"fill P0 P1 P2 P3", "mode hosted", "pick 4 P3", "mode standalone",
                           "pick 1 P3", "mode hosted"};
        QTest::newRow("a preset deleted after a pick")
            << hosted << standalone
            << QStringList{"fill P0 P1 P2 P3", "mode hosted", "pick 7 P3", "names P0 P2 P3"};
        QTest::newRow("a refill without reselection")
            << hosted << standalone << QStringList{"fill P0 P1 P2", "mode hosted", "fill P2 P0"};
        QTest::newRow("an empty library, then one name")
            << hosted << standalone << QStringList{"fill", "mode hosted", "names P2"};
        QTest::newRow("an unreadable library, then a readable one")
            << hosted << standalone
            << QStringList{"unreadable", "fill", "mode hosted", "pick 3 P1", "readable",
                           "fill P1 P2", "mode hosted"};
        QTest::newRow("the boxes empty slots among twin names")
            << QByteArray(R"({"5":"Twin"})") << standalone
            << QStringList{"fill Twin P1 Twin", "mode hosted", "pick 2 Twin", "pick 3 P1",
                           "empty 2", "empty 4"};
        QTest::newRow("a window asked for before any names")
            << hosted << standalone << QStringList{};
    }
    void windowOpenedLateShowsTheSame()
    {
        QFETCH(QByteArray, hostedFile);
        QFETCH(QByteArray, standaloneFile);
        QFETCH(QStringList, scenario);
        struct Outcome
        {
            bool builtBeforeLooking = false;
            QStringList rows;
            QStringList list;
            QByteArray hosted;
            QByteArray standalone;
        };
        const auto outcome = [&](bool openFirst) {
            writeFile(hostedPath(), hostedFile);
            writeFile(standalonePath(), standaloneFile);
            QWidget owner;
            Setlist setlist(&owner);
            QStringList names;
            if (openFirst)
                setlist.slotShowSetlist();
            for (const QString &step : std::as_const(scenario))
                run(setlist, names, step);
            Outcome seen;
            seen.builtBeforeLooking = setlist.isWindowBuilt();
            seen.rows = shown(setlist);
            seen.list = setlist.getSetlistMap();
            seen.hosted = readFile(hostedPath());
            seen.standalone = readFile(standalonePath());
            return seen;
        };
        const Outcome first = outcome(true);
        const Outcome late = outcome(false);
        QVERIFY(first.builtBeforeLooking);
        QVERIFY(!late.builtBeforeLooking);
        QCOMPARE(late.rows, first.rows);
        QCOMPARE(late.list, first.list);
        QCOMPARE(late.hosted, first.hosted);
        QCOMPARE(late.standalone, first.standalone);
    }
};

QTEST_MAIN(TestSetlistModel)
#include "tst_setlistmodel.moc"
