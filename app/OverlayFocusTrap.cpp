#include "app/OverlayFocusTrap.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

void OverlayFocusTrap::trap(QWidget *box)
{
    m_boxes.append(box);
    box->installEventFilter(this);
    for (QWidget *widget : box->findChildren<QWidget *>())
        widget->installEventFilter(this);
}

bool OverlayFocusTrap::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key != Qt::Key_Tab && key != Qt::Key_Backtab)
        return QObject::eventFilter(watched, event);
    QWidget *focused = QApplication::focusWidget();
    QWidget *box = nullptr;
    for (QWidget *candidate : std::as_const(m_boxes)) {
        if (focused && (candidate == focused || candidate->isAncestorOf(focused)))
            box = candidate;
    }
    if (!box)
        return true;
    // The next widget of the focus chain that lies in the box and takes Tab;
    // the chain is a ring, so the walk ends at the widget it started from.
    const bool forward = key == Qt::Key_Tab;
    for (QWidget *next = forward ? focused->nextInFocusChain() : focused->previousInFocusChain();
         next != focused;
         next = forward ? next->nextInFocusChain() : next->previousInFocusChain()) {
        if (box->isAncestorOf(next) && next->isVisibleTo(box) && next->isEnabled() &&
            (next->focusPolicy() & Qt::TabFocus)) {
            next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            break;
        }
    }
    return true;
}
