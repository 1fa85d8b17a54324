// The keyboard's focus shows: on every button, tool button, menu, spin box
// and check box that Tab reaches in the main window, a key's window, the
// nav pad's window, the setlist and every settings page, the focus moving
// onto it changes its pixels (the look draws no focus rectangle, so its
// sheets mark the focus in their own colours). In the settings window every
// stop Tab reaches, whatever it is, shows the focus and takes a key.

#include "app/AppLook.h"
#include "editor/NavKey.h"
#include "settings/Settings.h"

#include "MainWindowFixture.h"

#include <QAbstractSpinBox>
#include <QKeyEvent>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>

namespace {

bool showWindow(QWidget *window)
{
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        return false;
    window->activateWindow();
    return QTest::qWaitFor(
        [window] { return QGuiApplication::focusWindow() == window->windowHandle(); });
}

QString described(const QWidget *widget)
{
    return QStringLiteral("%1 (%2)").arg(widget->objectName(),
                                         QLatin1String(widget->metaObject()->className()));
}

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
    if (!showWindow(window))
        return {QStringLiteral("%1 not shown or not active").arg(window->objectName())};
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
            unseen << described(widget);
        widget->clearFocus();
    }
    return unseen;
}

// Whether the widget acts on the key a user would press on it: a button's
// Space (pressed only, so nothing is clicked), a menu's Down, a slider's or
// spin box's Up.
bool takesKey(QWidget *widget)
{
    const Qt::Key key = qobject_cast<QAbstractButton *>(widget) ? Qt::Key_Space
                        : qobject_cast<QComboBox *>(widget)     ? Qt::Key_Down
                                                                : Qt::Key_Up;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    return press.isAccepted();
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

    // On each page, Tab from the page's tab until a stop comes round again:
    // every stop looks different focused and takes a key.
    void everySettingsStopShowsTheFocusAndTakesAKey()
    {
        Editor editor;
        editor.start();
        Settings *settings = editor.window->findChild<Settings *>();
        settings->slotOpenSettings();
        QWidget *window = settings->settingsWindowWidget();
        QVERIFY(showWindow(window));
        const QList<QRadioButton *> tabs = window->findChildren<QRadioButton *>(
            QRegularExpression(QStringLiteral("^settings.*button$")));
        QCOMPARE(tabs.size(), 4);

        QStringList faults;
        for (QRadioButton *tab : tabs) {
            QTest::mouseClick(tab, Qt::LeftButton);
            tab->setFocus(Qt::TabFocusReason);
            QSet<QWidget *> stops;
            for (QWidget *stop = tab; stop && !stops.contains(stop);
                 stop = QApplication::focusWidget()) {
                stops.insert(stop);
                const QString where = tab->objectName() + QStringLiteral(": ") + described(stop);
                const QImage focused = stop->grab().toImage();
                stop->clearFocus();
                const bool seen = stop->grab().toImage() != focused;
                stop->setFocus(Qt::TabFocusReason);
                if (!seen)
                    faults << where + QStringLiteral(" shows no focus");
                if (!takesKey(stop))
                    faults << where + QStringLiteral(" takes no key");
                QTest::keyClick(stop, Qt::Key_Tab);
            }
            // The page's own fields were reached, not only its tab.
            QVERIFY2(stops.size() > 1, qPrintable(tab->objectName()));
        }
        window->hide();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestFocusVisible)
#include "tst_focusvisible.moc"
