/*
 * Turns a key's modline outputs into LED control packets for the device's first port. Each modline
 * has a green and a red mode string and a flag telling whether its last output was non-zero. Only
 * a flip of that flag causes work: each colour whose mode is not None then gets a three-packet
 * update of key, colour and state. The last update of each colour is kept in a list that the state
 * store can hand back on recall, and that list is replayed to the device.
 */
#include "hosted/LEDManager.h"

#include "core/SystemNames.h"
#include "hosted/HostedLog.h"

namespace {

const QString kDevicePort = trevasko::kDevicePort1Name;

// Controller numbers of the three control-change packets in one update, in the order key, colour,
// state; ledUpdateColourAt recognises an update by them.
constexpr quint8 kKeyController = 40;
constexpr quint8 kColourController = 41;
constexpr quint8 kStateController = 42;

// Values sent as the data byte of the state packet.
enum LedState { Off = 0, On = 1, Flash = 2, FastFlash = 3, Blink = 4 };

// Modes ending in True light the LED while the output is non-zero, and modes ending in False light
// it while the output is zero. Any other mode, or a mode of the other polarity, gives Off. For
// example, "Flash False" gives Flash (2) for output 0 and Off for output 5.
int stateFor(bool outputNonZero, const QString &mode)
{
    if (outputNonZero) {
        if (mode == QLatin1String("True"))
            return On;
        if (mode == QLatin1String("Flash True"))
            return Flash;
        if (mode == QLatin1String("Flash Fast True"))
            return FastFlash;
        if (mode == QLatin1String("Blink True"))
            return Blink;
        return Off;
    }
    if (mode == QLatin1String("False"))
        return On;
    if (mode == QLatin1String("Flash False"))
        return Flash;
    if (mode == QLatin1String("Flash Fast False"))
        return FastFlash;
    if (mode == QLatin1String("Blink False"))
        return Blink;
    return Off;
}

} // namespace

LEDManager::LEDManager(QObject *parent)
    : QObject(parent)
{
    // Starting with None makes processLED skip both colours until modes are set.
    m_greenModes.fill(QStringLiteral("None"));
    m_redModes.fill(QStringLiteral("None"));
}

bool LEDManager::validModline(int modlineNum) const
{
    if (modlineNum >= 0 && modlineNum < trevasko::kModlineCount)
        return true;
    qCWarning(lcHosted).noquote()
        << QStringLiteral("WARNING: LED manager has no modline %1").arg(modlineNum);
    return false;
}

QString LEDManager::greenMode(int modlineNum) const
{
    return modlineNum >= 0 && modlineNum < trevasko::kModlineCount ? m_greenModes[modlineNum] : QString();
}

QString LEDManager::redMode(int modlineNum) const
{
    return modlineNum >= 0 && modlineNum < trevasko::kModlineCount ? m_redModes[modlineNum] : QString();
}

bool LEDManager::modlineLedState(int modlineNum) const
{
    return modlineNum >= 0 && modlineNum < trevasko::kModlineCount && m_modlineLedState[modlineNum];
}

void LEDManager::setModlineLedState(int modlineNum, bool state)
{
    if (validModline(modlineNum))
        m_modlineLedState[modlineNum] = state;
}

QList<MIDIPacket> LEDManager::ledUpdate(int keyIndex, int colour, int state)
{
    // Each data byte is clamped to 0..127, so a key index of 130 would go out as 127.
    auto byte = [](int value) { return quint8(qBound(0, value, 127)); };
    return {MIDIPacket::fromBytes({kControlChange, kKeyController, byte(keyIndex)}),
            MIDIPacket::fromBytes({kControlChange, kColourController, byte(colour)}),
            MIDIPacket::fromBytes({kControlChange, kStateController, byte(state)})};
}

int LEDManager::ledUpdateColourAt(const QList<MIDIPacket> &packets, qsizetype i)
{
    // Three packets must remain from i onward; with 5 packets, an i of 3 gives -1.
    if (i + 2 >= packets.size())
        return -1;
    const MIDIPacket &key = packets[i];
    const MIDIPacket &colour = packets[i + 1];
    const MIDIPacket &state = packets[i + 2];
    const bool isUpdate = key.length == 3 && key.data[0] == kControlChange &&
                          key.data[1] == kKeyController && colour.length == 3 &&
                          colour.data[0] == kControlChange && colour.data[1] == kColourController &&
                          state.length == 3 && state.data[0] == kControlChange &&
                          state.data[1] == kStateController;
    return isUpdate ? colour.data[2] : -1;
}

void LEDManager::slotSetLedModes(int modlineNum, const QString &gm, const QString &rm)
{
    if (!validModline(modlineNum))
        return;
    m_greenModes[modlineNum] = gm;
    m_redModes[modlineNum] = rm;
}

void LEDManager::slotReceiveModlineOutput(int modlineNum, int val)
{
    if (!validModline(modlineNum))
        return;
    const bool nonZero = val != 0;
    // Only a change between zero and non-zero counts, so outputs of 5 and then 9 send nothing.
    if (nonZero == m_modlineLedState[modlineNum])
        return;
    m_modlineLedState[modlineNum] = nonZero;
    processLED(modlineNum, kGreen, m_greenModes[modlineNum]);
    processLED(modlineNum, kRed, m_redModes[modlineNum]);
}

void LEDManager::processLED(int modlineNum, int colour, const QString &mode)
{
    // The test is contains, not equality, so any mode text that includes None sends nothing for
    // this colour.
    if (mode.contains(QLatin1String("None")))
        return;
    const int state = stateFor(m_modlineLedState[modlineNum], mode);
    m_currentLedPackets = ledUpdate(m_ledKeyIndex, colour, state);
    emit signalSendLEDControl(kDevicePort, m_currentLedPackets);
    // rememberUpdate reads m_currentLedPackets, so it has to run after the assignment above.
    rememberUpdate(colour);
}

void LEDManager::rememberUpdate(int colour)
{
    // Drop the earlier update of this colour; anything else in the list (the
    // other colour, or packets of a recalled list that are no update) stays.
    QList<MIDIPacket> kept;
    kept.reserve(m_lastLedPackets.size() + m_currentLedPackets.size());
    for (qsizetype i = 0; i < m_lastLedPackets.size();) {
        const int updateColour = ledUpdateColourAt(m_lastLedPackets, i);
        if (updateColour == colour) {
            // The whole three-packet update this colour replaces is dropped.
            i += 3;
        } else if (updateColour >= 0) {
            kept.append(m_lastLedPackets.mid(i, 3));
            i += 3;
        } else {
            // A packet that does not start an update is kept alone, and the scan moves on by one
            // packet.
            kept.append(m_lastLedPackets[i]);
            ++i;
        }
    }
    // The new update goes last, so afterwards the list holds only one update of this colour.
    kept.append(m_currentLedPackets);
    m_lastLedPackets = kept;
}

void LEDManager::slotStateRecallLedLastPacket(const QList<MIDIPacket> &pktlst)
{
    // The recalled list replaces the kept one outright and becomes the base that later updates
    // edit.
    m_lastLedPackets = pktlst;
    emit signalSendLEDControl(kDevicePort, pktlst);
}
