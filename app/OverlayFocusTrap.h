#pragma once

#include <QObject>

// Keeps the keyboard inside an open overlay box: Tab and Backtab would
// otherwise walk the focus out of the box onto the form under the dimmer,
// where keys edit the preset and Space clicks buttons the user cannot see.
class OverlayFocusTrap : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
