// The main window at start-up and its preset controls, with the preset library
// and a simulated device in the in-process MIDI world: the mode and library it
// starts on, the display name, SAVE AS refusals, recalls, the setlist naming
// presets, the preset menu, and the message a write that fails leaves.

#include "app/AppStyle.h"
#include "hosted/AlphaNumManager.h"
#include "hosted/KeyEngine.h"

#include "SharedWindowTest.h"

#include <QAbstractItemView>
#include <QMessageBox>
#include <QSignalSpy>

#include <functional>

// The window is shared by the functions on the factory files after
// start-up; those about start-up itself, or other files, build their own.
class TestWindowPresets : public SharedWindowTest
{
    Q_OBJECT

private slots:
    // Builds its own editor instead of the shared one because it checks what start-up alone
    // leaves: hosted mode with no device plugged in, so sending to the device and pasting a key
    // are both off.
    void startsHostedWithoutDevice()
    {
        Editor editor;
        editor.start();
        MainWindowProbe &p = *editor.probe;

        QCOMPARE(p.mode(), QStringLiteral("hosted"));
        QVERIFY(p.ui().mode->isChecked());
        QVERIFY(!p.ui().update->isEnabled());
        QVERIFY(!p.pasteKey()->isEnabled());
        // The preset menu holds one entry per preset in the library file, and the non-empty check
        // keeps the count comparison from passing trivially on an empty library.
        QCOMPARE(p.ui().presetmenu->count(), p.library().slotGetNumPresetsInJson());
        QVERIFY(p.ui().presetmenu->count() > 0);
        QCOMPARE(p.ui().presetmenu->currentIndex(), 0);
        // The field shows the display name stored in preset 0, the entry the menu starts on.
        QCOMPARE(p.ui().displayName->text(),
                 p.library().getPresetMap(0).value("preset_displayname").toString());

        // With no device there is no version or build to report: the build reads -1 and the About
        // box says nothing was found.
        QCOMPARE(p.connectedVersionText(), QStringLiteral("Not Connected"));
        QCOMPARE(p.connectedBuild(), -1);
        QCOMPARE(p.ui().connectedLabel->text(), QStringLiteral("TREVASKO NOT CONNECTED"));
        // The label's geometry is compared exactly, so any change to the form's layout of that
        // label breaks this line.
        QCOMPARE(p.ui().connectedLabel->geometry(), QRect(529, 81, 162, 22));
        QCOMPARE(p.ui().connectedLabel->toolTip(), QStringLiteral("[ o_0 ]"));
        QCOMPARE(p.about().found->text(), QStringLiteral("Not Connected"));
        QCOMPARE(p.about().expected->text(), QStringLiteral("Not Found"));
        // No firmware file: nothing to update from.
        QVERIFY(!p.firmwareAction()->isEnabled());
        QVERIFY(!p.outOfDate().update->isEnabled());
        // The setlist file of the mode is made at first start.
        QVERIFY(QFile::exists(editor.bundle.presetsPath("hosted_setlist.json")));
    }

    // Runs on the shared window, so it ends with the original name typed back and SAVE clean,
    // leaving later tests the state they expect.
    void editingTheDisplayNameTurnsSaveRed()
    {
        Editor &editor = shared.get();
        MainWindowProbe &p = *editor.probe;
        const QString saved = p.ui().displayName->text();

        p.ui().displayName->setFocus();
        p.ui().displayName->selectAll();
        // Typing replaces the selected text one key at a time, and each keystroke is stored, so
        // after "AB" preset 0 holds "AB" in the library.
        QTest::keyClicks(p.ui().displayName, QStringLiteral("AB"));
        QCOMPARE(p.library().getPresetMap(0).value("preset_displayname").toString(),
                 QStringLiteral("AB"));
        // The engine took the name into every key's display manager.
        for (Key *key : p.keys())
            QCOMPARE(key->engine().alphaNumManager().presetDisplayName(), QStringLiteral("AB"));
        QCOMPARE(p.ui().save->styleSheet(), AppStyle::saveDirty());

        p.ui().displayName->selectAll();
        // Typing the saved name back turns SAVE clean again, so the colour follows whether the
        // name differs from the stored one, not whether any edit was made.
        QTest::keyClicks(p.ui().displayName, saved);
        QCOMPARE(p.ui().save->styleSheet(), AppStyle::saveClean());

        // A recall sets the field without storing anything.
        p.ui().displayName->selectAll();
        QTest::keyClicks(p.ui().displayName, QStringLiteral("XY"));
        // REVERT restores the stored name and leaves SAVE clean even though "XY" had been typed.
        QTest::mouseClick(p.ui().revert, Qt::LeftButton);
        QCOMPARE(p.ui().displayName->text(), saved);
        QCOMPARE(p.ui().save->styleSheet(), AppStyle::saveClean());
    }

