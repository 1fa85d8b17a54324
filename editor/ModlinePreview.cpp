#include "editor/ModlinePreview.h"

#include "core/TimerService.h"
#include "hosted/ModlineChain.h"
#include "editor/ModlineWidgets.h"

#include <QEvent>
#include <QWidget>

ModlinePreview::ModlinePreview(QWidget *row,
                               const ModlineChain &chain,
                               const ModlineWidgets &widgets,
                               const EngineServices &services)
    : QObject(row)
    , m_row(row)
    , m_chain(chain)
    , m_widgets(widgets)
    , m_timer(services.time->createTimer(this))
    , m_shownEntry(chain.entrySerial())
    , m_shownOutput(chain.outputSerial())
{
    m_timer->setInterval(kIntervalMs);
    connect(m_timer, &EngineTimer::timeout, this, &ModlinePreview::tick);
    // A row is shown and hidden with its window (and by the key, when it
    // shows fewer rows).
    row->installEventFilter(this);
    if (row->isVisible())
        m_timer->start();
}

bool ModlinePreview::isRunning() const
{
    return m_timer->isActive();
}

void ModlinePreview::refresh()
{
    const quint64 entry = m_chain.entrySerial();
    const quint64 output = m_chain.outputSerial();
    if (entry == m_shownEntry && output == m_shownOutput)
        return;
    m_widgets.showPreviews(m_chain, entry != m_shownEntry, output != m_shownOutput);
    m_shownEntry = entry;
    m_shownOutput = output;
}

void ModlinePreview::tick()
{
    if (!m_row->isVisible()) {
        m_timer->stop();
        return;
    }
    refresh();
}

bool ModlinePreview::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_row) {
        if (event->type() == QEvent::Show) {
            refresh();
            m_timer->start();
        } else if (event->type() == QEvent::Hide) {
            m_timer->stop();
        }
    }
    return QObject::eventFilter(watched, event);
}
