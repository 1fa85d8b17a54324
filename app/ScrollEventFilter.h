#pragma once

#include <QObject>

// Keeps the mouse wheel from changing a spin box or combo box that merely
// lies on the wheel's way while the user scrolls past it: the wheel acts
// only on the widget under the pointer.
class ScrollEventFilter : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
