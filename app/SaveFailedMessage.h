#pragma once

class QMessageBox;
class QString;
class QWidget;

// Says in the window that a write the user asked for (a save of any kind,
// a deletion, a paste, an import or an export, a setlist choice) did not
// reach its file: which file, and why. It opens above the tool windows with
// the keyboard on OK, blocks the program's windows until OK (Return or
// Escape) closes it, and does not wait for that: the caller goes on.
namespace SaveFailedMessage {

// The message shown, a child of parent that deletes itself once closed.
QMessageBox *show(QWidget *parent, const QString &path, const QString &reason);
// The same for a deletion: the preset named name stays, as its library file
// at path could not be written, for reason.
QMessageBox *showNotDeleted(QWidget *parent,
                            const QString &name,
                            const QString &path,
                            const QString &reason);

} // namespace SaveFailedMessage
