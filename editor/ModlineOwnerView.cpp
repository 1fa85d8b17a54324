#include "editor/ModlineOwnerView.h"

#include "core/SystemNames.h"
#include "editor/ModlineRow.h"
#include "widgets/PrintableAsciiValidator.h"

#include <QAbstractButton>

ModlineOwnerView::ModlineOwnerView(ModlineOwnerEngine &engine,
                                   const QString &enableEntry,
                                   QWidget *parent)
    : QWidget(parent)
    , m_ownerEngine(engine)
    , m_enableEntry(enableEntry)
{
    // A preset may link more than one row; the row the user links becomes
    // the only one, whichever the group holds as its checked radio.
    connect(&m_displayGroup, &QButtonGroup::idClicked, this, &ModlineOwnerView::unlinkOtherRows);
}

void ModlineOwnerView::unlinkOtherRows(int linkedIndex)
{
    // A click on a linked radio the group does not hold as its checked one
    // unchecks it; a click on a row links it all the same.
    m_displayGroup.button(linkedIndex)->setChecked(true);
    for (QAbstractButton *radio : m_displayGroup.buttons()) {
        if (m_displayGroup.id(radio) != linkedIndex && radio->isChecked())
            radio->setChecked(false);
    }
}

void ModlineOwnerView::joinDisplayGroup(QAbstractButton *radio, int modlineIndex)
{
    // Joined quietly, as a recall checks a radio: a checked radio joining
    // an exclusive group would uncheck another row's, whose edits store.
    m_displayGroup.setExclusive(false);
    m_displayGroup.addButton(radio, modlineIndex);
    m_displayGroup.setExclusive(true);
}

void ModlineOwnerView::setBoxName(QLineEdit *boxName)
{
    m_boxName = boxName;
    boxName->setValidator(new PrintableAsciiValidator(boxName));
}

void ModlineOwnerView::makeToolWindow()
{
    m_window = new QWidget(this, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                                     Qt::WindowCloseButtonHint);
}

void ModlineOwnerView::slotOpenWindow()
{
    QWidget *window = builtWindow();
    window->show();
    window->raise();
}

bool ModlineOwnerView::isHosted() const
{
    return m_mode == trevasko::kHostedMode;
}

QWidget *ModlineOwnerView::builtWindow()
{
    if (!m_window)
        buildWindow();
    return m_window;
}

ModlineRow *ModlineOwnerView::row(int modlineIndex)
{
    builtWindow();
    return builtRow(modlineIndex);
}

ModlineRow *ModlineOwnerView::builtRow(int modlineIndex)
{
    if (ModlineRow *built = m_rows.at(modlineIndex))
        return built;
    ModlineRow *r = makeRow(modlineIndex);
    m_rows[modlineIndex] = r;
    // Rows never overlap; a row built late joins the others in the stack,
    // under whatever the window lays over its rows.
    if (modlineIndex > 0 && m_rows[0])
        r->stackUnder(m_rows[0]);
    // Before any mode reaches the view, the row keeps its model's.
    if (!m_mode.isEmpty())
        r->slotSetMode(m_mode);
    // In the group before its edits store: building a row shows its model
    // and stores nothing.
    joinDisplayGroup(r->displayRadio(), modlineIndex);
    r->slotConnectElements();
    // The window's first rows are built before its layout, which settles
    // the whole window as it is made.
    if (m_rowsLayout) {
        r->setVisible(m_rowsLayout->rowShown(modlineIndex));
        m_rowsLayout->settleFocus(r);
    }
    emit signalRowBuilt(r);
    return r;
}

QWidget *ModlineOwnerView::rowForLayout(int modlineIndex, bool build)
{
    return build ? builtRow(modlineIndex) : m_rows.at(modlineIndex);
}

const QButtonGroup &ModlineOwnerView::builtDisplayGroup()
{
    builtWindow();
    return m_displayGroup;
}

int ModlineOwnerView::shownModlines()
{
    builtWindow();
    return m_rowsLayout->shownRows();
}

