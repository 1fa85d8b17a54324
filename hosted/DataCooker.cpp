/*
 * Turns one key's four sensor controllers, and the pedal's, into modline source values and hands
 * each to the rows whose chosen source matches. A sensor value passes gain, the lockout shared
 * with other cookers through the relay, press detection with hysteresis, and then cookSources,
 * which serves each row's sensor source. Latchers, the trigger and the two increment clocks answer
 * through slots that offer their values to every row. Key presses, the nav pad, the rows' outputs
 * and MIDI input come in through their own slots. Setting slots for one key act only when the key
 * index matches this cooker's.
 */
#include "hosted/DataCooker.h"

#include "core/GuiThread.h"
#include "core/TimerService.h"
#include "hosted/HostedLog.h"
#include "hosted/IncrementInterval.h"
#include "hosted/LockoutRelay.h"
#include "hosted/Pedal.h"
#include "hosted/SaturatedInt.h"

#include <QMetaMethod>

namespace {

// The sources the sensor values make, served from cookSources: those from
// "Pressure Live" to "Long Trig Latch".
bool isSensorSource(ModlineSource source)
{
    // Relies on the enum's order: every source declared between these two counts as a sensor
    // source and makes cookSources run.
    return source >= ModlineSource::PressureLive && source <= ModlineSource::LongTrigLatch;
}

// How long a latched trigger's value stays at 0 before latchPulseReturn's scheduled call sends the
// live pressure again.
constexpr int kLatchOffDelayMs = 30;

// Keys 1 to 5 are the bottom row, keys 6 to 0 the top row; a top-row key's
// controllers lie 4 below those of the key under it.
constexpr std::array<int, trevasko::kKeyCount> kSensorBases{44, 52, 60, 68, 76, 40, 48, 56, 64, 72};

} // namespace

DataCooker::DataCooker(int keyIndex, const EngineServices &services, QObject *parent)
    : QObject(parent)
    , m_keyIndex(keyIndex)
    , m_sensorBaseCc(sensorBaseCcFor(keyIndex))
    , m_time(services.time)
    , m_pedalTracker(new Pedal(keyIndex, this))
    , m_pulseEnds(*services.time, this)
    , m_pressureLatcher(services, this)
    , m_xLatcher(services, this)
    , m_yLatcher(services, this)
    , m_keyTrigger(services, this)
{
    // Direct connections run each tick at once, in the thread that fires the timer; the tick slots
    // assert it is the engine thread.
    m_y.clock = m_time->createTimer(this);
    m_x.clock = m_time->createTimer(this);
    connect(m_y.clock, &EngineTimer::timeout, this, &DataCooker::slotTickYIncrementClock,
            Qt::DirectConnection);
    connect(m_x.clock, &EngineTimer::timeout, this, &DataCooker::slotTickXIncrementClock,
            Qt::DirectConnection);

    // Each latcher's return goes to every row through emitToAll, and serve keeps it only for a row
    // whose source is that latch.
    connect(&m_pressureLatcher, &Latcher::signalReturnValue, this,
            &DataCooker::slotPressureLatchReturn);
    connect(&m_xLatcher, &Latcher::signalReturnValue, this, &DataCooker::slotXLatchReturn);
    connect(&m_yLatcher, &Latcher::signalReturnValue, this, &DataCooker::slotYLatchReturn);

    connect(&m_keyTrigger, &Trigger::signalFastTriggerReturn, this,
            &DataCooker::slotFastTriggerReturn);
    connect(&m_keyTrigger, &Trigger::signalLongTriggerReturn, this,
            &DataCooker::slotLongTriggerReturn);
    connect(&m_keyTrigger, &Trigger::signalDblTriggerReturn, this,
            &DataCooker::slotDblTriggerReturn);
    connect(&m_keyTrigger, &Trigger::signalOffTriggerReturn, this,
            &DataCooker::slotOffTriggerReturn);
    connect(&m_keyTrigger, &Trigger::signalFastTriggerLatchReturn, this,
            &DataCooker::slotFastTriggerLatchReturn);
    connect(&m_keyTrigger, &Trigger::signalLongTriggerLatchReturn, this,
            &DataCooker::slotLongTriggerLatchReturn);
    connect(&m_keyTrigger, &Trigger::signalDblTriggerLatchReturn, this,
            &DataCooker::slotDblTriggerLatchReturn);
}

