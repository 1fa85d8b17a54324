#include "app/SaveFailedMessage.h"

#include "app/AppStyle.h"
#include "widgets/AboveToolWindows.h"

#include <QDir>
#include <QMessageBox>

namespace SaveFailedMessage {

QMessageBox *show(QWidget *parent, const QString &path, const QString &reason)
{
    auto *box = new QMessageBox(parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(QStringLiteral("saveFailedMessage"));
    box->setWindowTitle(QStringLiteral("Not Saved"));
    box->setIcon(QMessageBox::NoIcon);
    box->setText(QStringLiteral("%1 was not written.").arg(QDir::toNativeSeparators(path)));
    QString why = reason;
    if (!why.isEmpty())
        why[0] = why[0].toUpper();
    box->setInformativeText(why + QLatin1Char('.'));
    box->setStandardButtons(QMessageBox::Ok);
    box->setDefaultButton(QMessageBox::Ok);
    box->setEscapeButton(QMessageBox::Ok);
    box->setStyleSheet(AppStyle::questionBox());
    box->setWindowModality(Qt::ApplicationModal);
    AboveToolWindows::prepare(box);
    box->show();
    AboveToolWindows::bringForward(box);
    return box;
}

} // namespace SaveFailedMessage
