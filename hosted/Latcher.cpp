#include "hosted/Latcher.h"

#include "hosted/LatcherWorker.h"
#include "core/TimerService.h"

Latcher::Latcher(const EngineServices &services, QObject *parent)
    : QObject(parent)
    , m_host(services.workers->createHost(QStringLiteral("latch")))
{
    auto *worker = new LatcherWorker(services);
    connect(this, &Latcher::signalProcessInput, worker, &LatcherWorker::slotProcessInput);
    connect(worker, &LatcherWorker::signalSendLatchedValue, this,
            &Latcher::slotReceiveLatchedValue);
    m_host->start(worker);
}

Latcher::~Latcher()
{
    m_host.reset();
}

void Latcher::receiveInput(int value, int modlineNum)
{
    if (!m_latchEnabled)
        return;
    m_latchModline = modlineNum;
    emit signalProcessInput(value, m_hold);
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
    if (!m_latchEnabled || hold != m_hold)
        return;
    emit signalReturnValue(val, m_latchModline);
}