DataCooker::~DataCooker() = default;

// Key 0 gives 44 and key 5 gives 40, four below it; an index outside the keys gives -1.
int DataCooker::sensorBaseCcFor(int keyIndex)
{
    return keyIndex >= 0 && keyIndex < trevasko::kKeyCount ? kSensorBases[keyIndex] : -1;
}

// Indices 0 to 4 are the bottom row and 5 to 9 the top, so key 0's neighbours are 1 beside it, 5
// above and 6 on the diagonal. An index outside the keys gets an empty list, so it blocks nobody
// in lockoutAdmits.
const QList<int> &DataCooker::adjacentKeysOf(int keyIndex)
{
    // Neighbours on the 2 by 5 grid: side by side, above and below, diagonal.
    static const std::array<QList<int>, trevasko::kKeyCount> adjacent{{
        {1, 5, 6},
        {0, 2, 5, 6, 7},
        {1, 3, 6, 7, 8},
        {2, 4, 7, 8, 9},
        {3, 8, 9},
        {0, 1, 6},
        {0, 1, 2, 5, 7},
        {1, 2, 3, 6, 8},
        {2, 3, 4, 7, 9},
        {3, 4, 8},
    }};
    static const QList<int> none;
    return keyIndex >= 0 && keyIndex < trevasko::kKeyCount ? adjacent[keyIndex] : none;
}

QString DataCooker::sourceOf(int modline) const
{
    return m_sources.text(modline);
}

int DataCooker::gained(int val) const
{
    // Gain 1.5 turns 100 into 150; saturatedInt converts the product back to an int.
    return saturatedInt(float(val) * m_globalGain);
}

void DataCooker::slotUpdateVals(int cc, int val)
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    // Offsets 0 to 3 are the key's four sensors: for key 0, base 44, controller 46 is sensor 2.
    const int offset = cc - m_sensorBaseCc;
    if (offset >= 0 && offset < 4) {
        // The value is stored even when the lockout then refuses the key, so pressureRaw always
        // reads the latest sensors.
        m_sensorValues[offset] = gained(val);
        // The lockout is cooked before cookRaw, while m_keyDown still holds the previous state, so
        // the relay hears a press before the key counts as down. A refused key never reaches
        // cookRaw: it stays up and its rows are not served.
        cookLockout();
        m_keyAdmitted = lockoutAdmits();
        if (!m_keyAdmitted)
            return;
        cookRaw();
        cookSources();
        return;
    }
    if (cc != Pedal::kPedalCc)
        return;
    // The pedal is served whatever the key's state and the lockout.
    m_pedalValue = m_pedalTracker->slotWindowInput(gained(val));
    // The tracker's -1 means no pedal value to send.
    if (m_pedalValue == -1)
        return;
    m_sources.offer(ModlineSource::Pedal,
                    [this](int row) { serve(m_pedalValue, row, ModlineSource::Pedal); });
}

void DataCooker::releaseAll()
{
    const bool wasDown = m_keyDown;
    // Nothing to do when the key is up and every sensor already reads 0.
    if (!wasDown && m_sensorValues == std::array<int, 4>{})
        return;
    m_sensorValues.fill(0);
    m_keyAdmitted = true;
    if (wasDown) {
        m_keyDown = false;
        emit signalThisKeyOff(m_keyIndex);
    }
    // Rows with sensor sources then see the released key: live pressure 0, positions at 63.
    cookSources();
}

void DataCooker::slotSetSource(const QString &source, int modlineInstance)
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    // An index outside the rows is ignored.
    if (modlineInstance < 0 || modlineInstance >= trevasko::kModlineCount)
        return;
    m_sources.set(modlineInstance, source);
    // cookSources does nothing while no row uses a sensor source, so this flag is recomputed over
    // all rows on every change.
    m_anyChainSource = false;
    for (int row = 0; row < trevasko::kModlineCount; ++row)
        m_anyChainSource |= isSensorSource(m_sources[row]);
    // Rebuilds each output's listener mask: if rows 1 and 3 chose output 0, its mask is 0b1010.
    for (int output = 0; output < trevasko::kModlineCount; ++output) {
        quint8 rows = 0;
        m_sources.offer(ModlineIds::modlineOutput(output),
                        [&rows](int row) { rows |= quint8(1u << row); });
        m_outputListeners[output] = rows;
    }
}

