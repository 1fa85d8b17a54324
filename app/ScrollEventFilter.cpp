/*
 * Swallows wheel events for any watched widget the pointer is not over, and passes everything else
 * on.
 */
#include "app/ScrollEventFilter.h"

#include <QEvent>
#include <QWidget>

bool ScrollEventFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Wheel) {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget && !widget->underMouse())
            return true;
    }
    return QObject::eventFilter(watched, event);
}
