#include "app/OverlayBoxes.h"

#include "app/AppStyle.h"
#include "app/BoxForms.h"
#include "app/MainWindowForm.h"
#include "widgets/AboveToolWindows.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QWindow>
#include <QWidget>

#include <algorithm>
#include <utility>

OverlayBoxes::OverlayBoxes(QWidget *parent)
    : QObject(parent)
    , m_dimmer(new QWidget(parent))
    , m_saveAsBox(new QWidget(parent))
    , m_deleteBox(new QWidget(parent))
    , m_firmwareOutOfDateBox(new QWidget(parent))
    , m_firmwareProgressBox(new QWidget(parent))
    , m_firmwareCompleteBox(new QWidget(parent))
    , m_firmwareUpdateBox(new QWidget(parent))
    , m_aboutBox(new QWidget(parent))
    , m_saveAsForm(new Ui_saveAsDialogForm)
    , m_deleteForm(new Ui_deleteDialogForm)
    , m_firmwareOutOfDateForm(new Ui_FwoodDialog)
    , m_firmwareProgressForm(new Ui_FwProgressForm)
    , m_firmwareCompleteForm(new Ui_FwUpdateCompleteForm)
    , m_firmwareUpdateForm(new Ui_UpdateFirmwareForm)
    , m_aboutForm(new Ui_AboutForm)
{}

OverlayBoxes::~OverlayBoxes()
{
    delete m_saveAsForm;
    delete m_deleteForm;
    delete m_firmwareOutOfDateForm;
    delete m_firmwareProgressForm;
    delete m_firmwareCompleteForm;
    delete m_firmwareUpdateForm;
    delete m_aboutForm;
}

void OverlayBoxes::placeOn(QWidget *form)
{
    for (QWidget *overlay :
         {m_dimmer, m_saveAsBox, m_deleteBox, m_firmwareOutOfDateBox, m_firmwareProgressBox,
          m_firmwareCompleteBox, m_firmwareUpdateBox, m_aboutBox})
        overlay->setParent(form);

    // A panel paints its sheet's background only as a styled widget; the
    // sheet is given before the form fills the panel, so that its widgets
    // are styled once, as they are made.
    const auto style = [](QWidget *panel, const QString &sheet) {
        panel->setAttribute(Qt::WA_StyledBackground, true);
        panel->setStyleSheet(sheet);
    };
    style(m_saveAsBox, AppStyle::saveAsBox());
    style(m_deleteBox, AppStyle::deleteBox());
    style(m_firmwareOutOfDateBox, AppStyle::firmwareBox(QStringLiteral("FwoodDialog")));
    style(m_firmwareProgressBox, AppStyle::firmwareProgressBox());
    style(m_firmwareCompleteBox, AppStyle::firmwareBox(QStringLiteral("FwUpdateCompleteForm")));
    style(m_firmwareUpdateBox, AppStyle::firmwareBox(QStringLiteral("UpdateFirmwareForm")));
    style(m_aboutBox, AppStyle::aboutBox());

    const int W = Ui_MainWindow::kFormWidth;
    const int H = Ui_MainWindow::kFormHeight;

    m_dimmer->setObjectName(QStringLiteral("dimOverlay"));
    m_dimmer->hide();
    m_dimmer->setGeometry(0, 0, W, H);
    m_dimmer->setAttribute(Qt::WA_StyledBackground, true);
    m_dimmer->setStyleSheet(AppStyle::dimOverlay());

    // The first three are placed from the size of a fresh widget and then
    // grown by their forms from that corner.
    m_saveAsBox->hide();
    m_saveAsBox->setGeometry(W / 2 - m_saveAsBox->width() / 2, H / 2 - m_saveAsBox->height(),
                             m_saveAsBox->width(), m_saveAsBox->height());
    m_saveAsForm->setupUi(m_saveAsBox);
    // Opening the box puts the cursor in the name field.
    m_saveAsBox->setFocusProxy(m_saveAsForm->name);

    m_deleteBox->hide();
    m_deleteBox->setGeometry(W / 2 - m_deleteBox->width(), H / 2 - m_deleteBox->height(),
                             m_deleteBox->width(), m_deleteBox->height());
    m_deleteForm->setupUi(m_deleteBox);
    // The box opens on the choice that loses nothing; Tab reaches the other.
    m_deleteBox->setFocusProxy(m_deleteForm->cancel);

    m_firmwareOutOfDateBox->hide();
    m_firmwareOutOfDateBox->setGeometry(
        W / 2 - m_firmwareOutOfDateBox->width(), H / 2 - m_firmwareOutOfDateBox->height(),
        m_firmwareOutOfDateBox->width(), m_firmwareOutOfDateBox->height());
    m_firmwareOutOfDateForm->setupUi(m_firmwareOutOfDateBox);

    const auto centre = [W, H](QWidget *box) {
        box->move(W / 2 - box->width() / 2, H / 2 - box->height() / 2);
    };
    m_firmwareProgressBox->hide();
    m_firmwareProgressForm->setupUi(m_firmwareProgressBox);
    centre(m_firmwareProgressBox);
    m_firmwareCompleteBox->hide();
    m_firmwareCompleteForm->setupUi(m_firmwareCompleteBox);
    centre(m_firmwareCompleteBox);
    m_firmwareUpdateBox->hide();
    m_firmwareUpdateForm->setupUi(m_firmwareUpdateBox);
    centre(m_firmwareUpdateBox);
    m_aboutBox->hide();
    m_aboutForm->setupUi(m_aboutBox);
    centre(m_aboutBox);

    m_keys = {
        {m_saveAsBox, {m_saveAsForm->save, m_saveAsForm->cancel}},
        // Nothing is lost by default: Return deletes only from the delete
        // button itself.
        {m_deleteBox, {m_deleteForm->cancel, m_deleteForm->cancel}},
        {m_firmwareOutOfDateBox,
         {m_firmwareOutOfDateForm->update, m_firmwareOutOfDateForm->cancel}},
        {m_firmwareUpdateBox, {m_firmwareUpdateForm->update, m_firmwareUpdateForm->cancel}},
        {m_firmwareCompleteBox, {m_firmwareCompleteForm->ok, m_firmwareCompleteForm->ok}},
        {m_aboutBox, {m_aboutForm->ok, m_aboutForm->ok}},
        // A transfer cannot be called off: no keys.
        {m_firmwareProgressBox, {}},
    };
    for (QWidget *box : boxes()) {
        m_focusTrap.trap(box);
        box->installEventFilter(this);
        for (QWidget *widget : box->findChildren<QWidget *>())
            widget->installEventFilter(this);
    }
}