// ---- cooked values

int DataCooker::pressureRaw() const
{
    const auto &s = m_sensorValues;
    // Response 0 takes the largest sensor, never below 0; any other takes the mean, truncated: 10,
    // 20, 30 and 41 give 101 / 4 = 25.
    if (m_sensorResponse == 0)
        return qMax(qMax(qMax(0, s[0]), qMax(s[1], s[2])), s[3]);
    return (s[0] + s[1] + s[2] + s[3]) / 4;
}

int DataCooker::pressureLive() const
{
    if (!m_keyDown)
        return 0;
    // Pressure above the on threshold is scaled onto 0 to 127: threshold 20 and raw 73 give 53 /
    // 107 × 127, about 62.9, before saturatedInt.
    const int span = 127 - m_onThreshold;
    const int above = pressureRaw() - m_onThreshold;
    // An on threshold of 127 or more leaves no span to scale over: a key
    // that got down that way is at full pressure.
    if (span <= 0)
        return above > 0 ? 127 : 0;
    const float q = float(above) / float(span);
    const double scaled = double(q) * 127.0;
    // A key still down between the off and on thresholds has a negative product, held to 0.
    return scaled <= 0 ? 0 : saturatedInt(scaled);
}

int DataCooker::positionLive(int high0, int high1, int low0, int low1) const
{
    // A key that is up reads the centre, 63.
    if (!m_keyDown)
        return 63;
    const int sum = high0 + high1 + low0 + low1;
    if (sum == 0)
        return 0;
    // High sensors pull toward 127, low ones toward 0: 50, 50 high and 0, 0 low give 12800 / 100 -
    // 1 = 127; all four at 50 give 12900 / 200 - 1 = 63; only low sensors give 0.
    return (128 * (high0 + high1) + (low0 + low1)) / sum - 1;
}

int DataCooker::xLive() const
{
    const auto &s = m_sensorValues;
    // For x, sensors 1 and 3 are the high side and 0 and 2 the low; for y, 0 and 1 high and 2 and
    // 3 low.
    return positionLive(s[1], s[3], s[0], s[2]);
}

int DataCooker::yLive() const
{
    const auto &s = m_sensorValues;
    return positionLive(s[0], s[1], s[2], s[3]);
}

int DataCooker::top() const
{
    // The band is the dead zone over 2.5: dead zone 25 gives 10, so top reads 127 above 73 and
    // bottom below 53.
    return m_keyDown && double(yLive()) > 63 + m_y.deadZone / 2.5 ? 127 : 0;
}

int DataCooker::bottom() const
{
    return m_keyDown && 63 - m_y.deadZone / 2.5 > double(yLive()) ? 127 : 0;
}

bool DataCooker::isIncrementClockRunning(Axis axis) const
{
    return axisState(axis).clock->isActive();
}

// ---- lockout

void DataCooker::lockoutRegister(int keyNumber)
{
    // A key is listed at most once.
    if (!m_lockoutList.contains(keyNumber))
        m_lockoutList.append(keyNumber);
}

bool DataCooker::lockoutRemove(int keyNumber)
{
    return m_lockoutList.removeOne(keyNumber);
}

bool DataCooker::lockoutAdmits() const
{
    // Mode 2 admits every key.
    if (m_keySafetyMode == 2)
        return true;
    // A held key may always let go; otherwise a key whose entry was cleared
    // (new safety mode, device re-plugged) could stay down for good.
    if (m_keyDown && pressureRaw() < m_offThreshold)
        return true;
    // An empty list, or this key's own entry, admits it.
    if (m_lockoutList.isEmpty() || m_lockoutList.contains(m_keyIndex))
        return true;
    // Any mode other than 1 blocks the key whenever another key is listed.
    if (m_keySafetyMode != 1)
        return false;
    // Mode 1 blocks only neighbours of listed keys: with key 1 listed, key 6 is refused and key 4
    // admitted.
    for (int listed : m_lockoutList) {
        if (adjacentKeysOf(listed).contains(m_keyIndex))
            return false;
    }
    return true;
}

