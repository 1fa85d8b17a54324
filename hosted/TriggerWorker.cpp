/*
 * Runs one trigger kind's single-shot clock in its worker thread. A start records the caller's
 * start number and starts the timer, an abort stops it, and an expiry emits the recorded number
 * back so the trigger can discard expiries of superseded starts.
 */
#include "hosted/TriggerWorker.h"

#include "core/EngineServices.h"
#include "core/TimerService.h"
#include "hosted/HostedLog.h"

TriggerWorker::TriggerWorker(const EngineServices &services)
    : m_time(*services.time)
{}

void TriggerWorker::slotStartTriggerClock(int timeout, quint32 start)
{
    qCDebug(lcHosted) << "start trigger clock";
    if (!m_triggerClock) {
        m_triggerClock = m_time.createTimer(this);
        m_triggerClock->setSingleShot(true);
        connect(m_triggerClock, &EngineTimer::timeout, this,
                &TriggerWorker::slotReturnTriggerTimeout);
    }
    // Stored before the timer starts, so an expiry carries the newest start number.
    m_start = start;
    m_triggerClock->start(timeout);
}

void TriggerWorker::slotAbortTriggerClock()
{
    if (m_triggerClock && m_triggerClock->isActive())
        m_triggerClock->stop();
}

void TriggerWorker::slotReturnTriggerTimeout()
{
    qCDebug(lcHosted) << "trigger timed out";
    emit signalSendTriggerTimeout(m_start);
}
