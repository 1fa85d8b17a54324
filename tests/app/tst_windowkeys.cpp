// The ten key boxes on the main window and the settings window it opens: the
// keys' recall, selection, Copy Key and Paste Key, and the settings button.

#include "app/AppLook.h"
#include "app/AppStyle.h"
#include "editor/Modline.h"
#include "editor/NavKey.h"
#include "widgets/StyleSheets.h"
#include "settings/Settings.h"

#include "LogCapture.h"
#include "MainWindowFixture.h"

#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QWheelEvent>

class TestWindowKeys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { AppLook::apply(); }

    // The ten key boxes on the form, each recalled with the preset and its
    // runtime state store told the preset names; the widget pass reaches
    // their windows; an open box's dimmer covers them.
    void keysSitOnTheFormAndFollowTheRecall()
    {
        Editor editor;
        editor.start();
        MainWindowProbe &p = *editor.probe;
        const QList<Key *> keys = p.keys();
        QCOMPARE(keys.size(), 10);
        const QVariantMap preset = p.library().getPresetMap(0);
        QStringList names;
        for (int i = 0; i < p.ui().presetmenu->count(); ++i)
            names << p.ui().presetmenu->itemText(i);
        for (int i = 0; i < 10; ++i) {
            Key *key = keys.at(i);
            QCOMPARE(key->keyIndex(), i);
            QCOMPARE(key->geometry(), QRect(10 + 111 * (i % 5), i < 5 ? 204 : 130, 101, 64));
            QCOMPARE(key->boxForm().keyName->text(),
                     preset.value(QStringLiteral("%1_key_name").arg(i + 1)).toString());
            QCOMPARE(key->mode(), QStringLiteral("hosted"));
            QCOMPARE(key->engine().currentPresetName(), names.first());
            QCOMPARE(key->engine().alphaNumManager().presetDisplayName(), p.ui().displayName->text());
            QVERIFY(!key->engine().stateRecall().initPending());
            QCOMPARE(key->engine().stateRecall().keyNumVal(), i);
            QVERIFY(editor.isOnTop(key));
        }
        // The rows got the mode's menus and the destinations' port menu.
        Modline *row = keys.at(9)->modline(5);
        QCOMPARE(row->mode(), QStringLiteral("hosted"));
        QVERIFY(row->form().source->findText(QStringLiteral("OSC H")) >= 0);
        QVERIFY(row->form().controldevice->findText(QStringLiteral("Trevasko Share")) >= 0);
        QCOMPARE(row->form().gain->contextMenuPolicy(), Qt::NoContextMenu);
        // Start-up stored nothing.
        QCOMPARE(p.ui().save->styleSheet(), AppStyle::saveClean());

        QTest::mouseClick(p.ui().saveas, Qt::LeftButton);
        for (Key *key : keys)
            QVERIFY(!editor.isOnTop(key));
        QCOMPARE(editor.window->centralWidget()->childAt(keys.at(0)->geometry().center()),
                 p.dimmer());
    }

    // A preset entry no field could take is reported once as the preset is
    // recalled: not again as the ports change (the program's own virtual
    // port at start-up, a device plugged in) or as the key's and the nav
    // pad's windows and rows are built; chosen again, once more.
    void aRecalledEntrysWarningIsSaidOncePerRecall()
    {
        Editor editor;
        const QString path =
            editor.bundle.presetsPath(QStringLiteral("hosted_trevaskoadvanced.json"));
        QVariantMap library = LibraryFixture::readFile(path).toMap();
        library.insert(QStringLiteral("Preset_000"),
                       merged(library.value(QStringLiteral("Preset_000")).toMap(),
                              {{QStringLiteral("1_key_counter_max"), "many"},
                               {QStringLiteral("key1_modline1_gain"), "0.5abc"},
                               {QStringLiteral("nav_modline2_channel"), "two"}}));
        LibraryFixture::writeFile(path, library);
        LogCapture log;
        const auto said = [&log] {
            return log.warnings().filter(QStringLiteral("WARNING: the preset entry")).size();
        };

        editor.start();
        QCOMPARE(said(), 3);
        editor.device.plug();
        editor.settle();
        Key *key = editor.probe->keys().at(0);
        key->slotOpenWindow();
        key->modline(5);
        editor.window->findChild<NavKey *>()->slotOpenWindow();
        editor.settle();
        QCOMPARE(said(), 3);

        QComboBox *presets = editor.probe->ui().presetmenu;
        presets->setCurrentIndex(1);
        presets->setCurrentIndex(0);
        editor.settle();
        QCOMPARE(said(), 6);
    }

    // Clicking a key box outlines it alone and makes it the key Copy Key and
    // Paste Key act on; a key's edits reach the preset like any other.
    void keySelectionOutlinesAndCopiesAndPastes()
    {
        Editor editor;
        editor.start();
        MainWindowProbe &p = *editor.probe;
        const QList<Key *> keys = p.keys();
        const StyleSheets sheets;
        auto outlined = [&keys, &sheets] {
            QList<int> selected;
            for (Key *key : keys) {
                if (key->boxForm().keyBoxFrame->styleSheet() == sheets.boxSelectedSheet)
                    selected << key->keyIndex();
            }
            return selected;
        };

        QLineEdit *name4 = keys.at(3)->boxForm().keyName;
        name4->clear();
        QTest::keyClicks(name4, QStringLiteral("FOUR"));
        const QVariantMap working = p.library().workingLibrary.value("Preset_000").toMap();
        QCOMPARE(working.value("4_key_name"), QVariant("FOUR"));
        QCOMPARE(p.ui().save->styleSheet(), AppStyle::saveDirty());

        QVERIFY(!p.copyKey()->isEnabled());
        QTest::mouseClick(keys.at(3)->boxForm().keyBackground, Qt::LeftButton);
        QCOMPARE(outlined(), QList<int>{3});
        QVERIFY(p.copyKey()->isEnabled());
        p.copyKey()->trigger();
        QVERIFY(p.pasteKey()->isEnabled());

        QTest::mouseClick(keys.at(6)->boxForm().keyBackground, Qt::LeftButton);
        QCOMPARE(outlined(), QList<int>{6});
        QTest::mouseClick(keys.at(6)->boxForm().keyBackground, Qt::LeftButton);
        QCOMPARE(outlined(), QList<int>{6});
        p.pasteKey()->trigger();
        QCOMPARE(keys.at(6)->boxForm().keyName->text(), QStringLiteral("FOUR"));
        QCOMPARE(keys.at(6)->windowForm().keyname->text(), QStringLiteral("FOUR"));
        const QVariantMap pasted = p.library().workingLibrary.value("Preset_000").toMap();
        QCOMPARE(pasted.value("7_key_name"), QVariant("FOUR"));
        QCOMPARE(pasted.value("key7_modline1_source"), pasted.value("key4_modline1_source"));
    }

    // A text field with focus would take Ctrl+C and Ctrl+V for itself:
    // clicking a key box takes the focus from it, and the shortcuts copy
    // and paste keys as the Edit menu's items do.
    void keyShortcutsWorkAfterTypingInAField()
    {
        Editor editor;
        editor.start();
        MainWindowProbe &p = *editor.probe;
        editor.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(editor.window.get()));
        const QList<Key *> keys = p.keys();
        auto shortcut = [&editor](Qt::Key key) {
            QWidget *focused = QApplication::focusWidget();
            QTest::keyClick(focused ? focused : editor.window.get(), key, Qt::ControlModifier);
        };

        QLineEdit *name4 = keys.at(3)->boxForm().keyName;
        name4->setFocus();
        name4->clear();
        QTest::keyClicks(name4, QStringLiteral("FOUR"));
        QVERIFY(name4->hasFocus());
        QTest::mouseClick(keys.at(3)->boxForm().keyBackground, Qt::LeftButton);
        QVERIFY(!name4->hasFocus());
        shortcut(Qt::Key_C);
        QVERIFY(p.pasteKey()->isEnabled());

        QLineEdit *name7 = keys.at(6)->boxForm().keyName;
        name7->setFocus();
        QTest::mouseClick(keys.at(6)->boxForm().keyBackground, Qt::LeftButton);
        shortcut(Qt::Key_V);
        QCOMPARE(name7->text(), QStringLiteral("FOUR"));
    }

    void theSettingsButtonOpensTheSettingsWindow()
    {
        Editor editor;
        editor.start();
        auto *settings = editor.window->findChild<Settings *>();
        QVERIFY(settings);
        QVERIFY(settings->isHidden());
        QVERIFY(!settings->settingsWindowWidget()->isVisible());
        QTest::mouseClick(editor.window->findChild<QPushButton *>(QStringLiteral("opensettings")),
                          Qt::LeftButton);
        QVERIFY(settings->settingsWindowWidget()->isVisible());
        // The last pass of the start-up reached the settings window too.
        QCOMPARE(settings->form().keySettings[0][0]->contextMenuPolicy(), Qt::NoContextMenu);
        QCOMPARE(settings->currentMode(), QStringLiteral("hosted"));
    }

    // The user's road: the window opens on its first page, and a page built
    // when its tab is first chosen is treated as start-up treats the rest.
    void aSettingsPageBuiltByItsTabIsTreatedLikeTheRest()
    {
        Editor editor;
        editor.start();
        auto *settings = editor.window->findChild<Settings *>();
        QVERIFY(settings);
        QVERIFY(!settings->isWindowBuilt());
        QTest::mouseClick(editor.window->findChild<QPushButton *>(QStringLiteral("opensettings")),
                          Qt::LeftButton);
        QVERIFY(settings->isWindowBuilt());
        QVERIFY(!settings->isPageBuilt(Ui_settingsForm::KeyPage));
        auto *keyTab = editor.window->findChild<QRadioButton *>(QStringLiteral("settingskeybutton"));
        QVERIFY(keyTab);
        QTest::mouseClick(keyTab, Qt::LeftButton);
        QVERIFY(settings->isPageBuilt(Ui_settingsForm::KeyPage));

        auto *threshold = editor.window->findChild<QSpinBox *>(
            QStringLiteral("key1_settings_onthresh"));
        QVERIFY(threshold);
        QVERIFY(threshold->isVisible());
        QCOMPARE(threshold->contextMenuPolicy(), Qt::NoContextMenu);
        QVERIFY(!threshold->testAttribute(Qt::WA_MacShowFocusRect));
        const int before = threshold->value();
        QWheelEvent wheel(QPointF(5, 5), threshold->mapToGlobal(QPointF(5, 5)), QPoint(),
                          QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                          false);
        QCoreApplication::sendEvent(threshold, &wheel);
        QCOMPARE(threshold->value(), before);
    }
};

QTEST_MAIN(TestWindowKeys)
#include "tst_windowkeys.moc"
