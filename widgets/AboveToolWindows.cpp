/*
 * Helps questions open above the stay-on-top tool windows and finds the tool windows that cover an
 * area. exec sets the hint with prepare, then queues bringForward on a zero timer that fires
 * inside the dialog's own event loop, after the dialog is shown.
 */
#include "widgets/AboveToolWindows.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>

namespace AboveToolWindows {

void prepare(QWidget *question)
{
    question->setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

void bringForward(QWidget *question)
{
    question->raise();
    question->activateWindow();
}

int exec(QDialog &dialog)
{
    prepare(&dialog);
    // Runs in the dialog's own event loop, once it is shown.
    QTimer::singleShot(0, &dialog, [&dialog] {
        if (dialog.isVisible())
            bringForward(&dialog);
    });
    return dialog.exec();
}

QList<QWidget *> shownOver(const QRect &area, const QWidget *except)
{
    QList<QWidget *> over;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        // Frame geometry includes the window decorations, so a title bar over the area counts too.
        if (window != except && window->isVisible() && window->windowType() == Qt::Tool &&
            window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) &&
            window->frameGeometry().intersects(area))
            over.append(window);
    }
    return over;
}

} // namespace AboveToolWindows
