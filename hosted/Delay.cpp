#include "hosted/Delay.h"

#include "hosted/HostedLog.h"

Delay::Delay(const EngineServices &services, QObject *parent)
    : QObject(parent)
    , m_timers(*services.time)
{}

void Delay::slotInputToDealy(int i)
{
    qCDebug(lcHosted) << "delay input";
    m_pendingValues.append(i);
    m_timers.singleShot(qMax(0, m_delayMs), this, [this] { slotSendOutput(); });
}

void Delay::slotSendOutput()
{
    // Each single shot pairs with one queued value, but the slot is public:
    // an extra call must not read past an empty queue.
    if (m_pendingValues.isEmpty())
        return;
    emit signalDelayedOutput(m_pendingValues.takeFirst());
}