QList<QWidget *> OverlayBoxes::boxes() const
{
    return {m_saveAsBox,
            m_deleteBox,
            m_firmwareOutOfDateBox,
            m_firmwareProgressBox,
            m_firmwareCompleteBox,
            m_firmwareUpdateBox,
            m_aboutBox};
}

void OverlayBoxes::open(QWidget *box)
{
    m_dimmer->show();
    m_dimmer->raise();
    box->show();
    box->raise();
    // The keyboard follows: typing must not reach the form under the dimmer.
    box->setFocus(Qt::OtherFocusReason);
}

void OverlayBoxes::close(QWidget *box)
{
    // The dimmer follows by itself; another box may still be open.
    box->close();
}

bool OverlayBoxes::anyOpen() const
{
    const QList<QWidget *> all = boxes();
    return std::any_of(all.cbegin(), all.cend(), [](QWidget *box) { return box->isVisible(); });
}

QWidget *OverlayBoxes::boxOf(QObject *watched) const
{
    for (QObject *object = watched; object; object = object->parent()) {
        auto *widget = qobject_cast<QWidget *>(object);
        if (widget && m_keys.contains(widget))
            return widget;
    }
    return nullptr;
}

void OverlayBoxes::followOpenBoxes()
{
    // A box may open or close in the middle of another's flow (a device
    // plugged in again during an update): the dimmer goes by what is open,
    // not by who asked last.
    const bool open = anyOpen();
    if (open && !m_dimmer->isVisible()) {
        m_dimmer->show();
        m_dimmer->raise();
        for (QWidget *box : boxes()) {
            if (box->isVisible())
                box->raise();
        }
    } else if (!open) {
        m_dimmer->hide();
    }
    if (open)
        stepToolWindowsAside();
    else
        bringToolWindowsBack();
    if (open != m_anyOpen) {
        m_anyOpen = open;
        emit signalAnyOpen(open);
    }
}

bool OverlayBoxes::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
        if (m_keys.contains(qobject_cast<QWidget *>(watched)))
            followOpenBoxes();
        break;
    case QEvent::KeyPress: {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool confirms = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (!confirms && key->key() != Qt::Key_Escape)
            break;
        QWidget *box = boxOf(watched);
        if (!box)
            break;
        const Keys &keys = m_keys[box];
        // Return presses the box's button the keyboard is on, else the
        // box's default.
        auto *focusedButton = qobject_cast<QAbstractButton *>(QApplication::focusWidget());
        if (focusedButton && !box->isAncestorOf(focusedButton))
            focusedButton = nullptr;
        QAbstractButton *button =
            confirms ? (focusedButton ? focusedButton : keys.confirm) : keys.cancel;
        if (button && button->isEnabled() && !key->isAutoRepeat())
            button->click();
        // Taken either way: Return in the name field is the box's, not the
        // field's.
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void OverlayBoxes::stepToolWindowsAside()
{
    bool activeHidden = false;
    for (QWidget *box : boxes()) {
        if (!box->isVisible())
            continue;
        const QRect area(box->mapToGlobal(QPoint(0, 0)), box->size());
        for (QWidget *tool : AboveToolWindows::shownOver(area)) {
            activeHidden = activeHidden || tool->isActiveWindow();
            m_steppedAside.append(tool);
            tool->hide();
        }
    }
    // The keyboard follows the box, which it could not reach while the
    // window that had it covered the box.
    if (activeHidden)
        m_dimmer->window()->activateWindow();
}

void OverlayBoxes::bringToolWindowsBack()
{
    if (m_steppedAside.isEmpty())
        return;
    QWidget *active = QApplication::activeWindow();
    for (const QPointer<QWidget> &tool : std::exchange(m_steppedAside, {})) {
        if (!tool)
            continue;
        // Where it was: a window shown again without a place asked for is
        // placed anew by the window manager, and one the user moved has
        // asked for none since.
        if (QWindow *handle = tool->windowHandle())
            handle->setPosition(handle->position());
        tool->show();
    }
    if (active)
        active->activateWindow();
}
