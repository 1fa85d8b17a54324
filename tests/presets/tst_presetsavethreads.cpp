// SAVE written on the file write queue's own thread: the library goes on
// while the write is held, an edit made meanwhile stays unsaved, a second
// SAVE (or the quit's save) is written after the first, and the file ends
// with the last state.

#include "LibraryFixture.h"

#include "core/EngineServices.h"
#include "core/FileWriteQueue.h"

#include "HeldFileWriter.h"
#include "RealThreadTestMain.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTest>

#include <chrono>
#include <thread>

class TestPresetSaveThreads : public QObject
{
    Q_OBJECT

private slots:
    void aHeldSaveLeavesTheLibraryFreeAndTheFileInOrder()
    {
        HeldFileWriter held;
        FileWriteQueue queue(WorkerHosting::threads());
        queue.setFileWriter(held.writer());
        LibraryFixture f(QStringLiteral("hosted"), LibraryFixture::smallLibrary(3));
        f.library.setFileWriteQueue(&queue);
        f.select(1);
        f.library.slotStoreValue(QStringLiteral("value"), 10, -1);
        QVERIFY(f.isDirty());

        // SAVE returns while its write is held on the writer's thread; the
        // preset shows saved.
        f.library.slotSavePreset();
        QVERIFY(held.entered.try_acquire_for(std::chrono::seconds(10)));
        QVERIFY(queue.isBusy());
        QVERIFY(!f.isDirty());

        // Edited while the save is under way: unsaved, and so it stays once
        // the first write is done.
        f.library.slotStoreValue(QStringLiteral("value"), 11, -1);
        QVERIFY(f.isDirty());
        f.select(2);
        f.library.slotStoreValue(QStringLiteral("value"), 20, -1);
        // The second SAVE is queued behind the first.
        f.library.slotSavePreset();
        QCOMPARE(held.written().size(), 0);

        held.release.release();
        f.library.finishWrites();
        QVERIFY(!queue.isBusy());
        const auto writes = held.written();
        QCOMPARE(writes.size(), 2);
        const auto valueIn = [](const QByteArray &text, int n) {
            JsonTextReader reader;
            return reader.parse(text)
                .toMap()
                .value(LibraryFixture::presetString(n))
                .toMap()
                .value(QStringLiteral("value"));
        };
        QCOMPARE(valueIn(writes.at(0).second, 1).toInt(), 10);
        QCOMPARE(valueIn(writes.at(0).second, 2).toInt(), 2);
        QCOMPARE(valueIn(writes.at(1).second, 1).toInt(), 10);
        QCOMPARE(valueIn(writes.at(1).second, 2).toInt(), 20);
        QCOMPARE(f.filePreset(2).value(QStringLiteral("value")).toInt(), 20);
        QVERIFY(!f.isDirty());
        f.select(1);
        QVERIFY(f.isDirty());
        QCOMPARE(f.working(1).value(QStringLiteral("value")).toInt(), 11);
        QCOMPARE(f.saved(1).value(QStringLiteral("value")).toInt(), 10);
        f.library.setFileWriteQueue(nullptr);
    }

    // The quit's own save waits for the write under way and is written after
    // it, so the file ends with the edits made meanwhile.
    void theQuitsSaveFollowsAWriteUnderWay()
    {
        HeldFileWriter held;
        FileWriteQueue queue(WorkerHosting::threads());
        queue.setFileWriter(held.writer());
        LibraryFixture f(QStringLiteral("hosted"), LibraryFixture::smallLibrary(2));
        f.library.setFileWriteQueue(&queue);
        f.select(0);
        f.library.slotStoreValue(QStringLiteral("value"), 10, -1);
        f.library.slotSavePreset();
        QVERIFY(held.entered.try_acquire_for(std::chrono::seconds(10)));
        f.library.slotStoreValue(QStringLiteral("value"), 11, -1);
        QVERIFY(f.library.hasUnsavedPresets());
        std::thread releaser([&held] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            held.release.release();
        });
        QVERIFY(f.library.saveUnsavedPresets());
        releaser.join();
        QCOMPARE(held.written().size(), 1);
        QCOMPARE(f.filePreset(0).value(QStringLiteral("value")).toInt(), 11);
        QVERIFY(!f.library.hasUnsavedPresets());
        QVERIFY(!queue.isBusy());
        f.library.setFileWriteQueue(nullptr);
    }
};

REAL_THREAD_TEST_MAIN(TestPresetSaveThreads, "trevasko.presets.debug=false")
#include "tst_presetsavethreads.moc"
