#pragma once

// For code whose header says "GUI thread only", and for the engine's entry
// points, which run on the thread their object lives on (the engine thread
// in the program, the test's own in a one-thread test): a debug build stops
// at the first call from another thread; a release build checks nothing.

#include <QCoreApplication>
#include <QObject>
#include <QThread>

namespace trevasko {

// Whether the caller runs on the thread owner lives on, or on the
// application object's thread without an owner. Before there is an
// application object (command-line tools) every thread counts.
inline bool onGuiThread(const QObject *owner = nullptr)
{
    const QObject *anchor = owner ? owner : QCoreApplication::instance();
    return !anchor || anchor->thread() == QThread::currentThread();
}

// Whether the caller runs on the thread object lives on.
inline bool onOwnThread(const QObject *object)
{
    return object->thread() == QThread::currentThread();
}

} // namespace trevasko

// TREVASKO_ASSERT_GUI_THREAD() or TREVASKO_ASSERT_GUI_THREAD(owner).
#define TREVASKO_ASSERT_GUI_THREAD(...)                                                            \
    Q_ASSERT_X(::trevasko::onGuiThread(__VA_ARGS__), Q_FUNC_INFO, "called off the GUI thread")

// At an engine object's entry points: TREVASKO_ASSERT_ENGINE_THREAD(this).
#define TREVASKO_ASSERT_ENGINE_THREAD(object)                                                      \
    Q_ASSERT_X(::trevasko::onOwnThread(object), Q_FUNC_INFO,                                       \
               "called off the thread the engine object lives on")
