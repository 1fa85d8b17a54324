// The big writes' queue: writes made in the order asked for, on the
// writer's thread while the asking thread goes on, outcomes told back on
// the asking thread in the same order, and no write lost as the queue goes.

#include "core/EngineServices.h"
#include "core/FileWriteQueue.h"

#include "HeldFileWriter.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <chrono>
#include <sched.h>
#include <thread>

using Result = GuardedJsonFile::WriteResult;

namespace {

// The bytes are captured by copy, so the producer outlives its argument and gives the same text
// each time it is called.
FileWriteQueue::Text textOf(const QByteArray &text)
{
    return [text] { return std::optional<QByteArray>(text); };
}

// The "<missing>" marker tells an absent file apart from an empty one.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

class TestFileWriteQueue : public QObject
{
    Q_OBJECT

private slots:
    void writesInOrderWhileTheAskingThreadGoesOn()
    {
        QTemporaryDir dir;
        const QString library = dir.filePath("library.json");
        const QString other = dir.filePath("other.json");
        HeldFileWriter held;
        FileWriteQueue queue(WorkerHosting::threads());
        // The held writer blocks the first write until released. Given other, it is expected here
        // to fail writes to that path with "No space left on device".
        queue.setFileWriter(held.writer(other));
        // The spy should see true once, when the first write arrives, and false once, when the
        // queue drains.
        QSignalSpy busy(&queue, &FileWriteQueue::signalBusy);
        QList<QPair<Result, QString>> told;
        const auto tell = [&told](Result result, const QString &reason) {
            // Every outcome must be told on the main thread, however many writer threads there
            // are.
            QCOMPARE(QThread::currentThread(), qApp->thread());
            told.append({result, reason});
        };

        // The writer runs below every normal thread.
        std::atomic<int> writerPolicy = -1;
        queue.write(
            library, false,
            [&writerPolicy] {
                // The text producer runs on the writer's thread. The reset-on-fork flag is masked
                // off so the policy can be compared with SCHED_IDLE directly.
                writerPolicy = ::sched_getscheduler(0) & ~SCHED_RESET_ON_FORK;
                return std::optional<QByteArray>("{ \"a\" : 1 }");
            },
            tell);
        // The first write is held on the writer's thread; this one goes on,
        // queueing more behind it.
        QVERIFY(held.entered.try_acquire_for(std::chrono::seconds(10)));
        queue.write(library, false, textOf("{ \"a\" : 2 }"), tell);
        queue.write(other, false, textOf("{ }"), tell);
        // Three writes are in flight, but busy is signalled only once.
        QVERIFY(queue.isBusy());
        QCOMPARE(busy.size(), 1);
        QCOMPARE(busy.at(0).at(0).toBool(), true);
        QVERIFY(told.isEmpty());
        // Nothing reaches the disk while the first write is held.
        QCOMPARE(contentOf(library), QByteArray("<missing>"));

        held.release.release();
        // finish is expected to wait for all three writes and to deliver their outcomes, in order,
        // before it returns.
        queue.finish();
        QVERIFY(!queue.isBusy());
        const QList<QPair<QString, QByteArray>> expected{
            {library, "{ \"a\" : 1 }"}, {library, "{ \"a\" : 2 }"}, {other, "{ }"}};
        QCOMPARE(held.written(), expected);
        // The library file holds the second text, which shows that writes to one path keep their
        // order.
        QCOMPARE(contentOf(library), QByteArray("{ \"a\" : 2 }"));
        QCOMPARE(told.size(), 3);
        QCOMPARE(told.at(0).first, Result::Written);
        QCOMPARE(told.at(1).first, Result::Written);
        QCOMPARE(told.at(2).first, Result::WriteFailed);
        QCOMPARE(told.at(2).second,
                 GuardedJsonFile::failureReason(Result::WriteFailed, "No space left on device"));
        QCOMPARE(busy.size(), 2);
        QCOMPARE(busy.at(1).at(0).toBool(), false);
        QCOMPARE(writerPolicy.load(), SCHED_IDLE);
    }

    void outcomesAreToldByTheEventLoopToo()
    {
        QTemporaryDir dir;
        FileWriteQueue queue(WorkerHosting::threads());
        bool told = false;
        // Without finish, the outcome can only arrive through the event loop, which QTRY_VERIFY
        // spins while it waits.
        queue.write(dir.filePath("a.json"), false, textOf("{ }"),
                    [&told](Result result, const QString &) { told = result == Result::Written; });
        QTRY_VERIFY(told);
        QVERIFY(!queue.isBusy());
    }

    void goingWaitsForAHeldWrite()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("library.json");
        HeldFileWriter held;
        bool told = false;
        // Held by a pointer so the queue can be destroyed in the middle of the test with reset.
        auto queue = std::make_unique<FileWriteQueue>(WorkerHosting::threads());
        queue->setFileWriter(held.writer());
        queue->write(path, false, textOf("{ \"last\" : true }"),
                     [&told](Result, const QString &) { told = true; });
        QVERIFY(held.entered.try_acquire_for(std::chrono::seconds(10)));
        // The write is released from another thread after a delay, while reset on this thread is
        // blocked waiting for it.
        std::thread releaser([&held] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            held.release.release();
        });
        // Destroying the queue must wait for the held write to finish rather than drop it.
        queue.reset();
        releaser.join();
        // Made before the queue went; nobody is left to tell.
        QCOMPARE(contentOf(path), QByteArray("{ \"last\" : true }"));
        // Once the queue is gone, no outcome is delivered.
        QVERIFY(!told);
    }

    void inlineHostingWritesBeforeWriteReturns()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("library.json");
        // With inline hosting, each write and its outcome complete before write returns.
        FileWriteQueue queue(WorkerHosting::inlineHosting());
        QStringList told;
        // An outcome that asks for another write is told before it.
        queue.write(path, false, textOf("1"), [&](Result, const QString &) {
            told.append(QString::fromLatin1(contentOf(path)));
            queue.write(path, false, textOf("2"), [&](Result, const QString &) {
                told.append(QString::fromLatin1(contentOf(path)));
            });
        });
        QCOMPARE(told, QStringList({"1", "2"}));
        QVERIFY(!queue.isBusy());
    }
};

QTEST_GUILESS_MAIN(TestFileWriteQueue)
#include "tst_filewritequeue.moc"
