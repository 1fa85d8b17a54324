#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>

class QWidget;

// Keeps a tool window inside the available area of its screen: where the
// window's own placement fits, it stays there; where it does not, the window
// moves just enough to fit, each time it is shown and each time it grows
// while shown (a row added, the display settings opened). A window larger
// than the area keeps its top left corner inside it.
class KeepOnScreen : public QObject
{
    Q_OBJECT
public:
    // Watches window, which owns this object.
    explicit KeepOnScreen(QWidget *window);

    // Where a window whose frame is frame goes to lie inside available.
    static QPoint fittedTopLeft(const QRect &frame, const QRect &available);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fit();

    QWidget *m_window;
};
