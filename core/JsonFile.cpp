#include "core/JsonFile.h"

#include "core/CoreLog.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Some file systems report a lack of space only when the data goes to disk.
// Empty when the data is on disk (or the file cannot be synced at all).
QString syncError(QFileDevice &file)
{
    const int handle = file.handle();
    if (handle < 0 || ::fdatasync(handle) == 0 || errno == EINVAL || errno == EROFS)
        return QString();
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool sameContent(const QString &a, const QString &b)
{
    QFile first(a);
    QFile second(b);
    if (first.size() != second.size() || !first.open(QIODevice::ReadOnly) ||
        !second.open(QIODevice::ReadOnly))
        return false;
    constexpr qint64 chunk = 1 << 20;
    while (!first.atEnd()) {
        const QByteArray piece = first.read(chunk);
        if (piece.isEmpty() || piece != second.read(chunk))
            return false;
    }
    return second.atEnd();
}

// The copy of path that already holds its content, empty when there is none.
// Earlier copies may have been removed by hand, so every copy is looked at,
// not only the unbroken run from the first.
QString keptCopyOf(const QString &path)
{
    const QFileInfo file(path);
    const QString base = file.fileName() + QStringLiteral(".unreadable");
    const QRegularExpression copyName(
        QStringLiteral("^%1(\\.[0-9]+)?$").arg(QRegularExpression::escape(base)));
    const QDir folder = file.dir();
    const QStringList names =
        folder.entryList({base + QLatin1Char('*')}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &name : names) {
        if (copyName.match(name).hasMatch() && sameContent(path, folder.filePath(name)))
            return folder.filePath(name);
    }
    return QString();
}

struct SaveOutcome
{
    JsonFile::WriteResult result = JsonFile::WriteResult::Written;
    QString error;
};

// What a write names its temporary copy beside the file: a name no user
// gives a file of their own, so that a copy a kill left behind can be told
// from anything else in the folder and removed.
QString copyInfix()
{
    return QStringLiteral(".trevasko-save-");
}

QString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// More links in a row than the system itself follows make a loop.
constexpr int kMaxLinkHops = 40;

// The file a write of path replaces: every link on the way is followed, as
// the user linked it to keep the file elsewhere, and each stays a link.
// Empty, with errno at ELOOP, for links that lead round in a circle.
QString writtenFile(const QString &path)
{
    QString file = path;
    for (int hops = 0; hops <= kMaxLinkHops; ++hops) {
        const QFileInfo info(file);
        if (!info.isSymLink())
            return file;
        file = info.symLinkTarget();
    }
    errno = ELOOP;
    return QString();
}

// Writes the whole of data at the file's position; the system's word for
// what stopped it, empty when all of it went. A disk that fills part-way
// is named as such, not as an unknown error.
QString writeAll(int handle, const QByteArray &data)
{
    const char *at = data.constData();
    qint64 left = data.size();
    while (left > 0) {
        const ssize_t written = ::write(handle, at, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return errnoText();
        if (written == 0)
            return QString::fromLocal8Bit(std::strerror(ENOSPC));
        at += written;
        left -= written;
    }
    return QString();
}

// Puts data in place of the file at path through a whole temporary copy
// beside it, renamed over the file once it is on disk, without a word.
SaveOutcome saveWhole(const QString &path, const QByteArray &data)
{
    const QString target = writtenFile(path);
    if (target.isEmpty())
        return {JsonFile::WriteResult::OpenFailed, errnoText()};
    const QFileInfo targetInfo(target);
    // What could not be opened for writing in its place is not replaced.
    if (targetInfo.isDir())
        return {JsonFile::WriteResult::OpenFailed, QString::fromLocal8Bit(std::strerror(EISDIR))};
    if (targetInfo.exists() && !targetInfo.isWritable())
        return {JsonFile::WriteResult::OpenFailed, QString::fromLocal8Bit(std::strerror(EACCES))};
    QTemporaryFile copy(target + copyInfix() + QStringLiteral("XXXXXX"));
    if (!copy.open())
        return {JsonFile::WriteResult::OpenFailed, copy.errorString()};
    // Held until the copy is renamed or gone: a sweep for copies that
    // unfinished writes left (of this run or another one) passes it by.
    ::flock(copy.handle(), LOCK_EX | LOCK_NB);
    // The copy takes the file's permissions, or a new file's.
    copy.setPermissions(targetInfo.exists()
                            ? targetInfo.permissions()
                            : QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                  QFileDevice::ReadGroup | QFileDevice::ReadOther);
    // Every failed write is seen while the old file is still whole: the
    // data is on disk (some file systems report a lack of space only then)
    // before the copy takes the file's place.
    QString error = writeAll(copy.handle(), data);
    if (error.isEmpty())
        error = syncError(copy);
    if (error.isEmpty() &&
        ::rename(QFile::encodeName(copy.fileName()).constData(),
                 QFile::encodeName(target).constData()) != 0)
        error = errnoText();
    if (!error.isEmpty())
        return {JsonFile::WriteResult::WriteFailed, error};
    // Renamed: nothing is left to remove.
    copy.setAutoRemove(false);
    // The new name itself reaches the disk with the folder.
    const int folder = ::open(QFile::encodeName(targetInfo.absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return {};
}

// Whether a write is making the copy now, in this run or another: the
// writer holds its lock until the copy is renamed.
bool beingWritten(const QString &copy)
{
    const int handle =
        ::open(QFile::encodeName(copy).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (handle < 0)
        return false;
    const bool busy = ::flock(handle, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(handle);
    return busy;
}

// Removes the regular files of folder that are a write's temporary copy of
// a file whose name matches fileName (a pattern): the name, the infix and
// six letters or digits. file names the written file in the lines.
int removeCopies(const QDir &folder, const QString &fileName, const QString &file)
{
    const QRegularExpression copyName(QStringLiteral("^%1%2[A-Za-z0-9]{6}$")
                                          .arg(fileName, QRegularExpression::escape(copyInfix())));
    const QStringList names =
        folder.entryList({QLatin1Char('*') + copyInfix() + QStringLiteral("??????")},
                         QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    int removed = 0;
    for (const QString &name : names) {
        const QString copy = folder.filePath(name);
        if (!copyName.match(name).hasMatch() || beingWritten(copy))
            continue;
        if (QFile::remove(copy)) {
            ++removed;
            qCWarning(lcCore).noquote()
                << QStringLiteral("WARNING: removed %1, a copy left by a write of %2 that did "
                                  "not finish")
                       .arg(copy, file);
        } else {
            qCWarning(lcCore).noquote()
                << QStringLiteral("WARNING: %1, a copy left by a write of %2 that did not "
                                  "finish, could not be removed")
                       .arg(copy, file);
        }
    }
    return removed;
}

} // namespace

JsonFile::WriteResult JsonFile::writeAtomically(const QString &path,
                                                const QByteArray &data,
                                                QString *error)
{
    const SaveOutcome outcome = saveWhole(path, data);
    if (error)
        *error = outcome.error;
    switch (outcome.result) {
    case WriteResult::OpenFailed:
        qCWarning(lcCore).noquote()
            << QStringLiteral("WARNING: could not open %1 for writing (%2); nothing was written")
                   .arg(path, outcome.error);
        break;
    case WriteResult::WriteFailed:
        qCWarning(lcCore).noquote()
            << QStringLiteral("WARNING: could not write %1 (%2); the file was left as it was")
                   .arg(path, outcome.error);
        break;
    case WriteResult::Written:
        break;
    }
    return outcome.result;
}

int JsonFile::removeUnfinishedWrites(const QString &path)
{
    const QFileInfo file(path);
    int removed = removeCopies(file.dir(), QRegularExpression::escape(file.fileName()), path);
    // A linked file's copies lie beside the file the links lead to.
    const QString target = writtenFile(path);
    if (!target.isEmpty() && target != path) {
        const QFileInfo targetFile(target);
        if (targetFile.absoluteFilePath() != file.absoluteFilePath())
            removed += removeCopies(targetFile.dir(),
                                    QRegularExpression::escape(targetFile.fileName()), path);
    }
    return removed;
}

int JsonFile::removeUnfinishedWritesIn(const QString &folder, const QString &suffix)
{
    return removeCopies(QDir(folder),
                        QStringLiteral(".+%1").arg(QRegularExpression::escape(suffix)),
                        QDir(folder).filePath(QLatin1Char('*') + suffix));
}

QString JsonFile::keepUnreadableCopy(const QString &path)
{
    const QString kept = keptCopyOf(path);
    if (!kept.isEmpty()) {
        qCWarning(lcCore).noquote() << QStringLiteral(
                                         "WARNING: %1 could not be read; the same content is "
                                         "already kept in %2, and it starts empty")
                                         .arg(path, kept);
        return kept;
    }
    QString copy = path + QStringLiteral(".unreadable");
    for (int n = 2; QFile::exists(copy); ++n)
        copy = path + QStringLiteral(".unreadable.%1").arg(n);
    QFile original(path);
    QByteArray content;
    bool read = original.open(QIODevice::ReadOnly);
    if (read) {
        content = original.readAll();
        read = original.error() == QFileDevice::NoError;
    }
    if (!read || saveWhole(copy, content).result != WriteResult::Written) {
        qCWarning(lcCore).noquote()
            << QStringLiteral("WARNING: %1 could not be read and could not be copied aside to %2")
                   .arg(path, copy);
        return QString();
    }
    qCWarning(lcCore).noquote()
        << QStringLiteral("WARNING: %1 could not be read; it was copied to %2 and starts empty")
               .arg(path, copy);
    return copy;
}
