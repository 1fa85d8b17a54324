// Whole-file writes against real failing filesystems, and the safety copies
// of unreadable files.

#include "core/JsonFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int skipped = 77;

// Runs body in a child process, so that limits and mounts stay there, and
// returns its exit status (-1 when it did not exit normally). The child
// leaves with _exit: it must not run the parent's clean-up a second time.
template <typename Body> int inChild(Body body)
{
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0)
        _exit(body());
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool s_warned = false;
void noteWarnings(QtMsgType, const QMessageLogContext &, const QString &message)
{
    if (message.startsWith(QLatin1String("WARNING: ")))
        s_warned = true;
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeRaw(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

// In the child: a small write that cannot reach the disk must be reported,
// with a warning, and leave the old file as it was and no temporary behind.
// Returns 0 when all of that holds, else the number of the first failed check.
// The write fails part-way, after some of it went: the cause is named as
// the system names it (cause, an errno), not as an unknown error.
int checkFailedWriteLeavesOldFile(const QString &dir,
                                  const QString &path,
                                  const QByteArray &old,
                                  int cause)
{
    s_warned = false;
    qInstallMessageHandler(noteWarnings);
    QString error;
    const JsonFile::WriteResult result =
        JsonFile::writeAtomically(path, QByteArray(4096, 'x'), &error);
    if (result != JsonFile::WriteResult::WriteFailed)
        return 1;
    if (error != QString::fromLocal8Bit(std::strerror(cause)))
        return 5;
    if (contentOf(path) != old)
        return 2;
    if (!s_warned)
        return 3;
    QStringList left = QDir(dir).entryList(QDir::Files);
    left.removeOne(QStringLiteral("filler"));
    if (left != QStringList{QFileInfo(path).fileName()})
        return 4;
    return 0;
}

} // namespace

class TestJsonFile : public QObject
{
    Q_OBJECT

private slots:
    void failedWriteOnFullFilesystemKeepsOldFile();
    void failedWriteOverFileSizeLimitKeepsOldFile();
    void unreadableContentIsKeptOnce();
    void unfinishedWritesLeaveNothingBehind();
    void writeKeepsPermissionsFollowsLinksAndLeavesNoCopy();
    void writeThroughAChainOfLinksReachesItsEnd();
    void copiesBesideALinksEndGoAndCopiesBeingWrittenStay();
    void warningsGoThroughTheCoreCategory();
};

void TestJsonFile::failedWriteOnFullFilesystemKeepsOldFile()
{
    if (geteuid() != 0)
        QSKIP("mounting a small filesystem needs root");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString mountPoint = dir.path();
    const int status = inChild([&mountPoint] {
        // A mount namespace of the child's own: the small filesystem goes
        // away with the child, whatever happens to it.
        const QByteArray point = QFile::encodeName(mountPoint);
        if (unshare(CLONE_NEWNS) != 0 ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", point.constData(), "tmpfs", 0, "size=64k") != 0)
            return skipped;
        const QString path = mountPoint + QStringLiteral("/setlist.json");
        const QByteArray old = "{ \"0\" : \"Lead\" }";
        writeRaw(path, old);
        // Fill every free block.
        QFile filler(mountPoint + QStringLiteral("/filler"));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return 10;
        const QByteArray block(1024, 'f');
        while (filler.write(block) == block.size()) {
        }
        filler.close();
        return checkFailedWriteLeavesOldFile(mountPoint, path, old, ENOSPC);
    });
    if (status == skipped)
        QSKIP("this machine does not allow a private tmpfs mount");
    QCOMPARE(status, 0);
}

void TestJsonFile::failedWriteOverFileSizeLimitKeepsOldFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("library.json"));
    const QByteArray old = "{ \"Preset_000\" : {  } }";
    writeRaw(path, old);
    const QString folder = dir.path();
    const int status = inChild([&] {
        // Past the limit write() fails with EFBIG instead of ending the
        // process.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1024, 1024};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 10;
        return checkFailedWriteLeavesOldFile(folder, path, old, EFBIG);
    });
    QCOMPARE(status, 0);
}

void TestJsonFile::unreadableContentIsKeptOnce()
{
    // Every re-read of an unreadable file (each mode switch) asks for a copy;
    // only content not kept yet may take more room.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lib.json"));
    const QString first = path + QStringLiteral(".unreadable");
    const QString second = path + QStringLiteral(".unreadable.2");
    const struct
    {
        QByteArray content;
        QString keptIn;
    } reads[] = {
        {"first", first},
        {"first", first},
        {"second", second},
        {"first", first},
        {"second", second},
        // Same size as "second", different bytes.
        {"secont", path + QStringLiteral(".unreadable.3")},
    };
    for (const auto &read : reads) {
        writeRaw(path, read.content);
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^WARNING: .*%1")
                                                    .arg(QRegularExpression::escape(
                                                        QFileInfo(read.keptIn).fileName()))));
        QCOMPARE(JsonFile::keepUnreadableCopy(path), read.keptIn);
        QCOMPARE(contentOf(read.keptIn), read.content);
    }
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 4);
}

