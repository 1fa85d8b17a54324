#include "presets/PresetFileChooser.h"

#include <QFileDialog>

QString PresetFileChooser::saveFileName(QWidget *parent,
                                        const QString &caption,
                                        const QString &startPath,
                                        const QString &filter)
{
    return QFileDialog::getSaveFileName(parent, caption, startPath, filter);
}

QString PresetFileChooser::openFileName(QWidget *parent,
                                        const QString &caption,
                                        const QString &startDir,
                                        const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, caption, startDir, filter);
}

PresetFileChooser &PresetFileChooser::dialogs()
{
    static PresetFileChooser chooser;
    return chooser;
}
