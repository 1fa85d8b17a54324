#pragma once

#include "app/OverlayFocusTrap.h"

#include <QHash>
#include <QObject>
#include <QPointer>

class QAbstractButton;
class QWidget;
class Ui_AboutForm;
class Ui_deleteDialogForm;
class Ui_FwoodDialog;
class Ui_FwProgressForm;
class Ui_FwUpdateCompleteForm;
class Ui_saveAsDialogForm;
class Ui_UpdateFirmwareForm;

// The boxes that open over the main form under a dimmer: save as, delete,
// firmware out of date, firmware progress, update complete, update firmware
// and about. An open box is on top of everything and has the keyboard; the
// dimmer beside it takes the clicks meant for the form. The dimmer is up
// exactly while some box is open, however boxes open and close. In a box,
// Return (or Enter) presses the button the keyboard is on, or else its
// default one, and Escape its cancelling one; the progress box has neither.
// The delete box's default is its cancelling button, which it opens on:
// what cannot be undone takes a deliberate choice.
//
// A box lies inside the main window, which the tool windows stay above:
// those that cover an open box step aside (hidden) until the last box
// closes, and come back then.
class OverlayBoxes : public QObject
{
    Q_OBJECT
public:
    // The panels are made on the window at once, before its form exists, and
    // move onto the form in placeOn().
    explicit OverlayBoxes(QWidget *parent);
    ~OverlayBoxes() override;

    // Moves the dimmer and the boxes onto the form (so every box coordinate
    // is a form coordinate), sets up their forms and places them.
    void placeOn(QWidget *form);

    // Raised as well as shown: the key boxes and the nav box are created
    // after the overlays and would otherwise cover them.
    void open(QWidget *box);
    void close(QWidget *box);
    bool anyOpen() const;

    QWidget *dimmer() const { return m_dimmer; }
    QWidget *saveAsBox() const { return m_saveAsBox; }
    QWidget *deleteBox() const { return m_deleteBox; }
    QWidget *firmwareOutOfDateBox() const { return m_firmwareOutOfDateBox; }
    QWidget *firmwareProgressBox() const { return m_firmwareProgressBox; }
    QWidget *firmwareCompleteBox() const { return m_firmwareCompleteBox; }
    QWidget *firmwareUpdateBox() const { return m_firmwareUpdateBox; }
    QWidget *aboutBox() const { return m_aboutBox; }

    Ui_saveAsDialogForm &saveAsForm() const { return *m_saveAsForm; }
    Ui_deleteDialogForm &deleteForm() const { return *m_deleteForm; }
    Ui_FwoodDialog &firmwareOutOfDateForm() const { return *m_firmwareOutOfDateForm; }
    Ui_FwProgressForm &firmwareProgressForm() const { return *m_firmwareProgressForm; }
    Ui_FwUpdateCompleteForm &firmwareCompleteForm() const { return *m_firmwareCompleteForm; }
    Ui_UpdateFirmwareForm &firmwareUpdateForm() const { return *m_firmwareUpdateForm; }
    Ui_AboutForm &aboutForm() const { return *m_aboutForm; }

signals:
    // Whether any box is open, sent when that changes.
    void signalAnyOpen(bool open);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Keys
    {
        // Return's button when the keyboard is on none of the box's.
        QAbstractButton *confirm = nullptr;
        QAbstractButton *cancel = nullptr;
    };
    QList<QWidget *> boxes() const;
    // The box watched is, or lies in; nullptr when none.
    QWidget *boxOf(QObject *watched) const;
    void followOpenBoxes();
    // The tool windows over an open box hide, remembered; once no box is
    // open they show again, the active window staying active.
    void stepToolWindowsAside();
    void bringToolWindowsBack();

    QWidget *m_dimmer;
    QWidget *m_saveAsBox;
    QWidget *m_deleteBox;
    QWidget *m_firmwareOutOfDateBox;
    QWidget *m_firmwareProgressBox;
    QWidget *m_firmwareCompleteBox;
    QWidget *m_firmwareUpdateBox;
    QWidget *m_aboutBox;

    Ui_saveAsDialogForm *m_saveAsForm;
    Ui_deleteDialogForm *m_deleteForm;
    Ui_FwoodDialog *m_firmwareOutOfDateForm;
    Ui_FwProgressForm *m_firmwareProgressForm;
    Ui_FwUpdateCompleteForm *m_firmwareCompleteForm;
    Ui_UpdateFirmwareForm *m_firmwareUpdateForm;
    Ui_AboutForm *m_aboutForm;

    OverlayFocusTrap m_focusTrap;
    QHash<QWidget *, Keys> m_keys;
    bool m_anyOpen = false;
    QList<QPointer<QWidget>> m_steppedAside;
};
