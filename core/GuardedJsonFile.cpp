/*
 * Reads and writes a JSON file while guarding what it already holds. read() opens or creates the
 * file, parses it with the given JsonReader and decides whether it must be protected from being
 * written over. write() takes that protect flag back and refuses a protected file before any text
 * is made. failureReason() turns each outcome of write() into a sentence for a warning.
 */
#include "core/GuardedJsonFile.h"

#include "core/CoreLog.h"
#include "core/JsonFile.h"
#include "core/JsonReader.h"

#include <QDebug>
#include <QFile>

#include <new>

GuardedJsonFile::Read GuardedJsonFile::read(const QString &path,
                                            const JsonReader &reader,
                                            const std::function<bool(const Read &)> &unusable,
                                            const std::function<void()> &opened)
{
    Read result;
    JsonFile::removeUnfinishedWrites(path);
    QFile file(path);
    const bool existed = file.exists();
    // An existing file is opened read-only; a missing one is created by opening it read-write, so
    // opened() runs in both cases.
    if (!(existed ? file.open(QIODevice::ReadOnly) : file.open(QIODevice::ReadWrite))) {
        // What an unopenable file holds is unknown.
        result.opened = existed ? Opened::Unopenable : Opened::NotCreated;
        // Only an existing file that would not open is protected; one that could not be created
        // held nothing yet.
        result.protect = existed;
        return result;
    }
    result.opened = existed ? Opened::Existing : Opened::Created;
    if (opened)
        opened();
    try {
        result.content = reader.read(file, &result.parsed, &result.size);
    } catch (const std::bad_alloc &) {
        // What the file holds is unknown, not unusable: it stays as it is,
        // uncopied (a copy would need the memory there was not), and what
        // the program starts over with is not its content.
        result.content = QVariant();
        result.parsed = false;
        result.size = file.size();
        result.blank = false;
        result.protect = true;
        qCWarning(lcCore).noquote()
            << QStringLiteral("WARNING: %1 could not be read: there was not memory enough for "
                              "it; it is left as it is and not written over")
                   .arg(path);
        return result;
    }
    // Only a text that failed to parse needs a second look.
    result.blank = !result.parsed &&
                   (result.size == 0 || (file.seek(0) && file.readAll().trimmed().isEmpty()));
    file.close();
    if (unusable(result))
        result.protect = JsonFile::keepUnreadableCopy(path).isEmpty();
    return result;
}

GuardedJsonFile::WriteResult GuardedJsonFile::write(
    const QString &path,
    bool protect,
    const std::function<std::optional<QByteArray>()> &text,
    QString *reason,
    const FileWriter &writer)
{
    QString error;
    // A single exit from the lambda, so reason is filled for every outcome, Held included.
    const WriteResult result = [&] {
        // Held is returned before text() is called, so nothing is serialised for a protected file.
        if (protect) {
            qCWarning(lcCore).noquote() << heldWarning(path);
            return WriteResult::Held;
        }
        const std::optional<QByteArray> data = text();
        if (!data)
            return WriteResult::NotSerialized;
        switch (writer ? writer(path, *data, &error)
                       : JsonFile::writeAtomically(path, *data, &error)) {
        case JsonFile::WriteResult::Written:
            return WriteResult::Written;
        case JsonFile::WriteResult::OpenFailed:
            return WriteResult::OpenFailed;
        case JsonFile::WriteResult::WriteFailed:
            // Breaks to the return below, which also covers any value the switch does not name.
            break;
        }
        return WriteResult::WriteFailed;
    }();
    if (reason)
        *reason = failureReason(result, error);
    return result;
}

QString GuardedJsonFile::failureReason(WriteResult result, const QString &error)
{
    switch (result) {
    case WriteResult::Written:
        break;
    case WriteResult::Held:
        return QStringLiteral("it could not be read, so it is not written over");
    case WriteResult::NotSerialized:
        return QStringLiteral("it would hold a value no file can carry (a real that is not a "
                              "finite number, or values nested too deep)");
    case WriteResult::OpenFailed:
        return QStringLiteral("it could not be opened for writing (%1)").arg(error);
    case WriteResult::WriteFailed:
        return QStringLiteral("writing it failed (%1); the file was left as it was").arg(error);
    }
    // Written has no reason: the empty text.
    return QString();
}

QString GuardedJsonFile::heldWarning(const QString &path)
{
    return QStringLiteral("WARNING: %1 could not be read, so it is not written over").arg(path);
}
