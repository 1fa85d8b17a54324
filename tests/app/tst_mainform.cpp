// The main form, its overlay boxes and the menus, without a device.

#include "app/AppLook.h"
#include "app/EditorApplication.h"
#include "app/MainWindow.h"
#include "core/EngineServices.h"
#include "core/MenuVocabularies.h"
#include "core/ResourcePaths.h"
#include "core/TimerService.h"
#include "midi/InProcessMidiServices.h"

#include "OverlayChecks.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QtMath>
#include <QToolTip>

namespace {

// The brightest pixel in a part of an image: text, on the dark window.
int brightest(const QImage &image, const QRect &rect)
{
    // Starts at 0, so a rectangle with no pixels returns 0. qGray folds red, green and blue into
    // one 0–255 level, which lets the tests compare text against fixed levels such as 200.
    int best = 0;
    // The bounds are inclusive, because QRect's bottom() and right() are the last row and column
    // inside it. For example, a 3x2 rectangle at (10,5) visits x 10–12 and y 5–6, so the rectangle
    // passed in should lie within the image.
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x)
            best = qMax(best, qGray(image.pixel(x, y)));
    }
    return best;
}

// The rectangle of every pixel brighter than the background: the text.
QRect inkRect(const QImage &image)
{
    // Starts as a null rectangle, and uniting it with the first bright 1x1 pixel gives exactly
    // that pixel. An image with no pixel above the threshold returns a null rectangle of width 0.
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Pixels at level 150 or below count as background. Faint anti-aliased edges of a thin
            // face can fall under this, which is why the tooltip check accepts ink 90% as wide as
            // the laid-out text.
            if (qGray(image.pixel(x, y)) > 150)
                ink |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}

// Finds the label QToolTip shows by its object name among top-level widgets. It returns null when
// no such label is visible, for example after hideText().
QLabel *shownToolTip()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        // Only a visible label counts, so a hidden tooltip label does not satisfy the check.
        if (widget->objectName() == QLatin1String("qtooltip_label") && widget->isVisible())
            return qobject_cast<QLabel *>(widget);
    }
    return nullptr;
}

} // namespace

// Drives the editor's real main window over in-process MIDI services and the test's own timer
// service. Slots run in declaration order against one shared window, so any slot that opens a box,
// fills a combo or changes an attribute puts it back for the slots after it.
class tst_MainForm : public QObject
{
    Q_OBJECT

private:
    // Contents directory for the editor, pointed to by the override in initTestCase. As a member
    // it is removed only after cleanupTestCase has deleted the editor and cleared the override.
    QTemporaryDir m_contents;
    // Clock handed to the engine services. Being a member, it outlives the editor, which is
    // deleted in cleanupTestCase.
    ManualTimerService m_clock;
    InProcessMidiServices m_midi;
    // Owned here and deleted in cleanupTestCase. m_window is a reference into it and is not
    // deleted separately.
    EditorApplication *m_editor = nullptr;
    MainWindow *m_window = nullptr;

    QWidget *central() const { return m_window->centralWidget(); }
    // Searches all descendants of the window by object name and warns with that name when none
    // exists. A later null dereference can then be traced to the missing widget.
    template <typename T> T *child(const char *name) const
    {
        auto *widget = m_window->findChild<T *>(QLatin1String(name));
        if (!widget)
            qWarning("no child %s", name);
        return widget;
    }
    // Matches the menu text exactly, trailing spaces and ellipses included, and returns the first
    // match or null. boxesOpenAndCloseOverDimmer relies on the null to fall back to clicking a
    // button of that name.
    QAction *action(const QString &text) const
    {
        for (QAction *candidate : m_window->findChildren<QAction *>()) {
            if (candidate->text() == text)
                return candidate;
        }
        return nullptr;
    }
    // Passes the central widget as the parent whose overlay stack the box is checked against.
    bool isOnTop(QWidget *box) const { return isBoxOnTop(central(), box); }

private slots:
    void initTestCase()
    {
        // Applied first, before the editor or any of its widgets exist.
        AppLook::apply();
        QVERIFY(m_contents.isValid());
        // Lays down an empty Resources/presets tree inside the temporary directory before the
        // editor is pointed at it.
        QDir(m_contents.path()).mkpath(QStringLiteral("Resources/presets"));
        // The override has to be in place before EditorApplication is constructed below.
        // cleanupTestCase resets it with an empty string.
        ResourcePaths::setContentsDirOverride(m_contents.path());
        // The engine services are built on m_clock in their single-threaded form.
        m_editor = new EditorApplication(m_midi, EngineServices::singleThreaded(m_clock));
        m_window = &m_editor->window();
        m_window->show();
        // Waits until the window is exposed, so the geometry checks and grab() calls in later
        // slots see a shown window.
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }

    void cleanupTestCase()
    {
        // When the environment variable is set, its value is the file path for a grab of the
        // window as the last slot left it. The grab has to happen before the editor is deleted.
        if (qEnvironmentVariableIsSet("TREVASKO_SHOT"))
            m_window->grab().save(qEnvironmentVariable("TREVASKO_SHOT"));
        delete m_editor;
        ResourcePaths::setContentsDirOverride(QString());
    }

    void windowGeometryAndTitle()
    {
        QCOMPARE(m_window->objectName(), QStringLiteral("MainWindow"));
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Trevasko Advanced Editor"));
        // The form is fixed at 690x279. The window adds only the menu bar's height, since the
        // status bar is hidden.
        QCOMPARE(central()->size(), QSize(690, 279));
        // Equal minimum and maximum sizes mean the window cannot be resized.
        QCOMPARE(m_window->minimumSize(), m_window->maximumSize());
        QVERIFY(m_window->QMainWindow::menuBar()->isVisible());
        QCOMPARE(m_window->height(), 279 + m_window->QMainWindow::menuBar()->height());
        QVERIFY(!m_window->statusBar()->isVisible());
        const int availableWidth = QApplication::primaryScreen()->availableGeometry().width();
        // The window sits a quarter of the available width from the left and 50 px down. On a 1920
        // px wide available area, for example, the top-left is (480, 50).
        QCOMPARE(m_window->geometry().topLeft(), QPoint(availableWidth / 4, 50));
    }

