#include "editor/ModlineOwnerView.h"

#include "core/SystemNames.h"
#include "editor/ModlineRow.h"
#include "widgets/PrintableAsciiValidator.h"

ModlineOwnerView::ModlineOwnerView(ModlineOwnerEngine &engine,
                                   const QString &enableEntry,
                                   QWidget *parent)
    : QWidget(parent)
    , m_ownerEngine(engine)
    , m_enableEntry(enableEntry)
{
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
    return m_rows.at(modlineIndex);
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
    for (ModlineRow *r : m_rows)
        r->slotSetMode(m);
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
    for (ModlineRow *r : m_rows)
        r->refillMenus(sources, destinations, tables);
}

void ModlineOwnerView::refillPortMenus(const QMap<QString, MIDIEndpointRef> &ports)
{
    if (!m_window) {
        m_ownerEngine.setRowPorts(ports.keys());
        return;
    }
    for (ModlineRow *r : m_rows)
        r->refillPortMenus(ports);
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
    updateRowsCover();
}

void ModlineOwnerView::showStateInNewWindow()
{
    if (m_shownRowsSet)
        m_rowsLayout->showRows(*m_shownRowsSet);
    else if (!m_lastRecalled.isEmpty())
        m_rowsLayout->showRowsForPreset(m_lastRecalled, m_enableEntry);
    // Built, the window needs the preset no more.
    m_lastRecalled.clear();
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
    for (ModlineRow *r : m_rows)
        r->showModel();
}