void TestJsonFile::writeKeepsPermissionsFollowsLinksAndLeavesNoCopy()
{
    QTemporaryDir dir;
    const QDir folder(dir.path());
    const QString kept = folder.filePath(QStringLiteral("kept.json"));
    const QString link = folder.filePath(QStringLiteral("settings.json"));
    writeRaw(kept, "{}");
    const auto permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                             QFileDevice::ReadGroup | QFileDevice::WriteGroup;
    QVERIFY(QFile::setPermissions(kept, permissions));
    QVERIFY(QFile::link(kept, link));

    QCOMPARE(JsonFile::writeAtomically(link, "{\"a\":1}"), JsonFile::WriteResult::Written);
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(contentOf(kept), QByteArray("{\"a\":1}"));
    QCOMPARE(QFileInfo(kept).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
             permissions);
    const QString fresh = folder.filePath(QStringLiteral("setlist.json"));
    QCOMPARE(JsonFile::writeAtomically(fresh, "{}"), JsonFile::WriteResult::Written);
    QCOMPARE(contentOf(fresh), QByteArray("{}"));
    QStringList left = folder.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    left.sort();
    QCOMPARE(left, (QStringList{QStringLiteral("kept.json"), QStringLiteral("setlist.json"),
                                QStringLiteral("settings.json")}));
}

void TestJsonFile::writeThroughAChainOfLinksReachesItsEnd()
{
    // library.json -> (relative) ../middle/hop.json -> (absolute) the file
    // in a third folder: the write lands in that file, both links stay
    // links, and no folder keeps a copy.
    QTemporaryDir dir;
    const QDir root(dir.path());
    for (const char *name : {"data", "middle", "real"})
        QVERIFY(root.mkdir(QLatin1String(name)));
    const QString file = root.filePath(QStringLiteral("real/library.json"));
    const QString hop = root.filePath(QStringLiteral("middle/hop.json"));
    const QString link = root.filePath(QStringLiteral("data/library.json"));
    writeRaw(file, "{}");
    QVERIFY(QFile::link(file, hop));
    QVERIFY(::symlink("../middle/hop.json", QFile::encodeName(link).constData()) == 0);

    for (const QByteArray &text : {QByteArray("{\"a\":1}"), QByteArray("{\"a\":2}")}) {
        QCOMPARE(JsonFile::writeAtomically(link, text), JsonFile::WriteResult::Written);
        QCOMPARE(contentOf(file), text);
        QVERIFY(QFileInfo(link).isSymLink());
        QVERIFY(QFileInfo(hop).isSymLink());
    }
    for (const char *name : {"data", "middle", "real"})
        QCOMPARE(QDir(root.filePath(QLatin1String(name)))
                     .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                     .size(),
                 1);

    // Links that lead round in a circle are reported, and stay.
    const QString loop = root.filePath(QStringLiteral("data/loop.json"));
    const QString back = root.filePath(QStringLiteral("middle/back.json"));
    QVERIFY(QFile::link(back, loop));
    QVERIFY(QFile::link(loop, back));
    QString error;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^WARNING: could not open .*loop.json"));
    QCOMPARE(JsonFile::writeAtomically(loop, "{}", &error), JsonFile::WriteResult::OpenFailed);
    QCOMPARE(error, QString::fromLocal8Bit(std::strerror(ELOOP)));
    QVERIFY(QFileInfo(loop).isSymLink());
    QVERIFY(QFileInfo(back).isSymLink());
}