void DataCooker::cookLockout()
{
    const int p = pressureRaw();
    if (p > m_onThreshold && !m_keyDown) {
        // A press is reported only when this key would be admitted, so a refused key does not list
        // itself; a release is reported whatever the mode.
        if (m_keySafetyMode != 2 && lockoutAdmits() && m_relay)
            m_relay->slotLockoutKeyPressedReleased(m_keyIndex, true);
    } else if (p < m_offThreshold && m_keyDown) {
        if (m_relay)
            m_relay->slotLockoutKeyPressedReleased(m_keyIndex, false);
    }
}

void DataCooker::joinLockoutRelay(LockoutRelay *relay)
{
    // The relay is dereferenced here, so it must not be null.
    m_relay = relay;
    relay->addKey(this);
}

// ---- press detection and the source chain

void DataCooker::cookRaw()
{
    const int p = pressureRaw();
    // Hysteresis: on above the on threshold, off below the off threshold. With on at 30 and off at
    // 10, a raw 20 keeps the key's current state.
    if (p > m_onThreshold && !m_keyDown) {
        m_keyDown = true;
        emit signalThisKeyPressed(m_keyIndex);
    } else if (p < m_offThreshold && m_keyDown) {
        m_keyDown = false;
        emit signalThisKeyOff(m_keyIndex);
    }
}

void DataCooker::cookSources()
{
    if (!m_anyChainSource)
        return;
    // Increments and triggers act per kind, not per row: a second row with the same trigger finds
    // it armed already and does nothing.
    for (int i = 0; i < trevasko::kModlineCount; ++i) {
        const ModlineSource source = m_sources[i];
        switch (source) {
        case ModlineSource::PressureLive:
            serve(pressureLive(), i, source);
            break;
        case ModlineSource::XLive:
            serve(xLive(), i, source);
            break;
        case ModlineSource::YLive:
            serve(yLive(), i, source);
            break;
        case ModlineSource::PressureLatch:
            latchStep(m_pressureLatcher, pressureLive(), i);
            break;
        case ModlineSource::XLatch:
            latchStep(m_xLatcher, xLive(), i);
            break;
        case ModlineSource::YLatch:
            latchStep(m_yLatcher, yLive(), i);
            break;
        case ModlineSource::FootOn:
            serve(footOn(), i, source);
            break;
        case ModlineSource::FootOff:
            serve(footOff(), i, source);
            break;
        case ModlineSource::XIncrement:
            incrementStep(Axis::X);
            break;
        case ModlineSource::YIncrement:
            incrementStep(Axis::Y);
            break;
        case ModlineSource::Top:
            serve(top(), i, source);
            break;
        case ModlineSource::Bottom:
            serve(bottom(), i, source);
            break;
        case ModlineSource::FastTrig:
            triggerStep(ArmedFast);
            break;
        case ModlineSource::DblTrig:
            triggerStep(ArmedDbl);
            break;
        case ModlineSource::LongTrig:
            triggerStep(ArmedLong);
            break;
        case ModlineSource::OffTrig:
            triggerStep(ArmedOff);
            break;
        case ModlineSource::DeltaTrig:
            // Delta trigger only logs the live pressure.
            qCDebug(lcHosted) << pressureLive();
            break;
        case ModlineSource::FastTrigLatch:
            triggerStep(ArmedFastLatch);
            break;
        case ModlineSource::DblTrigLatch:
            triggerStep(ArmedDblLatch);
            break;
        case ModlineSource::LongTrigLatch:
            triggerStep(ArmedLongLatch);
            break;
        default:
            break;
        }
    }
}

void DataCooker::serve(int value, int row, ModlineSource source)
{
    // Only a row whose source is this one receives the value; the transform signal carries every
    // served value once anything listens to it.
    if (m_sources[row] == source)
        m_rows.deliver(value, row, source);
    if (m_servedHeard)
        emit signalTransformSource(value, row, ModlineIds::sourceText(source));
}

void DataCooker::connectNotify(const QMetaMethod &signal)
{
    // Set when the transform signal gets its first connection, so serve emits it only if someone
    // listens.
    if (signal == QMetaMethod::fromSignal(&DataCooker::signalTransformSource))
        m_servedHeard = true;
}

void DataCooker::emitToAll(int value, ModlineSource source)
{
    for (int i = 0; i < trevasko::kModlineCount; ++i)
        serve(value, i, source);
}

// ---- sources from elsewhere

