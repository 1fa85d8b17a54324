#include "hosted/ModlineChain.h"

#include "hosted/DataCooker.h"
#include "hosted/HostedLog.h"
#include "hosted/LEDManager.h"
#include "hosted/MidiFormatOutput.h"

#include <QMetaMethod>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

namespace {

constexpr int kValueMax = 127;

// val * gain + offset in single precision, cut toward zero. Far outside
// 0..127 the value is clamped by the table stage anyway; holding it to the
// int range keeps the conversion defined.
int shapedValue(int val, float gain, int offset)
{
    const float result = float(val) * gain + float(offset);
    const double cut = std::trunc(double(result));
    constexpr double lowest = std::numeric_limits<int>::min();
    constexpr double highest = std::numeric_limits<int>::max();
    return int(qBound(lowest, cut, highest));
}

} // namespace

template <typename... Params, typename... Args>
void ModlineChain::request(void (MidiFormatOutput::*slot)(Params...),
                           void (ModlineChain::*signal)(Params...),
                           const Args &...args)
{
    if (MidiFormatOutput *formatter = m_formatter.data())
        (formatter->*slot)(args...);
    if (m_requestsHeard)
        emit(this->*signal)(args...);
}

void ModlineChain::connectNotify(const QMetaMethod &signal)
{
    static const std::array<QMetaMethod, 9> requests{
        QMetaMethod::fromSignal(&ModlineChain::hosted_signalNoteSet),
        QMetaMethod::fromSignal(&ModlineChain::hosted_signalNoteLive),
        QMetaMethod::fromSignal(&ModlineChain::hosted_signalCC),
        QMetaMethod::fromSignal(&ModlineChain::hosted_signalBank),
        QMetaMethod::fromSignal(&ModlineChain::hosted_signalProgram),
        QMetaMethod::fromSignal(&ModlineChain::hosted_signalPitchBend),
        QMetaMethod::fromSignal(&ModlineChain::hosted_signalMMC),
        QMetaMethod::fromSignal(&ModlineChain::hosted_signalAftertouch),
        QMetaMethod::fromSignal(&ModlineChain::hosted_signalPolyAftertouch)};
    if (std::find(requests.cbegin(), requests.cend(), signal) != requests.cend())
        m_requestsHeard = true;
    if (signal == QMetaMethod::fromSignal(&ModlineChain::hosted_signalSendModlineOutput))
        m_outputsHeard = true;
}

void ModlineChain::setOutputTargets(DataCooker *cooker, LEDManager *leds)
{
    m_outputCooker = cooker;
    m_outputLeds = leds;
}

ModlineChain::ModlineChain(int keyIndex,
                           int modlineIndex,
                           const Options &options,
                           const EngineServices &services,
                           QObject *parent)
    : QObject(parent)
    , m_keyIndex(keyIndex)
    , m_modlineIndex(modlineIndex)
    , m_options(options)
    , m_slewer(services)
    , m_delay(services)
{
    // The slewed and delayed values come back on this thread. These stay
    // connected for the chain's life: a row's recall, mode switch or menu
    // refill runs to completion on this thread, so no value could arrive
    // while the row's own widgets are disconnected.
    connect(&m_slewer, &Slewer::signalOutput, this, &ModlineChain::slotSmoothReturn);
    connect(&m_delay, &Delay::signalDelayedOutput, this, &ModlineChain::slotDelayReturn);
}

ModlineDestination ModlineChain::destinationFor(const QString &name)
{
    static const std::pair<const char *, ModlineDestination> names[] = {
        {"None", ModlineDestination::None},
        {"Note Set", ModlineDestination::NoteSet},
        {"Note Live", ModlineDestination::NoteLive},
        {"CC", ModlineDestination::CC},
        {"Bank", ModlineDestination::Bank},
        {"Program", ModlineDestination::Program},
        {"Pitch Bend", ModlineDestination::PitchBend},
        {"MMC", ModlineDestination::MMC},
        {"OSC", ModlineDestination::OSC},
        {"Aftertouch", ModlineDestination::Aftertouch},
        {"Poly Aftertouch", ModlineDestination::PolyAftertouch},
        {"Y Inc Set", ModlineDestination::YIncSet},
        {"X Inc Set", ModlineDestination::XIncSet},
    };
    for (const auto &[text, destination] : names) {
        if (name == QLatin1String(text))
            return destination;
    }
    return ModlineDestination::Unknown;
}

