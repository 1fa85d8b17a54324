#include "core/UserDataFolder.h"

#include "core/CoreLog.h"
#include "core/JsonFile.h"
#include "core/ResourcePaths.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>
#include <memory>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace {

// The files the libraries, setlists and settings are kept in, under the
// names the bundle gives them.
const char *const kPresetsFiles[] = {"hosted_trevaskoadvanced.json", "trevaskoadvanced.json",
                                     "hosted_setlist.json", "setlist.json", "settings.json"};
const char kPedalTable[] = "pedalTable.txt";

struct UserFile
{
    QString relative; // to the data folder
    QString inData;
    QString inBundle;
};

std::vector<UserFile> userFileList()
{
    std::vector<UserFile> files;
    for (const char *name : kPresetsFiles) {
        const QString file = QLatin1String(name);
        files.push_back({QStringLiteral("presets/") + file, ResourcePaths::presetsDir() + file,
                         ResourcePaths::bundlePresetsDir() + file});
    }
    files.push_back({QLatin1String(kPedalTable), ResourcePaths::pedalTablePath(),
                     ResourcePaths::bundleOldResourcesDir() + QLatin1String(kPedalTable)});
    return files;
}

// A link counts even when it leads nowhere: the user put it there.
bool present(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

bool sameFile(const QString &a, const QString &b)
{
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

// A whole copy of source beside target, named as an unfinished write's
// copy (so a kill before it is renamed leaves nothing the next start does
// not sweep) and locked while it lives; empty on failure.
std::unique_ptr<QTemporaryFile> stagedCopy(const QString &source, const QString &target)
{
    QFile in(source);
    auto copy = std::make_unique<QTemporaryFile>(target + QStringLiteral(".trevasko-save-XXXXXX"));
    if (!in.open(QIODevice::ReadOnly) || !copy->open())
        return nullptr;
    ::flock(copy->handle(), LOCK_EX | LOCK_NB);
    constexpr qint64 kChunk = 1 << 20;
    while (!in.atEnd()) {
        const QByteArray piece = in.read(kChunk);
        if (piece.isEmpty() || copy->write(piece) != piece.size())
            return nullptr;
    }
    if (in.error() != QFileDevice::NoError || !copy->flush() || ::fdatasync(copy->handle()) != 0)
        return nullptr;
    return copy;
}

} // namespace

QStringList UserDataFolder::userFiles()
{
    QStringList names;
    for (const UserFile &file : userFileList())
        names << file.relative;
    return names;
}

QStringList UserDataFolder::prepare()
{
    if (!QDir().mkpath(ResourcePaths::presetsDir())) {
        qCWarning(lcCore).noquote()
            << QStringLiteral("WARNING: the data folder %1 could not be made; the presets, "
                              "setlists, settings and pedal table cannot be kept")
                   .arg(ResourcePaths::dataDir());
        return {};
    }
    const std::vector<UserFile> files = userFileList();
    bool any = false;
    for (const UserFile &file : files) {
        JsonFile::removeUnfinishedWrites(file.inData);
        any = any || present(file.inData);
    }
    if (any)
        return {};

    // Every copy is whole before the first takes its place, so a start cut
    // short leaves the folder empty, to be filled at the next one, never
    // holding part of the files.
    std::vector<std::pair<const UserFile *, std::unique_ptr<QTemporaryFile>>> staged;
    for (const UserFile &file : files) {
        if (!QFileInfo(file.inBundle).isFile() || sameFile(file.inBundle, file.inData))
            continue;
        std::unique_ptr<QTemporaryFile> copy = stagedCopy(file.inBundle, file.inData);
        if (!copy) {
            qCWarning(lcCore).noquote()
                << QStringLiteral("WARNING: %1 could not be copied into the data folder %2; "
                                  "nothing was copied from the bundle")
                       .arg(file.inBundle, ResourcePaths::dataDir());
            return {};
        }
        staged.emplace_back(&file, std::move(copy));
    }
    QStringList copied;
    for (auto &[file, copy] : staged) {
        if (!copy->rename(file->inData)) {
            qCWarning(lcCore).noquote()
                << QStringLiteral("WARNING: %1 could not be copied to %2 (%3)")
                       .arg(file->inBundle, file->inData, copy->errorString());
            continue;
        }
        copy->setAutoRemove(false);
        copied << file->relative;
    }
    if (!copied.isEmpty())
        qCDebug(lcCore).noquote()
            << QStringLiteral("The data folder %1 starts from the bundle's %2 (copied from %3; "
                              "the bundle's are left as they are)")
                   .arg(ResourcePaths::dataDir(), copied.join(QStringLiteral(", ")),
                        ResourcePaths::contentsDir());
    return copied;
}
