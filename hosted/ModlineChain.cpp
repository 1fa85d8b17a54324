#include "hosted/ModlineChain.h"

#include "hosted/HostedLog.h"
#include "hosted/MidiFormatOutput.h"
#include "hosted/ModlineOutputSink.h"

#include <QMetaMethod>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

namespace {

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

template <typename... Params, typename... SignalParams, typename... Args>
void ModlineChain::request(void (MidiFormatOutput::*send)(const MidiPortRef &, Params...),
                           void (ModlineChain::*signal)(const QString &, SignalParams...),
                           const MidiPortRef &port,
                           const Args &...args)
{
    if (MidiFormatOutput *formatter = m_formatter.data())
        (formatter->*send)(port, args...);
    if (m_requestsHeard)
        emit(this->*signal)(port.text, args...);
}

MidiPortRef ModlineChain::portOf(int messageIndex)
{
    const ModlineMessageFields &fields = m_settings.m_messages[std::size_t(messageIndex)];
    return notePort(fields.port, m_portIds[std::size_t(messageIndex)]);
}

MidiPortRef ModlineChain::notePort(const QString &port, MidiPortId &id)
{
    if (const MidiFormatOutput *formatter = m_formatter.data())
        formatter->ports().refresh(port, id);
    return {port, id};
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

void ModlineChain::setOutputSink(ModlineOutputSink *sink)
{
    m_outputSink = sink;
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
    , m_tables(this)
    , m_slewer(services, this)
    , m_delay(services, this)
{
    // The slewed and delayed values come back on this thread. These stay
    // connected for the chain's life: a row's recall, mode switch or menu
    // refill runs to completion on this thread, so no value could arrive
    // while the row's own widgets are disconnected.
    connect(&m_slewer, &Slewer::signalOutput, this, &ModlineChain::slotSmoothReturn);
    connect(&m_delay, &Delay::signalDelayedOutput, this, &ModlineChain::slotDelayReturn);
}

void ModlineChain::setSettings(const ModlineSettings &settings)
{
    m_settings = settings;
    m_portIds.fill({});
    m_shownTable = ModlineIds::table(settings.transform.table);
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
    takeTransformValues(values, stops);
}

void ModlineChain::takeTransformValues(const ModlineTransformValues &values, bool stopped)
{
    const ModlineTransformValues old = std::exchange(m_values, values);
    m_delay.setDelayMs(values.delay);
    m_source = ModlineIds::source(values.source);
    m_destination = ModlineIds::destination(values.destination);
    if (!stopped) {
        if (m_destination != ModlineDestination::NoteSet)
            endSetNotes();
        if (m_destination != ModlineDestination::NoteLive)
            endLiveNote();
        if (values.slew != old.slew || values.delay != old.delay)
            restartValuesInFlight();
    }
    m_sourceRepeats = ModlineIds::repeats(m_source);
    classifyTable();
}

ModlineMessageFields ModlineSettings::messageFields(ModlineDestination destination) const
{
    const int index = messageIndex(destination);
    if (index < 0)
        return {};
    return m_messages[std::size_t(index)];
}

void ModlineSettings::setMessageFields(ModlineDestination destination,
                                       const ModlineMessageFields &fields)
{
    const int index = messageIndex(destination);
    if (index >= 0)
        m_messages[std::size_t(index)] = fields;
}

void ModlineChain::refresh(const ModlineSettings &settings)
{
    // What a stopping row lets go leaves where its message fields said.
    const bool stops = stopsUnder(settings.transform);
    if (stops)
        endSoundingNotes();
    setSettings(settings);
    takeTransformValues(settings.transform, stops);
    emit signalSetSource(m_values.source, m_modlineIndex);
}

void ModlineChain::fireInitValue()
{
    const QString &mode = m_settings.initMode;
    if (mode == QLatin1String("Once") && !m_initDone) {
        m_initDone = true;
        takeSource(m_settings.initValue, ModlineSource::Init);
    } else if (mode == QLatin1String("Always")) {
        takeSource(m_settings.initValue, ModlineSource::Init);
    }
}

void ModlineChain::classifyTable()
{
    m_tableKind = ModlineIds::table(m_values.table);
    m_curve = nullptr;
    switch (m_tableKind) {
    case ModlineTable::Linear:
    case ModlineTable::Sine:
    case ModlineTable::Cosine:
    case ModlineTable::Exponential:
    case ModlineTable::Logarithmic:
        m_curve = m_tables.table(m_values.table);
        if (!m_curve)
            m_tableKind = ModlineTable::Unknown;
        return;
    case ModlineTable::CounterInc:
    case ModlineTable::CounterDec:
    case ModlineTable::CounterSet:
        // A nav row has no counter: they name no table there.
        if (!m_options.counterTables)
            m_tableKind = ModlineTable::Unknown;
        return;
    case ModlineTable::Toggle:
    case ModlineTable::Unknown:
        return;
    }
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
    const ModlineSource id = ModlineIds::source(source);
    if (id != ModlineSource::Init && modlineNum != m_modlineIndex)
        return;
    takeSource(val, id);
}

void ModlineChain::takeSource(int val, ModlineSource source)
{
    const bool init = source == ModlineSource::Init;
    if (!init && (source != m_source || !ModlineIds::isServed(source)))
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
        if (val == m_lastSourceValue && !m_sourceRepeats && source == m_lastSource)
            return;
        m_lastSourceValue = val;
        m_lastSource = source;
    }

    m_inEntry = true;
    m_cycleSeen = false;
    m_lastRaw = val;
    m_lastResult = shapedValue(val, m_values.gain, m_values.offset);
    m_preview.setEntry(m_lastRaw, m_lastResult);
    previewMoved();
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
    case ModlineTable::Linear:
    case ModlineTable::Sine:
    case ModlineTable::Cosine:
    case ModlineTable::Exponential:
    case ModlineTable::Logarithmic:
        slotMinMax(m_curve[value]);
        return;
    case ModlineTable::Toggle:
        if (value == 0) {
            m_toggleArmed = true;
        } else if (m_toggleArmed) {
            m_toggleArmed = false;
            m_toggleState = !m_toggleState;
            emit hosted_signalStoreToggleState(m_modlineIndex, m_toggleState);
            slotMinMax(m_toggleState ? kValueMax : 0);
        }
        return;
    case ModlineTable::CounterInc:
    case ModlineTable::CounterDec:
        // The key's counter answers through slotCounterReturn.
        if (value == 0) {
            m_counterArmed = true;
        } else if (m_counterArmed) {
            m_counterArmed = false;
            emit hosted_signalCounter(m_tableKind == ModlineTable::CounterInc ? QStringLiteral("Inc")
                                                                           : QStringLiteral("Dec"),
                                      -1);
        }
        return;
    case ModlineTable::CounterSet:
        emit hosted_signalCounter(QStringLiteral("Set"), value);
        return;
    case ModlineTable::Unknown:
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
    if (m_shownTable != ModlineTable::CounterInc && m_shownTable != ModlineTable::CounterDec &&
        m_shownTable != ModlineTable::CounterSet)
        return;
    // The key's counter may stand outside 0..127 ("Dec" below its minimum);
    // nothing outside a MIDI value goes on.
    const int value = qBound(0, i, kValueMax);
    if (m_shownTable == ModlineTable::CounterSet) {
        m_outputValue = value;
        m_preview.setOutput(value);
        previewMoved();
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
    if (!m_slewer.isSlewing()) {
        const bool holding = m_delay.isHolding();
        const int from = holding ? m_delay.pendingValues().constLast() : m_lastOutput;
        // A value where the row stands leaves all the same, as it would
        // unslewed: since it last left, the row may send elsewhere (another
        // destination, port or preset), where it was never heard. So does
        // the first value for a destination the row last sent no value to:
        // what its listener holds is not where the row stands, and a glide
        // from there could end where it began and send nothing.
        const bool sentElsewhere =
            m_lastOutputDestination && *m_lastOutputDestination != m_destination;
        if (input == from || (!holding && sentElsewhere)) {
            leaveSmooth(input);
            return;
        }
        // A row that has never sent a value glides as a slewer just made
        // does: from 0, which its first step sends, so its listener hears
        // where the glide starts.
        if (!holding && !m_lastOutputDestination)
            m_slewer.standAsMade();
        else
            m_slewer.standAt(from);
    }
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
    m_lastOutputDestination = m_destination;
    hosted_slotOutputMidi(input);
    m_outputValue = input;
    m_preview.setOutput(input);
    previewMoved();
    if (m_options.modlineOutputs) {
        if (m_outputSink)
            m_outputSink->takeModlineOutput(m_modlineIndex, input);
        if (m_outputsHeard)
            emit hosted_signalSendModlineOutput(m_modlineIndex, input);
    }
    if (m_settings.displayLinked)
        emit hosted_signalSendParamDisplayOutput(m_modlineIndex, input);
}

void ModlineChain::hosted_slotOutputMidi(int outputVal)
{
    const int index = ModlineSettings::messageIndex(m_destination);
    switch (m_destination) {
    case ModlineDestination::NoteSet:
        sendSetNote(outputVal);
        return;
    case ModlineDestination::NoteLive:
        sendLiveNote(outputVal);
        return;
    case ModlineDestination::CC: {
        const ModlineMessageFields &f = m_settings.m_messages[std::size_t(index)];
        request(&MidiFormatOutput::cc, &ModlineChain::hosted_signalCC, portOf(index), f.channel,
                f.number, outputVal);
        return;
    }
    case ModlineDestination::Bank: {
        const ModlineMessageFields &f = m_settings.m_messages[std::size_t(index)];
        request(&MidiFormatOutput::bank, &ModlineChain::hosted_signalBank, portOf(index),
                f.channel, f.number, outputVal);
        return;
    }
    case ModlineDestination::Program: {
        const ModlineMessageFields &f = m_settings.m_messages[std::size_t(index)];
        request(&MidiFormatOutput::program, &ModlineChain::hosted_signalProgram, portOf(index),
                f.channel, outputVal);
        return;
    }
    case ModlineDestination::PitchBend: {
        const ModlineMessageFields &f = m_settings.m_messages[std::size_t(index)];
        request(&MidiFormatOutput::pitchBend, &ModlineChain::hosted_signalPitchBend,
                portOf(index), f.channel, 0, outputVal);
        return;
    }
    case ModlineDestination::MMC:
        if (outputVal != 0) {
            const ModlineMessageFields &f = m_settings.m_messages[std::size_t(index)];
            request(&MidiFormatOutput::mmc, &ModlineChain::hosted_signalMMC, portOf(index),
                    f.number, f.mmcFunction);
        }
        return;
    case ModlineDestination::Aftertouch: {
        const ModlineMessageFields &f = m_settings.m_messages[std::size_t(index)];
        request(&MidiFormatOutput::aftertouch, &ModlineChain::hosted_signalAftertouch,
                portOf(index), f.channel, outputVal);
        return;
    }
    case ModlineDestination::PolyAftertouch: {
        const ModlineMessageFields &f = m_settings.m_messages[std::size_t(index)];
        request(&MidiFormatOutput::polyAftertouch, &ModlineChain::hosted_signalPolyAftertouch,
                portOf(index), f.channel, f.number, outputVal);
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
    const int index = ModlineSettings::messageIndex(ModlineDestination::NoteSet);
    const ModlineMessageFields &f = m_settings.m_messages[std::size_t(index)];
    const int velocity = outputVal != 0 ? f.velocity : 0;
    const MidiPortRef port = portOf(index);
    request(&MidiFormatOutput::noteSet, &ModlineChain::hosted_signalNoteSet, port, f.channel,
            f.number, velocity);
    const SoundingNote note{f.port, f.channel, f.number, port.id};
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
    QList<SoundingNote> notes = std::exchange(m_setNotes, {});
    for (SoundingNote &n : notes) {
        request(&MidiFormatOutput::noteSet, &ModlineChain::hosted_signalNoteSet,
                notePort(n.port, n.portId), n.channel, n.note, 0);
    }
}

void ModlineChain::endLiveNote()
{
    if (m_lastLiveNote < 0)
        return;
    const int note = std::exchange(m_lastLiveNote, -1);
    request(&MidiFormatOutput::noteSet, &ModlineChain::hosted_signalNoteSet,
            notePort(m_liveNotePort, m_liveNotePortId), m_liveNoteChannel, note, 0);
}

QList<ModlineChain::SoundingNote> ModlineChain::soundingNotes() const
{
    QList<SoundingNote> notes = m_setNotes;
    if (m_lastLiveNote >= 0)
        notes.append({m_liveNotePort, m_liveNoteChannel, m_lastLiveNote, m_liveNotePortId});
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
    // A note or a transport command belongs to its moment: sent at a stop,
    // it would start what nothing ends. A value stands until the next one
    // moves it, so the last one in must be heard. "X Inc Set" and "Y Inc
    // Set" are values too: the key's increment stays where the last one
    // set it, and the rows that read it must find the value the source
    // ended on.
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
    endSetNotes();
    endLiveNote();
    // With its notes ended a "Note Set" row stands where a 0 leaves it: a
    // slew from there starts no note on its way down to a release. A row
    // whose last value went elsewhere still stands where that listener
    // heard it, whatever it sends now.
    if (m_lastOutputDestination == ModlineDestination::NoteSet)
        m_lastOutput = 0;
}

void ModlineChain::endSoundingNotes()
{
    // A trigger's pulse up falls with the row: the end its cooker sends
    // later would find the row under other settings, or disabled, and the
    // listener left where the pulse put it (a sustain held on).
    if (m_values.enabled && ModlineIds::isPulse(m_source) && m_lastSource == m_source &&
        m_lastSourceValue != 0)
        takeSource(0, m_source);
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
    const int index = ModlineSettings::messageIndex(ModlineDestination::NoteLive);
    const ModlineMessageFields &f = m_settings.m_messages[std::size_t(index)];
    const MidiPortRef port = portOf(index);
    if (m_lastLiveNote >= 0 && (f.port != m_liveNotePort || f.channel != m_liveNoteChannel)) {
        // The port or channel changed since the sounding note started: end
        // it where it sounds, then start the new one afresh.
        request(&MidiFormatOutput::noteSet, &ModlineChain::hosted_signalNoteSet,
                notePort(m_liveNotePort, m_liveNotePortId), m_liveNoteChannel, m_lastLiveNote, 0);
        request(&MidiFormatOutput::noteLive, &ModlineChain::hosted_signalNoteLive, port,
                f.channel, -1, note, f.velocity);
    } else {
        request(&MidiFormatOutput::noteLive, &ModlineChain::hosted_signalNoteLive, port,
                f.channel, m_lastLiveNote, note, f.velocity);
    }
    m_lastLiveNote = note;
    m_liveNotePort = f.port;
    m_liveNotePortId = port.id;
    m_liveNoteChannel = f.channel;
}

void connectModlineToFormatter(ModlineChain *chain, MidiFormatOutput *formatter)
{
    chain->m_formatter = formatter;
}