bool ModlineChain::stopsUnder(const ModlineTransformValues &values) const
{
    // A disabled row, and one that listens to another source, reads another
    // table or sends elsewhere, would never see the values that end what it
    // started.
    return !values.enabled || values.source != m_values.source || values.table != m_values.table ||
           values.destination != m_values.destination;
}

void ModlineChain::setTransformValues(const ModlineTransformValues &values)
{
    // A row stops under the settings its values in flight were made under.
    const bool stops = stopsUnder(values);
    if (stops)
        endSoundingNotes();
    const ModlineTransformValues old = std::exchange(m_values, values);
    m_delay.setDelayMs(values.delay);
    m_destination = destinationFor(values.destination);
    if (!stops) {
        if (m_destination != ModlineDestination::NoteSet)
            endSetNotes();
        if (m_destination != ModlineDestination::NoteLive)
            endLiveNote();
        if (values.slew != old.slew || values.delay != old.delay)
            restartValuesInFlight();
    }
    m_sourceRepeats = values.source.contains(QLatin1String("Trig")) ||
                      values.source.contains(QLatin1String("Key"));
    classifyTable();
}

ModlineMessageFields ModlineSettings::messageFields(ModlineDestination destination) const
{
    const int index = int(destination) - int(ModlineDestination::NoteSet);
    if (index < 0 || index >= kMessageDestinations)
        return {};
    return m_messages[index];
}

void ModlineSettings::setMessageFields(ModlineDestination destination,
                                       const ModlineMessageFields &fields)
{
    const int index = int(destination) - int(ModlineDestination::NoteSet);
    if (index >= 0 && index < kMessageDestinations)
        m_messages[index] = fields;
}

void ModlineChain::refresh(const ModlineSettings &settings)
{
    // What a stopping row lets go leaves where its message fields said.
    if (stopsUnder(settings.transform))
        endSoundingNotes();
    m_settings = settings;
    setTransformValues(settings.transform);
    emit signalSetSource(m_values.source, m_modlineIndex);
}

void ModlineChain::fireInitValue()
{
    const QString &mode = m_settings.initMode;
    if (mode == QLatin1String("Once") && !m_initDone) {
        m_initDone = true;
        slotTransformSource(m_settings.initValue, m_modlineIndex, QStringLiteral("Init"));
    } else if (mode == QLatin1String("Always")) {
        slotTransformSource(m_settings.initValue, m_modlineIndex, QStringLiteral("Init"));
    }
}

void ModlineChain::classifyTable()
{
    const QString &name = m_values.table;
    m_curve = nullptr;
    if (name == QLatin1String("Toggle"))
        m_tableKind = TableKind::Toggle;
    else if (m_options.counterTables && name == QLatin1String("Counter Inc"))
        m_tableKind = TableKind::CounterInc;
    else if (m_options.counterTables && name == QLatin1String("Counter Dec"))
        m_tableKind = TableKind::CounterDec;
    else if (m_options.counterTables && name == QLatin1String("Counter Set"))
        m_tableKind = TableKind::CounterSet;
    else if ((m_curve = m_tables.table(name)))
        m_tableKind = TableKind::Curve;
    else
        m_tableKind = TableKind::Unknown;
}

QString ModlineChain::rowName() const
{
    if (m_keyIndex < 0)
        return QStringLiteral("nav modline %1").arg(m_modlineIndex + 1);
    return QStringLiteral("key %1 modline %2").arg(m_keyIndex + 1).arg(m_modlineIndex + 1);
}

void ModlineChain::warnOnce(QSet<QString> &warned, const QString &name, const QString &what)
{
    if (warned.contains(name))
        return;
    warned.insert(name);
    qCWarning(lcHosted).noquote() << QStringLiteral("WARNING: %1: %2").arg(rowName(), what);
}

void ModlineChain::slotTransformSource(int val, int modlineNum, const QString &source)
{
    const bool init = source == QLatin1String("Init");
    if (!init && (modlineNum != m_modlineIndex || source != m_values.source))
        return;
    if (m_inEntry) {
        m_cycleSeen = true;
        if (!m_cycleWarned) {
            m_cycleWarned = true;
            qCWarning(lcHosted).noquote()
                << QStringLiteral("WARNING: %1 is fed by its own output through other "
                                  "modlines; values that come round again are dropped")
                       .arg(rowName());
        }
        return;
    }
    if (!init) {
        if (val == m_lastSourceValue && !m_sourceRepeats && source == m_lastSourceName)
            return;
        m_lastSourceValue = val;
        m_lastSourceName = source;
    }

    m_inEntry = true;
    m_cycleSeen = false;
    m_lastRaw = val;
    m_lastResult = shapedValue(val, m_values.gain, m_values.offset);
    ++m_entrySerial;
    if (m_values.enabled)
        slotTable(m_lastResult);
    m_inEntry = false;
    // A loop that keeps going warns once; one that has stopped may warn again.
    if (!m_cycleSeen)
        m_cycleWarned = false;
}