    // The window shows the program's icon, drawn in every size the desktop
    // asks for (a window its own tool windows take over), and the desktop
    // finds the menu entry the install lays down by the window's name.
    void windowIconAndDesktopEntry()
    {
        const QIcon icon = m_window->windowIcon();
        // Each listed size must be among the icon's own sizes, and its pixmap must come back at
        // exactly that size rather than as a neighbour that was scaled or kept smaller.
        for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
            QVERIFY2(icon.availableSizes().contains(QSize(size, size)),
                     qPrintable(QString::number(size)));
            QCOMPARE(icon.pixmap(QSize(size, size)).size(), QSize(size, size));
        }
        QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("trevasko-advanced-editor"));
    }

    void noContextMenus()
    {
        // A combo box makes its popup list only when first shown.
        for (QWidget *widget : m_window->findChildren<QWidget *>()) {
            // Skipping widgets in popup windows keeps the result the same whether or not an
            // earlier slot already showed a combo's list.
            if (widget->window()->windowType() == Qt::Popup)
                continue;
            // The failure message carries the widget's object name and class, because many widgets
            // share a class.
            QVERIFY2(widget->contextMenuPolicy() == Qt::NoContextMenu,
                     qPrintable(widget->objectName() + QLatin1Char(' ') +
                                QLatin1String(widget->metaObject()->className())));
        }
    }

    // Each row holds an object name, a geometry relative to the widget's parent, and the text
    // expected on buttons. A row's title can differ from the name looked up: "logo" finds "label"
    // and "separator" finds "label_2".
    void formWidgets_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("text");
        QTest::newRow("frame_presets") << "frame_presets" << QRect(10, 5, 235, 109) << "";
        // Geometry is relative to the parent frame, so y = -2 places this frame two pixels above
        // its parent's top edge.
        QTest::newRow("frame_innerpresets") << "frame_innerpresets" << QRect(1, -2, 237, 108) << "";
        QTest::newRow("save") << "save" << QRect(15, 42, 46, 20) << "SAVE";
        QTest::newRow("saveas") << "saveas" << QRect(70, 42, 46, 20) << "SAVE AS";
        QTest::newRow("revert") << "revert" << QRect(124, 42, 46, 20) << "REVERT";
        QTest::newRow("deletepreset") << "deletepreset" << QRect(178, 42, 46, 20) << "DELETE";
        QTest::newRow("presetmenu") << "presetmenu" << QRect(15, 10, 209, 26) << "";
        QTest::newRow("presetlabel") << "presetlabel" << QRect(-4, 9, 14, 93) << "";
        QTest::newRow("update") << "update" << QRect(16, 65, 209, 33) << "Send To Trevasko";
        QTest::newRow("logo") << "label" << QRect(492, 7, 184, 65) << "";
        QTest::newRow("frame_displayname") << "frame_displayname" << QRect(579, 130, 101, 64) << "";
        QTest::newRow("displayName") << "displayName" << QRect(9, 22, 83, 33) << "";
        QTest::newRow("presetlabel_3") << "presetlabel_3" << QRect(14, 8, 73, 10) << "";
        QTest::newRow("separator") << "label_2" << QRect(10, 115, 670, 10) << "";
        QTest::newRow("frame_editormode") << "frame_editormode" << QRect(245, 5, 228, 109) << "";
        QTest::newRow("mode") << "mode" << QRect(7, 7, 215, 53) << "";
        QTest::newRow("opensetlist") << "opensetlist" << QRect(7, 65, 104, 33) << "Setlist";
        QTest::newRow("opensettings") << "opensettings" << QRect(117, 65, 104, 33) << "Settings";
    }

    void formWidgets()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        // The search is recursive, so widgets nested in frames are found by name alone. Each name
        // must be unique, or the first match is the one checked.
        QWidget *widget = central()->findChild<QWidget *>(name);
        QVERIFY(widget);
        QCOMPARE(widget->geometry(), geometry);
        // Text is compared only for buttons, so the empty strings in rows for frames and labels
        // are never read.
        if (auto *button = qobject_cast<QAbstractButton *>(widget))
            QCOMPARE(button->text(), text);
    }

    void modeSwitchIsCheckedAndDisabled()
    {
        auto *mode = child<QAbstractButton>("mode");
        // The switch must stay checked and disabled.
        QVERIFY(mode->isChecked());
        QVERIFY(!mode->isEnabled());
    }

    void displayNameTakesFourPrintableCharacters()
    {
        auto *field = child<QLineEdit>("displayName");
        // The limit of 4 cuts the fifth typed letter, as the first check below shows.
        QCOMPARE(field->maxLength(), 4);
        field->setFocus();
        field->clear();
        QTest::keyClicks(field, QStringLiteral("ABCDE"));
        QCOMPARE(field->text(), QStringLiteral("ABCD"));
        field->clear();
        QTest::keyClicks(field, QStringLiteral("A"));
        // Sends an accented letter between two ASCII letters. The expected "AB" means the field
        // drops the non-ASCII character and keeps the letters on either side.
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_Eacute, QStringLiteral("\u00e9"),
                            Qt::NoModifier);
        QTest::keyClicks(field, QStringLiteral("B"));
        QCOMPARE(field->text(), QStringLiteral("AB"));
    }

    void imagesLoad()
    {
        for (const char *name :
             {"mainWindow_logo.png", "mainWindow_preset_label.png",
              "mainWindow_displayname_label.png", "mainWindow_editormode_unchecked.png",
              "mainWindow_editormode_uncheckedPressed.png", "mainWindow_editormode_checked.png",
              "mainWindow_editormode_checkedPressed.png",
              // The preset menu's arrows come with the setlist's images.
              "setlist_combobox_menu_arrows.png"}) {
            // A null QImage means the name is missing from the resources or cannot be decoded. The
            // name itself is the failure message.
            QVERIFY2(!QImage(QStringLiteral(":/resources/") + QLatin1String(name)).isNull(), name);
        }
        // These sizes match the widget geometries in formWidgets: the mode switch is 215x53 and
        // the logo label is 184x65.
        QCOMPARE(QImage(QStringLiteral(":/resources/mainWindow_editormode_checked.png")).size(),
                 QSize(215, 53));
        QCOMPARE(QImage(QStringLiteral(":/resources/mainWindow_logo.png")).size(), QSize(184, 65));
    }

    // Several rows are written as the form's centre minus half the box size, with the centre at
    // (345, 139) from 690/2 and 279/2. For example, the 238x78 progress box gives (345-119,
    // 139-39) = (226, 100).
    void boxesPlaced_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::newRow("save as") << "saveAsDialogForm" << QRect(295, 109, 150, 113);
        QTest::newRow("delete") << "deleteDialogForm" << QRect(245, 109, 250, 94);
        QTest::newRow("out of date") << "FwoodDialog" << QRect(245, 109, 241, 137);
        QTest::newRow("progress") << "FwProgressForm" << QRect(345 - 119, 139 - 39, 238, 78);
        QTest::newRow("complete") << "FwUpdateCompleteForm" << QRect(345 - 94, 139 - 48, 188, 97);
        QTest::newRow("update") << "UpdateFirmwareForm" << QRect(345 - 120, 139 - 64, 241, 129);
        QTest::newRow("about") << "AboutForm" << QRect(345 - 120, 139 - 68, 240, 137);
    }

    void boxesPlaced()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        // Only direct children of the central widget count, so each box is a sibling of the dimmer
        // and stacking among siblings decides which one is on top.
        QWidget *box = central()->findChild<QWidget *>(name, Qt::FindDirectChildrenOnly);
        QVERIFY(box);
        QCOMPARE(box->geometry(), geometry);
        // Every box starts hidden until something opens it.
        QVERIFY(box->isHidden());
    }

    void dimmerCoversForm()
    {
        auto *dimmer = child<QWidget>("dimOverlay");
        QCOMPARE(dimmer->parentWidget(), central());
        // The dimmer spans the whole 690x279 form from its origin, so it can lie between the form
        // and an open box.
        QCOMPARE(dimmer->geometry(), QRect(0, 0, 690, 279));
        QVERIFY(dimmer->isHidden());
    }

    // An opener is either a menu item's exact text or a button's object name, and the closer is a
    // button's object name inside the box.
    void boxesOpenAndCloseOverDimmer_data()
    {
        QTest::addColumn<QString>("opener");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("closer");
        QTest::newRow("save as") << "saveas"
                                 << "saveAsDialogForm"
                                 << "cancel";
        QTest::newRow("delete") << "deletepreset"
                                << "deleteDialogForm"
                                << "cancel";
        QTest::newRow("about") << "About Trevasko Advanced Editor"
                               << "AboutForm"
                               << "ok";
        QTest::newRow("firmware") << "Update/Reload Firmware..."
                                  << "UpdateFirmwareForm"
                                  << "cancel";
    }

    void boxesOpenAndCloseOverDimmer()
    {
        QFETCH(QString, opener);
        QFETCH(QString, box);
        QFETCH(QString, closer);
        auto *dimmer = child<QWidget>("dimOverlay");
        QWidget *panel = central()->findChild<QWidget *>(box, Qt::FindDirectChildrenOnly);
        QVERIFY(panel);

        if (QAction *menuItem = action(opener)) {
            // Enabled by hand so that triggering takes effect whatever state earlier slots left
            // the item in.
            menuItem->setEnabled(true);
            menuItem->trigger();
        } else {
            QTest::mouseClick(central()->findChild<QAbstractButton *>(opener), Qt::LeftButton);
        }
        QVERIFY(dimmer->isVisible());
        QVERIFY(panel->isVisible());
        QVERIFY(isOnTop(panel));
        // Beside the box the dimmer takes the click.
        QCOMPARE(central()->childAt(5, 270), dimmer);

        // The closer is looked up inside the box, so the shared name "cancel" resolves to this
        // box's button.
        QTest::mouseClick(panel->findChild<QAbstractButton *>(closer), Qt::LeftButton);
        QVERIFY(!panel->isVisible());
        // Closing must hide the dimmer too, or later slots would find the form still covered.
        QVERIFY(!dimmer->isVisible());
    }

    void menus()
    {
        QMenuBar *bar = m_window->QMainWindow::menuBar();
        // A non-native bar is drawn inside the window, which is what lets its height count in
        // windowGeometryAndTitle and grab() capture its titles.
        QVERIFY(!bar->isNativeMenuBar());
        QStringList titles;
        for (QAction *menuAction : bar->actions())
            titles << menuAction->text();
        // The "Edit " title carries a trailing space, and the comparison is exact.
        QCOMPARE(titles, (QStringList{"File", "Edit ", "Hardware", "Help"}));

        struct Item
        {
            const char *text;
            QKeySequence shortcut;
        };
        const QList<Item> editItems = {
            {"Copy Preset", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)},
            {"Paste Preset", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V)},
            {"Paste Preset to New", QKeySequence()},
            {"Copy Key #", QKeySequence(Qt::CTRL | Qt::Key_C)},
            {"Paste Key #", QKeySequence(Qt::CTRL | Qt::Key_V)},
        };
        auto *editMenu = bar->findChild<QMenu *>(QStringLiteral("EditMenu"));
        QVERIFY(editMenu);
        QCOMPARE(editMenu->actions().size(), editItems.size());
        for (int i = 0; i < editItems.size(); ++i) {
            QAction *item = editMenu->actions().at(i);
            QCOMPARE(item->text(), QLatin1String(editItems[i].text));
            QCOMPARE(item->shortcut(), editItems[i].shortcut);
            // Items with a shortcut must use an application-wide context, so the shortcut fires
            // whichever of the editor's windows has focus. Items without one are not checked.
            if (!item->shortcut().isEmpty())
                QCOMPARE(item->shortcutContext(), Qt::ApplicationShortcut);
        }
        QVERIFY(m_window->findChild<QAction *>(QStringLiteral("exportPreset")));
        QVERIFY(m_window->findChild<QAction *>(QStringLiteral("importPreset")));
        // Export and import are found by object name, the documentation item by its text.
        QVERIFY(action(QStringLiteral("Documentation...")));
    }

    void menusAreReadable()
    {
        QMenuBar *bar = m_window->QMainWindow::menuBar();
        const QImage barImage = bar->grab().toImage();
        // The first menu title must reach a grey level above 200 against the dark bar.
        QVERIFY(brightest(barImage, bar->actionGeometry(bar->actions().first())) > 200);

        auto *editMenu = bar->findChild<QMenu *>(QStringLiteral("EditMenu"));
        QAction *copyPreset = action(QStringLiteral("Copy Preset"));
        QAction *pastePreset = action(QStringLiteral("Paste Preset"));
        // The check needs one enabled and one disabled item. At this point in the run Copy Preset
        // is enabled and Paste Preset is not.
        QVERIFY(copyPreset->isEnabled());
        QVERIFY(!pastePreset->isEnabled());
        // Pops the menu up just under the bar and waits for exposure, so the grab shows its drawn
        // items.
        editMenu->popup(bar->mapToGlobal(QPoint(0, bar->height())));
        QVERIFY(QTest::qWaitForWindowExposed(editMenu));
        const QImage menuImage = editMenu->grab().toImage();
        const int enabled = brightest(menuImage, editMenu->actionGeometry(copyPreset));
        const int disabled = brightest(menuImage, editMenu->actionGeometry(pastePreset));
        // The menu is hidden before the checks, because a failing check returns from the slot and
        // would otherwise leave the menu open.
        editMenu->hide();
        QVERIFY2(enabled > 200, qPrintable(QString::number(enabled)));
        // Disabled text must be more than 60 levels darker than enabled text. With enabled at 230,
        // for example, disabled may reach at most 169.
        QVERIFY2(disabled < enabled - 60, qPrintable(QString::number(disabled)));
    }

    void menuBarRestsAndLooksSoWhileABoxIsOpen()
    {
        QMenuBar *bar = m_window->QMainWindow::menuBar();
        const QRect title = bar->actionGeometry(bar->actions().first());
        const int open = brightest(bar->grab().toImage(), title);
        // Opening the about box must disable the bar, and the grab taken while it rests must show
        // the title more than 60 levels darker.
        action(QStringLiteral("About Trevasko Advanced Editor"))->trigger();
        QVERIFY(!bar->isEnabled());
        const int resting = brightest(bar->grab().toImage(), title);
        // Closing through the box's ok button must enable the bar again, so later slots get a live
        // menu bar.
        QTest::mouseClick(child<QWidget>("AboutForm")->findChild<QAbstractButton *>("ok"),
                          Qt::LeftButton);
        QVERIFY(bar->isEnabled());
        QVERIFY2(resting < open - 60, qPrintable(QStringLiteral("%1 %2").arg(open).arg(resting)));
    }

    // A rich tooltip is as wide as its widest line and tall enough for all
    // of them: the toolkit's own guess of a width breaks lines early, and the
    // text then runs out of the top and bottom of the tip.
    void richToolTipsShowWhole()
    {
        // Counts the rich tips shown. At least 5 are required, so the check cannot pass by finding
        // none.
        int shown = 0;
        for (QWidget *widget : m_window->findChildren<QWidget *>()) {
            const QString tip = widget->toolTip();
            // Plain-text tips are skipped, and only those Qt's heuristic takes for rich text are
            // measured.
            if (!Qt::mightBeRichText(tip))
                continue;
            QToolTip::showText(widget->mapToGlobal(QPoint(2, 2)), tip, widget);
            QLabel *label = shownToolTip();
            QVERIFY2(label, qPrintable(widget->objectName()));
            QTextDocument text;
            text.setHtml(tip);
            // Splits on both newline and the Unicode line separator, so either form of break
            // counts as a line.
            const QStringList lines =
                text.toPlainText().split(QRegularExpression(QStringLiteral("[\\n\\x{2028}]")));
            const QFontMetrics metrics(label->font());
            // The widest line as the tip lays it out, italics included.
            QTextDocument laidOut;
            // Lays the tip out with the label's font and no document margin. idealWidth() is then
            // the width of its widest unbroken line.
            laidOut.setDefaultFont(label->font());
            laidOut.setDocumentMargin(0);
            laidOut.setHtml(tip);
            const int widest = qCeil(laidOut.idealWidth());
            // The grab is taken before hideText(), while the label still shows this tip.
            const QImage image = label->grab().toImage();
            const QRect ink = inkRect(image);
            QToolTip::hideText();
            const QString where = QStringLiteral("%1: ink %2,%3 %4x%5 in %6x%7, widest line %8")
                                      .arg(widget->objectName())
                                      .arg(ink.x())
                                      .arg(ink.y())
                                      .arg(ink.width())
                                      .arg(ink.height())
                                      .arg(image.width())
                                      .arg(image.height())
                                      .arg(widest);
            // Room for the widest line inside the border and padding, and
            // ink across nearly all of it: a line broken early leaves the
            // ink far narrower (a thin face's faintest edge pixels stay
            // below the ink threshold).
            QVERIFY2(image.width() - 6 >= widest, qPrintable(where));
            // For example, a widest line of 200 px needs ink at least 180 px wide.
            QVERIFY2(ink.width() >= widest * 9 / 10, qPrintable(where));
            // Clear of the border and padding (3 px) on every side.
            QVERIFY2(ink.top() >= 3 && ink.bottom() < image.height() - 3, qPrintable(where));
            // The tip must be at least one line spacing tall per line. For example, 3 lines at 16
            // px spacing need 48 px.
            QVERIFY2(image.height() >= lines.size() * metrics.lineSpacing(), qPrintable(where));
            ++shown;
        }
        QVERIFY(shown >= 5);
    }

    void vocabulariesInOrder()
    {
        // Sizes and a few anchor positions pin the order of each list, not every entry.
        QCOMPARE(MenuVocabularies::standaloneDestinations().size(), 8);
        QCOMPARE(MenuVocabularies::hostedDestinations().size(), 13);
        QCOMPARE(MenuVocabularies::hostedDestinations().mid(8),
                 (QStringList{"OSC", "Aftertouch", "Poly Aftertouch", "Y Inc Set", "X Inc Set"}));
        const QStringList standaloneKeys = MenuVocabularies::standaloneKeySources();
        const QStringList hostedKeys = MenuVocabularies::hostedKeySources();
        QCOMPARE(standaloneKeys.size(), 36);
        QCOMPARE(hostedKeys.size(), 59);
        QCOMPARE(MenuVocabularies::hostedNavSources().size(), 25);
        QCOMPARE(MenuVocabularies::standaloneNavSources(),
                 (QStringList{"None", "Nav Y Inc-Dec", "Pedal", "Init"}));
        for (const QStringList &keys : {standaloneKeys, hostedKeys}) {
            // In both key lists "Key 0 Pressed" comes right after "Key 9 Pressed", and "None" is
            // the first entry.
            QCOMPARE(keys.at(keys.indexOf("Key 9 Pressed") + 1), QStringLiteral("Key 0 Pressed"));
            QCOMPARE(keys.first(), QStringLiteral("None"));
        }
        QCOMPARE(hostedKeys.at(hostedKeys.indexOf("MIDI H") + 1), QStringLiteral("OSC A"));
        QCOMPARE(hostedKeys.last(), QStringLiteral("OSC H"));
        // "Pedal" follows "Long Trig Latch" in the hosted list but "Long Trig" in the standalone
        // list.
        QCOMPARE(hostedKeys.indexOf("Pedal"), hostedKeys.indexOf("Long Trig Latch") + 1);
        QCOMPARE(standaloneKeys.indexOf("Pedal"), standaloneKeys.indexOf("Long Trig") + 1);
        QVERIFY(!hostedKeys.contains("Init"));
        QCOMPARE(standaloneKeys.last(), QStringLiteral("Modline 6 Output"));
        QCOMPARE(MenuVocabularies::hostedNavSources().last(), QStringLiteral("MIDI H"));
        QCOMPARE(MenuVocabularies::standaloneTables(),
                 (QStringList{"Linear", "Sine", "Cosine", "Exponential", "Logarithmic", "Toggle"}));
        QCOMPARE(MenuVocabularies::hostedKeyTables().mid(6),
                 (QStringList{"Counter Inc", "Counter Dec", "Counter Set"}));
        // The hosted nav tables must equal the standalone tables entry for entry.
        QCOMPARE(MenuVocabularies::hostedNavTables(), MenuVocabularies::standaloneTables());
    }

    void wheelOnlyUnderPointer()
    {
        auto *menu = child<QComboBox>("presetmenu");
        menu->clear();
        menu->addItems({"a", "b", "c"});
        menu->setCurrentIndex(1);
        // An angle delta of -120 is one wheel notch downward, which in a combo selects the next
        // item. Without the under-mouse attribute the index must stay at 1.
        QWheelEvent wheel(QPointF(5, 5), menu->mapToGlobal(QPointF(5, 5)), QPoint(),
                          QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(menu, &wheel);
        QCOMPARE(menu->currentIndex(), 1);

        // With the pointer on it the wheel works as usual.
        menu->setAttribute(Qt::WA_UnderMouse, true);
        QWheelEvent again(QPointF(5, 5), menu->mapToGlobal(QPointF(5, 5)), QPoint(),
                          QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(menu, &again);
        QCOMPARE(menu->currentIndex(), 2);
        // Resetting the attribute and clearing the items leaves the combo as the earlier slots
        // found it, apart from its contents.
        menu->setAttribute(Qt::WA_UnderMouse, false);
        menu->clear();
    }
};

// QTEST_MAIN creates the QApplication the widgets need and runs the slots in order. The moc
// include supplies the meta-object code for the Q_OBJECT class defined in this file.
QTEST_MAIN(tst_MainForm)
#include "tst_mainform.moc"
