// Every text of every window a user can open fits the room it is given with
// the fonts the build installs: the main form and its boxes, each key's
// window wide with six rows, the nav pad's window in both modes, each
// settings page, the setlist, and every value page of the rows.

#include "app/AppLook.h"
#include "editor/KeyForms.h"
#include "editor/NavKey.h"
#include "editor/NavKeyForms.h"
#include "settings/Settings.h"

#include "MainWindowFixture.h"
#include "TextFit.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QScreen>

class TestTextsFit : public QObject
{
    Q_OBJECT

    std::unique_ptr<Editor> editor;

    void verifyFits(const TextFit &fit)
    {
        const QStringList misfits = fit.misfits();
        QVERIFY2(misfits.isEmpty(), qPrintable(misfits.join(QLatin1Char('\n'))));
    }

private slots:
    void initTestCase()
    {
        AppLook::apply();
        editor = std::make_unique<Editor>();
        editor->start();
    }
    void cleanupTestCase() { editor.reset(); }

    // The families the sheets name resolve to the installed stand-ins; a
    // machine without them (tools/deps.sh installs them) measures nothing
    // meaningful.
    void theSheetsFamiliesResolveToInstalledFaces()
    {
        const struct
        {
            const char *sheet;
            const char *installed;
        } families[] = {{AppLook::kSheetSansFamily, AppLook::kInstalledSansFamily},
                        {AppLook::kSheetSmallFamily, AppLook::kInstalledSmallFamily},
                        {AppLook::kSheetMonoFamily, AppLook::kInstalledMonoFamily}};
        for (const auto &f : families) {
            QVERIFY2(QFontDatabase::hasFamily(QLatin1String(f.installed)), f.installed);
            QFont font{QLatin1String(f.sheet)};
            font.setPixelSize(10);
            QCOMPARE(QFontInfo(font).family(), QLatin1String(f.installed));
        }
    }

    // The style opens a list only as wide as its box; a narrow box opens
    // it as wide as its longest item, and within the screen.
    void aNarrowBoxOpensItsListAsWideAsItsItems()
    {
        QWidget window;
        auto *box = new QComboBox(&window);
        box->setStyleSheet(QStringLiteral("QComboBox { font: 8px \"Tahoma\"; }"));
        box->addItems({QStringLiteral("None"), QStringLiteral("Poly Aftertouch")});
        box->setGeometry(10, 10, 40, 20);
        window.show();
        box->showPopup();
        QAbstractItemView *view = box->view();
        QVERIFY(view->isVisible());
        QVERIFY(view->sizeHintForColumn(0) > box->width());
        QVERIFY(view->viewport()->width() >= view->sizeHintForColumn(0));
        const QRect area = box->screen()->availableGeometry();
        QVERIFY(area.contains(view->window()->geometry()));
        box->hidePopup();
    }

    void theMainFormAndItsBoxes()
    {
        MainWindowProbe &p = *editor->probe;
        TextFit fit;
        fit.checkWindow(editor->window.get(), true);
        for (QWidget *box : {p.saveAsBox(), p.deleteBox(), p.outOfDateBox(), p.progressBox(),
                             p.completeBox(), p.aboutBox()}) {
            box->show();
            fit.checkWindow(box, true);
            box->hide();
        }
        verifyFits(fit);
    }

    // Wide, with six rows; the lists of one key stand for all ten, whose
    // menus are the same.
    void everyKeyWindowWithEveryValuePage()
    {
        TextFit fit;
        for (Key *key : editor->probe->keys()) {
            key->windowForm().ledDisplayCheckBox->setChecked(true);
            while (key->shownModlines() < 6)
                key->windowForm().addmodline->click();
            key->slotOpenWindow();
            fit.checkWindow(key->keyWindow(), key->keyIndex() == 0);
            key->keyWindow()->hide();
        }
        verifyFits(fit);
    }

    void theNavWindowInBothModes()
    {
        auto *nav = editor->window->findChild<NavKey *>();
        QVERIFY(nav);
        nav->windowForm().showLEDSettings->setChecked(true);
        while (nav->shownModlines() < 6)
            nav->windowForm().addmodline->click();
        nav->slotOpenWindow();
        TextFit fit;
        for (QRadioButton *mode :
             {nav->windowForm().navpadmode_programchange, nav->windowForm().navpadmode_modline}) {
            mode->click();
            fit.checkWindow(nav->navWindow(), true);
        }
        nav->navWindow()->hide();
        verifyFits(fit);
    }

    void everySettingsPageAndTheSetlist()
    {
        auto *settings = editor->window->findChild<Settings *>();
        QVERIFY(settings);
        settings->slotOpenSettings();
        Setlist *setlist = editor->setlist();
        setlist->slotShowSetlist();
        TextFit fit;
        fit.checkWindow(settings->settingsWindowWidget(), true);
        fit.checkWindow(setlist->setlistWindowWidget(), true);
        settings->settingsWindowWidget()->hide();
        setlist->setlistWindowWidget()->hide();
        verifyFits(fit);
    }
};

QTEST_MAIN(TestTextsFit)
#include "tst_textsfit.moc"
