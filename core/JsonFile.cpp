#include "core/JsonFile.h"

#include <QDebug>
#include <QFile>
#include <QSaveFile>

JsonFile::WriteResult JsonFile::writeAtomically(const QString &path, const QByteArray &data)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return WriteResult::OpenFailed;
    if (file.write(data) != data.size() || !file.commit()) {
        qDebug().noquote() << QStringLiteral(
                                  "WARNING: could not write %1 (%2); the file was left as it was")
                                  .arg(path, file.errorString());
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
