#pragma once

#include <QList>
#include <QObject>

class QWidget;

// Keeps the keyboard inside an open overlay box: Tab and Backtab would
// otherwise walk the focus out of the box onto the form under the dimmer,
// where keys edit the preset and Space clicks buttons the user cannot see.
// Inside a box they walk its own fields and buttons, round and round.
class OverlayFocusTrap : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Watches box and everything on it.
    void trap(QWidget *box);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<QWidget *> m_boxes;
};
