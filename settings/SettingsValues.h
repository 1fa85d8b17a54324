#pragma once

#include "core/SystemNames.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <array>

// The values every setting is sent with, read from the settings document by
// the rules the settings window shows it with: a number is bounded by its
// field's range before it is rounded, and a missing, mistyped or non-finite
// entry reads as 0 (or false) raised to the range; the key safety is the
// last of its three switches that holds true, and stays as it was when none
// does. A recall reads every entry; an edit changes its own. Entries of the
// wrong type are reported by the window, which shows them; these are read
// silently. Qt Core only.
class SettingsValues
{
public:
    // A key's fields, in the order of their names in the document.
    enum KeyField { XDead, YDead, XAccel, YAccel, OnThresh, OffThresh, KeyFieldCount };
    // The nav pad's directions, in the order their thresholds are sent.
    enum Direction { North, South, East, West, DirectionCount };
    // The values sent as the key safety mode.
    enum KeySafety { SingleKey = 0, AdjacentKeys = 1, MultipleKeys = 2 };

    // Every key and nav field runs from 0 to this.
    static constexpr int kFieldMax = 127;
    // The gain is held in hundredths, 0 to 5.
    static constexpr int kGainMaxHundredths = 500;

    static QString keyFieldName(int key, KeyField field);
    static QString navOnThresholdName(Direction direction);
    static QString navOffThresholdName(Direction direction);

    // Reads every setting from the document's "Global" member.
    void recall(const QVariantMap &global);
    // Takes one edited entry; any other name changes nothing.
    void store(const QString &name, const QVariant &value);

    int keyField(int key, KeyField field) const { return m_keys[size_t(key)][size_t(field)]; }
    int navOnThreshold(Direction direction) const { return m_navOn[size_t(direction)]; }
    int navOffThreshold(Direction direction) const { return m_navOff[size_t(direction)]; }
    int navYAccel() const { return m_navYAccel; }
    float globalGain() const { return float(m_gainHundredths * 0.01); }
    KeySafety keySafety() const { return m_keySafety; }
    bool sceneChanging() const { return m_sceneChanging; }
    bool backlight() const { return m_backlight; }
    // 1: the average of the key's sensors, 0: the highest.
    int sensorResponse() const { return m_sensorResponse ? 1 : 0; }

private:
    std::array<std::array<int, KeyFieldCount>, trevasko::kKeyCount> m_keys{};
    std::array<int, DirectionCount> m_navOn{};
    std::array<int, DirectionCount> m_navOff{};
    int m_navYAccel = 0;
    int m_gainHundredths = 250;
    KeySafety m_keySafety = MultipleKeys;
    bool m_sceneChanging = true;
    bool m_backlight = true;
    bool m_sensorResponse = true;
};
