#include "core/FileWriteQueue.h"

#include "core/EngineServices.h"

#include <QThread>

#include <condition_variable>
#include <mutex>
#include <utility>

struct FileWriteQueue::Shared
{
    struct Job
    {
        QString path;
        bool protect = false;
        Text text;
    };
    struct Outcome
    {
        GuardedJsonFile::WriteResult result = GuardedJsonFile::WriteResult::Written;
        QString reason;
    };

    std::mutex mutex;
    std::condition_variable idle;
    std::deque<Job> jobs;
    std::deque<Outcome> outcomes;
    // Writes queued or being made.
    int pending = 0;
    GuardedJsonFile::FileWriter writer;
};

class FileWriteQueue::Worker final : public QObject
{
public:
    Worker(std::shared_ptr<Shared> shared, FileWriteQueue *owner)
        : m_shared(std::move(shared))
        , m_owner(owner)
    {}

    // Makes every queued write, oldest first.
    void run()
    {
        for (;;) {
            Shared::Job job;
            GuardedJsonFile::FileWriter writer;
            {
                const std::lock_guard lock(m_shared->mutex);
                if (m_shared->jobs.empty())
                    return;
                job = std::move(m_shared->jobs.front());
                m_shared->jobs.pop_front();
                writer = m_shared->writer;
            }
            Shared::Outcome outcome;
            outcome.result =
                GuardedJsonFile::write(job.path, job.protect, job.text, &outcome.reason, writer);
            // What the text held goes here, on the writer's thread.
            job = Shared::Job();
            {
                const std::lock_guard lock(m_shared->mutex);
                m_shared->outcomes.push_back(std::move(outcome));
                --m_shared->pending;
            }
            m_shared->idle.notify_all();
            // Said after the write counts as done, so the outcome told last
            // finds nothing pending and lets the writer stop. The owner
            // joins this thread before it goes, and its queued calls go
            // with it.
            emit m_owner->signalOutcomeMade(FileWriteQueue::QPrivateSignal());
        }
    }

private:
    std::shared_ptr<Shared> m_shared;
    FileWriteQueue *m_owner = nullptr;
};

FileWriteQueue::FileWriteQueue(WorkerHosting &hosting, QObject *parent)
    : QObject(parent)
    , m_shared(std::make_shared<Shared>())
    , m_hosting(hosting)
{
    // Signals, not queued functors: what crosses threads is made inside Qt.
    connect(this, &FileWriteQueue::signalOutcomeMade, this, &FileWriteQueue::deliver);
}

FileWriteQueue::~FileWriteQueue()
{
    waitForTheWriter();
    m_done.clear();
    m_host.reset();
}

void FileWriteQueue::setFileWriter(GuardedJsonFile::FileWriter writer)
{
    const std::lock_guard lock(m_shared->mutex);
    m_shared->writer = std::move(writer);
}

void FileWriteQueue::write(const QString &path, bool protect, Text text, Done done)
{
    const bool wasBusy = isBusy();
    m_done.push_back(std::move(done));
    {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->jobs.push_back({path, protect, std::move(text)});
        ++m_shared->pending;
    }
    if (!wasBusy)
        emit signalBusy(true);
    // The writer runs only while there is something to write.
    if (!m_worker) {
        m_host = m_hosting.createHost(QStringLiteral("file writes"));
        m_worker = new Worker(m_shared, this);
        connect(this, &FileWriteQueue::signalWriteQueued, m_worker, &Worker::run);
        // Below the live path and the window.
        m_host->startInBackground(m_worker);
    }
    ++m_asking;
    emit signalWriteQueued(QPrivateSignal());
    --m_asking;
    // Inline, every write is made by now; the writer stops here, where none
    // of its calls is under way.
    if (m_asking == 0 && !waitsForTheWriter())
        stopWhenIdle();
}

void FileWriteQueue::stopWhenIdle()
{
    if (!m_worker || !m_done.empty())
        return;
    {
        const std::lock_guard lock(m_shared->mutex);
        if (m_shared->pending > 0)
            return;
    }
    m_host.reset();
    m_worker = nullptr;
}

bool FileWriteQueue::waitsForTheWriter() const
{
    return m_worker && m_worker->thread() != QThread::currentThread();
}

void FileWriteQueue::waitForTheWriter()
{
    if (!waitsForTheWriter())
        return;
    std::unique_lock lock(m_shared->mutex);
    m_shared->idle.wait(lock, [this] { return m_shared->pending == 0; });
}

void FileWriteQueue::finish()
{
    waitForTheWriter();
    deliver();
}

void FileWriteQueue::deliver()
{
    for (;;) {
        Shared::Outcome outcome;
        {
            const std::lock_guard lock(m_shared->mutex);
            if (m_shared->outcomes.empty() || m_done.empty())
                break;
            outcome = std::move(m_shared->outcomes.front());
            m_shared->outcomes.pop_front();
        }
        // Taken first: an outcome that asks for another write (told inline)
        // pairs the next outcome with the next write.
        Done done = std::move(m_done.front());
        m_done.pop_front();
        if (done)
            done(outcome.result, outcome.reason);
        if (m_done.empty())
            emit signalBusy(false);
    }
    // An outcome told inline comes from inside the writer's own call, which
    // stops it once back in write().
    if (waitsForTheWriter())
        stopWhenIdle();
}
