#pragma once

#include <QStringList>

// The user's data folder (ResourcePaths::dataDir()) made ready before any
// of its files is read: its folders made, what writes that never finished
// left beside its files swept, and, while it holds none of the user's
// files, filled from the bundle: with the factory libraries and settings on
// the first start, or, from a bundle an earlier program kept the user's
// files in, with those, once. The bundle's files are copied, never moved or
// changed.
class UserDataFolder
{
public:
    // The names of the files copied from the bundle, relative to the data
    // folder; none when the folder already held the user's files. A copy
    // that fails leaves the folder as it was, with a "WARNING: " line.
    static QStringList prepare();

    // The user's files, relative to the data folder.
    static QStringList userFiles();
};
