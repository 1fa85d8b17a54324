#include "hosted/StateRecall.h"

#include "hosted/HostedLog.h"
#include "hosted/LEDManager.h"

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

bool StateRecall::toggleState(const QString &presetName, int modlineNum) const
{
    return validModline(modlineNum) && m_toggleStates[modlineNum].value(presetName, false);
}

int StateRecall::counterState(const QString &presetName) const
{
    return m_counterStates.value(presetName, 0);
}

int StateRecall::yIncState(const QString &presetName) const
{
    return m_yIncStates.value(presetName, 0);
}

int StateRecall::xIncState(const QString &presetName) const
{
    return m_xIncStates.value(presetName, 0);
}

bool StateRecall::ledState(const QString &presetName, int modlineNum) const
{
    return validModline(modlineNum) && m_ledStates[modlineNum].value(presetName, false);
}

int StateRecall::prevKeyValueState(const QString &presetName) const
{
    return m_prevKeyValueStates.value(presetName, 0);
}

bool StateRecall::initModeState(const QString &presetName, int modlineNum) const
{
    return validModline(modlineNum) && m_initModeStates[modlineNum].value(presetName, false);
}

QList<MIDIPacket> StateRecall::ledPacketState(const QString &presetName) const
{
    const auto it = m_ledPacketStates.constFind(presetName);
    return it != m_ledPacketStates.cend() ? *it : m_ledOffPackets;
}

bool StateRecall::hasLedPacketState(const QString &presetName) const
{
    return m_ledPacketStates.contains(presetName);
}

void StateRecall::initName(const QString &presetName)
{
    m_counterStates.insert(presetName, 0);
    m_yIncStates.insert(presetName, 0);
    m_xIncStates.insert(presetName, 0);
    for (int m = 0; m < trevasko::kModlineCount; ++m) {
        m_toggleStates[m].insert(presetName, false);
        m_ledStates[m].insert(presetName, false);
    }
    m_ledPacketStates.insert(presetName, m_ledOffPackets);
}

void StateRecall::slotInit(const QList<QString> &presetNames, int keyNumVal)
{
    if (!m_initPending)
        return;
    m_keyNumVal = keyNumVal;
    m_initPending = false;
    m_ledOffPackets = ledOffPackets(m_keyNumVal);
    for (const QString &name : presetNames)
        initName(name);
}

void StateRecall::slotInitNewPreset(const QString &presetName)
{
    initName(presetName);
}

void StateRecall::slotStoreToggleStates(int modlineNum, bool state)
{
    if (validModline(modlineNum))
        m_toggleStates[modlineNum].insert(m_currentPresetName, state);
}

void StateRecall::slotStoreCounterState(int val)
{
    m_counterStates.insert(m_currentPresetName, val);
}

void StateRecall::slotStoreIncDecState(int x, int y)
{
    m_yIncStates.insert(m_currentPresetName, y);
    m_xIncStates.insert(m_currentPresetName, x);
}

void StateRecall::slotStoreLedStates(int modlineNum, bool state)
{
    if (validModline(modlineNum))
        m_ledStates[modlineNum].insert(m_currentPresetName, state);
}

void StateRecall::slotStoreLedLastPacketList(const QList<MIDIPacket> &pktlst)
{
    m_ledPacketStates.insert(m_currentPresetName, pktlst);
}

void StateRecall::slotStorePreviousKeyValueState(int val)
{
    m_prevKeyValueStates.insert(m_currentPresetName, val);
}

void StateRecall::slotStoreInitModeState(int modlineNum, bool called)
{
    if (validModline(modlineNum))
        m_initModeStates[modlineNum].insert(m_currentPresetName, called);
}

void StateRecall::slotRecallState(const QString &name)
{
    Q_UNUSED(name);
}
