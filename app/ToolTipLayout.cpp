#include "app/ToolTipLayout.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

bool ToolTipLayout::eventFilter(QObject *watched, QEvent *event)
{
    // Show for a new tip, Resize for a tip that is reused with another text.
    if (event->type() != QEvent::Show && event->type() != QEvent::Resize)
        return QObject::eventFilter(watched, event);
    if (watched->objectName() != QLatin1String("qtooltip_label"))
        return QObject::eventFilter(watched, event);
    auto *tip = qobject_cast<QLabel *>(watched);
    if (!tip || !tip->wordWrap())
        return QObject::eventFilter(watched, event);
    tip->setWordWrap(false);
    QRect placed(tip->pos(), tip->sizeHint());
    // Grown to the right and down: keep it on its screen.
    if (const QScreen *screen = QGuiApplication::screenAt(tip->pos())) {
        const QRect area = screen->availableGeometry();
        placed.moveRight(qMin(placed.right(), area.right()));
        placed.moveBottom(qMin(placed.bottom(), area.bottom()));
        placed.moveLeft(qMax(placed.left(), area.left()));
        placed.moveTop(qMax(placed.top(), area.top()));
    }
    tip->setGeometry(placed);
    return QObject::eventFilter(watched, event);
}
