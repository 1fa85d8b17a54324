#pragma once

#include "core/EngineServices.h"
#include "core/SystemNames.h"
#include "hosted/Latcher.h"
#include "hosted/LockoutList.h"
#include "hosted/ModlineRowDispatch.h"
#include "hosted/ModlineSources.h"
#include "hosted/PulseEnds.h"
#include "hosted/Trigger.h"

#include <QList>
#include <QObject>
#include <QString>
#include <array>

class EngineTimer;
class LockoutRelay;
class Pedal;

// Turns the raw values of one foot key's four corner sensors into the values
// of the key's sources, and serves the sources that come from elsewhere
// (other keys' presses, the nav counter, its own modlines' outputs, the
// external MIDI inputs, the pedal) to the key's six modlines. Lives and works
// on the engine thread.
class DataCooker : public QObject, public LockoutList
{
    Q_OBJECT
public:
    // Modline outputs may feed each other in a loop; deliveries nested
    // deeper than this are dropped.
    static constexpr int kMaxModlineOutputDepth = 8;

    enum class Axis { X, Y };

    DataCooker(int keyIndex, const EngineServices &services, QObject *parent = nullptr);
    ~DataCooker() override;

    static int sensorBaseCcFor(int keyIndex);
    static const QList<int> &adjacentKeysOf(int keyIndex);

    int keyIndex() const override { return m_keyIndex; }
    int keyLabel() const { return (m_keyIndex + 1) % 10; }
    int sensorBaseCc() const { return m_sensorBaseCc; }
    bool isKeyDown() const override { return m_keyDown; }
    bool isKeyAdmitted() const { return m_keyAdmitted; }
    QString sourceOf(int modline) const;

    // The cooked values, from the current sensor values and settings.
    int pressureRaw() const;
    int pressureLive() const;
    int xLive() const;
    int yLive() const;
    int top() const;
    int bottom() const;
    int footOn() const { return m_keyDown ? 127 : 0; }
    int footOff() const { return m_keyDown ? 0 : 127; }

    int incrementValue(Axis axis) const { return axisState(axis).value; }
    int incrementInterval(Axis axis) const { return axisState(axis).interval; }
    bool isIncrementClockRunning(Axis axis) const;
    int xIncrementValue() const { return incrementValue(Axis::X); }
    int yIncrementValue() const { return incrementValue(Axis::Y); }
    int lastKeyValue() const { return m_lastKeyValue; }
    int prevKeyValue() const { return m_prevKeyValue; }
    int pedalValue() const { return m_pedalValue; }

    // Lockout state. Only the relay and a change of key safety mode (which
    // every cooker hears, and which leaves the keys that are down) change
    // the list, so that all ten cookers hold the same one.
    int keySafetyMode() const { return m_keySafetyMode; }
    const QList<int> &lockoutList() const { return m_lockoutList; }
    void lockoutRegister(int keyNumber) override;
    bool lockoutRemove(int keyNumber) override;
    void clearLockoutList() override { m_lockoutList.clear(); }
    // Joins the relay that keeps every key's lockout list equal, in key
    // index order: the relay applies this key's presses and releases to
    // every list, this one's included, and this key's list hears every
    // other key's.
    void joinLockoutRelay(LockoutRelay *relay);

    // The key's rows, attached once by the key's engine: each value goes
    // to its row's chain alone, and only while the row listens to its
    // source, then out through signalTransformSource.
    void attachRow(int row, ModlineChain *chain) { m_rows.attach(row, chain); }

    Pedal *pedalTracker() const { return m_pedalTracker; }
    Trigger &keyTrigger() { return m_keyTrigger; }

    // Takes the key as let go (every sensor at 0), as when the device that
    // reported it is gone: a held key releases whatever its thresholds and
    // the lockout say, and its sources give their release values. The
    // lockout lists are the relay's to clear.
    void releaseAll();
    // Every trigger pulse still up ends now: its end (a pulse's fall to 0, a
    // trigger latch's return to the pressure) reaches the rows at once
    // instead of after its delay, as they are about to stop.
    void endPulsesNow() { m_pulseEnds.endAllNow(); }

public slots:
    void slotUpdateVals(int cc, int val);
    void slotSetSource(const QString &source, int modlineInstance);
    void slotReceiveKeyPressed(int keyPressed);
    void slotReceiveNavY(int count);
    void slotReceiveNavDecade(int decade);
    void slotReceiveModlineOutput(int modlineNum, int val);
    void slotReceiveMidiInput(int val, const QString &instance);