void DataCooker::slotReceiveKeyPressed(int keyPressed)
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    // Index to label, never negative: index 0 gives 1, 9 gives 0 and -1 gives 0.
    const int n = ((keyPressed + 1) % 10 + 10) % 10;
    const int own = keyLabel();
    m_prevKeyValue = m_lastKeyValue;
    m_lastKeyValue = n;
    for (int i = 0; i < trevasko::kModlineCount; ++i) {
        const ModlineSource source = m_sources[i];
        if (ModlineIds::isKeyPressed(source)) {
            // A fresh rising value on every press, under the pressed key's
            // name: only the row that chose that key keeps it.
            const ModlineSource pressed = ModlineIds::keyPressed(n);
            // Served under the pressed key's source, so serve delivers only to a row that chose
            // key n; the 0 before 127 makes each press a fresh rise.
            serve(0, i, pressed);
            serve(127, i, pressed);
            continue;
        }
        switch (source) {
        case ModlineSource::AnyKeyValue:
            serve(n, i, source);
            break;
        case ModlineSource::ThisKeyValue:
            // This key's value is sent only when the pressed key's label is this key's own.
            if (n == own)
                serve(n, i, source);
            break;
        case ModlineSource::PrevKeyValue:
            // The previous value is sent only once a press has been seen before this one.
            if (m_prevKeyValue != -1)
                serve(m_prevKeyValue, i, source);
            break;
        case ModlineSource::OtherKeyPressed:
            if (n != own) {
                serve(0, i, source);
                serve(127, i, source);
            }
            break;
        case ModlineSource::NavYx10Key:
            // The nav decade last received plus this key's label, sent only when this key is
            // pressed.
            if (n == own)
                serve(n + m_navDecade, i, source);
            break;
        default:
            break;
        }
    }
}

void DataCooker::slotReceiveNavY(int count)
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    m_sources.offer(ModlineSource::NavY, [&](int row) {
        qCDebug(lcHosted) << "nav y count in key" << count << row;
        serve(count, row, ModlineSource::NavY);
    });
}

void DataCooker::slotReceiveNavDecade(int decade)
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    // Only stored; it takes effect at the next press of this key.
    m_navDecade = decade;
}

void DataCooker::slotReceiveModlineOutput(int modlineNum, int val)
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    // A serve that leads back here before it returns nests one level deeper; beyond the limit the
    // output is dropped, warned about once per outermost call.
    if (m_outputDepth >= kMaxModlineOutputDepth) {
        if (!m_outputLoopWarned) {
            m_outputLoopWarned = true;
            qCWarning(lcHosted).noquote()
                << QStringLiteral("WARNING: modline outputs of key %1 feed each other; outputs "
                                  "nested deeper than %2 dropped")
                       .arg(keyLabel())
                       .arg(kMaxModlineOutputDepth);
        }
        return;
    }
    if (modlineNum < 0 || modlineNum >= trevasko::kModlineCount)
        return;
    // A row does not feed itself.
    const quint8 rows = m_outputListeners[modlineNum] & quint8(~(1u << modlineNum));
    if (rows == 0)
        return;
    const ModlineSource name = ModlineIds::modlineOutput(modlineNum);
    ++m_outputDepth;
    for (int row = 0; row < trevasko::kModlineCount; ++row) {
        if (rows & (1u << row))
            serve(val, row, name);
    }
    // The warning flag resets only when the outermost call ends, so one loop warns once.
    if (--m_outputDepth == 0)
        m_outputLoopWarned = false;
}

void DataCooker::slotReceiveMidiInput(int val, const QString &instance)
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    const ModlineSource line = ModlineIds::midiInput(instance);
    // Served to the rows whose source is that MIDI input's instance.
    m_sources.offer(line, [&](int row) { serve(val, row, line); });
}

// ---- settings

void DataCooker::slotSetOnThresh(int key, int threshold)
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    if (key == m_keyIndex)
        m_onThreshold = threshold;
}

void DataCooker::slotSetOffThresh(int key, int threshold)
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    if (key == m_keyIndex)
        m_offThreshold = threshold;
}

void DataCooker::slotSetYDeadZone(int key, int deadZone)
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    if (key == m_keyIndex)
        m_y.deadZone = deadZone;
}

void DataCooker::slotSetXDeadZone(int key, int deadZone)
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    if (key == m_keyIndex)
        m_x.deadZone = deadZone;
}

