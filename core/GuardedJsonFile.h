#pragma once

#include "core/JsonFile.h"

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class JsonReader;

// The guard around every JSON data file the program keeps (preset
// libraries, setlists, settings): a file that exists but cannot be opened,
// or holds what the program cannot use and cannot be copied aside, is never
// written over, so the user's only copy survives. The owners keep their own
// messages; this keeps the rule.
class GuardedJsonFile
{
public:
    enum class Opened {
        Existing,
        // It was missing and is now there, empty, as every data file is.
        Created,
        // Missing, and creating it failed.
        NotCreated,
        // It exists but could not be opened for reading.
        Unopenable,
    };

    struct Read
    {
        Opened opened = Opened::NotCreated;
        // The parsed text; invalid unless parsed.
        QVariant content;
        bool parsed = false;
        // How many bytes the file held, and whether they were all white space.
        qint64 size = 0;
        bool blank = true;
        // Never write over the file: it exists but could not be opened, or
        // its content was unusable and no copy of it could be kept.
        bool protect = false;

        bool isOpen() const { return opened == Opened::Existing || opened == Opened::Created; }
        bool isObject() const { return parsed && content.typeId() == QMetaType::QVariantMap; }
    };

    // Removes what unfinished writes of the file left beside it
    // (JsonFile::removeUnfinishedWrites), opens the file, creating it empty
    // when missing and only reading it when it exists (so a read-only file
    // still loads), runs opened() once it is open, then reads and parses it. When unusable() says the content
    // cannot be used, the file is copied aside before the program starts
    // over (JsonFile::keepUnreadableCopy), and protected when that fails.
    // A read that runs out of memory leaves the file unparsed and protected,
    // with a "WARNING: " line, and unusable() is not asked.
    static Read read(const QString &path,
                     const JsonReader &reader,
                     const std::function<bool(const Read &)> &unusable,
                     const std::function<void()> &opened = {});

    enum class WriteResult { Written, Held, NotSerialized, OpenFailed, WriteFailed };

    // What replaces a file's content: JsonFile::writeAtomically unless a
    // test gives another.
    using FileWriter = std::function<JsonFile::WriteResult(
        const QString &path, const QByteArray &data, QString *error)>;

    // A protected file is not written: nothing is serialized and
    // heldWarning(path) is printed. Otherwise text() (nothing when it could
    // not be made; it reports why) replaces the file atomically (through
    // writer when given). Unless written, why not goes to reason when given
    // (failureReason).
    static WriteResult write(const QString &path,
                             bool protect,
                             const std::function<std::optional<QByteArray>()> &text,
                             QString *reason = nullptr,
                             const FileWriter &writer = {});

    static QString heldWarning(const QString &path);
    // Why a write did not happen, for the user: a clause that follows the
    // file's name ("... was not saved: <reason>"); error is the system's
    // word for an open or write that failed. Empty for a write done.
    static QString failureReason(WriteResult result, const QString &error);
};
