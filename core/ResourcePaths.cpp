#include "core/ResourcePaths.h"

#include <QCoreApplication>

namespace {
QString &contentsOverride()
{
    static QString value;
    return value;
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

QString ResourcePaths::presetsDir()
{
    return resourcesDir() + QStringLiteral("presets/");
}

void ResourcePaths::setContentsDirOverride(const QString &contentsDir)
{
    QString dir = contentsDir;
    if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    contentsOverride() = dir;
}
