/*
 * Turns the nav pad's four direction sensors and the pedal into values for the six nav modline
 * rows. slotUpdateVals scales a reading, detectPresses updates each direction's down state, and
 * sourceStep does one of three things: it changes the preset (east or west), reports the counter
 * (outside modline mode), or serves each row by its typed source. Every value reaches a row
 * through serve(), which delivers it to the row's chain only while the row's source still matches.
 * The Y increment clock and the two Triggers serve values later, through their own signals on the
 * engine thread.
 */
#include "hosted/NavDataCooker.h"

#include "core/GuiThread.h"
#include "core/TimerService.h"
#include "hosted/HostedLog.h"
#include "hosted/IncrementInterval.h"
#include "hosted/Pedal.h"
#include "hosted/SaturatedInt.h"

#include <QMetaMethod>

#include <algorithm>

namespace {

// Compared against the text setModlineMode gets: only "modline" serves rows, and "program" also
// makes each counter step emit signalDisplayProgramChangeDecade.
const QString modlineModeName = QStringLiteral("modline");
const QString programModeName = QStringLiteral("program");

// [direction: 0 north, 1 south][kind: plain, fast, dbl, long]
constexpr ModlineSource kTriggerSources[2][4] = {
    {ModlineSource::NavNTrig, ModlineSource::NavNTrigFast, ModlineSource::NavNTrigDbl,
     ModlineSource::NavNTrigLong},
    {ModlineSource::NavSTrig, ModlineSource::NavSTrigFast, ModlineSource::NavSTrigDbl,
     ModlineSource::NavSTrigLong},
};

// Picks the row of kTriggerSources and m_triggerArmed; every caller passes North or South, and
// anything but North maps to 1.
int side(NavDataCooker::Direction direction)
{
    return direction == NavDataCooker::North ? 0 : 1;
}

} // namespace

NavDataCooker::NavDataCooker(const EngineServices &services, QObject *parent)
    : QObject(parent)
    , m_time(services.time)
    , m_pulseEnds(*services.time, this)
    , m_northTrigger(services, this)
    , m_southTrigger(services, this)
{
    // Direct connection: the tick handler runs where the timer fires, which it asserts is the
    // engine thread.
    m_yIncrementClock = m_time->createTimer(this);
    connect(m_yIncrementClock, &EngineTimer::timeout, this, &NavDataCooker::slotTickYIncrementClock,
            Qt::DirectConnection);

    // Each Trigger signal maps to one (direction, kind) pair; triggerReturn serves the sensor
    // value to the matching trigger source, then schedules its zero.
    connect(&m_northTrigger, &Trigger::signalTriggerReturn, this,
            &NavDataCooker::slotTriggerReturnN);
    connect(&m_northTrigger, &Trigger::signalFastTriggerReturn, this,
            &NavDataCooker::slotFastTriggerReturnN);
    connect(&m_northTrigger, &Trigger::signalLongTriggerReturn, this,
            &NavDataCooker::slotLongTriggerReturnN);
    connect(&m_northTrigger, &Trigger::signalDblTriggerReturn, this,
            &NavDataCooker::slotDblTriggerReturnN);
    connect(&m_southTrigger, &Trigger::signalTriggerReturn, this,
            &NavDataCooker::slotTriggerReturnS);
    connect(&m_southTrigger, &Trigger::signalFastTriggerReturn, this,
            &NavDataCooker::slotFastTriggerReturnS);
    connect(&m_southTrigger, &Trigger::signalLongTriggerReturn, this,
            &NavDataCooker::slotLongTriggerReturnS);
    connect(&m_southTrigger, &Trigger::signalDblTriggerReturn, this,
            &NavDataCooker::slotDblTriggerReturnS);
}

NavDataCooker::~NavDataCooker() = default;

void NavDataCooker::setModlineMode(const QString &mode)
{
    m_modlineMode = mode;
    // Leaving modline mode stops the increment clock; trigger pulses still pending are dropped in
    // triggerReturn.
    m_inModlineMode = mode == modlineModeName;
    if (!m_inModlineMode)
        m_yIncrementClock->stop();
}

// Sends a zero reading through slotUpdateVals for each direction that still reads or counts as
// held, so presses end by the normal path. The down flag clears only when that direction's off
// threshold is above zero.
void NavDataCooker::releaseAll()
{
    for (Direction direction : {West, East, North, South}) {
        if (m_sensorValues[direction] != 0 || m_navDown[direction])
            slotUpdateVals(kSensorBaseCc + direction, 0);
    }
    m_yIncrementClock->stop();
}

