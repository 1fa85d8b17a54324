// The keyboard's focus shows: on every button, tool button, menu, spin box
// and check box that Tab reaches in the main window, a key's window, the
// nav pad's window, the setlist and every settings page, the focus moving
// onto it changes its pixels (the look draws no focus rectangle, so its
// sheets mark the focus in their own colours).

#include "app/AppLook.h"
#include "editor/NavKey.h"
#include "settings/Settings.h"

#include "MainWindowFixture.h"

#include <QAbstractSpinBox>
#include <QRadioButton>
#include <QRegularExpression>

namespace {

bool marksFocus(const QWidget *widget)
{
    return qobject_cast<const QAbstractButton *>(widget) ||
           qobject_cast<const QComboBox *>(widget) ||
           qobject_cast<const QAbstractSpinBox *>(widget);
}

// The widgets of window (of its part only, if given) whose look does not
// change as the focus moves onto them, each as "<object name> (<class>)".
QStringList focusUnseen(QWidget *window, QWidget *part = nullptr)
{
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        return {QStringLiteral("%1 not shown").arg(window->objectName())};
    window->activateWindow();
    if (!QTest::qWaitFor(
            [window] { return QGuiApplication::focusWindow() == window->windowHandle(); }))
        return {QStringLiteral("%1 not active").arg(window->objectName())};
    QStringList unseen;
    for (QWidget *widget : (part ? part : window)->findChildren<QWidget *>()) {
        if (!marksFocus(widget) || !widget->isVisible() || !widget->isEnabled() ||
            !(widget->focusPolicy() & Qt::TabFocus) || widget->window() != window)
            continue;
        window->setFocus(Qt::OtherFocusReason);
        if (QWidget *focused = QApplication::focusWidget())
            focused->clearFocus();
        const QImage before = widget->grab().toImage();
        widget->setFocus(Qt::TabFocusReason);
        if (!widget->hasFocus()) {
            unseen << QStringLiteral("%1 takes no focus").arg(widget->objectName());
            continue;
        }
        if (widget->grab().toImage() == before)
            unseen << QStringLiteral("%1 (%2)").arg(
                widget->objectName(), QLatin1String(widget->metaObject()->className()));
        widget->clearFocus();
    }
    return unseen;
}

} // namespace

class TestFocusVisible : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { AppLook::apply(); }

    void theFocusShowsInEveryWindow()
    {
        Editor editor;
        editor.start();
        QStringList unseen;
        const auto look = [&unseen](const QString &where, QWidget *window, QWidget *part) {
            for (const QString &widget : focusUnseen(window, part))
                unseen << where + QStringLiteral(": ") + widget;
        };
        const auto lookAt = [&look](const QString &where, QWidget *window) {
            look(where, window, nullptr);
            window->hide();
        };
        look(QStringLiteral("main window"), editor.window.get(), nullptr);
        // A tool window takes the keyboard of its own once the main window
        // has given it up.
        editor.window->hide();
        editor.window->show();

        Key *key = editor.probe->keys().at(0);
        key->slotOpenWindow();
        key->slotWindowHeight(trevasko::kModlineCount);
        lookAt(QStringLiteral("key window"), key->keyWindow());

        // In modline mode, where no cover keeps the rows from the keyboard.
        NavKey *nav = editor.window->findChild<NavKey *>();
        nav->slotOpenWindow();
        nav->windowForm().navpadmode_modline->click();
        lookAt(QStringLiteral("nav pad window"), nav->navWindow());

        editor.setlist()->slotShowSetlist();
        lookAt(QStringLiteral("setlist"), editor.setlist()->setlistWindowWidget());

        Settings *settings = editor.window->findChild<Settings *>();
        settings->slotOpenSettings();
        QWidget *window = settings->settingsWindowWidget();
        const QList<QRadioButton *> tabs = window->findChildren<QRadioButton *>(
            QRegularExpression(QStringLiteral("^settings.*button$")));
        QCOMPARE(tabs.size(), 4);
        for (QRadioButton *tab : tabs) {
            QTest::mouseClick(tab, Qt::LeftButton);
            look(QStringLiteral("settings, ") + tab->objectName(), window, nullptr);
        }
        window->hide();

        QVERIFY2(unseen.isEmpty(), qPrintable(unseen.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestFocusVisible)
#include "tst_focusvisible.moc"
