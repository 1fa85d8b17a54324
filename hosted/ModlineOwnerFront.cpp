/*
 * Keeps on the view's thread the last Shown the engine published, and passes the view's header
 * edits and requests to the engine through signals. take() copies each publication after its
 * hand-off is received and marks a mode or recall signal as due. tellDue() emits those signals
 * only once no header edit this front sent is still waiting for its HeaderEdit publication.
 */
#include "hosted/ModlineOwnerFront.h"

#include "core/SystemNames.h"

#include <utility>

ModlineOwnerFront::ModlineOwnerFront(ModlineOwnerEngine &engine, QObject *parent)
    : QObject(parent)
    , m_keyIndex(engine.keyIndex())
{
    // The rows' fronts first: an engine publishes after its rows.
    for (int m = 0; m < trevasko::kModlineCount; ++m)
        m_rows[m] = new ModlineRowFront(engine.rowModel(m), this);
    connect(&engine, &ModlineOwnerEngine::signalPublished, this, &ModlineOwnerFront::take);
    connect(this, &ModlineOwnerFront::signalEditHeader, &engine,
            &ModlineOwnerEngine::takeHeaderEdit);
    connect(this, &ModlineOwnerFront::signalReapplyDisplaySettings, &engine,
            &ModlineOwnerEngine::reapplyDisplaySettings);
    connect(this, &ModlineOwnerFront::signalAskPublish, &engine, &ModlineOwnerEngine::slotPublish);
    // Connected first, so the engine's answer reaches take(); until it does, m_shown holds the
    // defaults.
    emit signalAskPublish();
}

QString ModlineOwnerFront::mode() const
{
    return m_shown.hosted ? QString(trevasko::kHostedMode) : QString(trevasko::kStandaloneMode);
}

void ModlineOwnerFront::editHeader(const QString &field, const QVariant &value)
{
    emit signalStoreValue(ModlineOwnerEngine::headerEntryName(m_keyIndex, field), value, -1);
    // Counted after the store, so due signals wait for the engine's HeaderEdit reply.
    ++m_editsInFlight;
    emit signalEditHeader(field, value);
}

void ModlineOwnerFront::reapplyDisplaySettings()
{
    emit signalReapplyDisplaySettings();
}

void ModlineOwnerFront::take(const ModlineOwnerEngine::Shown &shown,
                             ModlineOwnerEngine::Change change)
{
    shown.handOff.received();
    using Change = ModlineOwnerEngine::Change;
    const bool first = !m_taken;
    m_taken = true;
    m_shown = shown;
    // What another front asked for is what this one holds, unless it is the
    // first this one hears.
    const bool asked = first && change == Change::Asked;
    // The first Asked answer makes the mode due, and a recall too if the engine had recalled.
    m_modeDue = m_modeDue || change == Change::Mode || asked;
    m_recallDue = m_recallDue || change == Change::Recall || (asked && shown.recalled);
    if (change == Change::HeaderEdit) {
        // Another front's edit also publishes HeaderEdit; the guard keeps the count from going
        // below zero.
        if (m_editsInFlight > 0)
            --m_editsInFlight;
        emit signalHeaderTaken();
    }
    tellDue();
}

void ModlineOwnerFront::tellDue()
{
    if (m_editsInFlight > 0)
        return;
    if (std::exchange(m_modeDue, false))
        emit signalModeChanged();
    if (std::exchange(m_recallDue, false))
        emit signalRecalled();
}