// Reads m_navDown as it stands: once the down flags have cleared, it serves nothing.
void NavDataCooker::releaseToRows()
{
    // Only the foot sources move at a release: the counters and the
    // increment stand where they are, and a trigger fires nothing as it is
    // let go.
    for (int i = 0; i < trevasko::kModlineCount; ++i) {
        const ModlineSource source = m_sources[i];
        switch (source) {
        case ModlineSource::NavNFootOn:
        case ModlineSource::NavNFootOff:
            if (m_navDown[North])
                serve(source == ModlineSource::NavNFootOff ? 1 : 0, i, source);
            break;
        case ModlineSource::NavSFootOn:
        case ModlineSource::NavSFootOff:
            if (m_navDown[South])
                serve(source == ModlineSource::NavSFootOff ? 1 : 0, i, source);
            break;
        default:
            break;
        }
    }
}

bool NavDataCooker::isIncrementClockRunning() const
{
    return m_yIncrementClock->isActive();
}

// For example, val 100 with global gain 1.0 and direction gain 0.5 stores 50.
void NavDataCooker::slotUpdateVals(int cc, int val)
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    const int direction = cc - kSensorBaseCc;
    if (direction >= 0 && direction < DirectionCount) {
        m_sensorValues[direction] = saturatedInt(float(val) * m_globalGain * m_navGains[direction]);
        detectPresses();
        sourceStep();
        return;
    }
    // Every cc other than the sensors' and the pedal's is ignored. Pedal rows are served in any
    // mode, unlike the sensor sources.
    if (cc != Pedal::kPedalCc)
        return;
    m_pedalValue = val;
    m_sources.offer(ModlineSource::Pedal, [this](int row) {
        qCDebug(lcHosted) << "nav pad" << m_pedalValue << row;
        serve(m_pedalValue, row, ModlineSource::Pedal);
    });
}

void NavDataCooker::detectPresses()
{
    // Hysteresis: with on 60 and off 20, a direction goes down above 60 and stays down at 40 until
    // a reading below 20. Only north and south presses emit signalThisKeyPressed.
    for (Direction direction : {North, South, East, West}) {
        const int value = m_sensorValues[direction];
        bool &down = m_navDown[direction];
        if (value > m_onThreshold[direction] && !down) {
            down = true;
            if (direction == North || direction == South)
                emit signalThisKeyPressed(0);
        } else if (value < m_offThreshold[direction] && down) {
            down = false;
        }
    }
    if (!m_navDown[North] && !m_navDown[South])
        m_counterStepArmed = true;
}

void NavDataCooker::sourceStep()
{
    // Each press of east or west changes the preset once; both must be
    // released before the next change, and east wins when both are held.
    if (m_navDown[East]) {
        if (m_presetChangeArmed) {
            m_presetChangeArmed = false;
            emit signalPresetChange(true);
            return;
        }
    } else if (!m_navDown[West]) {
        m_presetChangeArmed = true;
    }
    // With east held, this is reached only once east's change is spent. A fresh press of both
    // gives east's change, then nothing until both are up. A reading that fires a change serves no
    // row.
    if (m_navDown[West] && m_presetChangeArmed) {
        m_presetChangeArmed = false;
        emit signalPresetChange(false);
        return;
    }

    // Outside modline mode every reading reports the counter, for example 7 as signalNavY(7) and
    // signalNavDecade(70); rows get nothing.
    if (!m_inModlineMode) {
        const int counter = readCounter();
        emit signalNavY(counter);
        emit signalNavDecade(counter * 10);
        return;
    }

    // The increment clock runs only while a row listens to it.
    if (!m_sources.any(ModlineSource::NavYIncDec))
        m_yIncrementClock->stop();
    for (int i = 0; i < trevasko::kModlineCount; ++i) {
        const ModlineSource source = m_sources[i];
        switch (source) {
        // Several counter rows each call readCounter; the armed flag steps it once per press, so
        // every one of them gets the same value.
        case ModlineSource::NavY:
            serve(readCounter(), i, source);
            break;
        case ModlineSource::NavYDecade:
            serve(readCounter() * 10, i, source);
            break;
        // Serves nothing now: incrementControl only starts or stops the clock, and its ticks reach
        // the rows whose source matches.
        case ModlineSource::NavYIncDec:
            incrementControl();
            break;
        case ModlineSource::NavNFootOn:
            serve(navNFootOn(), i, source);
            break;
        case ModlineSource::NavSFootOn:
            serve(navSFootOn(), i, source);
            break;
        case ModlineSource::NavNFootOff:
            serve(navNFootOff(), i, source);
            break;
        case ModlineSource::NavSFootOff:
            serve(navSFootOff(), i, source);
            break;
        default:
            // Trigger sources fire their Trigger at the press; rows get the value later, when the
            // Trigger returns. A source found in neither table does nothing here.
            for (Direction direction : {North, South}) {
                for (int kind = 0; kind < TriggerKindCount; ++kind) {
                    if (source == kTriggerSources[side(direction)][kind])
                        triggerStep(direction, TriggerKind(kind));
                }
            }
            break;
        }
    }
}

