// SAVE in the window with the file writes on their own thread (every other
// worker inline, on the manual clock): the window goes on while the write
// is held, SAVE says a write is under way, an edit made meanwhile shows
// unsaved, quitting waits for the write and its own save comes after it,
// and a write that fails is said in the window.

#include "app/AppStyle.h"
#include "core/FileWriteQueue.h"

#include "HeldFileWriter.h"
#include "MainWindowFixture.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QTimer>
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
        auto *queue = editor.window->findChild<FileWriteQueue *>();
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

        // Quitting waits for the write under way (released a moment into
        // the wait), then asks about the edit; its save comes after.
        std::thread releaser([&held] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            held.release.release();
        });
        bool asked = false;
        QTimer::singleShot(0, [&asked] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || box->objectName() != QLatin1String("unsavedWorkQuestion"))
                return;
            asked = true;
            QTest::keyClick(box, Qt::Key_Return);
        });
        QVERIFY(editor.window->close());
        releaser.join();
        QVERIFY(asked);
        QCOMPARE(held.written().size(), 1);
        QCOMPARE(key4InFile(library, "Preset_000"), QStringLiteral("FIVE"));
        QVERIFY(!p.library().hasUnsavedPresets());
        QCOMPARE(save->styleSheet(), AppStyle::saveClean());
    }

    void aSaveThatFailsOnTheWriterIsSaidInTheWindow()
    {
        // The library's own lines say it too; here the window is looked at.
        QLoggingCategory::setFilterRules(QStringLiteral("trevasko.presets.warning=false"));
        FileWritesOnAThread hosting;
        Editor editor;
        editor.workers = &hosting;
        editor.start();
        MainWindowProbe &p = *editor.probe;
        const QString library = p.library().libraryPath;
        HeldFileWriter held;
        held.held = false;
        editor.window->findChild<FileWriteQueue *>()->setFileWriter(held.writer(library));

        renameKey4(p, QStringLiteral("FOUR"));
        p.ui().save->click();
        QMessageBox *message = nullptr;
        QTRY_VERIFY((message = editor.window->findChild<QMessageBox *>(
                         QStringLiteral("saveFailedMessage"))));
        QCOMPARE(message->text(), library + QStringLiteral(" was not written."));
        QVERIFY2(message->informativeText().contains("No space left on device"),
                 qPrintable(message->informativeText()));
        QCOMPARE(p.ui().save->styleSheet(), AppStyle::saveDirty());
        QVERIFY(p.library().hasUnsavedPresets());
        QTest::keyClick(message, Qt::Key_Return);
        // Quitting now asks about the edits the failed write left unsaved.
        QTimer::singleShot(0, [] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                box->button(QMessageBox::Discard)->click();
        });
        QVERIFY(editor.window->close());
        QLoggingCategory::setFilterRules(QString());
    }
};

int main(int argc, char **argv)
{
    // The toolkit warns when the session has no runtime folder, which would
    // end a test run with fatal warnings: it gets a private one.
    QTemporaryDir runtimeDir;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeDir.path()));
    QApplication app(argc, argv);
    TestWindowSaveThreads test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowsavethreads.moc"
