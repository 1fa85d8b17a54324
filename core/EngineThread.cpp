#include "core/EngineThread.h"

#include "core/ThreadPriority.h"
#include "core/ThreadSanitizer.h"

#include <QObject>

#include <condition_variable>
#include <mutex>

EngineThread::EngineThread(const QString &name)
    : m_context(std::make_unique<QObject>())
{
    m_thread.setObjectName(name);
    m_context->moveToThread(&m_thread);
    // On the thread itself, before its event loop runs anything.
    QObject::connect(
        &m_thread, &QThread::started, m_context.get(),
        [] { ThreadPriority::makeCurrentThreadRealtime(ThreadPriority::kEnginePriority); },
        Qt::DirectConnection);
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
    // What the engine thread did up to here is this thread's once the wait
    // has returned.
    post([this] {
        ThreadSanitizer::released(this);
        m_thread.quit();
    });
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
    // Qt's event queue hands the call over out of ThreadSanitizer's sight,
    // and Qt builds its own copy of the call on this thread after anything
    // posting could release: the call's hand-off is its last member, so
    // what this thread did before posting, the copy included, is the engine
    // thread's once the call begins.
    struct PostedCall
    {
        std::function<void()> action;
        ThreadSanitizer::HandOff handOff;
        void operator()()
        {
            handOff.received();
            action();
        }
    };
    QMetaObject::invokeMethod(m_context.get(), PostedCall{std::move(action), {}},
                              Qt::QueuedConnection);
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
    post([&] {
        action();
        std::lock_guard lock(mutex);
        done = true;
        ran.notify_one();
    });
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
