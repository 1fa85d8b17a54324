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

// The file a write of path replaces: a link is followed, as the user linked
// it to keep the file elsewhere.
QString writtenFile(const QString &path)
{
    const QFileInfo info(path);
    return info.isSymLink() ? info.symLinkTarget() : path;
}

// Puts data in place of the file at path through a whole temporary copy
// beside it, renamed over the file once it is on disk, without a word.
SaveOutcome saveWhole(const QString &path, const QByteArray &data)
{
    const QString target = writtenFile(path);
    const QFileInfo targetInfo(target);
    // What could not be opened for writing in its place is not replaced.
    if (targetInfo.isDir())
        return {JsonFile::WriteResult::OpenFailed, QString::fromLocal8Bit(std::strerror(EISDIR))};
    if (targetInfo.exists() && !targetInfo.isWritable())
        return {JsonFile::WriteResult::OpenFailed, QString::fromLocal8Bit(std::strerror(EACCES))};
    QTemporaryFile copy(target + copyInfix() + QStringLiteral("XXXXXX"));
    if (!copy.open())
        return {JsonFile::WriteResult::OpenFailed, copy.errorString()};
    // The copy takes the file's permissions, or a new file's.
    copy.setPermissions(targetInfo.exists()
                            ? targetInfo.permissions()
                            : QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                  QFileDevice::ReadGroup | QFileDevice::ReadOther);
    // Every failed write is seen while the old file is still whole: the
    // data is flushed and on disk (some file systems report a lack of space
    // only then) before the copy takes the file's place.
    QString error;
    if (copy.write(data) != data.size() || !copy.flush())
        error = copy.errorString();
    else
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
    // The name saveWhole gives its temporary copy: six random letters or
    // digits after the infix.
    const QRegularExpression copyName(QStringLiteral("^%1%2[A-Za-z0-9]{6}$")
                                          .arg(QRegularExpression::escape(file.fileName()),
                                               QRegularExpression::escape(copyInfix())));
    const QDir folder = file.dir();
    const QStringList names =
        folder.entryList({file.fileName() + copyInfix() + QStringLiteral("??????")},
                         QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    int removed = 0;
    for (const QString &name : names) {
        if (!copyName.match(name).hasMatch())
            continue;
        const QString copy = folder.filePath(name);
        if (QFile::remove(copy)) {
            ++removed;
            qCWarning(lcCore).noquote()
                << QStringLiteral("WARNING: removed %1, a copy left by a write of %2 that did "
                                  "not finish")
                       .arg(copy, path);
        } else {
            qCWarning(lcCore).noquote()
                << QStringLiteral("WARNING: %1, a copy left by a write of %2 that did not "
                                  "finish, could not be removed")
                       .arg(copy, path);
        }
    }
    return removed;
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
