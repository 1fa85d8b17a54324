#include "editor/ModlinePreview.h"

#include "core/TimerService.h"
#include "hosted/ModlineRowFront.h"
#include "editor/ModlineWidgets.h"

#include <QEvent>
#include <QWidget>

ModlinePreview::ModlinePreview(QWidget *row,
                               const ModlineRowFront &front,
                               const ModlineWidgets &widgets,
                               const EngineServices &services)
    : QObject(row)
    , m_row(row)
    , m_values(front.previewValues())
    , m_widgets(widgets)
    , m_time(*services.time)
    , m_timer(services.time->createTimer(this))
    , m_shownEntry(m_values.entrySerial.load(std::memory_order_acquire))
    , m_shownOutput(m_values.outputSerial.load(std::memory_order_acquire))
    , m_refreshedAtMs(services.time->elapsedMs())
{
    m_timer->setSingleShot(true);
    connect(m_timer, &EngineTimer::timeout, this, &ModlinePreview::slotRefreshDue);
    connect(&front.previewNotifier(), &ModlineChain::signalPreviewMoved, this,
            &ModlinePreview::slotChainMoved);
    // A row is shown and hidden with its window (and by the key, when it
    // shows fewer rows).
    row->installEventFilter(this);
    m_values.asked.store(row->isVisible(), std::memory_order_release);
}

ModlinePreview::~ModlinePreview()
{
    m_values.asked.store(false, std::memory_order_release);
}

bool ModlinePreview::isRefreshPending() const
{
    return m_timer->isActive();
}

void ModlinePreview::refresh()
{
    m_refreshedAtMs = m_time.elapsedMs();
    // What moves from here on is told again: asked before the serials are
    // read, so a value the chain sets meanwhile on its thread is told too.
    m_values.asked.store(m_row->isVisible(), std::memory_order_release);
    const quint64 entry = m_values.entrySerial.load(std::memory_order_acquire);
    const quint64 output = m_values.outputSerial.load(std::memory_order_acquire);
    if (entry == m_shownEntry && output == m_shownOutput)
        return;
    m_widgets.showPreviews(m_values, entry != m_shownEntry, output != m_shownOutput);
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
            m_values.asked.store(false, std::memory_order_release);
        }
    }
    return QObject::eventFilter(watched, event);
}
