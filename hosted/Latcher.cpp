/*
 * Hands a row's input to a latch worker that is started on first use, and passes the worker's
 * latched value back tagged with the modline that sent input last. Each change of the enable flag
 * bumps a hold counter. A result carrying an older hold is dropped.
 */
#include "hosted/Latcher.h"

#include "hosted/LatcherWorker.h"
#include "core/TimerService.h"

Latcher::Latcher(const EngineServices &services, QObject *parent)
    : QObject(parent)
    , m_services(services)
{}

Latcher::~Latcher()
{
    m_host.reset();
}

void Latcher::receiveInput(int value, int modlineNum)
{
    if (!m_latchEnabled)
        return;
    m_latchModline = modlineNum;
    if (!m_host)
        startWorker();
    emit signalProcessInput(value, m_hold);
}

void Latcher::startWorker()
{
    m_host = m_services.workers->createHost(QStringLiteral("latch"));
    auto *worker = new LatcherWorker(m_services);
    connect(this, &Latcher::signalProcessInput, worker, &LatcherWorker::slotProcessInput);
    connect(worker, &LatcherWorker::signalSendLatchedValue, this,
            &Latcher::slotReceiveLatchedValue);
    m_host->start(worker);
}

void Latcher::setLatchEnabled(bool enabled)
{
    if (enabled == m_latchEnabled)
        return;
    m_latchEnabled = enabled;
    ++m_hold;
}

void Latcher::slotReceiveLatchedValue(int val, quint32 hold)
{
    // For example, a value sent with hold 2 is ignored once toggling has raised m_hold to 3.
    if (!m_latchEnabled || hold != m_hold)
        return;
    emit signalReturnValue(val, m_latchModline);
}
