// The setlist window of the main window: none until the Setlist button
// first opens it; then it shows the library's names and the slots chosen
// so far, it gets the start-up's pass over its widgets, and its choices
// reach the file and the standalone send's list. The setlist follows the
// names the library hands it as presets are deleted, renamed and added.

#include "app/AppLook.h"
#include "core/JsonReader.h"
#include "presets/Setlist.h"

#include "MainWindowFixture.h"
#include "MenuItems.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

class TestSetlistWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { AppLook::apply(); }

    void theSetlistButtonBuildsTheWindowOnce()
    {
        Editor editor;
        editor.start();
        Setlist *setlist = editor.setlist();
        QComboBox *presetMenu = editor.probe->ui().presetmenu;
        QVERIFY(presetMenu->count() >= 2);
        QVERIFY(!setlist->isWindowBuilt());
        QVERIFY(!editor.window->findChild<QComboBox *>(QStringLiteral("setlistmenu1")));

        // A choice made while there is no window.
        setlist->model().setChoice(2, 2);
        QSignalSpy built(setlist, &Setlist::signalWindowBuilt);
        QTest::mouseClick(editor.window->findChild<QPushButton *>(QStringLiteral("opensetlist")),
                          Qt::LeftButton);
        QCOMPARE(built.count(), 1);
        QWidget *window = setlist->setlistWindowWidget();
        QVERIFY(window->isVisible());

        QStringList names{QStringLiteral("[EMPTY]")};
        for (int i = 0; i < presetMenu->count(); ++i)
            names << presetMenu->itemText(i);
        QList<QComboBox *> menus;
        for (int row = 1; row <= trevasko::kSetlistSlotCount; ++row) {
            auto *menu = window->findChild<QComboBox *>(QStringLiteral("setlistmenu%1").arg(row));
            auto *box = window->findChild<QCheckBox *>(QStringLiteral("enable%1").arg(row));
            QVERIFY(menu && box);
            QStringList items;
            for (int i = 0; i < menu->count(); ++i)
                items << menu->itemText(i);
            QCOMPARE(items, names);
            QCOMPARE(menu->currentIndex(), row == 3 ? 2 : 0);
            QCOMPARE(box->isChecked(), row == 3);
            menus << menu;
        }

        // The start-up's pass: no context menu, no focus rectangle, and a
        // wheel turned over no menu changes none.
        for (QWidget *widget : window->findChildren<QWidget *>()) {
            if (widget->window()->windowType() == Qt::Popup)
                continue;
            QCOMPARE(widget->contextMenuPolicy(), Qt::NoContextMenu);
            QVERIFY(!widget->testAttribute(Qt::WA_MacShowFocusRect));
        }
        QWheelEvent wheel(QPointF(5, 5), menus[4]->mapToGlobal(QPointF(5, 5)), QPoint(),
                          QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                          false);
        QCoreApplication::sendEvent(menus[4], &wheel);
        QCOMPARE(menus[4]->currentIndex(), 0);

        // A choice in the window is the setlist's at once.
        menus[4]->setCurrentIndex(1);
        QCOMPARE(setlist->getSetlistMap(), (QStringList{names[1], names[2]}));
        QFile file(editor.bundle.presetsPath(QStringLiteral("hosted_setlist.json")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QVariantMap stored = JsonReader().parse(file.readAll()).toMap();
        QCOMPARE(stored.value(QStringLiteral("2")).toString(), names[2]);
        QCOMPARE(stored.value(QStringLiteral("4")).toString(), names[1]);

        // Closed and opened again, it is the same window.
        window->hide();
        setlist->slotShowSetlist();
        QCOMPARE(setlist->setlistWindowWidget(), window);
        QCOMPARE(built.count(), 1);
        QCOMPARE(menus[4]->currentIndex(), 1);
    }

    // Each refill of the preset menu hands the library's names to the menu
    // and the setlist's model, which choose their slots again by name: a
    // deletion renumbers the presets after it, a save renames, a save as
    // adds. The preset menu, the model, the setlist window and its file
    // agree after each, and a step recalls the preset its slot names now.
    void theSetlistFollowsTheLibrarysNamesAsPresetsComeAndGo()
    {
        Editor editor;
        QList<QVariantMap> presets;
        for (const char *name : {"A", "B", "C", "D"})
            presets << factoryPreset(QStringLiteral("hosted"), QLatin1String(name));
        editor.bundle.writePresetsFile(QStringLiteral("hosted_trevaskoadvanced.json"),
                                       libraryOf(presets));
        editor.bundle.writePresetsFile(QStringLiteral("hosted_setlist.json"),
                                       setlistOf({"C", "A", "D", "B"}));
        editor.start();
        MainWindowProbe &p = *editor.probe;
        Setlist *setlist = editor.setlist();
        setlist->slotShowSetlist();
        QWidget *window = setlist->setlistWindowWidget();
        const QString empty = QStringLiteral("[EMPTY]");

        const auto agree = [&](const QStringList &names, const QStringList &chosen) {
            QCOMPARE(itemsOf(p.ui().presetmenu), names);
            QCOMPARE(p.library().presetNames(), names);
            QCOMPARE(setlist->model().names(), QStringList{empty} + names);
            QFile file(editor.bundle.presetsPath(QStringLiteral("hosted_setlist.json")));
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QVariantMap stored = JsonReader().parse(file.readAll()).toMap();
            for (int slot = 0; slot < chosen.size(); ++slot) {
                auto *menu = window->findChild<QComboBox *>(
                    QStringLiteral("setlistmenu%1").arg(slot + 1));
                QCOMPARE(itemsOf(menu), QStringList{empty} + names);
                QCOMPARE(menu->currentText(), chosen[slot]);
                QCOMPARE(stored.value(QString::number(slot)).toString(), chosen[slot]);
            }
        };
        agree({"A", "B", "C", "D"}, {"C", "A", "D", "B"});

        // B goes: C and D move down a number, the slots keep them by name,
        // and B's slot is empty.
        p.ui().presetmenu->setCurrentIndex(1);
        QTest::mouseClick(p.ui().deletepreset, Qt::LeftButton);
        QTest::mouseClick(p.deleteForm().delete_2, Qt::LeftButton);
        agree({"A", "C", "D"}, {"C", "A", "D", empty});
        setlist->slotChangePreset(true);
        QCOMPARE(p.ui().presetmenu->currentIndex(), 1);
        QCOMPARE(p.library().currentPreset, 1);

        // D's copy pasted over A and saved renames A to D; the next refill
        // (a save as of it, named E) shows it. A's slot is empty and D's
        // chooses the first of the two.
        p.ui().presetmenu->setCurrentIndex(2);
        p.copyPreset()->trigger();
        p.ui().presetmenu->setCurrentIndex(0);
        p.pastePreset()->trigger();
        QTest::mouseClick(p.ui().save, Qt::LeftButton);
        QCOMPARE(itemsOf(p.ui().presetmenu), (QStringList{"A", "C", "D"}));
        QTest::mouseClick(p.ui().saveas, Qt::LeftButton);
        p.saveAs().name->setText(QStringLiteral("E"));
        QTest::mouseClick(p.saveAs().save, Qt::LeftButton);
        agree({"D", "C", "D", "E"}, {"C", empty, "D", empty});
        QCOMPARE(p.ui().presetmenu->currentIndex(), 3);
        setlist->slotChangePreset(true);
        QCOMPARE(p.ui().presetmenu->currentIndex(), 0);
        QCOMPARE(p.library().currentPreset, 0);
        window->hide();
    }
};

QTEST_MAIN(TestSetlistWindow)
#include "tst_setlistwindow.moc"
