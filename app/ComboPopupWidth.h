#pragma once

#include <QObject>

// Widens a combo box's list to its longest item as the list opens. The
// forms' boxes are narrow (a row's destination box is 77 px), and the
// Fusion style opens the list only as wide as the box, which cuts items
// such as "Poly Aftertouch". The list stays on the box's screen. Installed
// on the application.
class ComboPopupWidth : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
