#pragma once

#include <QStringList>

// The texts of the modline rows' source, destination and table menus. A row
// stores the visible text of its menu in the preset, the hosted engine
// matches these exact texts and the standalone image maps them to the
// device's numbers, so they are the system's vocabulary: blanks, case and
// order all matter.
class MenuVocabularies
{
public:
    static QStringList standaloneDestinations();
    static QStringList hostedDestinations();
    static QStringList standaloneKeySources();
    static QStringList standaloneNavSources();
    static QStringList hostedKeySources();
    static QStringList hostedNavSources();
    static QStringList standaloneTables();
    static QStringList hostedKeyTables();
    static QStringList hostedNavTables();

    // The rows' and headers' other menus, which presets store by text too:
    // a row's init modes, MMC functions and LED modes (key rows), and the
    // display modes of a key's or the nav pad's header.
    static QStringList initModes();
    static QStringList mmcFunctions();
    static QStringList ledModes();
    static QStringList displayModes();

    // Sources the engine offers values of as messages arrive, so their
    // names are made once: "Modline 1 Output" to "Modline 6 Output" in row
    // order, and "MIDI A" to "MIDI H" for the external MIDI input lines.
    static const QStringList &modlineOutputSources();
    static const QStringList &midiInputSources();
    // The source of the input line with that letter ("A" to "H"); empty for
    // any other text.
    static const QString &midiInputSource(const QString &letter);
};