    void slotSetOnThresh(int key, int threshold);
    void slotSetOffThresh(int key, int threshold);
    void slotSetYDeadZone(int key, int deadZone);
    void slotSetXDeadZone(int key, int deadZone);
    void slotSetYAccel(int key, int accel);
    void slotSetXAccel(int key, int accel);
    void slotSetGlobalGain(float val);
    void slotSetSensorResponse(int response);
    void slotSetKeySafetyMode(int mode);

    void slotTickXIncrementClock();
    void slotTickYIncrementClock();
    void slotXIncSet(int value);
    void slotYIncSet(int value);
    void slotStateRecallXIncDec(int value);
    void slotStateRecallYIncDec(int value);

    void slotPressureLatchReturn(int val, int modlineNum);
    void slotXLatchReturn(int val, int modlineNum);
    void slotYLatchReturn(int val, int modlineNum);

    void slotFastTriggerReturn();
    void slotDblTriggerReturn();
    void slotLongTriggerReturn();
    void slotOffTriggerReturn();
    void slotFastTriggerLatchReturn();
    void slotDblTriggerLatchReturn();
    void slotLongTriggerLatchReturn();
    void slotFastTriggerOff();
    void slotDblTriggerOff();
    void slotLongTriggerOff();
    void slotOffTriggerOff();
    void slotFastTriggerLatchOff();
    void slotDblTriggerLatchOff();
    void slotLongTriggerLatchOff();

protected:
    void connectNotify(const QMetaMethod &signal) override;

signals:
    // Every value served to a row, once the row's attached chain has had it.
    void signalTransformSource(int data, int modlineNum, const QString &source);
    void signalThisKeyPressed(int keyPressed);
    void signalThisKeyOff(int keyOff);

private:
    // Whether anything was ever connected to signalTransformSource: a
    // dispatch costs even with nobody to hear it, once per served value.
    bool m_servedHeard = false;

    enum ArmedKind {
        ArmedFast,
        ArmedDbl,
        ArmedLong,
        ArmedOff,
        ArmedFastLatch,
        ArmedDblLatch,
        ArmedLongLatch,
        ArmedCount
    };

    struct AxisState
    {
        int deadZone = 16;
        int interval = 10;
        int value = 0;
        int lastSent = -1;
        bool rising = false;
        EngineTimer *clock = nullptr;
    };

    int gained(int val) const;
    int positionLive(int high0, int high1, int low0, int low1) const;
    AxisState &axisState(Axis axis) { return axis == Axis::X ? m_x : m_y; }
    const AxisState &axisState(Axis axis) const { return axis == Axis::X ? m_x : m_y; }

    void cookLockout();
    bool lockoutAdmits() const;
    void cookRaw();
    void cookSources();
    void serve(int value, int row, ModlineSource source);
    void emitToAll(int value, ModlineSource source);
    void incrementStep(Axis axis);
    void tickIncrement(Axis axis, ModlineSource source);
    void latchStep(Latcher &latch, int value, int modline);
    void triggerStep(ArmedKind kind);
    void pulseReturn(ModlineSource source, void (DataCooker::*off)());
    void latchPulseReturn(ModlineSource source, void (DataCooker::*off)());

    const int m_keyIndex;
    const int m_sensorBaseCc;
    TimerService *m_time;
    std::array<int, 4> m_sensorValues{0, 0, 0, 0};
    int m_onThreshold = 10;
    int m_offThreshold = 5;
    AxisState m_x;
    AxisState m_y;
    float m_globalGain = 1.0f;
    int m_sensorResponse = 0;

    int m_keySafetyMode = 2;
    bool m_keyAdmitted = true;
    QList<int> m_lockoutList;
    LockoutRelay *m_relay = nullptr;

    bool m_keyDown = false;
    ModlineRowDispatch m_rows;
    ModlineSources m_sources;
    // Per row output ("Modline n Output"), the rows that listen to it, one
    // bit per row: worked out when a source is set, not per value.
    std::array<quint8, trevasko::kModlineCount> m_outputListeners{};
    // Whether a row listens to a source the sensor values make.
    bool m_anyChainSource = false;

    Pedal *m_pedalTracker;
    int m_pedalValue = 0;
    int m_lastKeyValue = -1;
    int m_prevKeyValue = -1;
    int m_navDecade = 0;
    int m_outputDepth = 0;
    bool m_outputLoopWarned = false;

    std::array<bool, ArmedCount> m_triggerArmed{};
    PulseEnds m_pulseEnds;
    // Members with worker threads last: destroyed first, so their threads
    // are joined while everything they report to still exists.
    Latcher m_pressureLatcher;
    Latcher m_xLatcher;
    Latcher m_yLatcher;
    Trigger m_keyTrigger;
};
