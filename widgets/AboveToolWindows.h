#pragma once

#include <QList>
#include <QRect>

class QDialog;
class QWidget;

// The program's tool windows (the setlist, settings, key and nav pad
// windows) stay on top of every other window. A question or message the
// program puts opens above them, or it would open hidden behind them with
// the keyboard in a button no one sees.
//
// A question of a window of its own takes the tool windows' stay-on-top
// hint, so the window system stacks it among them, where a window newly
// shown opens on top; raised and made active once shown, it has the
// keyboard. A question drawn inside the main window (an overlay box) cannot
// rise above them: the tool windows that cover it step aside while it is
// open.
namespace AboveToolWindows {

// Before question (a window of its own) is first shown.
void prepare(QWidget *question);
// Once it is shown: raised over the tool windows and given the keyboard.
void bringForward(QWidget *question);
// Shows a modal dialog above the tool windows and waits for its answer, as
// QDialog::exec() does.
int exec(QDialog &dialog);

// The tool windows shown now, but except, whose frames meet area (global
// coordinates).
QList<QWidget *> shownOver(const QRect &area, const QWidget *except = nullptr);

} // namespace AboveToolWindows
