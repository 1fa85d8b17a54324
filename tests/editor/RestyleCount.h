#pragma once

// Counts the style changes a widget goes through. Each one repolishes the
// widget and its children, so a look that does not change should cost none.

#include <QEvent>
#include <QObject>
#include <QWidget>

#include <utility>

class RestyleCount : public QObject
{
public:
    explicit RestyleCount(QWidget *widget) { widget->installEventFilter(this); }

    // Removes and returns the count so far.
    int take() { return std::exchange(m_count, 0); }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::StyleChange)
            ++m_count;
        return false;
    }

private:
    int m_count = 0;
};