void DataCooker::slotSetYAccel(int key, int accel)
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    // A running increment clock keeps its interval; the new one is used when incrementStep next
    // starts the clock.
    if (key == m_keyIndex)
        m_y.interval = intervalForAcceleration(accel);
}

void DataCooker::slotSetXAccel(int key, int accel)
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    if (key == m_keyIndex)
        m_x.interval = intervalForAcceleration(accel);
}

void DataCooker::slotSetGlobalGain(float val)
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    // Gain and sensor response apply whatever the key.
    m_globalGain = val;
}

void DataCooker::slotSetSensorResponse(int response)
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    m_sensorResponse = response;
}

void DataCooker::slotSetKeySafetyMode(int mode)
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    if (mode != m_keySafetyMode) {
        // Under the new rules the lists hold exactly the keys that are down:
        // an entry of a key that is up would block others for good, and a
        // key that is down keeps blocking and finds its entry at its
        // release (multiple key mode registers none). Every cooker hears
        // the change and sees the same keys down, so the ten lists stay
        // equal.
        QList<int> down;
        if (m_relay)
            down = m_relay->keysDown();
        else if (m_keyDown)
            down = {m_keyIndex};
        m_lockoutList.removeIf([&down](int key) { return !down.contains(key); });
        for (int key : std::as_const(down)) {
            if (!m_lockoutList.contains(key))
                m_lockoutList.append(key);
        }
    }
    // Stored even when unchanged; the lists are rebuilt only on a change.
    m_keySafetyMode = mode;
}

// ---- increments

void DataCooker::incrementStep(Axis axis)
{
    AxisState &state = axisState(axis);
    if (!m_keyDown) {
        state.clock->stop();
        return;
    }
    const double position = axis == Axis::X ? xLive() : yLive();
    // Above the band the value rises, below it falls, and inside it the clock stops.
    const double band = state.deadZone / 2.5;
    if (position > 63 + band) {
        state.rising = true;
    } else if (position < 63 - band) {
        state.rising = false;
    } else {
        state.clock->stop();
        return;
    }
    // Started only when stopped, so a change of direction takes effect at the next tick. The extra
    // millisecond keeps an interval of 0 from becoming a zero timeout.
    if (!state.clock->isActive())
        state.clock->start(state.interval + 1);
}

void DataCooker::tickIncrement(Axis axis, ModlineSource source)
{
    AxisState &state = axisState(axis);
    if (!m_keyDown) {
        state.clock->stop();
        return;
    }
    // Steps by 1 and stays within 0 to 127: rising stops once 127 is reached, falling at 0.
    if (state.rising) {
        if (state.value <= 126)
            ++state.value;
    } else if (state.value > 0) {
        --state.value;
    }
    // Sent only on a change, so a clock running at either end stays silent.
    if (state.value != state.lastSent) {
        emitToAll(state.value, source);
        state.lastSent = state.value;
    }
}

void DataCooker::slotTickXIncrementClock()
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    tickIncrement(Axis::X, ModlineSource::XIncrement);
}

void DataCooker::slotTickYIncrementClock()
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    tickIncrement(Axis::Y, ModlineSource::YIncrement);
}

void DataCooker::slotXIncSet(int value)
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    // Set without sending; the next tick continues from it, and lastSent is left as it was.
    m_x.value = value;
}

void DataCooker::slotYIncSet(int value)
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    m_y.value = value;
}

void DataCooker::slotStateRecallXIncDec(int value)
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    m_x.value = value;
}

void DataCooker::slotStateRecallYIncDec(int value)
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    m_y.value = value;
}

// ---- latches

void DataCooker::latchStep(Latcher &latch, int value, int modline)
{
    // The latcher is enabled only while the key is down, and input reaches it only then.
    latch.setLatchEnabled(m_keyDown);
    if (m_keyDown)
        latch.receiveInput(value, modline);
}

void DataCooker::slotPressureLatchReturn(int val, int modlineNum)
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    qCDebug(lcHosted) << "pressure latch return" << val << modlineNum;
    emitToAll(val, ModlineSource::PressureLatch);
}

void DataCooker::slotXLatchReturn(int val, int)
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    emitToAll(val, ModlineSource::XLatch);
}

void DataCooker::slotYLatchReturn(int val, int)
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    emitToAll(val, ModlineSource::YLatch);
}

// ---- triggers

