#include "core/EngineThread.h"

#include "core/ThreadSanitizer.h"

#include <QObject>

#include <condition_variable>
#include <mutex>

EngineThread::EngineThread(const QString &name)
    : m_context(std::make_unique<QObject>())
{
    m_thread.setObjectName(name);
    m_context->moveToThread(&m_thread);
}

EngineThread::~EngineThread()
{
    stop();
}

void EngineThread::start()
{
    if (m_started)
        return;
    m_started = true;
    m_thread.start();
}

void EngineThread::stop()
{
    if (!m_thread.isRunning())
        return;
    Q_ASSERT(!isCurrent());
    // Behind what was posted before: quit() alone would leave it undone.
    QThread *thread = &m_thread;
    QMetaObject::invokeMethod(m_context.get(), [thread] { thread->quit(); }, Qt::QueuedConnection);
    m_thread.wait();
    // The thread's end reaches this one through Qt's own wait, out of
    // ThreadSanitizer's sight.
    ThreadSanitizer::acquired(this);
}

void EngineThread::post(std::function<void()> action)
{
    if (isCurrent()) {
        action();
        return;
    }
    QMetaObject::invokeMethod(m_context.get(), std::move(action), Qt::QueuedConnection);
}

void EngineThread::run(const std::function<void()> &action)
{
    if (isCurrent()) {
        action();
        return;
    }
    Q_ASSERT_X(m_thread.isRunning(), Q_FUNC_INFO, "the engine thread is not running");
    // A wait ThreadSanitizer follows, unlike Qt's blocking queued call:
    // what action did is seen by this thread once it returns.
    std::mutex mutex;
    std::condition_variable ran;
    bool done = false;
    QMetaObject::invokeMethod(
        m_context.get(),
        [&] {
            action();
            std::lock_guard lock(mutex);
            done = true;
            ran.notify_one();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(mutex);
    ran.wait(lock, [&] { return done; });
}

void EngineThread::destroy(QObject *object)
{
    if (!object)
        return;
    if (!m_thread.isRunning()) {
        // Never started, or already joined: nothing runs it any more.
        delete object;
        return;
    }
    run([object] { delete object; });
}
