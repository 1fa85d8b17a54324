/*
 * Builds both failure messages on one helper: show and showNotDeleted each supply a title, a main
 * line naming the file or preset, and a reason line, and showBox turns them into a box with OK
 * alone, styled as the program's questions are. The box is returned already shown.
 */
#include "app/SaveFailedMessage.h"

#include "app/AppStyle.h"
#include "widgets/AboveToolWindows.h"

#include <QDir>
#include <QMessageBox>

namespace SaveFailedMessage {

namespace {

QMessageBox *showBox(QWidget *parent,
                     const QString &title,
                     const QString &text,
                     const QString &informative)
{
    auto *box = new QMessageBox(parent);
    // The box frees itself once closed, so the returned pointer is only good until the user
    // presses OK.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(QStringLiteral("saveFailedMessage"));
    box->setWindowTitle(title);
    box->setIcon(QMessageBox::NoIcon);
    box->setText(text);
    box->setInformativeText(informative);
    box->setStandardButtons(QMessageBox::Ok);
    // OK is both the default and the escape button, so Return and Escape both close the box.
    box->setDefaultButton(QMessageBox::Ok);
    box->setEscapeButton(QMessageBox::Ok);
    box->setStyleSheet(AppStyle::questionBox());
    box->setWindowModality(Qt::ApplicationModal);
    AboveToolWindows::prepare(box);
    box->show();
    AboveToolWindows::bringForward(box);
    return box;
}

// The reason as a sentence of its own.
QString sentence(const QString &reason)
{
    // Capitalises the first letter and adds a full stop, so "disk full" becomes "Disk full."; an
    // empty reason leaves a lone full stop.
    QString why = reason;
    if (!why.isEmpty())
        why[0] = why[0].toUpper();
    return why + QLatin1Char('.');
}

} // namespace

QMessageBox *show(QWidget *parent, const QString &path, const QString &reason)
{
    return showBox(parent, QStringLiteral("Not Saved"),
                   QStringLiteral("%1 was not written.").arg(QDir::toNativeSeparators(path)),
                   sentence(reason));
}

QMessageBox *showNotDeleted(QWidget *parent,
                            const QString &name,
                            const QString &path,
                            const QString &reason)
{
    // Here the reason stays mid-sentence and keeps its case, for example "C:\presets\lib.json
    // could not be written: disk full." on Windows.
    return showBox(parent, QStringLiteral("Not Deleted"),
                   QStringLiteral("The preset \"%1\" was not deleted.").arg(name),
                   QStringLiteral("%1 could not be written: %2.")
                       .arg(QDir::toNativeSeparators(path), reason));
}

} // namespace SaveFailedMessage
