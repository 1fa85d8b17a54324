#pragma once

// The thread the live engine runs on in the program: a QThread with its own
// event loop, started once and joined by its owner's destructor (never
// terminated), so that no window work ever holds a sensor value behind it.
//
// The engine's objects are created on it (create()) rather than moved
// there: an engine holds parts that are its members, not its children,
// and their timers must be made on the thread that starts them. They are
// destroyed on it too (destroy()), while its loop still runs; the owner
// then joins it (stop(), or the destructor) before anything the engine
// calls goes.
//
// Waits go one way only: the owner's thread may wait for the engine
// thread (to create or destroy the engine, at start-up and quit), never the
// engine thread for the owner's. Everything else reaches the engine as
// queued calls (post(), or a queued or automatic connection).
//
// The thread asks for real-time scheduling as it starts
// (ThreadPriority::kEnginePriority), and is named (its comm) as the object.

#include <QString>
#include <QThread>

#include <functional>
#include <memory>

class QObject;

class EngineThread
{
public:
    explicit EngineThread(const QString &name = QStringLiteral("Trevasko engine"));
    // Joins the thread (stop()).
    ~EngineThread();
    EngineThread(const EngineThread &) = delete;
    EngineThread &operator=(const EngineThread &) = delete;

    QThread *thread() { return &m_thread; }
    const QThread *thread() const { return &m_thread; }
    // The calling thread is the engine thread.
    bool isCurrent() const { return QThread::currentThread() == &m_thread; }
    bool isRunning() const { return m_thread.isRunning(); }

    // Starts the event loop, once; later calls do nothing.
    void start();
    // Ends the event loop and joins the thread; later calls do nothing.
    // What was posted before runs first. The engine's objects must have
    // been destroyed by then (destroy()).
    void stop();

    // Runs action on the engine thread, after what was posted before, and
    // returns at once (at once, in place, when called on the engine thread).
    void post(std::function<void()> action);
    // Runs action on the engine thread and returns once it has run; in
    // place on the engine thread itself. Never from a thread the engine
    // may wait for. The thread must be running.
    void run(const std::function<void()> &action);

    // Makes a T on the engine thread, with the arguments given (copied
    // there), and returns it; T must take no parent from another thread.
    template <typename T, typename... Args> T *create(Args &&...args)
    {
        T *made = nullptr;
        run([&] { made = new T(std::forward<Args>(args)...); });
        return made;
    }
    // Deletes object on the engine thread and returns once it is gone: its
    // destructor may still send (a key let go ends its notes).
    void destroy(QObject *object);

private:
    QThread m_thread;
    // Lives on the engine thread: the queued calls' receiver.
    std::unique_ptr<QObject> m_context;
    bool m_started = false;
};
