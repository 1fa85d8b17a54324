#pragma once

#include "core/EngineServices.h"
#include "core/SystemNames.h"
#include "hosted/ModlineRowDispatch.h"
#include "hosted/ModlineSources.h"
#include "hosted/PulseEnds.h"
#include "hosted/Trigger.h"

#include <QObject>
#include <QString>
#include <array>

class EngineTimer;

// Turns the nav pad's four sensors into what the nav pad does: east and west
// step the setlist, north and south step a program counter, and in modline
// mode the nav modlines get their sources. Lives and works on the engine thread.
class NavDataCooker : public QObject
{
    Q_OBJECT
public:
    static constexpr int kSensorBaseCc = 80;
    enum Direction { West, East, North, South, DirectionCount };

    explicit NavDataCooker(const EngineServices &services, QObject *parent = nullptr);
    ~NavDataCooker() override;

    // "modline" or "program", written by the nav pad whenever its mode is
    // applied.
    // Leaving modline mode stops the Y increment clock, which only modline
    // mode serves.
    QString modlineMode() const { return m_modlineMode; }
    void setModlineMode(const QString &mode);

    int incrementValue() const { return m_incrementValue; }
    void setIncrementValue(int value) { m_incrementValue = value; }
    bool isIncrementClockRunning() const;
    int navCounter() const { return m_navCounter; }
    int sensorValue(Direction direction) const { return m_sensorValues[direction]; }
    bool isDown(Direction direction) const { return m_navDown[direction]; }

    int navNFootOn() const { return m_navDown[North] ? 1 : 0; }
    int navSFootOn() const { return m_navDown[South] ? 1 : 0; }
    int navEFootOn() const { return m_navDown[East] ? 1 : 0; }
    int navWFootOn() const { return m_navDown[West] ? 1 : 0; }
    int navNFootOff() const { return m_navDown[North] ? 0 : 1; }
    int navSFootOff() const { return m_navDown[South] ? 0 : 1; }

    // The pad's rows, attached once by the nav engine: each value goes to
    // its row's chain alone, and only while the row listens to its source,
    // then out through signalTransformSource.
    void attachRow(int row, ModlineChain *chain) { m_rows.attach(row, chain); }

    Trigger &northTrigger() { return m_northTrigger; }
    Trigger &southTrigger() { return m_southTrigger; }

    // Takes every direction as let go (sensor values 0), as when the device
    // that reported them is gone: presses end, the increment clock stops.
    void releaseAll();
    // Serves every row fed by a direction that is down what it reads once
    // that direction is let go, the presses kept as they are: as the pad
    // leaves modline mode its rows hear the releases that would reach them
    // no more, while a foot still on the pad presses nothing afresh (no
    // counter or setlist step) in program change mode.
    void releaseToRows();
    // Every trigger pulse still up falls to 0 now, reaching the rows at once
    // instead of after its delay, as they are about to stop.
    void endPulsesNow() { m_pulseEnds.endAllNow(); }

public slots:
    void slotUpdateVals(int cc, int val);
    void slotSetSource(const QString &source, int modlineInstance);
    void slotSetCounterParams(int min, int max, bool wrap);
    void slotReceiveMidiInput(int val, const QString &instance);

    void slotSetGlobalGain(float val);
    void slotSetOnThreshN(int threshold);
    void slotSetOffThreshN(int threshold);
    void slotSetOnThreshS(int threshold);
    void slotSetOffThreshS(int threshold);
    void slotSetOnThreshE(int threshold);
    void slotSetOffThreshE(int threshold);
    void slotSetOnThreshW(int threshold);
    void slotSetOffThreshW(int threshold);
    void slotSetYAccel(int accel);
    // The settings' nav Y acceleration (0 to 127, faster as it grows), taken
    // as the keys take theirs, so the one setting means the same on every
    // page; slotSetYAccel takes the clock's interval itself.
    void slotSetYIncSpeed(int accel);

    void slotTickYIncrementClock();

    void slotTriggerReturnN();
    void slotFastTriggerReturnN();
    void slotLongTriggerReturnN();
    void slotDblTriggerReturnN();
    void slotTriggerReturnS();
    void slotFastTriggerReturnS();
    void slotLongTriggerReturnS();
    void slotDblTriggerReturnS();
    void slotTriggerOffN();
    void slotFastTriggerOffN();
    void slotLongTriggerOffN();
    void slotDblTriggerOffN();
    void slotTriggerOffS();
    void slotFastTriggerOffS();
    void slotLongTriggerOffS();
    void slotDblTriggerOffS();

protected:
    void connectNotify(const QMetaMethod &signal) override;

signals:
    // Every value served to a row, once the row's attached chain has had it.
    void signalTransformSource(int data, int modlineNum, const QString &source);
    void signalThisKeyPressed(int keyPressed);
    void signalPresetChange(bool next);
    void signalNavY(int yCount);
    void signalNavDecade(int yDecade);
    void signalDisplayProgramChangeDecade(int counter);

private:
    // Whether anything was ever connected to signalTransformSource: a
    // dispatch costs even with nobody to hear it, once per served value.
    bool m_servedHeard = false;

    enum TriggerKind { PlainKind, FastKind, DblKind, LongKind, TriggerKindCount };

    void detectPresses();
    void sourceStep();
    int readCounter();
    void incrementControl();
    void triggerStep(Direction direction, TriggerKind kind);
    void serve(int value, int row, ModlineSource source);
    void emitToAll(int value, ModlineSource source);
    void triggerReturn(Direction direction, TriggerKind kind);
    void triggerOff(Direction direction, TriggerKind kind);

    TimerService *m_time;
    std::array<int, DirectionCount> m_sensorValues{0, 0, 0, 0};
    int m_pedalValue = 0;
    float m_globalGain = 1.0f;
    std::array<float, DirectionCount> m_navGains{1.0f, 1.0f, 1.1f, 1.1f};
    std::array<int, DirectionCount> m_onThreshold{10, 10, 10, 10};
    std::array<int, DirectionCount> m_offThreshold{5, 5, 5, 5};
    std::array<bool, DirectionCount> m_navDown{};
    bool m_presetChangeArmed = true;
    bool m_counterStepArmed = false;
    int m_navCounter = 0;
    int m_counterMin = 0;
    int m_counterMax = 0;
    bool m_counterWrap = false;
    QString m_modlineMode;
    // The mode is "modline", as the texts compare when the mode is set.
    bool m_inModlineMode = false;
    ModlineRowDispatch m_rows;
    ModlineSources m_sources;
    int m_incrementValue = 0;
    bool m_incrementRising = false;
    int m_lastIncrementSent = -1;
    // Nothing sets it; the keys' default keeps the two alike.
    int m_yDeadZone = 16;
    int m_yAcceleration = 10;
    EngineTimer *m_yIncrementClock = nullptr;
    // Per direction (north, south) and kind.
    std::array<std::array<bool, TriggerKindCount>, 2> m_triggerArmed{};
    PulseEnds m_pulseEnds;
    Trigger m_northTrigger;
    Trigger m_southTrigger;
};
