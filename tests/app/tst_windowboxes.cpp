// The boxes over the main window and its menus: SAVE AS and DELETE over their
// dimmer, the keys a box takes, Return and Escape, the copy and paste actions
// and their shortcuts, the menus resting while a box is open, and the tool
// windows that would cover a box stepping aside.

#include "app/AppStyle.h"

#include "SharedWindowTest.h"

#include <QSignalSpy>

// The window is shared by the functions that copy nothing; a copy cannot
// be taken back, so those that copy build their own.
class TestWindowBoxes : public SharedWindowTest
{
    Q_OBJECT

private slots:
    // Tests the modal boxes over the main window (SAVE AS, DELETE, About), how they take keyboard
    // focus, Return and Escape, the copy and paste actions with their shortcuts, and how menus and
    // tool windows behave while a box is open. Functions that only open and close boxes share one
    // window through shared.get(). Any of them can leave one preset more or fewer, so each reads
    // the menu count at its start instead of assuming one. Functions that copy build their own
    // Editor and start it, so paste actions start disabled. Each check reads a widget's state
    // after a click or key that is delivered at once.
    void saveAsRefusesUnusableNames()
    {
        Editor &editor = shared.get();
        MainWindowProbe &p = *editor.probe;
        const int count = p.ui().presetmenu->count();
        // Index 1 serves as a name already in the menu, so the menu must hold at least two presets
        // when this runs.
        const QString existing = p.ui().presetmenu->itemText(1);

        QTest::mouseClick(p.ui().saveas, Qt::LeftButton);
        QVERIFY(p.saveAsBox()->isVisible());
        QVERIFY(editor.isOnTop(p.saveAsBox()));
        // An empty name, "[EMPTY]" and an existing name must each leave the box and dimmer up and
        // add nothing.
        for (const QString &refused : {QString(), QStringLiteral("[EMPTY]"), existing}) {
            p.saveAs().name->setText(refused);
            QTest::mouseClick(p.saveAs().save, Qt::LeftButton);
            QVERIFY2(p.saveAsBox()->isVisible(), qPrintable(refused));
            QVERIFY(p.dimmer()->isVisible());
            QCOMPARE(p.ui().presetmenu->count(), count);
        }

        // Letter case makes another name.
        p.saveAs().name->setText(existing.toLower() == existing ? existing.toUpper()
                                                                : existing.toLower());
        // A fresh name closes the box and appends the preset at the end; with 5 presets the menu
        // grows to 6 and selects index 5.
        QTest::mouseClick(p.saveAs().save, Qt::LeftButton);
        QVERIFY(!p.saveAsBox()->isVisible());
        QVERIFY(!p.dimmer()->isVisible());
        QCOMPARE(p.ui().presetmenu->count(), count + 1);
        QCOMPARE(p.ui().presetmenu->currentIndex(), count);
    }

    void typingGoesToTheOpenBox()
    {
        Editor &editor = shared.get();
        MainWindowProbe &p = *editor.probe;
        // The window must be active before clicking, or focus checks and keys sent to focusWidget
        // would land nowhere.
        editor.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(editor.window.get()));
        QLineEdit *field = p.ui().displayName;
        const QString shown = field->text();
        QTest::mouseClick(field, Qt::LeftButton);
        QVERIFY(field->hasFocus());