void TestJsonFile::copiesBesideALinksEndGoAndCopiesBeingWrittenStay()
{
    // A kill mid-save of a linked file leaves its copy beside the file the
    // link leads to, named after that file: a sweep of the link finds it
    // there. A copy a write (of this run or another) still holds is that
    // write's, and stays.
    QTemporaryDir dir;
    const QDir root(dir.path());
    QVERIFY(root.mkdir(QStringLiteral("data")));
    QVERIFY(root.mkdir(QStringLiteral("real")));
    const QString file = root.filePath(QStringLiteral("real/mine.json"));
    const QString link = root.filePath(QStringLiteral("data/settings.json"));
    writeRaw(file, "{}");
    QVERIFY(QFile::link(file, link));
    const QString left = file + QStringLiteral(".trevasko-save-QsFkWz");
    const QString busy = file + QStringLiteral(".trevasko-save-Busy01");
    const QString besideLink = link + QStringLiteral(".trevasko-save-QsFkWz");
    for (const QString &path : {left, busy, besideLink})
        writeRaw(path, "{");
    const int held = ::open(QFile::encodeName(busy).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(held >= 0);
    QCOMPARE(::flock(held, LOCK_EX), 0);
    for (const QString &copy : {besideLink, left})
        QTest::ignoreMessage(QtWarningMsg,
                             qPrintable(QStringLiteral("WARNING: removed %1, a copy left by a "
                                                       "write of %2 that did not finish")
                                            .arg(copy, link)));
    QCOMPARE(JsonFile::removeUnfinishedWrites(link), 2);
    QVERIFY(!QFile::exists(left));
    QVERIFY(!QFile::exists(besideLink));
    QVERIFY(QFile::exists(busy));
    ::close(held);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^WARNING: removed .*Busy01"));
    QCOMPARE(JsonFile::removeUnfinishedWrites(link), 1);
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(contentOf(file), QByteArray("{}"));
}

void TestJsonFile::unfinishedWritesLeaveNothingBehind()
{
    // A commit cut short leaves the write's whole temporary copy beside the
    // file: "<name>.trevasko-save-" and six random letters or digits. Only
    // such copies go, and only
    // copies of the file asked about.
    QTemporaryDir dir;
    const QDir folder(dir.path());
    const QString path = folder.filePath(QStringLiteral("settings.json"));
    const QStringList leftovers{QStringLiteral("settings.json.trevasko-save-QsFkWz"),
                                QStringLiteral("settings.json.trevasko-save-a1b2c3")};
    const QStringList kept{
        QStringLiteral("settings.json"),
        QStringLiteral("settings.json.backup"),                // the user's own
        QStringLiteral("settings.json.QsFkWz"),
        QStringLiteral("settings.json.trevasko-save-QsFkW"),   // five
        QStringLiteral("settings.json.trevasko-save-QsFkWzz"), // seven
        QStringLiteral("settings.json.trevasko-save-QsF-Wz"),
        QStringLiteral("settings.json.unreadable"),            // an unreadable file's copy
        QStringLiteral("settings.jsontrevasko-save-QsFkWz"),   // no dot
        QStringLiteral("setlist.json.trevasko-save-QsFkWz"),   // another file's
        QStringLiteral("settings.json.trevasko-save-QsFkWz.json"),
    };
    for (const QString &name : leftovers + kept)
        writeRaw(folder.filePath(name), "{}");
    // Neither a folder nor a link is a copy the write left.
    QVERIFY(folder.mkdir(QStringLiteral("settings.json.trevasko-save-Folder")));
    QVERIFY(QFile::link(folder.filePath(QStringLiteral("setlist.json.trevasko-save-QsFkWz")),
                        folder.filePath(QStringLiteral("settings.json.trevasko-save-LinkTo"))));
    for (const QString &name : leftovers)
        QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral(
                                             "WARNING: removed %1, a copy left by a write of %2 "
                                             "that did not finish")
                                                         .arg(folder.filePath(name), path)));
    QCOMPARE(JsonFile::removeUnfinishedWrites(path), 2);
    QStringList expected = kept + QStringList{QStringLiteral("settings.json.trevasko-save-Folder"),
                                              QStringLiteral("settings.json.trevasko-save-LinkTo")};
    expected.sort();
    QStringList left = folder.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    left.sort();
    QCOMPARE(left, expected);
}

void TestJsonFile::warningsGoThroughTheCoreCategory()
{
    // The line keeps its text, comes under the folder's category at warning
    // level, and a filter rule for that category's warnings silences it.
    static QStringList heard;
    heard.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext &context, const QString &message) {
            heard << QStringLiteral("%1|%2|%3")
                         .arg(int(type))
                         .arg(QLatin1String(context.category),
                              message.section(QLatin1Char(';'), 0, 0));
        });
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lib.json"));
    writeRaw(path, "broken");
    JsonFile::keepUnreadableCopy(path);
    QLoggingCategory::setFilterRules(QStringLiteral("trevasko.core.warning=false"));
    writeRaw(path, "broken again");
    JsonFile::keepUnreadableCopy(path);
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(previous);
    QCOMPARE(heard, QStringList{
                        QStringLiteral("%1|trevasko.core|WARNING: %2 could not be read")
                            .arg(int(QtWarningMsg))
                            .arg(path)});
}

QTEST_GUILESS_MAIN(TestJsonFile)
#include "tst_jsonfile.moc"
