#include "core/ResourcePaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace {

// The data folder's name under $XDG_DATA_HOME: fixed, not the application's
// and organisation's names, so the user's files stay where they are whatever
// those become and whenever they are set.
const char kDataFolderName[] = "TrevaskoAdvancedEditor";

QString &contentsOverride()
{
    static QString value;
    return value;
}

QString &dataOverride()
{
    static QString value;
    return value;
}

QString asFolder(const QString &path)
{
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')))
        return path + QLatin1Char('/');
    return path;
}

} // namespace

QString ResourcePaths::contentsDir()
{
    if (!contentsOverride().isEmpty())
        return contentsOverride();
    QString path = QCoreApplication::applicationDirPath();
    path.chop(5);
    return path;
}

QString ResourcePaths::resourcesDir()
{
    return contentsDir() + QStringLiteral("Resources/");
}

QString ResourcePaths::bundlePresetsDir()
{
    return resourcesDir() + QStringLiteral("presets/");
}

QString ResourcePaths::bundleOldResourcesDir()
{
    return contentsDir() + QStringLiteral("resources/");
}

QString ResourcePaths::dataDir()
{
    if (!dataOverride().isEmpty())
        return dataOverride();
    if (!contentsOverride().isEmpty())
        return resourcesDir();
    // Empty only without a home folder; the home's "share" then.
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return asFolder(base) + QLatin1String(kDataFolderName) + QLatin1Char('/');
}

QString ResourcePaths::presetsDir()
{
    return dataDir() + QStringLiteral("presets/");
}

QString ResourcePaths::pedalTablePath()
{
    return dataDir() + QStringLiteral("pedalTable.txt");
}

void ResourcePaths::setContentsDirOverride(const QString &contentsDir)
{
    contentsOverride() = asFolder(contentsDir);
}

void ResourcePaths::setDataDirOverride(const QString &dataDir)
{
    dataOverride() = asFolder(dataDir);
}
