#pragma once

#include "core/EngineServices.h"
#include "core/SystemNames.h"
#include "core/TimerService.h"
#include "midi/MidiTypes.h"

#include <QObject>
#include <QString>

// Decides what the device's four-character display shows for one key (or
// the nav pad): the preset's display name, the key's name, or the value of a
// display-linked modline behind the key's prefix, as the key's display mode
// says.
class AlphaNumManager : public QObject
{
    Q_OBJECT
public:
    static constexpr int kDisplayChars = trevasko::kDisplayChars;

    explicit AlphaNumManager(const EngineServices &services, QObject *parent = nullptr);

    int displayKeyIndex() const { return m_displayKeyIndex; }
    void setDisplayKeyIndex(int keyIndex) { m_displayKeyIndex = keyIndex; }
    QString displayMode() const { return m_displayMode; }
    void setDisplayMode(const QString &mode) { m_displayMode = mode; }
    QString keyName() const { return m_keyName; }
    void setKeyName(const QString &name) { m_keyName = name; }
    QString displayPrefix() const { return m_displayPrefix; }
    void setDisplayPrefix(const QString &prefix) { m_displayPrefix = prefix; }
    QString presetDisplayName() const { return m_presetDisplayName; }
    void setPresetDisplayName(const QString &name) { m_presetDisplayName = name; }
    // Set by the nav pad; nothing here reads it.
    QString displayFill() const { return m_displayFill; }
    void setDisplayFill(const QString &fill) { m_displayFill = fill; }
    bool paramDisplayOpen() const { return m_paramDisplayOpen; }
    void setParamDisplayOpen(bool open) { m_paramDisplayOpen = open; }

    const QList<MIDIPacket> &displayPackets() const { return m_displayPackets; }

    // The display update for a text: four packets, controllers 50 to 53.
    // Only printable ASCII reaches the device (anything else shows as '?'),
    // at most four characters, padded with spaces.
    static QList<MIDIPacket> displayUpdate(const QString &text);

public slots:
    void slotFormatAndOutputString(const QString &displayString);
    // A key was pressed.
    void slotDisplayKeyName(int keyNum);
    // A key was released.
    void slotKeyOff(int keyNum);
    // A value of a display-linked modline; every such modline of the key
    // feeds the same display.
    void slotDisplayParam(int modlineNum, int val);
    void slotPresetChangeDisplayPresetName();
    void slotReturnToKeyName();
    void slotOpenParamDisplay();

signals:
    void signalSendDisplayVals(const QString &port, const QList<MIDIPacket> &packet);

private:
    TimerService &m_timers;
    int m_displayKeyIndex = 0;
    QString m_displayMode;
    QString m_keyName;
    QString m_displayPrefix;
    QString m_presetDisplayName;
    QString m_displayFill;
    bool m_paramDisplayOpen = false;
    QList<MIDIPacket> m_displayPackets;
};
