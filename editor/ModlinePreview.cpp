#include "editor/ModlinePreview.h"

#include "core/TimerService.h"
#include "hosted/ModlineChain.h"
#include "editor/ModlineWidgets.h"

#include <QEvent>
#include <QWidget>

ModlinePreview::ModlinePreview(QWidget *row,
                               ModlineChain &chain,
                               const ModlineWidgets &widgets,
                               const EngineServices &services)
    : QObject(row)
    , m_row(row)
    , m_chain(chain)
    , m_widgets(widgets)
    , m_time(*services.time)
    , m_timer(services.time->createTimer(this))
    , m_shownEntry(chain.entrySerial())
    , m_shownOutput(chain.outputSerial())
    , m_refreshedAtMs(services.time->elapsedMs())
{
    m_timer->setSingleShot(true);
    connect(m_timer, &EngineTimer::timeout, this, &ModlinePreview::slotRefreshDue);
    connect(&chain, &ModlineChain::signalPreviewMoved, this, &ModlinePreview::slotChainMoved);
    // A row is shown and hidden with its window (and by the key, when it
    // shows fewer rows).
    row->installEventFilter(this);
    m_chain.askPreviewMoved(row->isVisible());
}

ModlinePreview::~ModlinePreview()
{
    m_chain.askPreviewMoved(false);
}

bool ModlinePreview::isRefreshPending() const
{
    return m_timer->isActive();
}

void ModlinePreview::refresh()
{
    m_refreshedAtMs = m_time.elapsedMs();
    const quint64 entry = m_chain.entrySerial();
    const quint64 output = m_chain.outputSerial();
    // What moves from here on is told again.
    m_chain.askPreviewMoved(m_row->isVisible());
    if (entry == m_shownEntry && output == m_shownOutput)
        return;
    m_widgets.showPreviews(m_chain, entry != m_shownEntry, output != m_shownOutput);
    m_shownEntry = entry;
    m_shownOutput = output;
}

void ModlinePreview::slotChainMoved()
{
    if (!m_row->isVisible() || m_timer->isActive())
        return;
    // The rest of the period since the last refresh: a burst of values
    // shows once, with the last of them.
    const qint64 sinceRefresh = m_time.elapsedMs() - m_refreshedAtMs;
    m_timer->start(int(qBound(qint64(0), kIntervalMs - sinceRefresh, qint64(kIntervalMs))));
}

void ModlinePreview::slotRefreshDue()
{
    if (m_row->isVisible())
        refresh();
}

bool ModlinePreview::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_row) {
        if (event->type() == QEvent::Show) {
            refresh();
        } else if (event->type() == QEvent::Hide) {
            m_timer->stop();
            m_chain.askPreviewMoved(false);
        }
    }
    return QObject::eventFilter(watched, event);
}
