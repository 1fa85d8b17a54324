/*
 * Saves an owner's runtime state into its StateRecall under the preset it leaves, and reads back
 * the state of the preset it enters. leave() must come before incoming() or restoreIncoming(),
 * since both read m_currentPresetName and leave() switches it to the incoming name. The rows'
 * init-done and toggle flags pass through RuntimeSnapshot::readRows and applyRows. Counter,
 * increments and LEDs pass only through the snapshot and the store, and the owner fills them in
 * and takes them back.
 */
#include "hosted/PresetRuntimeState.h"

#include "hosted/ModlineChain.h"
#include "hosted/LEDManager.h"
#include "hosted/StateRecall.h"

#include <utility>

void RuntimeSnapshot::readRows(const QList<ModlineChain *> &rows)
{
    // Bounded by both counts, so with fewer rows than kModlineCount the remaining flags keep
    // whatever the snapshot held.
    for (int m = 0; m < trevasko::kModlineCount && m < rows.size(); ++m) {
        initDone[m] = rows.at(m)->initDone();
        toggle[m] = rows.at(m)->toggleState();
    }
}

void RuntimeSnapshot::applyRows(const QList<ModlineChain *> &rows) const
{
    for (int m = 0; m < trevasko::kModlineCount && m < rows.size(); ++m) {
        rows.at(m)->setInitDone(initDone[m]);
        rows.at(m)->setToggleState(toggle[m]);
    }
}

PresetRuntimeState::PresetRuntimeState(StateRecall &store,
                                       const Pieces &pieces,
                                       QList<ModlineChain *> rows)
    : m_store(store)
    , m_pieces(pieces)
    , m_rows(std::move(rows))
{}

void PresetRuntimeState::leave(RuntimeSnapshot outgoing, const QString &incomingName)
{
    // outgoing is a by-value copy, so filling in the rows' flags here leaves the caller's snapshot
    // as it was.
    outgoing.readRows(m_rows);

    // The store is first set to the outgoing name so that every store call below files under it;
    // at the first recall that name is empty.
    m_store.setCurrentPresetName(m_currentPresetName);
    m_store.slotStoreCounterState(outgoing.counter);
    m_store.slotStoreIncDecState(outgoing.xIncrement, outgoing.yIncrement);
    if (m_pieces.previousKeyValue)
        m_store.slotStorePreviousKeyValueState(outgoing.previousKeyValue);
    // LED state is stored only for a key (ledKeyIndex >= 0); the nav pad stores none of it.
    const bool leds = m_pieces.ledKeyIndex >= 0;
    for (int m = 0; m < trevasko::kModlineCount; ++m) {
        m_store.slotStoreInitModeState(m, outgoing.initDone[m]);
        m_store.slotStoreToggleStates(m, outgoing.toggle[m]);
        if (leds)
            m_store.slotStoreLedStates(m, outgoing.led[m]);
    }
    if (leds)
        m_store.slotStoreLedLastPacketList(outgoing.ledPackets);

    // Switching both the store and this object to the incoming name is what makes incoming() read
    // that preset's state afterwards.
    m_store.setCurrentPresetName(incomingName);
    m_currentPresetName = incomingName;
}

RuntimeSnapshot PresetRuntimeState::incoming() const
{
    const QString &name = m_currentPresetName;
    RuntimeSnapshot state;
    state.counter = m_store.counterState(name);
    state.xIncrement = m_store.xIncState(name);
    state.yIncrement = m_store.yIncState(name);
    state.previousKeyValue = m_store.prevKeyValueState(name);
    for (int m = 0; m < trevasko::kModlineCount; ++m) {
        state.initDone[m] = m_store.initModeState(name, m);
        state.toggle[m] = m_store.toggleState(name, m);
        state.led[m] = m_store.ledState(name, m);
    }
    const int key = m_pieces.ledKeyIndex;
    // For the nav pad ledPackets stays an empty list.
    if (key >= 0) {
        // The store's own off-list names the key index it was initialised
        // with; before that it would name key 0, so build this key's here.
        state.ledPackets = m_store.hasLedPacketState(name)
                               ? m_store.ledPacketState(name)
                               : LEDManager::ledUpdate(key, LEDManager::kGreen, 0) +
                                     LEDManager::ledUpdate(key, LEDManager::kRed, 0);
    }
    return state;
}

RuntimeSnapshot PresetRuntimeState::restoreIncoming()
{
    RuntimeSnapshot state = incoming();
    // The flags are read first and then pushed into the rows, so the rows end up holding exactly
    // what the returned snapshot holds.
    state.applyRows(m_rows);
    return state;
}
