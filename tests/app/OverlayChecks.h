#pragma once

#include <QWidget>

// What the user would hit at the box's centre on the form belongs to the
// box: it is shown above the dimmer and everything else.
inline bool isBoxOnTop(const QWidget *form, QWidget *box)
{
    const QWidget *hit = form->childAt(box->geometry().center());
    return hit && (hit == box || box->isAncestorOf(hit));
}
