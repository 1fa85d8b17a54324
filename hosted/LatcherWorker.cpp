/*
 * Queues each value with its hold and starts one timer per value, so each timeout releases the
 * oldest queued entry.
 */
#include "hosted/LatcherWorker.h"

#include "core/EngineServices.h"
#include "core/TimerService.h"

LatcherWorker::LatcherWorker(const EngineServices &services)
    : m_time(*services.time)
{}

void LatcherWorker::slotProcessInput(int val, quint32 hold)
{
    m_delayLine.append({val, hold});
    m_time.singleShot(kDelayMs, this, [this] { slotDelayInput(); });
}

void LatcherWorker::slotDelayInput()
{
    // A timeout that finds nothing queued sends nothing.
    if (m_delayLine.isEmpty())
        return;
    const InFlight oldest = m_delayLine.takeFirst();
    emit signalSendLatchedValue(oldest.value, oldest.hold);
}
