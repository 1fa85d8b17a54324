/*
 * Runs system-exclusive sends on one worker thread, while the GUI thread submits requests and
 * receives the results. submit checks a request, queues it under m_mutex and starts the worker on
 * first use. run takes jobs in order and calls transfer outside the lock, and meanwhile
 * sendOrdinary holds back packets for the busy destination. When a job ends, the held packets are
 * delivered, and completion is posted back through m_context. m_outstanding decides whether a
 * posted completion still runs, so stop and a queued completion never both report a request.
 */
#include "midi/SysexSender.h"

#include "core/GuiThread.h"

#include <QCoreApplication>

#include <chrono>
#include <utility>

using Clock = std::chrono::steady_clock;

SysexSender::SysexSender(Hooks hooks)
    : m_hooks(std::move(hooks))
    , m_context(new QObject)
{}

SysexSender::~SysexSender()
{
    stop();
}

void SysexSender::setChunkSize(int bytes)
{
    // The worker reads this atomic once per chunk, so a change takes effect at the next chunk.
    m_chunkSize = qBound(1, bytes, MidiServices::kMaxSysexChunk);
}

void SysexSender::setBytesPerSecond(int rate)
{
    // A negative rate becomes 0, which means no pacing of its own.
    m_bytesPerSecond = qMax(0, rate);
}

bool SysexSender::submit(MIDISysexSendRequest *request)
{
    TREVASKO_ASSERT_GUI_THREAD(m_context);
    if (!request)
        return false;
    const quint32 length = request->bytesToSend;
    request->complete = false;
    request->status = MIDISysexStatus::Pending;
    // Early rejections report only through the return value; the completion procedure is not run
    // for them.
    auto finishNow = [request](MIDISysexStatus status) {
        request->status = status;
        request->complete = true;
        return false;
    };
    if (m_stopped)
        return finishNow(MIDISysexStatus::Cancelled);
    // A zero-length request may have null data.
    if (length > 0 && !request->data)
        return finishNow(MIDISysexStatus::WriteError);
    if (!m_hooks.destinationAlive(request->destination))
        return finishNow(MIDISysexStatus::Unplugged);

    m_outstanding.append(request);
    {
        std::lock_guard lock(m_mutex);
        // In flight from now on, not only once the worker wakes: a message
        // sent right after this call must not overtake the request.
        if (m_queue.empty())
            m_busyDestination = request->destination;
        m_queue.push_back({request, length});
        // The worker is started lazily, on the first request accepted.
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
    }
    m_wake.notify_all();
    return true;
}

void SysexSender::sendOrdinary(MIDIEndpointRef destination, const MIDIPacketList &packets)
{
    std::lock_guard lock(m_mutex);
    if (m_stopping)
        return;
    // Destination 0 is never held, because m_busyDestination is 0 when nothing is in flight.
    if (destination != 0 && destination == m_busyDestination)
        m_held.append(packets);
    else
        m_hooks.deliver(destination, packets);
}

void SysexSender::post(std::function<void()> action)
{
    // Called on the worker with m_mutex held, so stop() cannot delete the
    // context meanwhile.
    QMetaObject::invokeMethod(m_context, std::move(action), Qt::QueuedConnection);
}

void SysexSender::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
        if (m_stopping)
            return;
        // The job stays at the front of the queue until it ends, so the queue is not empty and a
        // submit meanwhile cannot overwrite m_busyDestination.
        const Job job = m_queue.front();
        m_busyDestination = job.request->destination;
        lock.unlock();

        const MIDISysexStatus status = transfer(job);

        lock.lock();
        m_queue.pop_front();
        job.request->status = status;
        const MIDIEndpointRef destination = m_busyDestination;
        m_busyDestination = 0;
        if (!m_held.isEmpty()) {
            // Held packets go to the destination that just finished, still under the lock, so they
            // come before any later job.
            m_hooks.deliver(destination, m_held);
            m_held.clear();
        }
        // No completion is posted while stopping; the request is still in m_outstanding, so stop
        // reports it with the status set above.
        if (m_stopping)
            return;
        MIDISysexSendRequest *request = job.request;
        post([this, request] {
            // removeOne fails when stop has already reported the request.
            if (m_outstanding.removeOne(request))
                complete(request);
        });
    }
}

