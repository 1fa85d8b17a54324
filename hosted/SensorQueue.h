#pragma once

#include <QtGlobal>

#include <array>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

// Sensor updates on their way from the MIDI receive thread to the thread
// that takes them (the sensor hop's), taken in batches. Any thread may
// push; one thread takes.
//
// Bounded, and the receive thread is never held up by a slow taker: while
// the queue is full, updates are merged instead of queued, keeping only the
// newest value of each controller. What the device reports last about every
// sensor therefore always arrives (a release cannot be lost, so no key stays
// down), while the in-between values of a controller that moved again are
// dropped. Merged updates follow the queued ones, each controller at the
// place of its first merged update.
//
// Wake-ups: push() says when the taker must be woken, at most once while a
// wake-up is pending, so a burst costs one wake-up. The taker (the sensor
// hop) takes with takeWhileAwake(), as often as it likes, and ends with
// finishTaking(): only once that has found the queue empty does the next
// push ask for a wake-up again, so no update is left behind. takeAll()
// takes and ends the wake-up in one step, for a taker that does not look
// again before it sleeps.
//
// The lock is held for a few instructions on either side (an append, or a
// swap of buffers plus at most one entry per controller), and no allocation
// happens once the taker's first batch is made. The lock and the wait are
// the C++ library's, whose hand-offs ThreadSanitizer follows.
class SensorQueue
{
public:
    struct Update
    {
        quint8 cc;
        quint8 value;
        bool operator==(const Update &) const = default;
    };

    // What one take handed over.
    struct Batch
    {
        std::vector<Update> updates; // oldest first
        // Updates that found the queue full since the last batch, and how
        // many of those a newer value of the same controller replaced.
        qsizetype merged = 0;
        qsizetype dropped = 0;
    };

    static constexpr int kControllers = 256;
    // About 180 ms of the device's full stream.
    static constexpr int kDefaultCapacity = 8192;

    explicit SensorQueue(int capacity = kDefaultCapacity);

    int capacity() const { return m_capacity; }

    // Any thread. True when the taker has no wake-up pending: the caller
    // then wakes it, once.
    bool push(quint8 cc, quint8 value);

    // The taker's thread. Replaces the batch's contents with everything
    // pushed since the last take, in order, and empties the queue; the
    // wake-up stays pending, so what is pushed meanwhile wakes nobody.
    void takeWhileAwake(Batch &batch);
    // The taker's thread, after takeWhileAwake(). True when updates were
    // pushed since: the taker takes them (the wake-up still pending). False
    // when there were none: the next push asks for a wake-up.
    bool finishTaking();
    // The taker's thread: takeWhileAwake() and the end of the wake-up in
    // one step; the next push asks for a new one.
    void takeAll(Batch &batch);
    // Any thread: nothing waits to be taken.
    bool isEmpty() const;
    // The taker's thread, while it stays awake: returns as soon as an update
    // waits to be taken, or after the timeout.
    void waitForAny(std::chrono::nanoseconds timeout);

private:
    void take(Batch &batch, bool stayAwake);

    const int m_capacity;
    mutable std::mutex m_mutex;
    std::vector<Update> m_queued;
    bool m_wakePending = false;
    // The taker waits for an update.
    bool m_awaited = false;
    std::condition_variable m_arrived;
    // The newest merged value of each controller (-1: none), and the
    // controllers in the order they were first merged.
    std::array<qint16, kControllers> m_merged;
    std::array<quint8, kControllers> m_mergedOrder{};
    int m_mergedCount = 0;
    qsizetype m_mergedUpdates = 0;
    qsizetype m_droppedUpdates = 0;
};
