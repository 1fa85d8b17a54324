/*
 * Builds the quit question as a box on the stack and maps the button pressed to an Answer. The
 * call blocks until the box closes.
 */
#include "app/UnsavedWorkQuestion.h"

#include "app/AppStyle.h"
#include "widgets/AboveToolWindows.h"

#include <QMessageBox>
#include <QPushButton>

namespace UnsavedWorkQuestion {

Answer ask(QWidget *parent)
{
    QMessageBox box(parent);
    box.setObjectName(QStringLiteral("unsavedWorkQuestion"));
    box.setWindowTitle(QStringLiteral("Unsaved Presets"));
    box.setIcon(QMessageBox::NoIcon);
    box.setText(QStringLiteral("Save the changes to your presets before quitting?"));
    box.setInformativeText(QStringLiteral("Changes that are not saved are lost."));
    box.setStandardButtons(QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    box.setStyleSheet(AppStyle::questionBox());
    switch (AboveToolWindows::exec(box)) {
    case QMessageBox::Save:
        return Answer::Save;
    case QMessageBox::Discard:
        return Answer::Discard;
    // Any result other than Save or Discard, Cancel included, counts as Cancel, so the window
    // stays open.
    default:
        return Answer::Cancel;
    }
}

} // namespace UnsavedWorkQuestion