// North wins when both are held. With min 0 and max 9, a step up from 9 gives 0 when wrapping and
// stays at 9 otherwise.
int NavDataCooker::readCounter()
{
    // The step flag is set again only once north and south are both up, so
    // each press steps the counter once however often it is read.
    bool stepped = false;
    if (m_navDown[North] && m_counterStepArmed) {
        m_counterStepArmed = false;
        ++m_navCounter;
        if (m_navCounter > m_counterMax)
            m_navCounter = m_counterWrap ? m_counterMin : m_counterMax;
        stepped = true;
    } else if (m_navDown[South] && m_counterStepArmed) {
        m_counterStepArmed = false;
        --m_navCounter;
        if (m_navCounter < m_counterMin)
            m_navCounter = m_counterWrap ? m_counterMax : m_counterMin;
        stepped = true;
    }
    // Only a read that stepped announces, and it passes the counter itself.
    if (stepped && m_modlineMode == programModeName)
        emit signalDisplayProgramChangeDecade(m_navCounter);
    return m_navCounter;
}

// With a dead zone of 25 the band is 10: north 80 and south 65 lean 15 and rise, while a lean
// inside ±10 stops the clock.
void NavDataCooker::incrementControl()
{
    if (!m_navDown[North] && !m_navDown[South]) {
        m_yIncrementClock->stop();
        return;
    }
    const double band = m_yDeadZone / 2.5;
    const int lean = m_sensorValues[North] - m_sensorValues[South];
    if (lean > band) {
        m_incrementRising = true;
    } else if (-lean > band) {
        m_incrementRising = false;
    } else {
        m_yIncrementClock->stop();
        return;
    }
    // A running clock is not restarted, so later readings keep its period while m_incrementRising
    // may still flip its direction.
    if (!m_yIncrementClock->isActive())
        m_yIncrementClock->start(m_yAcceleration + 1);
}

void NavDataCooker::slotTickYIncrementClock()
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    // A tick after the release (the mode or the rows changed meanwhile)
    // moves nothing: the clock belongs to a held direction.
    if (!m_navDown[North] && !m_navDown[South]) {
        m_yIncrementClock->stop();
        return;
    }
    // The value holds within 0..127, and only changes are sent, so ticks at either end send
    // nothing.
    if (m_incrementRising) {
        if (m_incrementValue < 127)
            ++m_incrementValue;
    } else if (m_incrementValue > 0) {
        --m_incrementValue;
    }
    if (m_incrementValue != m_lastIncrementSent) {
        emitToAll(m_incrementValue, ModlineSource::NavYIncDec);
        m_lastIncrementSent = m_incrementValue;
    }
}

// Armed at the press and cleared at the release, so each press fires once. A second row with the
// same trigger source finds it armed and fires nothing more.
void NavDataCooker::triggerStep(Direction direction, TriggerKind kind)
{
    bool &armed = m_triggerArmed[side(direction)][kind];
    Trigger &trigger = direction == North ? m_northTrigger : m_southTrigger;
    const bool down = m_navDown[direction];
    if (down && !armed) {
        armed = true;
        switch (kind) {
        case PlainKind:
            trigger.trigger();
            break;
        case FastKind:
            trigger.fastTrigger();
            break;
        case DblKind:
            trigger.dblTriggerHit();
            break;
        case LongKind:
            trigger.longTrigger();
            break;
        case TriggerKindCount:
            break;
        }
    } else if (!down && armed) {
        // The long clock runs on: the nav long pulse comes 1000 ms after
        // the press even when the direction was let go sooner.
        armed = false;
    }
}

// The source check matters for emitToAll, which serves every row. signalTransformSource is emitted
// for every call, matching or not, once anything has connected to it.
void NavDataCooker::serve(int value, int row, ModlineSource source)
{
    if (m_sources[row] == source)
        m_rows.deliver(value, row, source);
    if (m_servedHeard)
        emit signalTransformSource(value, row, ModlineIds::sourceText(source));
}

// Lets serve skip building the source text while nothing is connected to signalTransformSource.
void NavDataCooker::connectNotify(const QMetaMethod &signal)
{
    if (signal == QMetaMethod::fromSignal(&NavDataCooker::signalTransformSource))
        m_servedHeard = true;
}

void NavDataCooker::emitToAll(int value, ModlineSource source)
{
    for (int i = 0; i < trevasko::kModlineCount; ++i)
        serve(value, i, source);
}

