// Writes the factory settings file into a Resources folder's presets/
// folder (the build's factory folder, from which the bundle takes it, and
// from there the user's data folder), replacing what is there. The file is
// the settings document whose "Global" member is the factory settings map,
// in the program's JSON layout.
//
// Usage: factorysettings <Resources folder>

#include "core/JsonFile.h"
#include "core/JsonWriter.h"
#include "settings/FactorySettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        err << "usage: factorysettings <Resources folder>\n";
        return 2;
    }
    const QDir presets(QDir(args.at(1)).filePath(QStringLiteral("presets")));
    const QString path = presets.filePath(QStringLiteral("settings.json"));
    if (!QDir().mkpath(presets.path())) {
        err << "factorysettings: cannot create " << presets.path() << '\n';
        return 1;
    }
    const QByteArray text = JsonWriter().serialize(FactorySettings::document());
    if (JsonFile::writeAtomically(path, text) != JsonFile::WriteResult::Written) {
        err << "factorysettings: cannot write " << path << '\n';
        return 1;
    }
    err << "factorysettings: wrote " << path << '\n';
    return 0;
}
