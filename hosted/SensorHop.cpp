#include "hosted/SensorHop.h"

#include "core/EngineServices.h"
#include "core/GuiThread.h"
#include "core/TimerService.h"
#include "hosted/HostedLog.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QThread>

#include <chrono>
#include <utility>

namespace {

QEvent::Type wakeUpEvent()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

} // namespace

SensorHop::SensorHop(const EngineServices &services, QObject *parent)
    : SensorHop(SensorQueue::kDefaultCapacity, services, parent)
{}

SensorHop::SensorHop(int capacity, const EngineServices &services, QObject *parent)
    : SensorHop(capacity,
                {QStringLiteral("sensor updates"), QStringLiteral("controller")},
                services,
                parent)
{}

SensorHop::SensorHop(int capacity, Naming naming, const EngineServices &services, QObject *parent)
    : QObject(parent)
    , m_queue(capacity)
    , m_naming(std::move(naming))
    , m_time(*services.time)
    , m_timeFromAnyThread(services.time->readableFromAnyThread())
{
    wakeUpEvent(); // registered here, not first on the receive thread
}

// A wake-up still posted goes with the object.
SensorHop::~SensorHop() = default;

void SensorHop::slotQueueSensor(int cc, int data)
{
    Q_ASSERT(cc >= 0 && cc <= 0xFF && data >= 0 && data <= 0xFF);
    const qint64 now = pushTimeNs();
    if (now >= 0) {
        m_pushGapNs.store(now - m_lastPushNs.exchange(now, std::memory_order_relaxed),
                          std::memory_order_relaxed);
    } else {
        m_pushGapNs.store(0, std::memory_order_relaxed);
    }
    if (m_queue.push(quint8(cc), quint8(data)))
        QCoreApplication::postEvent(this, new QEvent(wakeUpEvent()));
}

void SensorHop::customEvent(QEvent *event)
{
    if (event->type() == wakeUpEvent())
        drain();
}

void SensorHop::drain()
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    if (m_draining) {
        // A listener runs an event loop: the batch being handed out holds
        // older updates, so the outer drain takes what is queued once it is
        // done. The queue asks for no wake-up until then.
        m_drainAgain = true;
        return;
    }
    m_draining = true;
    ++m_counts.wakeUps;
    bool framed = true;
    emit signalDrainBegins();
    int rounds = 0;
    bool more = false;
    // When this wake-up's lingers end (-1: none began yet).
    qint64 lingersEndNs = -1;
    bool lingered = false;
    do {
        if (!framed) {
            framed = true;
            emit signalDrainBegins();
        }
        m_drainAgain = false;
        m_queue.takeWhileAwake(m_batch);
        ++rounds;
        ++m_counts.batches;
        m_counts.delivered += m_batch.updates.size();
        m_counts.dropped += quint64(m_batch.dropped);
        reportMerging(m_batch);
        for (const SensorQueue::Update &update : std::as_const(m_batch.updates))
            emit signalUpdateSensor(update.cc, update.value);
        more = m_drainAgain;
        lingered = false;
        if (!more && streamIsDense() && m_queue.isEmpty()) {
            const qint64 now = m_time.elapsedNs();
            if (lingersEndNs < 0)
                lingersEndNs = now + qint64(kLingerUs) * 1000;
            if (now < lingersEndNs) {
                // What this round made leaves first: the linger ends as the
                // next update comes, which is taken at once.
                framed = false;
                emit signalDrainEnds();
                ++m_counts.lingers;
                m_queue.waitForAny(std::chrono::nanoseconds(lingersEndNs - now));
                lingered = true;
            }
        }
        more = more || m_queue.finishTaking();
    } while (more && (lingered || rounds < kRoundsPerWakeUp));
    m_draining = false;
    if (framed)
        emit signalDrainEnds();
    // Still more: the wake-up is still pending, so it is this drain's to
    // post, behind the events that waited meanwhile.
    if (more)
        QCoreApplication::postEvent(this, new QEvent(wakeUpEvent()));
}

qint64 SensorHop::pushTimeNs() const
{
    if (m_timeFromAnyThread || QThread::currentThread() == thread())
        return m_time.elapsedNs();
    return -1;
}

bool SensorHop::streamIsDense() const
{
    constexpr qint64 dense = qint64(kDenseGapUs) * 1000;
    const qint64 gap = m_pushGapNs.load(std::memory_order_relaxed);
    const qint64 since = m_time.elapsedNs() - m_lastPushNs.load(std::memory_order_relaxed);
    return gap >= qint64(kSameTransferGapUs) * 1000 && gap < dense && since < dense;
}

void SensorHop::reportMerging(const SensorQueue::Batch &batch)
{
    // One line when the hop's thread first falls behind; it has caught up
    // again once a batch fits the queue.
    const bool merging = batch.merged > 0;
    if (merging && !m_merging) {
        qCWarning(lcHosted).noquote()
            << QStringLiteral("WARNING: %1 came faster than the receiving thread took them: %2 "
                              "queued at most, %3 older values dropped, the newest of each %4 "
                              "kept")
                   .arg(m_naming.updates)
                   .arg(m_queue.capacity())
                   .arg(batch.dropped)
                   .arg(m_naming.key);
    }
    m_merging = merging;
}
