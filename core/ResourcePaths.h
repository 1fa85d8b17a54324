#pragma once

#include <QString>

// Where the program's files live.
//
// The bundle holds what ships with the program, and the program only reads
// it: the executable sits in the bundle's five-letter "MacOS" folder;
// cutting those five characters off the application directory path leaves
// the bundle's Contents folder, and the shipped files (the factory libraries
// and settings, the firmware, the README) live under its "Resources/" folder.
//
// The user's files (both modes' libraries and setlists, the settings, the
// pedal table) live in the user's data folder, "$XDG_DATA_HOME/
// TrevaskoAdvancedEditor/" (by default "~/.local/share/
// TrevaskoAdvancedEditor/"), so that a new build, a fresh checkout or a
// removed build folder keeps them.
class ResourcePaths
{
public:
    // The Contents folder, ending in '/'.
    static QString contentsDir();
    // contentsDir() + "Resources/".
    static QString resourcesDir();
    // resourcesDir() + "presets/": the factory libraries and settings the
    // data folder starts from (and, in a bundle an earlier program wrote
    // into, the user's files as it left them).
    static QString bundlePresetsDir();
    // The folder "resources/" of a bundle an earlier program wrote the
    // pedal table into, ending in '/'.
    static QString bundleOldResourcesDir();

    // The user's data folder, ending in '/'.
    static QString dataDir();
    // dataDir() + "presets/": the libraries, setlists and settings, under
    // the names the bundle gives them.
    static QString presetsDir();
    // dataDir() + "pedalTable.txt".
    static QString pedalTablePath();

    // Tests point the program at a folder of their own; an empty text
    // restores the rule above. While the Contents folder is pointed
    // elsewhere and the data folder is not, the user's files live in that
    // Contents folder's "Resources/" (so its presets folder is both the
    // bundle's and the user's), and no test reaches the real data folder.
    static void setContentsDirOverride(const QString &contentsDir);
    static void setDataDirOverride(const QString &dataDir);
};