MIDISysexStatus SysexSender::transfer(const Job &job)
{
    MIDISysexSendRequest *request = job.request;
    const int rate = [&] {
        const int own = m_bytesPerSecond;
        const int asked = request->bytesPerSecond;
        if (own > 0 && asked > 0)
            return qMin(own, asked);
        // With own 1000 and asked 3000 the rate is 1000; with own 0 and asked 3000 it is 3000;
        // when both are 0 there is no pacing.
        return qMax(own, asked);
    }();
    // The timeout counts from the last chunk written, not from the start, and is at least 1 ms.
    const auto timeout = std::chrono::milliseconds(qMax(1, request->timeoutMs));
    const auto start = Clock::now();
    auto lastProgress = start;
    quint32 offset = 0;

    // Waits until the time given or a stop; true when stopping.
    auto sleepUntil = [this](Clock::time_point until) {
        std::unique_lock lock(m_mutex);
        return m_wake.wait_until(lock, until, [this] { return m_stopping; });
    };

    while (offset < job.length) {
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping)
                return MIDISysexStatus::Cancelled;
        }
        if (!m_hooks.destinationAlive(request->destination))
            return MIDISysexStatus::Unplugged;

        const int count = int(qMin<quint32>(quint32(m_chunkSize.load()), job.length - offset));
        int written = 0;
        const ChunkResult result =
            m_hooks.writeChunk(request->destination, request->data, int(offset), count, &written);
        if (result == ChunkResult::Stalled) {
            if (Clock::now() - lastProgress >= timeout)
                return MIDISysexStatus::TimedOut;
            // A stalled write is retried every 2 ms until no progress has been made for the whole
            // timeout.
            if (sleepUntil(Clock::now() + std::chrono::milliseconds(2)))
                return MIDISysexStatus::Cancelled;
            continue;
        }
        if (result == ChunkResult::Failed) {
            // written is clamped to [0, count], so bytesToSend never goes below what is truly
            // left.
            offset += quint32(qBound(0, written, count));
            request->bytesToSend = job.length - offset;
            // Checking again tells an unplugged device apart from a plain write error.
            return m_hooks.destinationAlive(request->destination) ? MIDISysexStatus::WriteError
                                                                  : MIDISysexStatus::Unplugged;
        }

        offset += quint32(count);
        request->bytesToSend = job.length - offset;
        lastProgress = Clock::now();
        if (request->progressProc) {
            std::lock_guard lock(m_mutex);
            if (!m_stopping) {
                post([this, request] {
                    // The progress call runs on the GUI thread, and only while the request is
                    // still outstanding.
                    if (m_outstanding.contains(request) && request->progressProc)
                        request->progressProc(request);
                });
            }
        }
        if (rate > 0 && offset < job.length) {
            // Paced from the start, so rounding does not add up.
            const auto due = start + std::chrono::microseconds(qint64(offset) * 1000000 / rate);
            if (sleepUntil(due))
                return MIDISysexStatus::Cancelled;
        }
    }
    return MIDISysexStatus::Done;
}

void SysexSender::complete(MIDISysexSendRequest *request)
{
    request->complete = true;
    if (request->completionProc) {
        // The depth lets stop, when called from inside a completion, defer deleting m_context.
        ++m_callbackDepth;
        request->completionProc(request);
        --m_callbackDepth;
    }
}

void SysexSender::stop()
{
    TREVASKO_ASSERT_GUI_THREAD(m_context);
    // A second call does nothing, so the destructor may follow an explicit stop.
    if (m_stopped)
        return;
    m_stopped = true;
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        // Held ordinary messages are discarded, not delivered, and sendOrdinary drops any later
        // ones.
        m_held.clear();
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();

    // Completions still waiting in the event queue are dropped and run
    // here instead, as do those of the requests cut short: an owner that
    // gave up waiting frees its request only in its completion.
    QCoreApplication::removePostedEvents(m_context);
    const QList<MIDISysexSendRequest *> unreported = std::exchange(m_outstanding, {});
    for (MIDISysexSendRequest *request : unreported) {
        // Requests the worker had already finished keep their Done, TimedOut or other status; only
        // those still Pending, such as queued jobs never started, become Cancelled.
        if (request->status == MIDISysexStatus::Pending)
            request->status = MIDISysexStatus::Cancelled;
        complete(request);
    }

    // From inside a completion the context itself is still in use.
    if (m_callbackDepth > 0)
        m_context->deleteLater();
    else
        delete m_context;
    m_context = nullptr;
}
