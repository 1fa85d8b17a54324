// SAVE in the window with the file writes on their own thread (every other
// worker inline, on the manual clock): the window goes on while the write
// is held, SAVE says a write is under way, an edit made meanwhile shows
// unsaved, a second SAVE is written after the first, and quitting waits
// for both. (A failed write's message is the window's other tests', the
// write going through the same queue inline.)

#include "app/AppStyle.h"
#include "core/FileWriteQueue.h"

#include "HeldFileWriter.h"
#include "MainWindowFixture.h"
#include "RealThreadTestMain.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QToolButton>

#include <chrono>
#include <thread>

namespace {

// The file writes on a thread of their own; every other worker inline.
class FileWritesOnAThread final : public WorkerHosting
{
public:
    std::unique_ptr<WorkerHost> createHost(const QString &name) override
    {
        return (name == QLatin1String("file writes") ? WorkerHosting::threads()
                                                     : WorkerHosting::inlineHosting())
            .createHost(name);
    }
};

void renameKey4(MainWindowProbe &p, const QString &name)
{
    QLineEdit *field = p.keys().at(3)->boxForm().keyName;
    field->clear();
    QTest::keyClicks(field, name);
}

QString key4InFile(const QString &path, const char *preset)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<missing>");
    return QJsonDocument::fromJson(file.readAll())
        .object()
        .value(QLatin1String(preset))
        .toObject()
        .value("4_key_name")
        .toString();
}

} // namespace

class TestWindowSaveThreads : public QObject
{
    Q_OBJECT

private slots:
    void aSaveUnderWayLeavesTheWindowFreeAndQuitWaitsForIt()
    {
        FileWritesOnAThread hosting;
        Editor editor;
        editor.workers = &hosting;
        editor.start();
        MainWindowProbe &p = *editor.probe;
        auto *queue = editor.window.app()->findChild<FileWriteQueue *>();
        QVERIFY(queue);
        HeldFileWriter held;
        queue->setFileWriter(held.writer());
        const QString library =
            editor.bundle.presetsPath(QStringLiteral("hosted_trevaskoadvanced.json"));
        QToolButton *save = p.ui().save;

        renameKey4(p, QStringLiteral("FOUR"));
        QCOMPARE(save->styleSheet(), AppStyle::saveDirty());
        // SAVE returns while its write is held on the writer's thread.
        save->click();
        QVERIFY(held.entered.try_acquire_for(std::chrono::seconds(10)));
        QCOMPARE(save->styleSheet(), AppStyle::saveUnderWay(false));
        // The window goes on: an edit made now shows unsaved.
        renameKey4(p, QStringLiteral("FIVE"));
        editor.settle(1);
        QCOMPARE(save->styleSheet(), AppStyle::saveUnderWay(true));
        QVERIFY(key4InFile(library, "Preset_000") != QStringLiteral("FOUR"));

        // A second SAVE is queued behind the first.
        save->click();
        QCOMPARE(save->styleSheet(), AppStyle::saveUnderWay(false));

        // Quitting waits for the writes under way (released a moment into
        // the wait); nothing is left unsaved to ask about.
        std::thread releaser([&held] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            held.release.release();
        });
        QVERIFY(editor.window->close());
        releaser.join();
        const auto writes = held.written();
        QCOMPARE(writes.size(), 2);
        QVERIFY(writes.at(0).second.contains("\"4_key_name\" : \"FOUR\""));
        QVERIFY(writes.at(1).second.contains("\"4_key_name\" : \"FIVE\""));
        QCOMPARE(key4InFile(library, "Preset_000"), QStringLiteral("FIVE"));
        QVERIFY(!p.library().hasUnsavedPresets());
        QCOMPARE(save->styleSheet(), AppStyle::saveClean());
    }
};

REAL_THREAD_TEST_MAIN(TestWindowSaveThreads, "")

#include "tst_windowsavethreads.moc"