void ModlineChain::slotTable(int input)
{
    const int value = qBound(0, input, kValueMax);
    switch (m_tableKind) {
    case TableKind::Curve:
        slotMinMax(m_curve[value]);
        return;
    case TableKind::Toggle:
        if (value == 0) {
            m_toggleArmed = true;
        } else if (m_toggleArmed) {
            m_toggleArmed = false;
            m_toggleState = !m_toggleState;
            emit hosted_signalStoreToggleState(m_modlineIndex, m_toggleState);
            slotMinMax(m_toggleState ? kValueMax : 0);
        }
        return;
    case TableKind::CounterInc:
    case TableKind::CounterDec:
        // The key's counter answers through slotCounterReturn.
        if (value == 0) {
            m_counterArmed = true;
        } else if (m_counterArmed) {
            m_counterArmed = false;
            emit hosted_signalCounter(m_tableKind == TableKind::CounterInc ? QStringLiteral("Inc")
                                                                           : QStringLiteral("Dec"),
                                      -1);
        }
        return;
    case TableKind::CounterSet:
        emit hosted_signalCounter(QStringLiteral("Set"), value);
        return;
    case TableKind::Unknown:
        // An empty table menu (a recalled text outside the vocabulary) has no
        // table to read: the value goes no further.
        warnOnce(m_warnedTables, m_values.table,
                 QStringLiteral("table \"%1\" names no table; its values are dropped")
                     .arg(m_values.table));
        return;
    }
}

void ModlineChain::slotCounterReturn(int i)
{
    if (!m_options.counterTables)
        return;
    // The table as the row shows it now, refreshed or not.
    const QString &table = m_settings.transform.table;
    if (!table.contains(QLatin1String("Counter")))
        return;
    // The key's counter may stand outside 0..127 ("Dec" below its minimum);
    // nothing outside a MIDI value goes on.
    const int value = qBound(0, i, kValueMax);
    if (table.contains(QLatin1String("Set"))) {
        m_outputValue = value;
        ++m_outputSerial;
        return;
    }
    // A disabled or deleted row stays silent, whoever moves the counter.
    if (!m_values.enabled)
        return;
    slotMinMax(value);
}

void ModlineChain::slotStateRecallToggle(int modlineNum, bool state)
{
    if (modlineNum == m_modlineIndex)
        m_toggleState = state;
}

void ModlineChain::slotMinMax(int input)
{
    if (m_values.min <= m_values.max)
        input = qBound(m_values.min, input, m_values.max);
    slotSmooth(input);
}

void ModlineChain::slotSmooth(int input)
{
    m_lastSmoothInput = input;
    if (m_values.slew == 0) {
        leaveSmooth(input);
        return;
    }
    // While the slew is 0 the slewer hears nothing and stands where it last
    // stood, and a stop may have dropped what it sent on: a slew starts from
    // the last value that left the row, or is on its way out through the
    // delay, or a value equal to the slewer's old target (a release, a
    // press) would be taken as reached and never leave.
    if (!m_slewer.isSlewing())
        m_slewer.standAt(m_delay.isHolding() ? m_delay.pendingValues().constLast() : m_lastOutput);
    m_slewer.slotSlew(double(input), double(m_values.slew));
}

void ModlineChain::slotSmoothReturn(int input)
{
    leaveSmooth(input);
}

void ModlineChain::leaveSmooth(int output)
{
    slotDelay(output);
}

void ModlineChain::slotDelay(int input)
{
    if (m_values.delay == 0) {
        slotOutputRoutine(input);
        return;
    }
    m_delay.slotInputToDealy(input);
}

void ModlineChain::slotDelayReturn(int input)
{
    slotOutputRoutine(input);
}

void ModlineChain::slotOutputRoutine(int input)
{
    m_lastOutput = input;
    hosted_slotOutputMidi(input);
    m_outputValue = input;
    ++m_outputSerial;
    if (m_options.modlineOutputs) {
        if (m_outputCooker)
            m_outputCooker->slotReceiveModlineOutput(m_modlineIndex, input);
        if (m_outputLeds)
            m_outputLeds->slotReceiveModlineOutput(m_modlineIndex, input);
        if (m_outputsHeard)
            emit hosted_signalSendModlineOutput(m_modlineIndex, input);
    }
    if (m_settings.displayLinked)
        emit hosted_signalSendParamDisplayOutput(m_modlineIndex, input);
}