void ModlineOwnerView::slotSetMode(const QString &m)
{
    m_mode = m;
    m_ownerEngine.setMode(m);
    if (!m_window)
        return;
    m_header->setCounterEnabled(isHosted());
    for (ModlineRow *r : m_rows) {
        if (r)
            r->slotSetMode(m);
    }
}

void ModlineOwnerView::refillMenus(const QStringList &sources,
                                   const QStringList &destinations,
                                   const QStringList &tables)
{
    // The rows refill their models with their widgets.
    if (!m_window) {
        m_ownerEngine.setRowMenus(sources, destinations, tables);
        return;
    }
    for (int m = 0; m < kModlines; ++m) {
        if (ModlineRow *r = m_rows.at(m))
            r->refillMenus(sources, destinations, tables);
        else
            m_ownerEngine.rowModel(m).setMenus(sources, destinations, tables);
    }
}

void ModlineOwnerView::refillPortMenus(const QMap<QString, MIDIEndpointRef> &ports)
{
    if (!m_window) {
        m_ownerEngine.setRowPorts(ports.keys());
        return;
    }
    for (int m = 0; m < kModlines; ++m) {
        if (ModlineRow *r = m_rows.at(m))
            r->refillPortMenus(ports);
        else
            m_ownerEngine.rowModel(m).setPorts(ports.keys());
    }
}

void ModlineOwnerView::slotWindowHeight(int n)
{
    if (!m_window) {
        m_shownRowsSet = n;
        return;
    }
    m_rowsLayout->showRows(n);
}

void ModlineOwnerView::slotRecallShowModlines(const QVariantMap &preset, const QVariantMap &)
{
    if (!m_window) {
        // The window shows the rows of the preset recalled last when built.
        m_shownRowsSet.reset();
        return;
    }
    m_rowsLayout->showRowsForPreset(preset, m_enableEntry);
    updateRowsCover();
}

void ModlineOwnerView::slotRecallPreset(const QVariantMap &preset, const QVariantMap &)
{
    m_recalled = true;
    recallEngine(preset);
    if (!m_window) {
        // What the window shows of the rows when it is built.
        m_lastRecalled = preset;
        m_boxName->setText(m_ownerEngine.displaySettings().name);
        return;
    }
    showEngine(isHosted(), true);
    buildDisplayLinkedRows();
    updateRowsCover();
}

void ModlineOwnerView::buildDisplayLinkedRows()
{
    // A display-linked row is built even while the count hides it: its
    // radio must be in the window's exclusive group, so that linking another
    // row unlinks it and stores that.
    for (int m = 0; m < kModlines; ++m) {
        if (!m_rows.at(m) && m_ownerEngine.rowModel(m).shownSettings().displayLinked)
            builtRow(m);
    }
}

void ModlineOwnerView::showStateInNewWindow()
{
    if (m_shownRowsSet)
        m_rowsLayout->showRows(*m_shownRowsSet);
    else if (!m_lastRecalled.isEmpty())
        m_rowsLayout->showRowsForPreset(m_lastRecalled, m_enableEntry);
    // Built, the window needs the preset no more.
    m_lastRecalled.clear();
    for (int m = 0; m < kModlines; ++m) {
        if (m_rowsLayout->rowShown(m))
            builtRow(m);
    }
    buildDisplayLinkedRows();
    // The rows have shown their models as they were built.
    if (m_recalled) {
        showEngine(true, false);
        updateRowsCover();
    } else {
        // Nothing recalled yet: the header's edits are still the user's.
        slotConnectElements();
    }
}

void ModlineOwnerView::showEngine(bool withCounter, bool rows)
{
    slotDisconnectElements();
    const ModlineOwnerEngine::DisplaySettings &display = m_ownerEngine.displaySettings();
    std::optional<KeyCounterLimits> shownCounter;
    if (withCounter)
        shownCounter = counterLimits();
    m_header->show({display.name, display.prefix, display.mode, shownCounter});
    showOwnHeaderParts();
    slotConnectElements();
    if (!rows)
        return;
    // A row not built shows its model when it is.
    for (ModlineRow *r : m_rows) {
        if (r)
            r->showModel();
    }
}
