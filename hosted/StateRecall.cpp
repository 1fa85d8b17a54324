/*
 * Keeps preset states in a hash by name and holds an entry only while it differs from the start.
 * Every store slot edits the current preset's entry through update, which creates the entry when
 * it is needed and erases it once it is back at the start. Lookups of a missing name read zeros,
 * false or the LED-off list. Row flags are bits in one byte per kind, and LED lists are packed
 * into one byte array.
 */
#include "hosted/StateRecall.h"

#include "hosted/HostedLog.h"
#include "hosted/LEDManager.h"

// m_keyNumVal is declared before m_ledOffPackets, so this builds the list for index 0; slotInit
// rebuilds it for the real key.
StateRecall::StateRecall(QObject *parent)
    : QObject(parent)
    , m_ledOffPackets(ledOffPackets(m_keyNumVal))
{}

bool StateRecall::validModline(int modlineNum)
{
    if (modlineNum >= 0 && modlineNum < trevasko::kModlineCount)
        return true;
    qCWarning(lcHosted).noquote()
        << QStringLiteral("WARNING: state store has no modline %1").arg(modlineNum);
    return false;
}

QList<MIDIPacket> StateRecall::ledOffPackets(int keyIndex)
{
    return LEDManager::ledUpdate(keyIndex, LEDManager::kGreen, 0) +
           LEDManager::ledUpdate(keyIndex, LEDManager::kRed, 0);
}

bool StateRecall::State::isStart() const
{
    return counter == 0 && xIncrement == 0 && yIncrement == 0 && previousKeyValue == 0 &&
           toggles == 0 && leds == 0 && initModes == 0 && !hasLedPackets;
}

void StateRecall::setFlag(quint8 &flags, int modlineNum, bool on)
{
    // For modline 2 the mask is 1u << 2 = 4: on ORs it in, and off ANDs its complement.
    flags = quint8(on ? flags | (1u << modlineNum) : flags & ~(1u << modlineNum));
}

const StateRecall::State *StateRecall::find(const QString &presetName) const
{
    const auto it = m_states.constFind(presetName);
    return it != m_states.cend() ? &*it : nullptr;
}

void StateRecall::update(const std::function<void(State &)> &change)
{
    auto it = m_states.find(m_currentPresetName);
    // No entry yet: the change runs on a temporary, so storing a start value such as counter 0
    // adds nothing.
    if (it == m_states.end()) {
        State state;
        change(state);
        if (!state.isStart())
            m_states.insert(m_currentPresetName, std::move(state));
        return;
    }
    change(*it);
    // A counter stored as 5 and later as 0 drops the whole entry when every other field is at its
    // start too.
    if (it->isStart())
        m_states.erase(it);
}

bool StateRecall::toggleState(const QString &presetName, int modlineNum) const
{
    const State *state = find(presetName);
    // validModline comes first, so an out-of-range row warns even for a preset with nothing kept,
    // and flag never shifts by it.
    return validModline(modlineNum) && state && flag(state->toggles, modlineNum);
}

int StateRecall::counterState(const QString &presetName) const
{
    const State *state = find(presetName);
    return state ? state->counter : 0;
}

int StateRecall::yIncState(const QString &presetName) const
{
    const State *state = find(presetName);
    return state ? state->yIncrement : 0;
}

int StateRecall::xIncState(const QString &presetName) const
{
    const State *state = find(presetName);
    return state ? state->xIncrement : 0;
}

bool StateRecall::ledState(const QString &presetName, int modlineNum) const
{
    const State *state = find(presetName);
    return validModline(modlineNum) && state && flag(state->leds, modlineNum);
}

int StateRecall::prevKeyValueState(const QString &presetName) const
{
    const State *state = find(presetName);
    return state ? state->previousKeyValue : 0;
}

bool StateRecall::initModeState(const QString &presetName, int modlineNum) const
{
    const State *state = find(presetName);
    return validModline(modlineNum) && state && flag(state->initModes, modlineNum);
}

QList<MIDIPacket> StateRecall::ledPacketState(const QString &presetName) const
{
    const State *state = find(presetName);
    if (!state || !state->hasLedPackets)
        return m_ledOffPackets;
    QList<MIDIPacket> packets;
    const auto *bytes = reinterpret_cast<const quint8 *>(state->ledPackets.constData());
    const qsizetype size = state->ledPackets.size();
    // Walks the length-prefixed records: bytes 03 00 followed by three bytes give one packet of
    // length 3. The at + 2 test stops the walk when fewer than two bytes are left.
    for (qsizetype at = 0; at + 2 <= size;) {
        const int length = bytes[at] | (bytes[at + 1] << 8);
        at += 2;
        packets.append(MIDIPacket::fromBytes(bytes + at, length));
        at += length;
    }
    return packets;
}

bool StateRecall::hasLedPacketState(const QString &presetName) const
{
    const State *state = find(presetName);
    return state && state->hasLedPackets;
}

void StateRecall::slotInit(const QList<QString> &presetNames, int keyNumVal)
{
    // After the first call the key index and the LED-off list stay fixed, so stored lists keep
    // being compared against the same off packets.
    if (!m_initPending)
        return;
    m_keyNumVal = keyNumVal;
    m_initPending = false;
    m_ledOffPackets = ledOffPackets(m_keyNumVal);
    // A missing entry reads as the start state, so removing a name resets it.
    for (const QString &name : presetNames)
        m_states.remove(name);
}

void StateRecall::slotInitNewPreset(const QString &presetName)
{
    m_states.remove(presetName);
}

void StateRecall::slotStoreToggleStates(int modlineNum, bool state)
{
    if (validModline(modlineNum))
        update([&](State &s) { setFlag(s.toggles, modlineNum, state); });
}

void StateRecall::slotStoreCounterState(int val)
{
    update([&](State &s) { s.counter = val; });
}

void StateRecall::slotStoreIncDecState(int x, int y)
{
    update([&](State &s) {
        s.yIncrement = y;
        s.xIncrement = x;
    });
}

void StateRecall::slotStoreLedStates(int modlineNum, bool state)
{
    if (validModline(modlineNum))
        update([&](State &s) { setFlag(s.leds, modlineNum, state); });
}

void StateRecall::slotStoreLedLastPacketList(const QList<MIDIPacket> &pktlst)
{
    update([&](State &s) {
        // All of the key's LEDs off is what a preset starts with.
        s.hasLedPackets = pktlst != m_ledOffPackets;
        s.ledPackets.clear();
        if (!s.hasLedPackets)
            return;
        for (const MIDIPacket &packet : pktlst) {
            // Low byte, then high byte: the order in which ledPacketState reads them back.
            s.ledPackets.append(char(packet.length & 0xff));
            s.ledPackets.append(char(packet.length >> 8));
            s.ledPackets.append(reinterpret_cast<const char *>(packet.data.data()), packet.length);
        }
        s.ledPackets.squeeze();
    });
}

void StateRecall::slotStorePreviousKeyValueState(int val)
{
    update([&](State &s) { s.previousKeyValue = val; });
}

void StateRecall::slotStoreInitModeState(int modlineNum, bool called)
{
    if (validModline(modlineNum))
        update([&](State &s) { setFlag(s.initModes, modlineNum, called); });
}

void StateRecall::slotRecallState(const QString &name)
{
    Q_UNUSED(name);
}
