// Writes the factory library files of both modes into a Resources folder's
// presets/ folder (the build's factory folder, from which the bundle takes
// them, and from there the user's data folder), replacing what is there.
//
// Usage: factorypresets <Resources folder>

#include "core/JsonFile.h"
#include "presets/PresetInterface.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

int main(int argc, char *argv[])
{
    // The library object is a (never shown) widget: a platform is needed,
    // but never a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        err << "usage: factorypresets <Resources folder>\n";
        return 2;
    }
    // Whole, as the working directory changes below.
    const QDir target(QDir(args.at(1)).absoluteFilePath(QStringLiteral("presets")));
    const QStringList names{QStringLiteral("trevaskoadvanced.json"),
                            QStringLiteral("hosted_trevaskoadvanced.json")};

    if (!QDir().mkpath(target.path())) {
        err << "factorypresets: cannot create " << target.path() << '\n';
        return 1;
    }

    // The writer writes both files below the working directory and says
    // nothing of a failure: let it do so in a scratch folder, and take each
    // from there whole.
    QTemporaryDir scratch;
    if (!scratch.isValid() || !QDir(scratch.path()).mkdir(QStringLiteral("presets")) ||
        !QDir::setCurrent(scratch.path())) {
        err << "factorypresets: no scratch folder\n";
        return 1;
    }
    PresetInterface presets;
    presets.writeDefualtJSON();

    for (const QString &name : names) {
        QFile written(QDir(scratch.path()).filePath(QStringLiteral("presets/") + name));
        if (!written.open(QIODevice::ReadOnly) ||
            JsonFile::writeAtomically(target.filePath(name), written.readAll()) !=
                JsonFile::WriteResult::Written) {
            err << "factorypresets: cannot write " << target.filePath(name) << '\n';
            return 1;
        }
        err << "factorypresets: wrote " << target.filePath(name) << '\n';
    }
    return 0;
}
