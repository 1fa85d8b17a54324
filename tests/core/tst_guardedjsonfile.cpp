// The guard around the program's JSON data files: how a file is opened and
// judged, when its content is kept aside, and that a protected file is
// never written over.

#include "core/GuardedJsonFile.h"
#include "core/JsonReader.h"
#include "core/ParallelParts.h"

#include "FailingAllocation.h"
#include "LogCapture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using Opened = GuardedJsonFile::Opened;

namespace {

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeRaw(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// An object text large enough to be parsed on several threads.
QByteArray largeObject()
{
    QByteArray text = "{";
    const QByteArray name(400, 'x');
    for (int i = 0; i < 3000; ++i) {
        text += (i ? ", " : "") + QStringLiteral("\"Preset_%1\": ").arg(i, 4, 10, QChar('0')).toUtf8();
        text += "{\"name\": \"" + name + "\", \"values\": [1, 2.5, true]}";
    }
    return text + "}";
}

} // namespace

class TestGuardedJsonFile : public QObject
{
    Q_OBJECT

private slots:
    void readJudgesWhatTheFileHolds_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("parsed");
        QTest::addColumn<bool>("object");
        QTest::addColumn<bool>("blank");
        QTest::newRow("object") << QByteArray("{\"a\": 1}") << true << true << false;
        QTest::newRow("array") << QByteArray("[1]") << true << false << false;
        QTest::newRow("empty") << QByteArray() << false << false << true;
        QTest::newRow("white space") << QByteArray(" \r\n\t") << false << false << true;
        QTest::newRow("cut short") << QByteArray("{\"a\": ") << false << false << false;
    }
    void readJudgesWhatTheFileHolds()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, parsed);
        QFETCH(bool, object);
        QFETCH(bool, blank);
        QTemporaryDir dir;
        const QString path = dir.filePath("file.json");
        writeRaw(path, bytes);
        // Only what the owner calls unusable is kept aside; the file itself
        // stays as it was and is not protected once its copy exists.
        for (bool unusable : {false, true}) {
            const GuardedJsonFile::Read read = GuardedJsonFile::read(
                path, JsonReader(), [unusable](const GuardedJsonFile::Read &) { return unusable; });
            QCOMPARE(read.opened, Opened::Existing);
            QCOMPARE(read.parsed, parsed);
            QCOMPARE(read.isObject(), object);
            QCOMPARE(read.blank, blank);
            QCOMPARE(read.size, bytes.size());
            QVERIFY(!read.protect);
            QCOMPARE(QFile::exists(path + ".unreadable"), unusable);
            QCOMPARE(contentOf(path), bytes);
        }
    }

    void readOpensOrCreatesAndProtectsWhatItCannotOpen()
    {
        QTemporaryDir dir;
        int opened = 0;
        const auto read = [&opened](const QString &path) {
            return GuardedJsonFile::read(
                path, JsonReader(), [](const GuardedJsonFile::Read &) { return false; },
                [&opened] { ++opened; });
        };
        const GuardedJsonFile::Read created = read(dir.filePath("new.json"));
        QCOMPARE(created.opened, Opened::Created);
        QVERIFY(created.blank && !created.protect);
        QCOMPARE(contentOf(dir.filePath("new.json")), QByteArray());
        QCOMPARE(opened, 1);

        const GuardedJsonFile::Read notCreated = read(dir.filePath("no/folder.json"));
        QCOMPARE(notCreated.opened, Opened::NotCreated);
        QVERIFY(!notCreated.isOpen() && !notCreated.protect);

        // Something that is there but cannot be read holds what the program
        // does not know: it is never written over.
        QVERIFY(QDir(dir.path()).mkdir("folder.json"));
        const GuardedJsonFile::Read unopenable = read(dir.filePath("folder.json"));
        QCOMPARE(unopenable.opened, Opened::Unopenable);
        QVERIFY(!unopenable.isOpen() && unopenable.protect);
        QCOMPARE(opened, 1);
    }

    // Memory runs out in the middle of a read, on the thread that reads the
    // file or on one of those that parse a large one with it: the file is
    // left as it is, uncopied and protected, with one warning, and it reads
    // again once there is memory.
    void aReadOutOfMemoryLeavesTheFileAsItIs_data()
    {
        QTest::addColumn<bool>("large");
        QTest::addColumn<bool>("parsingThread");
        QTest::addColumn<int>("skipped"); // allocations on the reading thread
        QTest::newRow("small, reading thread") << false << false << 0;
        QTest::newRow("large, reading thread") << true << false << 200;
        QTest::newRow("large, parsing thread") << true << true << 0;
    }
    void aReadOutOfMemoryLeavesTheFileAsItIs()
    {
        QFETCH(bool, large);
        QFETCH(bool, parsingThread);
        QFETCH(int, skipped);
        if (parsingThread && ParallelParts::cores() < 2)
            QSKIP("a single core reads and parses on one thread");
        QTemporaryDir dir;
        const QString path = dir.filePath("file.json");
        const QByteArray text = large ? largeObject() : QByteArray("{\"a\": [1, {\"b\": \"c\"}]}");
        writeRaw(path, text);
        // A thread starting allocates before it runs any part of the read.
        if (parsingThread)
            ParallelParts::run(ParallelParts::cores(), [](size_t) { QThread::msleep(20); });
        const JsonReader reader;
        LogCapture log;
        const GuardedJsonFile::Read read = GuardedJsonFile::read(
            path, reader, [](const GuardedJsonFile::Read &) { return true; },
            [parsingThread, skipped] {
                if (parsingThread)
                    FailingAllocation::failNextOnOtherThread();
                else
                    FailingAllocation::failOnThisThread(skipped);
            });
        FailingAllocation::disarm();
        QVERIFY(FailingAllocation::failed());
        QCOMPARE(read.opened, Opened::Existing);
        QVERIFY(!read.parsed);
        QVERIFY(!read.blank);
        QVERIFY(read.protect);
        QCOMPARE(log.warnings(),
                 QStringList{QStringLiteral("WARNING: %1 could not be read: there was not memory "
                                            "enough for it; it is left as it is and not "
                                            "written over")
                                 .arg(path)});
        QCOMPARE(contentOf(path), text);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"file.json"});

        const GuardedJsonFile::Read again =
            GuardedJsonFile::read(path, reader, [](const GuardedJsonFile::Read &) { return false; });
        QVERIFY(again.isObject());
        QVERIFY(!again.protect);
    }

    void aProtectedFileIsNeverWrittenOver()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("file.json");
        writeRaw(path, "old");
        bool asked = false;
        const auto text = [&asked](std::optional<QByteArray> t) {
            return [&asked, t] {
                asked = true;
                return t;
            };
        };
        const QString warning =
            QStringLiteral("WARNING: %1 could not be read, so it is not written over").arg(path);
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
        QCOMPARE(GuardedJsonFile::write(path, true, text(QByteArray("new"))),
                 GuardedJsonFile::WriteResult::Held);
        QVERIFY(!asked);
        QCOMPARE(GuardedJsonFile::write(path, false, text(std::nullopt)),
                 GuardedJsonFile::WriteResult::NotSerialized);
        QCOMPARE(contentOf(path), QByteArray("old"));
        QCOMPARE(GuardedJsonFile::write(path, false, text(QByteArray("new"))),
                 GuardedJsonFile::WriteResult::Written);
        QCOMPARE(contentOf(path), QByteArray("new"));
    }
};

QTEST_GUILESS_MAIN(TestGuardedJsonFile)
#include "tst_guardedjsonfile.moc"
