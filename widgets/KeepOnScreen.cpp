/*
 * Watches its window through an event filter and, on Show and on a Resize while visible, moves it
 * so its frame lies within the available area of its screen. fit takes the screen under the
 * frame's center, or else the window's own screen, and moves only when the fitted corner differs.
 */
#include "widgets/KeepOnScreen.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

KeepOnScreen::KeepOnScreen(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    window->installEventFilter(this);
}

QPoint KeepOnScreen::fittedTopLeft(const QRect &frame, const QRect &available)
{
    // min pulls the right edge inside, then max wins for a frame too wide. Example: area 0 to
    // 1919, frame at x 1800 and 300 wide gives 1620.
    const int x =
        std::max(std::min(frame.x(), available.right() + 1 - frame.width()), available.left());
    const int y =
        std::max(std::min(frame.y(), available.bottom() + 1 - frame.height()), available.top());
    return {x, y};
}

bool KeepOnScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && (event->type() == QEvent::Show ||
                                (event->type() == QEvent::Resize && m_window->isVisible())))
        fit();
    return QObject::eventFilter(watched, event);
}

void KeepOnScreen::fit()
{
    const QRect frame = m_window->frameGeometry();
    const QScreen *screen = QGuiApplication::screenAt(frame.center());
    if (!screen)
        screen = m_window->screen();
    if (!screen)
        return;
    const QPoint topLeft = fittedTopLeft(frame, screen->availableGeometry());
    if (topLeft != frame.topLeft())
        m_window->move(m_window->pos() + (topLeft - frame.topLeft()));
}
