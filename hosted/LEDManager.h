#pragma once

#include "core/SystemNames.h"
#include "midi/MidiTypes.h"

#include <QObject>
#include <QString>

#include <array>

// Drives one key's green and red LED from the outputs of the key's six
// modlines: whenever a modline's output changes between zero and non-zero,
// each colour gets the state the modline's LED mode for it asks for.
class LEDManager : public QObject
{
    Q_OBJECT
public:
    static constexpr int kGreen = 0;
    static constexpr int kRed = 1;

    explicit LEDManager(QObject *parent = nullptr);

    int ledKeyIndex() const { return m_ledKeyIndex; }
    void setLedKeyIndex(int keyIndex) { m_ledKeyIndex = keyIndex; }

    QString greenMode(int modlineNum) const;
    QString redMode(int modlineNum) const;

    // Whether the modline's last output was non-zero; the key saves and
    // restores these per preset.
    bool modlineLedState(int modlineNum) const;
    void setModlineLedState(int modlineNum, bool state);

    // The LED update sent last.
    const QList<MIDIPacket> &currentLedPackets() const { return m_currentLedPackets; }
    // The last update of each colour, so that the list restores both LEDs
    // when a preset is recalled, whichever colour changed last.
    const QList<MIDIPacket> &lastLedPackets() const { return m_lastLedPackets; }

    // The three packets of one LED update: key index, colour, state.
    static QList<MIDIPacket> ledUpdate(int keyIndex, int colour, int state);
    // The colour byte of the LED update starting at packets[i], or -1 when
    // the three packets there are not one.
    static int ledUpdateColourAt(const QList<MIDIPacket> &packets, qsizetype i);

public slots:
    void slotSetLedModes(int modlineNum, const QString &gm, const QString &rm);
    void slotReceiveModlineOutput(int modlineNum, int val);
    // Shows the LEDs a recalled preset was left with, and keeps that list.
    void slotStateRecallLedLastPacket(const QList<MIDIPacket> &pktlst);

signals:
    void signalSendLEDControl(const QString &port, const QList<MIDIPacket> &pktlst);

private:
    bool validModline(int modlineNum) const;
    void processLED(int modlineNum, int colour, const QString &mode);
    void rememberUpdate(int colour);

    int m_ledKeyIndex = 0;
    std::array<QString, trevasko::kModlineCount> m_greenModes;
    std::array<QString, trevasko::kModlineCount> m_redModes;
    std::array<bool, trevasko::kModlineCount> m_modlineLedState{};
    QList<MIDIPacket> m_currentLedPackets;
    QList<MIDIPacket> m_lastLedPackets;
};