        QTest::mouseClick(p.ui().saveas, Qt::LeftButton);
        // Keys go to whatever holds focus after the box opens, so this proves focus moved into the
        // name field.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Mine"));
        QCOMPARE(p.saveAs().name->text(), QStringLiteral("Mine"));
        // Tab does not walk out of the box onto the form.
        for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
            QTest::keyClick(QApplication::focusWidget(), key);
            QCOMPARE(QApplication::focusWidget(), p.saveAs().name);
        }
        QTest::mouseClick(p.saveAs().cancel, Qt::LeftButton);

        // Boxes without a field take the keys and do nothing with them; Tab
        // walks the delete box's two buttons and stays in the box.
        QTest::mouseClick(field, Qt::LeftButton);
        QTest::mouseClick(p.ui().deletepreset, Qt::LeftButton);
        // The delete box opens with focus on cancel, not on the button that deletes.
        QCOMPARE(QApplication::focusWidget(), p.deleteForm().cancel);
        // Tab goes cancel, delete, cancel: it wraps inside the box's two buttons.
        for (QAbstractButton *next : {p.deleteForm().delete_2, p.deleteForm().cancel}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), p.deleteForm().delete_2);
        // Backtab back to cancel, then Backspace and a letter must be swallowed by the box, not
        // edit the display name behind it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Z"));
        QTest::mouseClick(p.deleteForm().cancel, Qt::LeftButton);
        // An unchanged name and a clean save button show that no key reached the form.
        QCOMPARE(field->text(), shown);
        QCOMPARE(p.ui().save->styleSheet(), AppStyle::saveClean());
    }

    void shortcutsWorkOnlyOnceEnabled()
    {
        Editor editor;
        editor.start();
        MainWindowProbe &p = *editor.probe;
        editor.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(editor.window.get()));
        const int count = p.library().slotGetNumPresetsInJson();

        // Paste before anything is copied must stay disabled.
        QTest::keyClick(editor.window.get(), Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(!p.pastePreset()->isEnabled());
        // Ctrl+Shift+C copies the preset, which enables both pastes.
        QTest::keyClick(editor.window.get(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(p.pastePreset()->isEnabled());
        QVERIFY(p.pasteNewPreset()->isEnabled());
        // Paste as new adds one preset to both the library and the menu.
        p.pasteNewPreset()->trigger();
        QCOMPARE(p.library().slotGetNumPresetsInJson(), count + 1);
        QCOMPARE(p.ui().presetmenu->count(), count + 1);
    }

    void deleteAsksAndRefillsTheMenu()
    {
        Editor &editor = shared.get();
        MainWindowProbe &p = *editor.probe;
        const int count = p.ui().presetmenu->count();

        QTest::mouseClick(p.ui().deletepreset, Qt::LeftButton);
        // The box must sit above the other windows, not only be visible.
        QVERIFY(editor.isOnTop(p.deleteBox()));
        QTest::mouseClick(p.deleteForm().cancel, Qt::LeftButton);
        QVERIFY(!p.deleteBox()->isVisible());
        QVERIFY(!p.dimmer()->isVisible());
        QCOMPARE(p.ui().presetmenu->count(), count);

        QTest::mouseClick(p.ui().deletepreset, Qt::LeftButton);
        // Confirming drops one preset, and library and menu must agree on the new count.
        QTest::mouseClick(p.deleteForm().delete_2, Qt::LeftButton);
        QVERIFY(!p.deleteBox()->isVisible());
        QVERIFY(!p.dimmer()->isVisible());
        QCOMPARE(p.ui().presetmenu->count(), count - 1);
        QCOMPARE(p.library().slotGetNumPresetsInJson(), count - 1);
    }

    void copyPresetEnablesBothPastes()
    {
        Editor editor;
        editor.start();
        MainWindowProbe &p = *editor.probe;
        QVERIFY(p.copyPreset()->isEnabled());
        QVERIFY(!p.pastePreset()->isEnabled());
        QVERIFY(!p.pasteNewPreset()->isEnabled());
        QVERIFY(!p.copyKey()->isEnabled());

        p.copyPreset()->trigger();
        QVERIFY(p.pastePreset()->isEnabled());
        QVERIFY(p.pasteNewPreset()->isEnabled());

        // Selecting key 3 is expected to emit the outline signal ten times, the last with (3,
        // true), and to enable copying a key.
        QSignalSpy outlines(editor.window.get(), &MainWindow::signalSelectedKeyOutline);
        editor.window->slotSelectedKey(3);
        QCOMPARE(outlines.size(), 10);
        QCOMPARE(outlines.last(), (QVariantList{3, true}));
        QVERIFY(p.copyKey()->isEnabled());
        p.copyKey()->trigger();
        QVERIFY(p.pasteKey()->isEnabled());
    }

    void returnConfirmsAndEscapeCancelsABox()
    {
        Editor &editor = shared.get();
        MainWindowProbe &p = *editor.probe;
        editor.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(editor.window.get()));
        const int count = p.ui().presetmenu->count();
        // Each key goes to the current focus widget, so it reaches wherever the box put focus.
        const auto press = [](Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); };

        QTest::mouseClick(p.ui().saveas, Qt::LeftButton);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Fresh"));
        // Escape closes without saving, but the field keeps "Fresh" for the next opening.
        press(Qt::Key_Escape);
        QVERIFY(!p.saveAsBox()->isVisible());
        QVERIFY(!p.dimmer()->isVisible());
        QCOMPARE(p.ui().presetmenu->count(), count);
        // The field keeps what was typed; Return saves under it.
        QTest::mouseClick(p.ui().saveas, Qt::LeftButton);
        press(Qt::Key_Return);
        QVERIFY(!p.saveAsBox()->isVisible());
        QCOMPARE(p.ui().presetmenu->count(), count + 1);
        QCOMPARE(p.ui().presetmenu->currentText(), QStringLiteral("Fresh"));

        // What cannot be undone is not the default: Escape, Return and Enter
        // keep the preset; Return deletes only from the delete button.
        for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
            // Focus starts on cancel, so Escape, Return and Enter all close the box with the
            // preset kept.
            QTest::mouseClick(p.ui().deletepreset, Qt::LeftButton);
            press(key);
            QVERIFY(!p.deleteBox()->isVisible());
            QCOMPARE(p.ui().presetmenu->count(), count + 1);
        }
        QTest::mouseClick(p.ui().deletepreset, Qt::LeftButton);
        // Only after Tab moves focus to the delete button does Return delete, bringing the count
        // back to its start.
        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), p.deleteForm().delete_2);
        press(Qt::Key_Return);
        QVERIFY(!p.deleteBox()->isVisible());
        QVERIFY(!p.dimmer()->isVisible());
        QCOMPARE(p.ui().presetmenu->count(), count);

        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
            // The About box closes on either Return or Escape and takes the dimmer with it.
            editor.window->findChild<QAction *>(QStringLiteral("about"))->trigger();
            QVERIFY(p.aboutBox()->isVisible());
            press(key);
            QVERIFY(!p.aboutBox()->isVisible());
            QVERIFY(!p.dimmer()->isVisible());
        }
    }

    // The tool windows stay above the main window: one that covers an open
    // box steps aside until the box closes, then comes back where it was;
    // one clear of it stays. The keyboard it had goes to the box.
    void aToolWindowOverAnOpenBoxStepsAside()
    {
        Editor &editor = shared.get();
        MainWindowProbe &p = *editor.probe;
        QWidget *setlist = editor.setlist()->setlistWindowWidget();
        Key *key = p.keys().at(0);
        editor.setlist()->slotShowSetlist();
        key->slotOpenWindow();
        const QRect form(editor.window->centralWidget()->mapToGlobal(QPoint(0, 0)),
                         editor.window->centralWidget()->size());
        // The setlist is centred over the form so it covers the box; the key window sits 40 px
        // below the form, clear of it.
        setlist->move(form.center() - QPoint(setlist->width() / 2, setlist->height() / 2));
        key->keyWindow()->move(form.left(), form.bottom() + 40);
        // The position is kept to check the setlist comes back exactly where it was.
        const QPoint placed = setlist->pos();
        // The setlist holds the keyboard first, so the test can see it handed to the box.
        setlist->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(setlist));

        QTest::mouseClick(p.ui().saveas, Qt::LeftButton);
        QVERIFY(p.saveAsBox()->isVisible());
        // Only the covering window hides; the clear key window stays shown.
        QVERIFY(!setlist->isVisible());
        QVERIFY(key->keyWindow()->isVisible());
        // Activation arrives through the window system, so this waits for it instead of checking
        // once.
        QTRY_VERIFY(editor.window->isActiveWindow());
        QCOMPARE(QApplication::focusWidget(), p.saveAs().name);

        QTest::mouseClick(p.saveAs().cancel, Qt::LeftButton);
        QVERIFY(setlist->isVisible());
        QCOMPARE(setlist->pos(), placed);
        QVERIFY(editor.window->isActiveWindow());
        // Both windows are hidden so later functions on the shared window start without them.
        setlist->hide();
        key->keyWindow()->hide();
    }

    void menusRestWhileABoxIsOpen()
    {
        Editor editor;
        editor.start();
        MainWindowProbe &p = *editor.probe;
        editor.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(editor.window.get()));
        const int count = p.library().slotGetNumPresetsInJson();
        const auto copyPresetKeys = [] {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_C,
                            Qt::ControlModifier | Qt::ShiftModifier);
        };

        // Neither the menus nor their shortcuts reach the presets under the
        // delete box.
        QTest::mouseClick(p.ui().deletepreset, Qt::LeftButton);
        // While the delete box is open the menu bar is disabled and the copy shortcut enables
        // nothing.
        QVERIFY(!p.menuBar()->isEnabled());
        copyPresetKeys();
        QVERIFY(!p.pastePreset()->isEnabled());
        QTest::mouseClick(p.deleteForm().cancel, Qt::LeftButton);
        QVERIFY(p.menuBar()->isEnabled());
        // Once the box closes, the same shortcut copies again.
        copyPresetKeys();
        QVERIFY(p.pasteNewPreset()->isEnabled());

        // About cannot open over SAVE AS.
        QTest::mouseClick(p.ui().saveas, Qt::LeftButton);
        QVERIFY(!p.menuBar()->isEnabled());
        // The last menu-bar action is taken as the Help menu that holds About.
        QAction *help = p.menuBar()->actions().last();
        QTest::mouseClick(p.menuBar(), Qt::LeftButton, {},
                          p.menuBar()->actionGeometry(help).center());
        // Visibility is recorded and the menu hidden before the check, so a failing check does not
        // leave the menu open.
        const bool helpOpened = help->menu()->isVisible();
        help->menu()->hide();
        QVERIFY(!helpOpened);
        QTest::mouseClick(p.saveAs().cancel, Qt::LeftButton);
        QVERIFY(p.menuBar()->isEnabled());
        // Nothing was pasted or saved through the boxes, so the library count is unchanged.
        QCOMPARE(p.library().slotGetNumPresetsInJson(), count);
    }
};

QTEST_MAIN(TestWindowBoxes)
#include "tst_windowboxes.moc"
