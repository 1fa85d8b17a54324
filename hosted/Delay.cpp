#include "hosted/Delay.h"

#include "hosted/HostedLog.h"

#include <algorithm>

Delay::Delay(const EngineServices &services, QObject *parent)
    : QObject(parent)
    , m_timers(*services.time)
    , m_clock(services.time->createTimer(this))
{
    m_clock->setSingleShot(true);
    connect(m_clock, &EngineTimer::timeout, this, &Delay::releaseDue);
}

void Delay::slotInputToDealy(int i)
{
    qCDebug(lcHosted) << "delay input";
    m_pendingValues.append(i);
    const qint64 at = m_timers.elapsedMs() + qMax(0, m_delayMs);
    m_releaseAt.insert(std::upper_bound(m_releaseAt.begin(), m_releaseAt.end(), at), at);
    armClock();
}

void Delay::slotSendOutput()
{
    // The slot is public: an extra call must not read past an empty queue.
    if (m_pendingValues.isEmpty())
        return;
    // A value released early takes the latest release moment with it, so
    // every moment left still has a value.
    if (!m_releaseAt.isEmpty())
        m_releaseAt.removeLast();
    const int value = m_pendingValues.takeFirst();
    armClock();
    emit signalDelayedOutput(value);
}

void Delay::clear()
{
    m_pendingValues.clear();
    m_releaseAt.clear();
    m_clock->stop();
}

void Delay::releaseDue()
{
    // One value per moment that has come; the clock is armed again before
    // the value leaves, since whoever hears it may queue or clear.
    if (m_releaseAt.isEmpty() || m_releaseAt.first() > m_timers.elapsedMs()) {
        armClock();
        return;
    }
    m_releaseAt.removeFirst();
    if (m_pendingValues.isEmpty()) {
        armClock();
        return;
    }
    const int value = m_pendingValues.takeFirst();
    armClock();
    emit signalDelayedOutput(value);
}

void Delay::armClock()
{
    if (m_releaseAt.isEmpty()) {
        m_clock->stop();
        return;
    }
    m_clock->start(int(qMax<qint64>(0, m_releaseAt.first() - m_timers.elapsedMs())));
}
