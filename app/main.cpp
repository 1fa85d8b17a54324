#include "presets/PresetInterface.h"

#include <QApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TrevaskoAdvancedEditor"));
    QApplication::setOrganizationName(QStringLiteral("BrantwickInstruments"));

    // Until the main window exists: apply the mode as start-up does and list
    // the presets of the library that was read.
    PresetInterface presets;
    presets.slotSetMode(QStringLiteral("hosted"));
    presets.slotUpdateJSONPath();
    presets.slotReadJSON();

    QTextStream out(stdout);
    out << presets.libraryPath << '\n';
    const int count = presets.slotGetNumPresetsInJson();
    for (int n = 0; n < count; ++n) {
        out << presets.slotGetPresetStringFromInt(n) << ' '
            << presets.getPresetMap(n).value(QStringLiteral("preset_name")).toString() << '\n';
    }
    return 0;
}
