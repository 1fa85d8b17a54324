#pragma once

#include <QByteArray>
#include <QString>

// Whole-file writes and the safety copy of unreadable files, shared by every
// JSON file of the program (preset libraries, setlists, single presets,
// settings).
class JsonFile
{
public:
    enum class WriteResult {
        Written,
        // The file could not be opened for writing (missing or read-only
        // folder, read-only file); nothing was touched and a "WARNING: "
        // line has been printed.
        OpenFailed,
        // Opened, but writing or committing failed; the old file is left
        // whole and a "WARNING: " line has been printed.
        WriteFailed,
    };

    // Replaces the file's content with data atomically: a failed or
    // interrupted write leaves the previous file intact. A link, or a chain
    // of links, is followed to the file at its end, which is replaced; every
    // link stays. A failure's cause, as the system gives it (a disk that
    // fills part-way says it has no space left), goes to error when given.
    static WriteResult writeAtomically(const QString &path,
                                       const QByteArray &data,
                                       QString *error = nullptr);

    // Copies a file that exists but cannot be read as intended to
    // "<path>.unreadable" (or "<path>.unreadable.2", ".3", ... when earlier
    // copies exist, which are never overwritten) before the program starts
    // over with empty content, so that a later save cannot destroy the
    // user's only copy. Prints a "WARNING: " line either way and returns the
    // copy's path, empty when the copy failed.
    static QString keepUnreadableCopy(const QString &path);

    // Removes what a write of path that never finished left beside it: the
    // whole temporary copy a commit interrupted by a kill or a power cut
    // leaves named "<file name>.trevasko-save-" and six letters or digits,
    // beside path and, when path is a link, beside the file its links lead
    // to. Only regular files of exactly that name go, and none a write is
    // making now (in this run or another). Prints a "WARNING: " line for
    // each and returns how many went.
    static int removeUnfinishedWrites(const QString &path);
    // The same for the copies of every file of folder whose name ends in
    // suffix (e.g. the exports a folder holds).
    static int removeUnfinishedWritesIn(const QString &folder, const QString &suffix);
};
