// Puts the factory library files into a bundle's Resources/presets/ folder,
// each only when it is missing there, from where the user's data folder
// starts; a library an earlier version of the program saved into the bundle
// is left for the data folder to take over.
//
// Usage: factorypresets <Resources folder>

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
    const QDir target(QDir(args.at(1)).filePath(QStringLiteral("presets")));
    const QStringList names{QStringLiteral("trevaskoadvanced.json"),
                            QStringLiteral("hosted_trevaskoadvanced.json")};

    QStringList missing;
    for (const QString &name : names) {
        if (!QFile::exists(target.filePath(name)))
            missing << name;
    }
    if (missing.isEmpty())
        return 0;
    if (!QDir().mkpath(target.path())) {
        err << "factorypresets: cannot create " << target.path() << '\n';
        return 1;
    }

    // The writer writes both files below the working directory: let it do so
    // in a scratch folder and take from there only what is missing.
    QTemporaryDir scratch;
    if (!scratch.isValid() || !QDir(scratch.path()).mkdir(QStringLiteral("presets")) ||
        !QDir::setCurrent(scratch.path())) {
        err << "factorypresets: no scratch folder\n";
        return 1;
    }
    PresetInterface presets;
    presets.writeDefualtJSON();

    for (const QString &name : missing) {
        const QString source = QDir(scratch.path()).filePath(QStringLiteral("presets/") + name);
        if (!QFile::copy(source, target.filePath(name))) {
            err << "factorypresets: cannot write " << target.filePath(name) << '\n';
            return 1;
        }
        err << "factorypresets: wrote " << target.filePath(name) << '\n';
    }
    return 0;
}