// Serves the direction's reading at the moment of return, which is 0 when a long pulse comes after
// the release. The zero follows kPulseOffDelayMs later.
void NavDataCooker::triggerReturn(Direction direction, TriggerKind kind)
{
    // A pulse of a press made in modline mode that comes due after the
    // switch to program change mode would start what the switch ended.
    if (!m_inModlineMode)
        return;
    emitToAll(m_sensorValues[direction], kTriggerSources[side(direction)][kind]);
    m_pulseEnds.schedule(Trigger::kPulseOffDelayMs,
                         [this, direction, kind] { triggerOff(direction, kind); });
}

void NavDataCooker::triggerOff(Direction direction, TriggerKind kind)
{
    emitToAll(0, kTriggerSources[side(direction)][kind]);
}

void NavDataCooker::slotTriggerReturnN()
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    triggerReturn(North, PlainKind);
}
void NavDataCooker::slotFastTriggerReturnN()
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    triggerReturn(North, FastKind);
}
void NavDataCooker::slotLongTriggerReturnN()
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    triggerReturn(North, LongKind);
}
void NavDataCooker::slotDblTriggerReturnN()
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    triggerReturn(North, DblKind);
}
void NavDataCooker::slotTriggerReturnS()
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    triggerReturn(South, PlainKind);
}
void NavDataCooker::slotFastTriggerReturnS()
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    triggerReturn(South, FastKind);
}
void NavDataCooker::slotLongTriggerReturnS()
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    triggerReturn(South, LongKind);
}
void NavDataCooker::slotDblTriggerReturnS()
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    triggerReturn(South, DblKind);
}
// These serve a trigger source's zero directly, as the end scheduled by m_pulseEnds does.
void NavDataCooker::slotTriggerOffN()
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    triggerOff(North, PlainKind);
}
void NavDataCooker::slotFastTriggerOffN()
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    triggerOff(North, FastKind);
}
void NavDataCooker::slotLongTriggerOffN()
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    triggerOff(North, LongKind);
}
void NavDataCooker::slotDblTriggerOffN()
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    triggerOff(North, DblKind);
}
void NavDataCooker::slotTriggerOffS()
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    triggerOff(South, PlainKind);
}
void NavDataCooker::slotFastTriggerOffS()
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    triggerOff(South, FastKind);
}
void NavDataCooker::slotLongTriggerOffS()
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    triggerOff(South, LongKind);
}
void NavDataCooker::slotDblTriggerOffS()
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    triggerOff(South, DblKind);
}

// ModlineSources::set ignores an instance outside 0..5 and types the text once, so later readings
// compare ids rather than texts.
void NavDataCooker::slotSetSource(const QString &source, int modlineInstance)
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    m_sources.set(modlineInstance, source);
}

// The counter is not clamped to a new range until a step crosses an end: at 50 with a new max of
// 9, a north press gives 51, then the min or 9, while a south press gives 49.
void NavDataCooker::slotSetCounterParams(int min, int max, bool wrap)
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    m_counterMin = min;
    m_counterMax = max;
    m_counterWrap = wrap;
}

void NavDataCooker::slotReceiveMidiInput(int val, const QString &instance)
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    // Outside modline mode MIDI input reaches no row. A line that ModlineIds does not serve is
    // skipped in offer.
    if (!m_inModlineMode)
        return;
    const ModlineSource line = ModlineIds::midiInput(instance);
    m_sources.offer(line, [&](int row) { serve(val, row, line); });
}

// Applies from the next reading; values already stored are not rescaled.
void NavDataCooker::slotSetGlobalGain(float val)
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    m_globalGain = val;
}
// Each threshold takes effect at the next detectPresses; the down state is not re-evaluated until
// a reading arrives.
void NavDataCooker::slotSetOnThreshN(int threshold)
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    m_onThreshold[North] = threshold;
}
void NavDataCooker::slotSetOffThreshN(int threshold)
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    m_offThreshold[North] = threshold;
}
void NavDataCooker::slotSetOnThreshS(int threshold)
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    m_onThreshold[South] = threshold;
}
void NavDataCooker::slotSetOffThreshS(int threshold)
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    m_offThreshold[South] = threshold;
}
void NavDataCooker::slotSetOnThreshE(int threshold)
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    m_onThreshold[East] = threshold;
}
void NavDataCooker::slotSetOffThreshE(int threshold)
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    m_offThreshold[East] = threshold;
}
void NavDataCooker::slotSetOnThreshW(int threshold)
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    m_onThreshold[West] = threshold;
}
void NavDataCooker::slotSetOffThreshW(int threshold)
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    m_offThreshold[West] = threshold;
}
void NavDataCooker::slotSetYAccel(int accel)
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    m_yAcceleration = accel;
}

// Converts the speed with intervalForAcceleration and stores it as the clock's period. A running
// clock keeps its old period until it is next started.
void NavDataCooker::slotSetYIncSpeed(int accel)
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    slotSetYAccel(intervalForAcceleration(accel));
}
