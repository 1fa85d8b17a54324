#include "presets/PresetFileChooser.h"

#include "widgets/AboveToolWindows.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QRegularExpression>

namespace {

// The suffix of the filter's first pattern ("Files (*.abc)" gives "abc"),
// empty when it has none.
QString filterSuffix(const QString &filter)
{
    static const QRegularExpression pattern(QStringLiteral("\\(\\*\\.([^ )]+)"));
    return pattern.match(filter).captured(1);
}

// A save dialog that completes the name typed with its default suffix
// whenever it does not end in it, a name with a dot of its own too (the
// toolkit's completes only a name without any), before it asks whether an
// existing file is to be replaced: so the question is asked of the file
// that will be written.
class CompletingSaveDialog : public QFileDialog
{
public:
    using QFileDialog::QFileDialog;

protected:
    void accept() override
    {
        auto *name = findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        const QString suffix = QLatin1Char('.') + defaultSuffix();
        if (name && !defaultSuffix().isEmpty()) {
            const QString typed = name->text().trimmed();
            // A folder typed is one to go into, not a file.
            if (!typed.isEmpty() && !typed.endsWith(suffix) && !typed.endsWith(QLatin1Char('/')) &&
                !typed.startsWith(QLatin1Char('~')) &&
                !QFileInfo(directory().filePath(typed)).isDir())
                name->setText(typed + suffix);
        }
        QFileDialog::accept();
    }
};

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
    CompletingSaveDialog dialog(parent, caption, startPath, filter);
    dialog.setDefaultSuffix(filterSuffix(filter));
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
