// Composes the two standalone images from a preset library file, a setlist
// file and a settings file, exactly as "Send To Trevasko" would, and runs the
// image build with a debug export name, so the binary records land in
// "$HOME/<name>.c" and the presets image in "$HOME/<name>.syx".
//
// Usage: sysexcompose <library.json> <setlist.json> <settings.json> <name>
//
// The protocol module prints its own console lines to standard output; this
// tool adds one summary line per image. A name or HOME that would keep the
// export from being written stops the tool before anything is built, with
// the reason on standard error and exit status 2.

#include "device/SysExComposer.h"

#include "core/JsonReader.h"
#include "core/SystemNames.h"
#include "sysex/DebugExport.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

namespace {
QVariantMap readMap(const QString &path, QTextStream &err, bool *ok)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        err << "sysexcompose: cannot read " << path << '\n';
        *ok = false;
        return {};
    }
    bool parsed = false;
    const QVariant value = JsonReader().read(file, &parsed);
    if (!parsed || value.typeId() != QMetaType::QVariantMap) {
        err << "sysexcompose: " << path << " is not a JSON object\n";
        *ok = false;
        return {};
    }
    return value.toMap();
}

// The working maps of the filled setlist slots in slot order; a name no
// preset carries gives an empty map, as in the editor.
QList<QVariantMap> setlistPresets(const QVariantMap &library, const QVariantMap &setlist)
{
    QList<QVariantMap> presets;
    for (int slot = 0; slot < trevasko::kSetlistSlotCount; ++slot) {
        const QString name = setlist.value(QString::number(slot)).toString();
        if (name.isEmpty() || name == trevasko::kEmptySetlistSlot)
            continue;
        QVariantMap found;
        for (auto it = library.cbegin(); it != library.cend(); ++it) {
            const QVariantMap preset = it.value().toMap();
            if (preset.value(QStringLiteral("preset_name")).toString() == name) {
                found = preset;
                break;
            }
        }
        presets.append(found);
    }
    return presets;
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    QTextStream out(stdout);
    const QStringList args = app.arguments();
    if (args.size() != 5) {
        err << "usage: sysexcompose <library.json> <setlist.json> <settings.json> <name>\n";
        return 2;
    }
    // The export is the point of the tool: without it there is nothing to
    // show for a run.
    const QByteArray name = args[4].toUtf8();
    const QByteArray refusal = sysex::download_refusal(name.constData());
    if (!refusal.isEmpty()) {
        err << "sysexcompose: " << refusal << '\n';
        return 2;
    }
    bool ok = true;
    const QVariantMap library = readMap(args[1], err, &ok);
    const QVariantMap setlist = readMap(args[2], err, &ok);
    const QVariantMap settings = readMap(args[3], err, &ok);
    if (!ok)
        return 1;

    const QList<QVariantMap> presets = setlistPresets(library, setlist);
    const StandaloneImages images =
        SysExComposer::buildImages(SysExComposer::composeStatements(presets, settings), name);
    out.flush();
    out << "presets image: " << presets.size() << " presets, " << images.presets.size()
        << " bytes\n"
        << "settings image: " << images.settings.size() << " bytes\n";
    return images.presets.isEmpty() || images.settings.isEmpty() ? 1 : 0;
}