    void saveAsRefusedOnAnEmptyLibrary()
    {
        Editor editor;
        // The library file is removed before start so the editor starts with no presets at all.
        QFile::remove(editor.bundle.presetsPath("hosted_trevaskoadvanced.json"));
        editor.start();
        MainWindowProbe &p = *editor.probe;
        QCOMPARE(p.ui().presetmenu->count(), 0);
        QTest::mouseClick(p.ui().saveas, Qt::LeftButton);
        p.saveAs().name->setText(QStringLiteral("First"));
        // Declares the refusal warning as expected before the click that emits it; if the warning
        // never comes, the test fails.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^WARNING: save as refused"));
        QTest::mouseClick(p.saveAs().save, Qt::LeftButton);
        // A refused SAVE AS keeps its box open and adds nothing to the library.
        QVERIFY(p.saveAsBox()->isVisible());
        QCOMPARE(p.library().slotGetNumPresetsInJson(), 0);
    }

    void recallSetsTheDisplayNameWithoutStoring()
    {
        Editor &editor = shared.get();
        MainWindowProbe &p = *editor.probe;
        QSignalSpy dirty(&p.library(), &PresetInterface::signalPresetDirty);
        // Recalling two empty maps clears the display name, yet no dirty signal fires and nothing
        // is left unsaved.
        editor.window.app()->slotRecallPreset(QVariantMap(), QVariantMap());
        QCOMPARE(p.ui().displayName->text(), QString());
        QVERIFY(dirty.isEmpty());
        QVERIFY(!p.library().hasUnsavedPresets());
    }

    void setlistNamesSelectPresets()
    {
        Editor &editor = shared.get();
        MainWindowProbe &p = *editor.probe;
        // The factory presets share one name: give one of them its own.
        const int added = p.ui().presetmenu->count();
        // Emitting the signal directly saves a new preset named "Picked"; it lands at index
        // `added`, the old count, and the menu is then moved to 0 so the recall has to move it
        // back.
        emit editor.window->signalSaveAs(QStringLiteral("Picked"));
        editor.window.app()->slotSetPresetMenu(0);
        // Recalling by name selects the index of the first preset with that name, here `added`, in
        // both the menu and the library's current preset.
        editor.window.app()->slotRecallPresetFromSetlist(QStringLiteral("Picked"));
        QCOMPARE(p.ui().presetmenu->currentIndex(), added);
        QCOMPARE(p.library().currentPreset, added);

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^WARNING: setlist preset"));
        // An unknown name only warns; the selection stays where the last recall put it.
        editor.window.app()->slotRecallPresetFromSetlist(QStringLiteral("no such preset"));
        QCOMPARE(p.ui().presetmenu->currentIndex(), added);
    }

    void setlistOfAnUnreadableLibraryIsKeptAtStartUp()
    {
        Editor editor;
        const QString library = editor.bundle.presetsPath("hosted_trevaskoadvanced.json");
        const QString setlistPath = editor.bundle.presetsPath("hosted_setlist.json");
        // A deliberately unterminated JSON object, so the library cannot be parsed.
        const QByteArray broken = "{ \"Preset_000\" : ";
        const QByteArray names = "{ \"0\" : \"Lead\", \"1\" : \"Pad\" }";
        for (const auto &[path, bytes] :
             {std::pair{library, broken}, std::pair{setlistPath, names}}) {
            QFile file(path);
            // Truncate makes each file hold only the bytes written here, whatever the bundle put
            // there before.
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(bytes);
        }
        editor.start();
        QCOMPARE(editor.probe->ui().presetmenu->count(), 0);
        QFile setlistFile(setlistPath);
        QVERIFY(setlistFile.open(QIODevice::ReadOnly));
        // The setlist is left byte for byte as written, even though its library could not be read,
        // and the broken library is moved aside under the ".unreadable" suffix.
        QCOMPARE(setlistFile.readAll(), names);
        QVERIFY(QFile::exists(library + ".unreadable"));
    }

