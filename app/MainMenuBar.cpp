/*
 * Builds the window's four menus and keeps handles to their actions, while three independent flags
 * (a box open, a firmware transfer, start-up) decide whether the bar rests. While any flag holds,
 * the bar is disabled and an event filter on every action swallows its shortcut events, since
 * application-wide shortcuts would otherwise still fire. The paste and copy-key items start
 * disabled and are only ever enabled later, never disabled again here.
 */
#include "app/MainMenuBar.h"

#include "app/AppStyle.h"

#include <QAction>
#include <QEvent>
#include <QKeySequence>
#include <QMenu>

namespace {

QAction *addItem(QMenu *menu, const QString &text, const char *name)
{
    // Parented to the menu, so the action is deleted with it.
    auto *action = new QAction(text, menu);
    action->setObjectName(QLatin1String(name));
    menu->addAction(action);
    return action;
}

void setShortcut(QAction *action, const QKeySequence &keys)
{
    action->setShortcut(keys);
    // The shortcuts work from the tool windows too.
    action->setShortcutContext(Qt::ApplicationShortcut);
}

// Made without a parent widget, like a menu of its own; the bar takes it
// along once added.
QMenu *newMenu(const QString &title, const char *name)
{
    auto *menu = new QMenu(title);
    menu->setObjectName(QLatin1String(name));
    return menu;
}

} // namespace

MainMenuBar::MainMenuBar(QWidget *parent)
    : QMenuBar(parent)
{
    // Attached to the window rather than a desktop-wide menu, so the form
    // keeps its pixel size just below it on every desktop.
    setNativeMenuBar(false);
    setStyleSheet(AppStyle::menuBar());

    QMenu *fileMenu = newMenu(QStringLiteral("File"), "FileMenu");
    m_exportPreset = addItem(fileMenu, QStringLiteral("Export Preset"), "exportPreset");
    m_importPreset = addItem(fileMenu, QStringLiteral("Import Preset"), "importPreset");
    fileMenu->addSeparator();
    m_quit = addItem(fileMenu, QStringLiteral("Quit"), "quit");
    setShortcut(m_quit, QKeySequence(Qt::CTRL | Qt::Key_Q));
    addMenu(fileMenu);

    QMenu *editMenu = newMenu(QStringLiteral("Edit "), "EditMenu");
    addMenu(editMenu);
    m_copyPreset = addItem(editMenu, QStringLiteral("Copy Preset"), "copyPreset");
    setShortcut(m_copyPreset, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    m_pastePreset = addItem(editMenu, QStringLiteral("Paste Preset"), "pastePreset");
    setShortcut(m_pastePreset, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V));
    m_pastePreset->setEnabled(false);
    m_pasteNewPreset = addItem(editMenu, QStringLiteral("Paste Preset to New"), "pasteNewPreset");
    m_pasteNewPreset->setEnabled(false);
    // Copy Key # takes plain Ctrl+C and Ctrl+V while the preset items take the Shift variants, so
    // the two pairs do not clash.
    m_copyKey = addItem(editMenu, QStringLiteral("Copy Key #"), "copyKey");
    setShortcut(m_copyKey, QKeySequence(Qt::CTRL | Qt::Key_C));
    // Enabled once a key is selected, by MainWindow::slotSelectedKey.
    m_copyKey->setEnabled(false);
    m_pasteKey = addItem(editMenu, QStringLiteral("Paste Key #"), "pasteKey");
    setShortcut(m_pasteKey, QKeySequence(Qt::CTRL | Qt::Key_V));
    m_pasteKey->setEnabled(false);

    QMenu *hardwareMenu = newMenu(QStringLiteral("Hardware"), "HardwareMenu");
    m_updateFirmware =
        addItem(hardwareMenu, QStringLiteral("Update/Reload Firmware..."), "updateFirmware");
    addMenu(hardwareMenu);

    QMenu *helpMenu = newMenu(QStringLiteral("Help"), "HelpMenu");
    m_about = addItem(helpMenu, QStringLiteral("About Trevasko Advanced Editor"), "about");
    m_documentation = addItem(helpMenu, QStringLiteral("Documentation..."), "documentation");
    addMenu(helpMenu);

    for (QMenu *menu : {fileMenu, editMenu, hardwareMenu, helpMenu}) {
        // Passing the menu's own window flags keeps it a popup; plain setParent would turn it into
        // an ordinary child widget.
        menu->setParent(this, menu->windowFlags());
        // The shortcuts are application-wide: they would fire past a
        // disabled bar.
        for (QAction *item : menu->actions())
            item->installEventFilter(this);
    }
}

void MainMenuBar::slotBoxOpen(bool open)
{
    // Each flag is kept on its own: a box closing during a transfer still leaves the bar resting,
    // because followRest checks all three.
    m_boxOpen = open;
    followRest();
}

void MainMenuBar::slotTransferring(bool transferring)
{
    m_transferring = transferring;
    followRest();
}

void MainMenuBar::slotStartingUp(bool starting)
{
    m_startingUp = starting;
    followRest();
}

void MainMenuBar::followRest()
{
    // Disabling the bar does not touch the actions' own enabled states, so they come back as they
    // were.
    setEnabled(!resting());
}

bool MainMenuBar::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true consumes the shortcut before the action sees it, so Ctrl+Q does nothing while
    // resting.
    if (event->type() == QEvent::Shortcut && resting())
        return true;
    return QMenuBar::eventFilter(watched, event);
}

void MainMenuBar::updatePasteAvailability(bool presetCopied, bool keyCopied)
{
    // A false argument leaves the items as they are; nothing here disables them.
    if (presetCopied) {
        m_pastePreset->setEnabled(true);
        m_pasteNewPreset->setEnabled(true);
    }
    if (keyCopied)
        m_pasteKey->setEnabled(true);
}
