// The guard around the program's JSON data files: how a file is opened and
// judged, when its content is kept aside, and that a protected file is
// never written over.

#include "core/GuardedJsonFile.h"
#include "core/JsonReader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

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
        QTest::ignoreMessage(QtDebugMsg, qPrintable(warning));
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