void ModlineChain::hosted_slotOutputMidi(int outputVal)
{
    switch (m_destination) {
    case ModlineDestination::NoteSet:
        sendSetNote(outputVal);
        return;
    case ModlineDestination::NoteLive:
        sendLiveNote(outputVal);
        return;
    case ModlineDestination::CC: {
        const ModlineMessageFields f = m_settings.messageFields(m_destination);
        request(&MidiFormatOutput::slotCC, &ModlineChain::hosted_signalCC, f.port, f.channel,
                f.number, outputVal);
        return;
    }
    case ModlineDestination::Bank: {
        const ModlineMessageFields f = m_settings.messageFields(m_destination);
        request(&MidiFormatOutput::slotBank, &ModlineChain::hosted_signalBank, f.port, f.channel,
                f.number, outputVal);
        return;
    }
    case ModlineDestination::Program: {
        const ModlineMessageFields f = m_settings.messageFields(m_destination);
        request(&MidiFormatOutput::slotProgram, &ModlineChain::hosted_signalProgram, f.port,
                f.channel, outputVal);
        return;
    }
    case ModlineDestination::PitchBend: {
        const ModlineMessageFields f = m_settings.messageFields(m_destination);
        request(&MidiFormatOutput::slotPitchBend, &ModlineChain::hosted_signalPitchBend, f.port,
                f.channel, 0, outputVal);
        return;
    }
    case ModlineDestination::MMC:
        if (outputVal != 0) {
            const ModlineMessageFields f = m_settings.messageFields(m_destination);
            request(&MidiFormatOutput::slotMMC, &ModlineChain::hosted_signalMMC, f.port, f.number,
                    f.mmcFunction);
        }
        return;
    case ModlineDestination::Aftertouch: {
        const ModlineMessageFields f = m_settings.messageFields(m_destination);
        request(&MidiFormatOutput::slotAftertouch, &ModlineChain::hosted_signalAftertouch, f.port,
                f.channel, outputVal);
        return;
    }
    case ModlineDestination::PolyAftertouch: {
        const ModlineMessageFields f = m_settings.messageFields(m_destination);
        request(&MidiFormatOutput::slotPolyAftertouch, &ModlineChain::hosted_signalPolyAftertouch,
                f.port, f.channel, f.number, outputVal);
        return;
    }
    case ModlineDestination::YIncSet:
        if (m_options.incrementDestinations)
            emit hosted_signalYIncSet(outputVal);
        return;
    case ModlineDestination::XIncSet:
        if (m_options.incrementDestinations)
            emit hosted_signalXIncSet(outputVal);
        return;
    case ModlineDestination::None:
    case ModlineDestination::OSC:
    case ModlineDestination::Unknown:
        return;
    }
}

void ModlineChain::sendSetNote(int outputVal)
{
    const ModlineMessageFields f = m_settings.messageFields(ModlineDestination::NoteSet);
    const int velocity = outputVal != 0 ? f.velocity : 0;
    request(&MidiFormatOutput::slotNoteSet, &ModlineChain::hosted_signalNoteSet, f.port, f.channel,
            f.number, velocity);
    const SoundingNote note{f.port, f.channel, f.number};
    if (velocity != 0) {
        if (!m_setNotes.contains(note))
            m_setNotes.append(note);
        return;
    }
    m_setNotes.removeOne(note);
    // A 0 ends this row's notes: also those started while its port,
    // channel or note number said something else.
    if (outputVal == 0)
        endSetNotes();
}

void ModlineChain::endSetNotes()
{
    const QList<SoundingNote> notes = std::exchange(m_setNotes, {});
    for (const SoundingNote &n : notes) {
        request(&MidiFormatOutput::slotNoteSet, &ModlineChain::hosted_signalNoteSet, n.port,
                n.channel, n.note, 0);
    }
}

void ModlineChain::endLiveNote()
{
    if (m_lastLiveNote < 0)
        return;
    const int note = std::exchange(m_lastLiveNote, -1);
    request(&MidiFormatOutput::slotNoteSet, &ModlineChain::hosted_signalNoteSet, m_liveNotePort,
            m_liveNoteChannel, note, 0);
}

QList<ModlineChain::SoundingNote> ModlineChain::soundingNotes() const
{
    QList<SoundingNote> notes = m_setNotes;
    if (m_lastLiveNote >= 0)
        notes.append({m_liveNotePort, m_liveNoteChannel, m_lastLiveNote});
    return notes;
}

