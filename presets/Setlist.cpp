#include "presets/Setlist.h"

#include "presets/SetlistForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>

Setlist::Setlist(QWidget *parent)
    : QWidget(parent)
{
    // The Setlist itself shows nothing; its window is a tool window of its own.
    setVisible(false);
    connect(&m_model, &SetlistModel::signalRecallPresetFromSetlist, this,
            &Setlist::signalRecallPresetFromSetlist);
    connect(&m_model, &SetlistModel::signalWriteFailed, this, &Setlist::signalWriteFailed);
    connect(&m_model, &SetlistModel::signalNamesChanged, this, [this] {
        if (m_setlistWindow)
            showNames();
    });
    connect(&m_model, &SetlistModel::signalChoiceChanged, this, [this](int slot) {
        if (m_setlistWindow)
            showChoice(slot);
    });
}

Setlist::~Setlist()
{
    // The window's boxes and menus report to this object: they go first.
    delete m_setlistWindow;
}

// Deliberately not built at start-up: the window is built the first time it
// is opened (or asked for) and then shows what the model holds.
void Setlist::ensureWindow()
{
    if (m_setlistWindow)
        return;
    m_ui = std::make_unique<Ui_setlistForm>();
    m_setlistWindow = new QWidget(this, Qt::Tool | Qt::WindowStaysOnTopHint |
                                            Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
    m_setlistWindow->hide();
    m_ui->setupUi(m_setlistWindow);
    for (int row = 0; row < trevasko::kSetlistSlotCount; ++row) {
        QCheckBox *box = m_ui->enable[row];
        QComboBox *menu = m_ui->setlistmenu[row];
        m_enableBoxes.append(box);
        m_setlistMenus.append(menu);
        box->installEventFilter(this);
    }
    showNames();
    for (QComboBox *menu : std::as_const(m_setlistMenus))
        connect(menu, &QComboBox::currentIndexChanged, this, &Setlist::slotMenuChanged);
    emit signalWindowBuilt(m_setlistWindow);
}

QWidget *Setlist::setlistWindowWidget()
{
    ensureWindow();
    return m_setlistWindow;
}

void Setlist::showNames()
{
    // Until the model is given any names the menus keep the form's items.
    if (!m_model.names().isEmpty()) {
        m_showing = true;
        for (QComboBox *menu : std::as_const(m_setlistMenus)) {
            menu->clear();
            menu->addItems(m_model.names());
        }
        m_showing = false;
    }
    for (int slot = 0; slot < trevasko::kSetlistSlotCount; ++slot)
        showChoice(slot);
}

void Setlist::showChoice(int slot)
{
    m_showing = true;
    m_setlistMenus[slot]->setCurrentIndex(m_model.choice(slot));
    m_enableBoxes[slot]->setChecked(m_model.isEnabled(slot));
    m_showing = false;
}

void Setlist::slotMenuChanged(int index)
{
    if (m_showing)
        return;
    const int slot = m_setlistMenus.indexOf(qobject_cast<QComboBox *>(sender()));
    if (slot < 0)
        return;
    m_model.setChoice(slot, index);
    // A choice the model does not take is not shown either.
    showChoice(slot);
}

bool Setlist::emptyEnabledSlot(QCheckBox *box)
{
    const int slot = m_enableBoxes.indexOf(box);
    if (m_model.isEnabled(slot))
        m_model.setChoice(slot, 0);
    showChoice(slot);
    return true;
}

bool Setlist::eventFilter(QObject *watched, QEvent *event)
{
    auto *box = qobject_cast<QCheckBox *>(watched);
    if (!box || !m_enableBoxes.contains(box))
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        return emptyEnabledSlot(box);
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        // The keyboard toggles a check box too; it gets the mouse's rule so
        // a box is checked exactly while its slot is filled.
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Space && key != Qt::Key_Select)
            return false;
        if (event->type() == QEvent::KeyPress && !static_cast<QKeyEvent *>(event)->isAutoRepeat())
            emptyEnabledSlot(box);
        return true;
    }
    default:
        return false;
    }
}

void Setlist::slotSetMode(QString m)
{
    m_model.slotSetMode(m);
}

void Setlist::slotUpdateJSONPath()
{
    m_model.slotUpdateJSONPath();
}

void Setlist::slotReadSetlist()
{
    m_model.slotReadSetlist();
}

void Setlist::slotWriteSetlist()
{
    m_model.slotWriteSetlist();
}

void Setlist::slotPopulateSetlistMenus(const QStringList &presetNames)
{
    m_model.slotPopulateSetlistMenus(presetNames);
}

void Setlist::slotRefreshSetlistMenus(const QStringList &presetNames)
{
    m_model.slotRefreshSetlistMenus(presetNames);
}

void Setlist::slotCompileSetlist()
{
    m_model.slotCompileSetlist();
}

void Setlist::slotChangePreset(bool prevOrNext)
{
    m_model.slotChangePreset(prevOrNext);
}

void Setlist::slotShowSetlist()
{
    ensureWindow();
    m_setlistWindow->setVisible(true);
    m_setlistWindow->raise();
}

void Setlist::slotSetLibraryReadable(bool readable)
{
    m_model.slotSetLibraryReadable(readable);
}
