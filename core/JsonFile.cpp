#include "core/JsonFile.h"

#include "core/CoreLog.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

// Some file systems report a lack of space only when the data goes to disk.
// Empty when the data is on disk (or the file cannot be synced at all).
QString syncError(QSaveFile &file)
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

// Puts data in place of the file at path through QSaveFile, without a word.
SaveOutcome saveWhole(const QString &path, const QByteArray &data)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {JsonFile::WriteResult::OpenFailed, file.errorString()};
    // A small write waits in the device's buffer until commit(), which would
    // drop the error of that last flush (a full disk) and put an empty or cut
    // file in place of the old one: flush and sync first, so that every
    // failed write is seen while the old file is still whole.
    QString error;
    if (file.write(data) != data.size() || !file.flush())
        error = file.errorString();
    else
        error = syncError(file);
    if (error.isEmpty() && !file.commit())
        error = file.errorString();
    if (!error.isEmpty()) {
        file.cancelWriting();
        return {JsonFile::WriteResult::WriteFailed, error};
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
        qCDebug(lcCore).noquote()
            << QStringLiteral("WARNING: could not open %1 for writing (%2); nothing was written")
                   .arg(path, outcome.error);
        break;
    case WriteResult::WriteFailed:
        qCDebug(lcCore).noquote()
            << QStringLiteral("WARNING: could not write %1 (%2); the file was left as it was")
                   .arg(path, outcome.error);
        break;
    case WriteResult::Written:
        break;
    }
    return outcome.result;
}

QString JsonFile::keepUnreadableCopy(const QString &path)
{
    const QString kept = keptCopyOf(path);
    if (!kept.isEmpty()) {
        qCDebug(lcCore).noquote() << QStringLiteral(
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
        qCDebug(lcCore).noquote()
            << QStringLiteral("WARNING: %1 could not be read and could not be copied aside to %2")
                   .arg(path, copy);
        return QString();
    }
    qCDebug(lcCore).noquote()
        << QStringLiteral("WARNING: %1 could not be read; it was copied to %2 and starts empty")
               .arg(path, copy);
    return copy;
}