void ModlineChain::dropValuesInFlight()
{
    m_slewer.stop();
    m_delay.clear();
}

void ModlineChain::restartValuesInFlight()
{
    if (!hasValuesInFlight())
        return;
    // A slew that had arrived holds nothing back: its last value goes to the
    // delay stage again, since the slewer ignores a target it stands at.
    const bool slewing = m_slewer.isSlewing();
    dropValuesInFlight();
    if (slewing)
        slotSmooth(m_lastSmoothInput);
    else
        leaveSmooth(m_lastSmoothInput);
}

bool ModlineChain::valuesLeaveAtStop() const
{
    switch (m_destination) {
    case ModlineDestination::NoteSet:
    case ModlineDestination::NoteLive:
    case ModlineDestination::MMC:
        return false;
    case ModlineDestination::None:
    case ModlineDestination::CC:
    case ModlineDestination::Bank:
    case ModlineDestination::Program:
    case ModlineDestination::PitchBend:
    case ModlineDestination::OSC:
    case ModlineDestination::Aftertouch:
    case ModlineDestination::PolyAftertouch:
    case ModlineDestination::YIncSet:
    case ModlineDestination::XIncSet:
    case ModlineDestination::Unknown:
        return true;
    }
    return true;
}

bool ModlineChain::letValuesInFlightGo()
{
    if (!hasValuesInFlight())
        return false;
    dropValuesInFlight();
    if (valuesLeaveAtStop())
        slotOutputRoutine(m_lastSmoothInput);
    return true;
}

void ModlineChain::endHeldNotes()
{
    // Whatever the row's own output fed back into it meanwhile stays behind.
    dropValuesInFlight();
    const bool notes = m_destination == ModlineDestination::NoteSet ||
                       m_destination == ModlineDestination::NoteLive;
    endSetNotes();
    endLiveNote();
    // With its notes ended the row stands silent: the next value starts a
    // note, even one equal to the last that left. Silence is 0 on "Note
    // Set" and no note (-1) on "Note Live", where 0 is a note.
    if (notes)
        m_lastOutput = m_destination == ModlineDestination::NoteLive ? -1 : 0;
}

void ModlineChain::endSoundingNotes()
{
    letValuesInFlightGo();
    endHeldNotes();
}

void ModlineChain::stopRows(const QList<ModlineChain *> &rows)
{
    // What one row lets go reaches the key's other rows ("Modline 1 Output"
    // to "Modline 6 Output", the counter) and may set values in flight
    // there, even in a row that already let go: the rows let go again until
    // none holds any. Rows in a line need at most one round each; rows that
    // feed each other in a ring may never settle, and what they still hold
    // after that is dropped.
    for (qsizetype round = 0; round < rows.size(); ++round) {
        bool moved = false;
        for (ModlineChain *row : rows)
            moved = row->letValuesInFlightGo() || moved;
        if (!moved)
            break;
    }
    for (ModlineChain *row : rows) {
        if (row->hasValuesInFlight()) {
            qCWarning(lcHosted).noquote()
                << QStringLiteral("WARNING: %1 is fed by its own output through other modlines; "
                                  "the values it still held when it stopped are dropped")
                       .arg(row->rowName());
        }
        row->endHeldNotes();
    }
}

void ModlineChain::sendLiveNote(int note)
{
    const ModlineMessageFields f = m_settings.messageFields(ModlineDestination::NoteLive);
    if (m_lastLiveNote >= 0 && (f.port != m_liveNotePort || f.channel != m_liveNoteChannel)) {
        // The port or channel changed since the sounding note started: end
        // it where it sounds, then start the new one afresh.
        request(&MidiFormatOutput::slotNoteSet, &ModlineChain::hosted_signalNoteSet, m_liveNotePort,
                m_liveNoteChannel, m_lastLiveNote, 0);
        request(&MidiFormatOutput::slotNoteLive, &ModlineChain::hosted_signalNoteLive, f.port,
                f.channel, -1, note, f.velocity);
    } else {
        request(&MidiFormatOutput::slotNoteLive, &ModlineChain::hosted_signalNoteLive, f.port,
                f.channel, m_lastLiveNote, note, f.velocity);
    }
    m_lastLiveNote = note;
    m_liveNotePort = f.port;
    m_liveNoteChannel = f.channel;
}

void connectModlineToFormatter(ModlineChain *chain, MidiFormatOutput *formatter)
{
    chain->m_formatter = formatter;
}
