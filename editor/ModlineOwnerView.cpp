#include "editor/ModlineOwnerView.h"

#include "core/SystemNames.h"
#include "editor/ModlineRow.h"
#include "widgets/PrintableAsciiValidator.h"

#include <QAbstractButton>

ModlineOwnerView::ModlineOwnerView(ModlineOwnerEngine &engine, QWidget *parent)
    : QWidget(parent)
    , m_front(new ModlineOwnerFront(engine, this))
{
    // A preset may link more than one row; the row the user links becomes
    // the only one, whichever the group holds as its checked radio.
    connect(&m_displayGroup, &QButtonGroup::idClicked, this, &ModlineOwnerView::unlinkOtherRows);
    connect(m_front, &ModlineOwnerFront::signalModeChanged, this, &ModlineOwnerView::showMode);
    connect(m_front, &ModlineOwnerFront::signalRecalled, this, &ModlineOwnerView::showRecall);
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
    return m_front->isHosted();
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
    // In the group before its edits store: building a row shows its model
    // and stores nothing.
    joinDisplayGroup(r->displayRadio(), modlineIndex);
    r->slotConnectElements();
    // The window's first rows are built before its layout, which settles
    // the whole window as it is made.
    if (m_rowsLayout) {
        r->setVisible(m_rowsLayout->rowShown(modlineIndex));
        m_rowsLayout->orderTabs(headerTabOrder());
        m_rowsLayout->settleFocus(r);
    }
    // A value page is built when first shown, at the end of the window's
    // focus chain and with the focus its fields were made with.
    connect(r, &ModlineRow::signalOutputPartBuilt, this, [this, r] {
        if (!m_rowsLayout)
            return;
        m_rowsLayout->orderTabs(headerTabOrder());
        m_rowsLayout->settleFocus(r);
    });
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

void ModlineOwnerView::showMode()
{
    // The rows follow their models' mode themselves.
    if (m_window)
        m_header->setCounterEnabled(isHosted());
}

void ModlineOwnerView::slotWindowHeight(int n)
{
    if (!m_window) {
        m_shownRowsSet = n;
        return;
    }
    m_rowsLayout->showRows(n);
}

void ModlineOwnerView::showRecall()
{
    if (!m_window) {
        m_boxName->setText(m_front->displaySettings().name);
        // The window shows the rows the recall enabled when built.
        m_shownRowsSet.reset();
        return;
    }
    // The rows have shown their models as they recalled.
    showEngine(isHosted());
    buildDisplayLinkedRows();
    updateRowsCover();
    showRecalledRows();
}

void ModlineOwnerView::showRecalledRows()
{
    if (!m_window)
        return;
    m_rowsLayout->showRowsNeeded(m_front->rowsEnabled());
    updateRowsCover();
}

void ModlineOwnerView::buildDisplayLinkedRows()
{
    // A display-linked row is built even while the count hides it: its
    // radio must be in the window's exclusive group, so that linking another
    // row unlinks it and stores that.
    for (int m = 0; m < trevasko::kModlineCount; ++m) {
        if (!m_rows.at(m) && m_front->row(m).shownSettings().displayLinked)
            builtRow(m);
    }
}

void ModlineOwnerView::showStateInNewWindow()
{
    if (m_shownRowsSet)
        m_rowsLayout->showRows(*m_shownRowsSet);
    else if (m_front->hasRecalled())
        m_rowsLayout->showRowsNeeded(m_front->rowsEnabled());
    for (int m = 0; m < trevasko::kModlineCount; ++m) {
        if (m_rowsLayout->rowShown(m))
            builtRow(m);
    }
    buildDisplayLinkedRows();
    m_rowsLayout->orderTabs(headerTabOrder());
    // The rows have shown their models as they were built.
    if (m_front->hasRecalled()) {
        showEngine(true);
        updateRowsCover();
    } else {
        // Nothing recalled yet: the header's edits are still the user's.
        slotConnectElements();
    }
}

void ModlineOwnerView::showEngine(bool withCounter)
{
    slotDisconnectElements();
    const ModlineOwnerEngine::DisplaySettings &display = m_front->displaySettings();
    std::optional<KeyCounterLimits> shownCounter;
    if (withCounter)
        shownCounter = m_front->counterLimits();
    m_header->show({display.name, display.prefix, display.mode, shownCounter});
    showOwnHeaderParts();
    slotConnectElements();
}
