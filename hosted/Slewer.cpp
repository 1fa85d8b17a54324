#include "hosted/Slewer.h"

#include "hosted/HostedLog.h"

#include <cmath>
#include <limits>

namespace {
constexpr int kTickMs = 1;
constexpr double kLargestTarget = std::numeric_limits<int>::max();
} // namespace

Slewer::Slewer(const EngineServices &services, QObject *parent)
    : QObject(parent)
    , m_slewClock(services.time->createTimer(this))
{
    connect(m_slewClock, &EngineTimer::timeout, this, &Slewer::slotUpdate);
}

void Slewer::slotSlew(double target, double time)
{
    // A repeated target keeps the slew as it runs, time and all.
    if (target == m_slewTarget)
        return;
    // The value is handed on as an int, so a target beyond the int range
    // could never be converted.
    if (!std::isfinite(target) || std::fabs(target) > kLargestTarget) {
        qCWarning(lcHosted).noquote()
            << QStringLiteral("WARNING: slew target %1 is no value a modline sends, ignored")
                   .arg(target);
        return;
    }
    // A zero or negative time would make the step infinite or not a number,
    // and the value with it; such a slew jumps in one tick instead.
    if (!(time > 0)) {
        qCWarning(lcHosted).noquote()
            << QStringLiteral("WARNING: slew time %1 ms is not positive, using 1 ms").arg(time);
        time = 1;
    }
    m_slewTarget = target;
    m_slewStep = (target - m_slewValue) / time;
    if (!m_slewClock->isActive())
        m_slewClock->start(kTickMs);
}

void Slewer::slotUpdate()
{
    if (std::trunc(m_slewValue) != std::trunc(m_slewTarget)) {
        const double next = m_slewValue + m_slewStep;
        const bool passes =
            (m_slewStep > 0 && next > m_slewTarget) || (m_slewStep < 0 && next < m_slewTarget);
        m_slewValue = passes ? m_slewTarget : next;
    } else {
        m_slewClock->stop();
    }
    const int value = int(std::trunc(m_slewValue));
    if (value != m_lastEmitted) {
        m_lastEmitted = value;
        emit signalOutput(value);
    }
}

void Slewer::stop()
{
    m_slewClock->stop();
    m_slewTarget = m_slewValue;
    m_slewStep = 0;
}

void Slewer::standAt(int value)
{
    m_slewClock->stop();
    m_slewValue = value;
    m_slewTarget = value;
    m_slewStep = 0;
    m_lastEmitted = value;
}

void Slewer::standAsMade()
{
    standAt(0);
    m_lastEmitted = -1;
}
