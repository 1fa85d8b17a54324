/*
 * Keeps the GUI thread's copy of a row model's published state and routes the view's edits to the
 * model. The constructor wires the model's publications to take() and the front's signals to the
 * model's slots, then asks for a first publication. take() counts the edits still in flight and
 * holds back the view's notifications until every edit sent has come back as Change::Edit.
 */
#include "hosted/ModlineRowFront.h"

#include <utility>

ModlineRowFront::ModlineRowFront(ModlineRowModel &model, QObject *parent)
    : QObject(parent)
    , m_model(model)
    , m_keyIndex(model.chain().keyIndex())
    , m_modlineIndex(model.modlineIndex())
    , m_entryPrefix(model.entryPrefix())
    , m_previewValues(model.chain().previewValues())
{
    connect(&model, &ModlineRowModel::signalPublished, this, &ModlineRowFront::take);
    connect(this, &ModlineRowFront::signalEdit, &model, &ModlineRowModel::takeEdit);
    connect(this, &ModlineRowFront::signalRefresh, &model, &ModlineRowModel::refresh);
    connect(this, &ModlineRowFront::signalAskPublish, &model, &ModlineRowModel::slotPublish);
    // Emitted after the connections so that the reply reaches take(); until it arrives, m_shown is
    // a default-constructed Shown.
    emit signalAskPublish();
}

ModlineSettings ModlineRowFront::shownSettings() const
{
    return PresetSettingsReader::shownSettings(m_shown.chosen.settings, m_shown.menus);
}

void ModlineRowFront::edit(const QString &field, const QVariant &value)
{
    emit signalStoreValue(ModlineRowModel::entryName(m_entryPrefix, field), value, -1);
    // Counted before signalEdit. On a direct connection the model publishes Change::Edit inside
    // the emit, and take() must already see the count so it can decrement it.
    ++m_editsInFlight;
    emit signalEdit(field, value);
}

void ModlineRowFront::refresh()
{
    emit signalRefresh();
}

void ModlineRowFront::take(const ModlineRowModel::Shown &shown, ModlineRowModel::Change change)
{
    shown.handOff.received();
    using Change = ModlineRowModel::Change;
    const bool first = !m_taken;
    m_taken = true;
    m_shown = shown;
    // An edit the view made shows already; what another front asked for is
    // what this one holds, unless it is the first this one hears.
    const bool asked = first && change == Change::Asked;
    m_modeDue = m_modeDue || change == Change::Mode || asked;
    m_shownDue = m_shownDue || change == Change::Shown || asked;
    if (change == Change::Edit && m_editsInFlight > 0)
        --m_editsInFlight;
    tellDue();
}

void ModlineRowFront::tellDue()
{
    // Due flags stay set while edits are outstanding; the take() that brings the count to zero
    // emits all of them at once.
    if (m_editsInFlight > 0)
        return;
    if (std::exchange(m_modeDue, false))
        emit signalModeChanged();
    if (std::exchange(m_shownDue, false))
        emit signalShownChanged();
}
