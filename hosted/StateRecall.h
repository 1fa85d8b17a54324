#pragma once

#include "core/SystemNames.h"
#include "midi/MidiTypes.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

// The runtime state of one key (or the nav pad) kept per preset name for
// as long as the program runs, so that a recalled preset continues where it
// was left: counter, increments, the rows' toggle and init-done flags and
// the key's LEDs. It only keeps values; the owner saves into it and reads
// back from it at every recall. It holds only presets whose state differs
// from the starting state (0, false and all of the key's LEDs off), each in a
// few bytes, so a library recalled through once costs next to nothing.
class StateRecall : public QObject
{
    Q_OBJECT
public:
    explicit StateRecall(QObject *parent = nullptr);

    int keyNumVal() const { return m_keyNumVal; }
    bool initPending() const { return m_initPending; }

    QString currentPresetName() const { return m_currentPresetName; }
    void setCurrentPresetName(const QString &name) { m_currentPresetName = name; }

    // Stored values; 0 or false for a name nothing was stored under.
    bool toggleState(const QString &presetName, int modlineNum) const;
    int counterState(const QString &presetName) const;
    int yIncState(const QString &presetName) const;
    int xIncState(const QString &presetName) const;
    bool ledState(const QString &presetName, int modlineNum) const;
    int prevKeyValueState(const QString &presetName) const;
    bool initModeState(const QString &presetName, int modlineNum) const;
    // The LED list kept for a preset. A name never stored gets all of the
    // key's LEDs off rather than nothing, so its recall does not leave the
    // LEDs of the preset before it lit.
    QList<MIDIPacket> ledPacketState(const QString &presetName) const;
    // Whether a LED list other than all of the key's LEDs off is kept for
    // the preset.
    bool hasLedPacketState(const QString &presetName) const;
    // How many presets have state kept.
    qsizetype keptPresets() const { return m_states.size(); }

    // Green off, then red off, for the key index given to slotInit.
    QList<MIDIPacket> getInitMIDIPacketList() const { return m_ledOffPackets; }

public slots:
    // Gives every name its starting state (keeps nothing for it); only the
    // first call counts.
    void slotInit(const QList<QString> &presetNames, int keyNumVal);
    void slotInitNewPreset(const QString &presetName);
    void slotStoreToggleStates(int modlineNum, bool state);
    void slotStoreCounterState(int val);
    void slotStoreIncDecState(int x, int y);
    void slotStoreLedStates(int modlineNum, bool state);
    void slotStoreLedLastPacketList(const QList<MIDIPacket> &pktlst);
    void slotStorePreviousKeyValueState(int val);
    void slotStoreInitModeState(int modlineNum, bool called);
    // Restoring is the owner's, by reading the lookups above.
    void slotRecallState(const QString &name);

signals:
    // Declared for the owners' connections; the store itself never emits.
    void signalStateRecallToggles(int modlineNum, bool state);
    void signalStateRecallCounter(int);
    void signalStateRecallYIncDec(int);
    void signalStateRecallXIncDec(int);
    void signalStateRecallLedStates(int modlineNum, bool state);
    void signalStateRecallLedLastPacketList(const QList<MIDIPacket> &pktlst);

private:
    // One preset's state; a row's flag is bit m of its set.
    struct State
    {
        int counter = 0;
        int xIncrement = 0;
        int yIncrement = 0;
        int previousKeyValue = 0;
        quint8 toggles = 0;
        quint8 leds = 0;
        quint8 initModes = 0;
        bool hasLedPackets = false;
        // Each packet as its length (two bytes, low first), then its bytes;
        // a packet's time stamp is always 0.
        QByteArray ledPackets;

        bool isStart() const;
    };

    static bool validModline(int modlineNum);
    static QList<MIDIPacket> ledOffPackets(int keyIndex);
    static bool flag(quint8 flags, int modlineNum) { return (flags >> modlineNum) & 1; }
    static void setFlag(quint8 &flags, int modlineNum, bool on);
    const State *find(const QString &presetName) const;
    // Changes the current preset's state, and lets it go once it is the
    // starting state again.
    void update(const std::function<void(State &)> &change);

    int m_keyNumVal = 0;
    bool m_initPending = true;
    QString m_currentPresetName;
    QHash<QString, State> m_states;
    QList<MIDIPacket> m_ledOffPackets;
};
