#pragma once

#include <QString>

// Where the program's data files live. The executable sits in the bundle's
// five-letter "MacOS" folder; cutting those five characters off the
// application directory path leaves the bundle's Contents folder, and the
// data files live under its "Resources/" folder.
class ResourcePaths
{
public:
    // The Contents folder, ending in '/'.
    static QString contentsDir();
    // contentsDir() + "Resources/".
    static QString resourcesDir();
    // resourcesDir() + "presets/".
    static QString presetsDir();

    // Tests point the program at a folder of their own; an empty text
    // restores the rule above.
    static void setContentsDirOverride(const QString &contentsDir);
};
