#include "app/OverlayFocusTrap.h"

#include <QKeyEvent>

bool OverlayFocusTrap::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
            return true;
    }
    return QObject::eventFilter(watched, event);
}
