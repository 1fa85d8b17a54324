#include "app/ComboPopupWidth.h"

#include "widgets/KeepOnScreen.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QStyle>

bool ComboPopupWidth::eventFilter(QObject *watched, QEvent *event)
{
    // The list's container is a private popup class, a child of its box.
    if (event->type() != QEvent::Show || !watched->inherits("QComboBoxPrivateContainer"))
        return QObject::eventFilter(watched, event);
    auto *container = static_cast<QWidget *>(watched);
    auto *box = qobject_cast<QComboBox *>(container->parentWidget());
    if (!box)
        return QObject::eventFilter(watched, event);
    QAbstractItemView *view = box->view();
    // The container's frame and margins, the list's frame and, for a list
    // that scrolls, its scroll bar, around the widest item.
    int around = 2 * view->frameWidth() + container->contentsMargins().left() +
                 container->contentsMargins().right();
    if (const QLayout *layout = container->layout())
        around += layout->contentsMargins().left() + layout->contentsMargins().right();
    if (box->count() > box->maxVisibleItems())
        around += view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
    const int needed = view->sizeHintForColumn(box->modelColumn()) + around;
    if (needed <= container->width())
        return QObject::eventFilter(watched, event);
    QRect placed = container->geometry();
    placed.setWidth(needed);
    if (const QScreen *screen = box->screen())
        placed.moveTopLeft(KeepOnScreen::fittedTopLeft(placed, screen->availableGeometry()));
    container->setGeometry(placed);
    return QObject::eventFilter(watched, event);
}