    // Each write the user asks for that does not reach its file says so in
    // the window: one message, naming the file, with the reason. (Quit's
    // save is the close test's.)
    void everyWriteTheUserAsksForSaysWhenItFails()
    {
        // Builds its own editor because this test replaces the library and setlist files with
        // folders.
        Editor editor;
        editor.start();
        MainWindowProbe &p = *editor.probe;
        FakeChooser chooser;
        // The fake chooser answers the file dialogs of import and export; it is detached at the
        // end before this local goes out of scope.
        p.library().setFileChooser(&chooser);
        const QString library = p.library().libraryPath;
        const QString setlist = editor.setlist()->path();
        const QString imported = editor.bundle.filePath(QStringLiteral("In.trevaskopreset"));
        // A valid preset file so that Import gets as far as writing the library.
        LibraryFixture::writeFile(imported, p.library().getPresetMap(0));
        // The export target sits in a folder that does not exist, so opening it for writing fails.
        const QString exported =
            editor.bundle.filePath(QStringLiteral("NoSuchFolder/Out.trevaskopreset"));
        // Folders where the library and the setlist go: no write replaces them.
        for (const QString &path : {library, setlist}) {
            QVERIFY(QFile::remove(path));
            // A folder at each path makes every open for writing fail there.
            QVERIFY(QDir().mkdir(path));
        }
        // Copying first gives Paste New something to paste.
        p.copyPreset()->trigger();
        auto *slot1 = editor.setlist()->setlistWindowWidget()->findChild<QComboBox *>(
            QStringLiteral("setlistmenu1"));
        const auto action = [&](const char *name) {
            return editor.window->findChild<QAction *>(QLatin1String(name));
        };
        // Only visible boxes count, so a box closed by an earlier case is not counted again.
        const auto messages = [&] {
            QList<QMessageBox *> shown;
            for (QMessageBox *box : editor.window->findChildren<QMessageBox *>(
                     QStringLiteral("saveFailedMessage"))) {
                if (box->isVisible())
                    shown << box;
            }
            return shown;
        };

        // What a deletion did not do is said of the preset, which stays.
        const QString notDeleted = QStringLiteral("The preset \"Other\" was not deleted.");
        const struct
        {
            const char *what;
            std::function<void()> ask;
            QString file;
            // Left empty, the case expects the generic "was not written" wording; only DELETE sets
            // its own text.
            QString text = QString();
        } cases[] = {
            {"SAVE", [&] { QTest::mouseClick(p.ui().save, Qt::LeftButton); }, library},
            {"SAVE AS",
             [&] {
                 QTest::mouseClick(p.ui().saveas, Qt::LeftButton);
                 p.saveAs().name->setText(QStringLiteral("Other"));
                 QTest::mouseClick(p.saveAs().save, Qt::LeftButton);
             },
             library},
            {"DELETE",
             [&] {
                 QTest::mouseClick(p.ui().deletepreset, Qt::LeftButton);
                 QTest::mouseClick(p.deleteForm().delete_2, Qt::LeftButton);
             },
             library, notDeleted},
            {"Paste New", [&] { p.pasteNewPreset()->trigger(); }, library},
            {"Import",
             [&] {
                 chooser.answer = imported;
                 action("importPreset")->trigger();
             },
             library},
            {"Export",
             [&] {
                 chooser.answer = exported;
                 action("exportPreset")->trigger();
             },
             exported},
            {"a setlist choice", [&] { slot1->setCurrentIndex(1); }, setlist},
        };
        for (const auto &c : cases) {
            const QStringList presetsBefore = p.library().presetNames();
            c.ask();
            const QList<QMessageBox *> shown = messages();
            // Each request must show exactly one box, neither none nor one per retry.
            QVERIFY2(shown.size() == 1, c.what);
            if (c.text.isEmpty()) {
                QCOMPARE(shown.at(0)->text(), c.file + QStringLiteral(" was not written."));
                QVERIFY2(shown.at(0)->informativeText().startsWith("It could not be opened for "
                                                                   "writing ("),
                         c.what);
            } else {
                QCOMPARE(shown.at(0)->text(), c.text);
                QVERIFY2(shown.at(0)->informativeText().startsWith(
                             c.file + QStringLiteral(" could not be written: it could not be "
                                                     "opened for writing (")),
                         c.what);
                QCOMPARE(shown.at(0)->windowTitle(), QStringLiteral("Not Deleted"));
                // The failed delete leaves the preset list as it was before the request.
                QCOMPARE(p.library().presetNames(), presetsBefore);
            }
            QTest::keyClick(shown.at(0), Qt::Key_Return);
            // Waits until the box is gone, so the next case counts only its own message.
            QTRY_VERIFY2(messages().isEmpty(), c.what);
        }
        p.library().setFileChooser(nullptr);
    }

    void presetMenuShowsTheSelectedRowInTheAccentColour()
    {
        Editor &editor = shared.get();
        QComboBox *menu = editor.probe->ui().presetmenu;
        // Selecting row 2 before the popup opens makes it the highlighted row.
        editor.window.app()->slotSetPresetMenu(2);
        menu->showPopup();
        QAbstractItemView *list = menu->view();
        // The popup must be exposed before grabbing, or the grab may be blank.
        QVERIFY(QTest::qWaitForWindowExposed(list->window()));
        // The image is taken while the popup is shown and read after it is hidden.
        const QImage image = list->viewport()->grab().toImage();
        menu->hidePopup();
        // Right of the short names, where only the row's background shows.
        const auto colourAt = [&](int row) {
            const QRect rect = list->visualRect(list->model()->index(row, 0));
            // Samples three quarters of the way across the row, past the names; e.g. a row 200
            // wide starting at 0 gives x = 100 + 50 = 150.
            return QColor(image.pixel(rect.center().x() + rect.width() / 4, rect.center().y()));
        };
        QCOMPARE(colourAt(2), QColor(0, 174, 239));
        // An unselected row must not show the accent, so the colour marks the selection and not
        // every row.
        QVERIFY(colourAt(1) != QColor(0, 174, 239));
    }
};

// Provides main() with a QApplication, since the tests build widgets and grab them.
QTEST_MAIN(TestWindowPresets)
#include "tst_windowpresets.moc"
