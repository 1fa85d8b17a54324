#include "presets/PresetFileChooser.h"

#include "widgets/AboveToolWindows.h"

#include <QFileDialog>

namespace {

// The toolkit's dialog, opened above the tool windows; the empty text when
// the user cancels.
QString chosenFile(QFileDialog &dialog)
{
    if (AboveToolWindows::exec(dialog) != QDialog::Accepted)
        return QString();
    return dialog.selectedFiles().value(0);
}

} // namespace

QString PresetFileChooser::saveFileName(QWidget *parent,
                                        const QString &caption,
                                        const QString &startPath,
                                        const QString &filter)
{
    QFileDialog dialog(parent, caption, startPath, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    return chosenFile(dialog);
}

QString PresetFileChooser::openFileName(QWidget *parent,
                                        const QString &caption,
                                        const QString &startDir,
                                        const QString &filter)
{
    QFileDialog dialog(parent, caption, startDir, filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return chosenFile(dialog);
}

PresetFileChooser &PresetFileChooser::dialogs()
{
    static PresetFileChooser chooser;
    return chooser;
}
