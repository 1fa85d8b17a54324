#pragma once

#include "core/GuardedJsonFile.h"
#include "core/JsonFile.h"

#include <QObject>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

class WorkerHost;
class WorkerHosting;

// The program's big writes (a preset library, a setlist, an exported
// preset), made one after another on a worker of their own, so that the
// window is never held while a file is serialised, written and synced.
// Writes are made in the order they were asked for, so the last write of a
// file leaves the last state in it. Each write's outcome comes back on the
// thread that asked for it, in the same order. With inline hosting every
// write is made, and its outcome given, before write() returns. The writer
// runs only from a write until its outcome is told.
class FileWriteQueue : public QObject
{
    Q_OBJECT

public:
    // Made on the writer's thread: it may hold only what it owns (an
    // immutable copy of what is written), never the object that asked.
    using Text = std::function<std::optional<QByteArray>()>;
    // Told on the asking thread: the outcome and, unless written, why
    // (GuardedJsonFile::failureReason).
    using Done = std::function<void(GuardedJsonFile::WriteResult result, const QString &reason)>;

    explicit FileWriteQueue(WorkerHosting &hosting, QObject *parent = nullptr);
    // Waits for every write asked for, which completes; their outcomes are
    // told nobody. Then the writer's thread is joined.
    ~FileWriteQueue() override;

    // Queues a write of text() to path through GuardedJsonFile::write (a
    // protected file is not written).
    void write(const QString &path, bool protect, Text text, Done done = {});
    // Waits until every write asked for is made, then tells their outcomes.
    // Called from inside an outcome with inline hosting, it waits for
    // nothing.
    void finish();
    // Whether a write is asked for whose outcome is not yet told.
    bool isBusy() const { return !m_done.empty(); }

    // What replaces the file's content (JsonFile::writeAtomically by
    // default): tests hold or fail a write with it. Set before writing.
    void setFileWriter(GuardedJsonFile::FileWriter writer);

signals:
    // A write is asked for while none was outstanding (true); the last
    // outstanding outcome has been told (false).
    void signalBusy(bool busy);
    // Between this and its writer: a write is queued; an outcome is made.
    void signalWriteQueued(QPrivateSignal);
    void signalOutcomeMade(QPrivateSignal);

private:
    struct Shared;
    class Worker;
    // Tells the outcomes made so far, in order.
    void deliver();
    // Whether the writer runs on a thread other than this one, which may
    // then be waited for.
    bool waitsForTheWriter() const;
    // Until every write queued is made, when they are made on another thread.
    void waitForTheWriter();

    // Stops the writer, joining its thread, when nothing is left to write
    // or tell; the next write starts it again.
    void stopWhenIdle();

    std::shared_ptr<Shared> m_shared;
    WorkerHosting &m_hosting;
    std::unique_ptr<WorkerHost> m_host;
    // Made and started with a write while none runs; the host owns it.
    Worker *m_worker = nullptr;
    // How deep write() calls are nested (an outcome told inline may write).
    int m_asking = 0;
    // The outcomes still to tell, in the order the writes were asked for.
    std::deque<Done> m_done;
};
