/*
 * Opens the pedal table file at the path ResourcePaths gives and reads or replaces it, logging a
 * fixed line to the debug output when it cannot.
 */
#include "settings/PedalTableFile.h"

#include "core/JsonFile.h"
#include "core/ResourcePaths.h"
#include "hosted/Pedal.h"
#include "settings/SettingsLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const char kNotFoundOnRead[] =
    "!!!!!!!!!!!!!!!!!!!! Pedal Table File Not Found -- ON READ. !!!!!!!!!!!!!!!!!!!!";
const char kNotFoundOnWrite[] =
    "!!!!!!!!!!!!!!!!!!!! Pedal Table File Not Found -- ON WRITE. !!!!!!!!!!!!!!!!!!!!";

} // namespace

QString PedalTableFile::path()
{
    return ResourcePaths::pedalTablePath();
}

std::optional<QByteArray> PedalTableFile::read()
{
    QFile file(path());
    if (!file.open(QIODevice::ReadOnly)) {
        qCDebug(lcSettings) << kNotFoundOnRead;
        return std::nullopt;
    }
    // Returns every byte, however long the file is; PedalCalibration checks the size before using
    // it.
    return file.readAll();
}

bool PedalTableFile::write(const QByteArray &bytes)
{
    const QString filePath = path();
    // A failed mkpath short-circuits the write, so both failures end in the same debug line and
    // false.
    if (!QDir().mkpath(QFileInfo(filePath).absolutePath()) ||
        JsonFile::writeAtomically(filePath, bytes.isEmpty() ? Pedal::linearTable() : bytes) !=
            JsonFile::WriteResult::Written) {
        qCDebug(lcSettings) << kNotFoundOnWrite;
        return false;
    }
    return true;
}
