#include "hosted/SensorQueue.h"

#include <utility>

SensorQueue::SensorQueue(int capacity)
    : m_capacity(qMax(1, capacity))
{
    // The merged controllers are appended behind a full queue.
    m_queued.reserve(size_t(m_capacity + kControllers));
    m_merged.fill(-1);
}

bool SensorQueue::push(quint8 cc, quint8 value)
{
    bool wakeTaker = false;
    bool wakeWaiter = false;
    {
        const std::lock_guard lock(m_mutex);
        // Room comes back only with the next batch, so every merged value is
        // newer than every queued one.
        if (m_queued.size() < size_t(m_capacity)) {
            m_queued.push_back({cc, value});
        } else {
            ++m_mergedUpdates;
            if (m_merged[cc] < 0)
                m_mergedOrder[size_t(m_mergedCount++)] = cc;
            else
                ++m_droppedUpdates;
            m_merged[cc] = value;
        }
        wakeWaiter = std::exchange(m_awaited, false);
        wakeTaker = !std::exchange(m_wakePending, true);
    }
    // Told once the lock is let go, so that a waiter that runs at once (a
    // thread of a higher priority on this core) does not block on it.
    if (wakeWaiter)
        m_arrived.notify_one();
    return wakeTaker;
}

void SensorQueue::takeAll(Batch &batch)
{
    take(batch, false);
}

void SensorQueue::takeWhileAwake(Batch &batch)
{
    take(batch, true);
}

bool SensorQueue::finishTaking()
{
    const std::lock_guard lock(m_mutex);
    if (!m_queued.empty() || m_mergedCount > 0)
        return true;
    m_wakePending = false;
    return false;
}

bool SensorQueue::isEmpty() const
{
    const std::lock_guard lock(m_mutex);
    return m_queued.empty() && m_mergedCount == 0;
}

void SensorQueue::waitForAny(std::chrono::nanoseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::unique_lock lock(m_mutex);
    while (m_queued.empty() && m_mergedCount == 0) {
        m_awaited = true;
        if (m_arrived.wait_until(lock, deadline) == std::cv_status::timeout)
            break;
    }
    m_awaited = false;
}

void SensorQueue::take(Batch &batch, bool stayAwake)
{
    batch.updates.clear();
    // Only the first batch allocates: from then on the two buffers trade
    // places and keep their room.
    batch.updates.reserve(size_t(m_capacity + kControllers));

    const std::lock_guard lock(m_mutex);
    m_queued.swap(batch.updates);
    for (int i = 0; i < m_mergedCount; ++i) {
        const quint8 cc = m_mergedOrder[size_t(i)];
        batch.updates.push_back({cc, quint8(m_merged[cc])});
        m_merged[cc] = -1;
    }
    batch.merged = std::exchange(m_mergedUpdates, 0);
    batch.dropped = std::exchange(m_droppedUpdates, 0);
    m_mergedCount = 0;
    if (!stayAwake)
        m_wakePending = false;
}
