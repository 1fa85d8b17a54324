#pragma once

#include <QString>

class QWidget;

// Asks the user for the file of a single-preset export or import. The
// toolkit's modal file dialogs by default, opened above the tool windows;
// tests answer with a chooser of their own. Both return an empty text when
// the user cancels. The save dialog completes a file name with the suffix
// of the filter's first pattern, as the open dialog lists only such files.
class PresetFileChooser
{
public:
    virtual ~PresetFileChooser() = default;

    virtual QString saveFileName(QWidget *parent,
                                 const QString &caption,
                                 const QString &startPath,
                                 const QString &filter);
    virtual QString openFileName(QWidget *parent,
                                 const QString &caption,
                                 const QString &startDir,
                                 const QString &filter);

    // The chooser that shows the toolkit's dialogs.
    static PresetFileChooser &dialogs();
};
