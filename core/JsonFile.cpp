#include "core/JsonFile.h"

#include <QDebug>
#include <QFile>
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

} // namespace

JsonFile::WriteResult JsonFile::writeAtomically(const QString &path, const QByteArray &data)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return WriteResult::OpenFailed;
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
        qDebug().noquote() << QStringLiteral(
                                  "WARNING: could not write %1 (%2); the file was left as it was")
                                  .arg(path, error);
        file.cancelWriting();
        return WriteResult::WriteFailed;
    }
    return WriteResult::Written;
}

QString JsonFile::keepUnreadableCopy(const QString &path)
{
    QString copy = path + QStringLiteral(".unreadable");
    for (int n = 2; QFile::exists(copy); ++n)
        copy = path + QStringLiteral(".unreadable.%1").arg(n);
    if (!QFile::copy(path, copy)) {
        qDebug().noquote()
            << QStringLiteral("WARNING: %1 could not be read and could not be copied aside to %2")
                   .arg(path, copy);
        return QString();
    }
    qDebug().noquote() << QStringLiteral(
                              "WARNING: %1 could not be read; it was copied to %2 and starts empty")
                              .arg(path, copy);
    return copy;
}