void DataCooker::triggerStep(ArmedKind kind)
{
    bool &armed = m_triggerArmed[kind];
    // Each kind fires once per press: the first cook with the key down arms and fires it, and the
    // first cook after release disarms it.
    if (m_keyDown && !armed) {
        armed = true;
        switch (kind) {
        case ArmedFast:
            m_keyTrigger.fastTrigger();
            break;
        case ArmedDbl:
            m_keyTrigger.dblTriggerHit();
            break;
        case ArmedLong:
            m_keyTrigger.longTrigger();
            break;
        case ArmedOff:
            // At press the off trigger's value is set to 0 at once; its pulse comes at release
            // through offTrigger.
            slotOffTriggerOff();
            break;
        case ArmedFastLatch:
            m_keyTrigger.fastTriggerLatch();
            break;
        case ArmedDblLatch:
            m_keyTrigger.dblTriggerLatchHit();
            break;
        case ArmedLongLatch:
            m_keyTrigger.longTriggerLatch();
            break;
        case ArmedCount:
            break;
        }
    } else if (!m_keyDown && armed) {
        armed = false;
        // Long triggers are aborted when the key lets go before they fire.
        if (kind == ArmedLong)
            m_keyTrigger.longTriggerAbort();
        else if (kind == ArmedOff)
            m_keyTrigger.offTrigger();
        else if (kind == ArmedLongLatch)
            m_keyTrigger.longTriggerLatchAbort();
    }
}

void DataCooker::pulseReturn(ModlineSource source, void (DataCooker::*off)())
{
    // Rows see 127 at once and 0 after the trigger's pulse delay; off is called through its member
    // pointer.
    emitToAll(127, source);
    m_pulseEnds.schedule(Trigger::kPulseOffDelayMs, [this, off] { (this->*off)(); });
}

void DataCooker::latchPulseReturn(ModlineSource source, void (DataCooker::*off)())
{
    // Latched kinds dip to 0 first; after 30 ms their off slot sends the live pressure.
    emitToAll(0, source);
    m_pulseEnds.schedule(kLatchOffDelayMs, [this, off] { (this->*off)(); });
}

void DataCooker::slotFastTriggerReturn()
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    pulseReturn(ModlineSource::FastTrig, &DataCooker::slotFastTriggerOff);
}

void DataCooker::slotDblTriggerReturn()
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    pulseReturn(ModlineSource::DblTrig, &DataCooker::slotDblTriggerOff);
}

void DataCooker::slotLongTriggerReturn()
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    pulseReturn(ModlineSource::LongTrig, &DataCooker::slotLongTriggerOff);
}

void DataCooker::slotOffTriggerReturn()
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    qCDebug(lcHosted) << "Off Trigger";
    pulseReturn(ModlineSource::OffTrig, &DataCooker::slotOffTriggerOff);
}

void DataCooker::slotFastTriggerLatchReturn()
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    qCDebug(lcHosted) << "fast trig latch return";
    latchPulseReturn(ModlineSource::FastTrigLatch, &DataCooker::slotFastTriggerLatchOff);
}

void DataCooker::slotDblTriggerLatchReturn()
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    latchPulseReturn(ModlineSource::DblTrigLatch, &DataCooker::slotDblTriggerLatchOff);
}

void DataCooker::slotLongTriggerLatchReturn()
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    latchPulseReturn(ModlineSource::LongTrigLatch, &DataCooker::slotLongTriggerLatchOff);
}

void DataCooker::slotFastTriggerOff()
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    emitToAll(0, ModlineSource::FastTrig);
}

void DataCooker::slotDblTriggerOff()
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    emitToAll(0, ModlineSource::DblTrig);
}

void DataCooker::slotLongTriggerOff()
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    emitToAll(0, ModlineSource::LongTrig);
}

void DataCooker::slotOffTriggerOff()
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    emitToAll(0, ModlineSource::OffTrig);
}

void DataCooker::slotFastTriggerLatchOff()
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    // The pressure at the moment the dip ends; 0 if the key is up by then.
    emitToAll(pressureLive(), ModlineSource::FastTrigLatch);
}

void DataCooker::slotDblTriggerLatchOff()
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    emitToAll(pressureLive(), ModlineSource::DblTrigLatch);
}

void DataCooker::slotLongTriggerLatchOff()
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    emitToAll(pressureLive(), ModlineSource::LongTrigLatch);
}
