#pragma once

#include "core/EngineServices.h"
#include "hosted/Delay.h"
#include "hosted/MidiPortDirectory.h"
#include "hosted/ModlineIds.h"
#include "hosted/ModlinePreviewValues.h"
#include "hosted/Slewer.h"
#include "hosted/Tables.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <array>
#include <optional>

class ModlineOutputSink;
class MidiFormatOutput;

// The transform part of a row's settings (ModlineSettings): what the chain
// caches at every hosted refresh (an edit, a recall, a deletion) and decides
// each value by.
struct ModlineTransformValues
{
    bool enabled = false;
    float gain = 0.0f;
    int offset = 0;
    QString table;
    int min = 0;
    int max = 0;
    int slew = 0;  // ms
    int delay = 0; // ms
    QString destination;
    QString source;
};

// What a destination's message needs besides the value.
struct ModlineMessageFields
{
    QString port;
    int channel = 0;
    int number = 0; // note, controller, bank MSB, poly note or MMC device id
    int velocity = 0;
    QString mmcFunction;
};

// Everything a row's chain works from, as one value the row's model pushes
// after every edit, every recall and every refill of its menus: the
// transform settings, each destination's message fields, the display link.
// The chain reads nothing else. The transform part takes effect when the
// chain is refreshed (hosted mode); the message fields, the display link
// and the table the counter return reads take effect with the next value,
// so an edit of a port, channel or note applies to what is sent next.
struct ModlineSettings
{
    ModlineTransformValues transform;
    bool displayLinked = false;
    // "None", "Once" or "Always": what the row's init value does at a
    // hosted recall (fireInitValue).
    QString initMode;
    int initValue = 0;

    // The fields of a destination that sends a message; empty for others
    // (an empty port on channel 0).
    ModlineMessageFields messageFields(ModlineDestination destination) const;
    void setMessageFields(ModlineDestination destination, const ModlineMessageFields &fields);

    // The destinations that send a message, from NoteSet to PolyAftertouch,
    // by their index here; -1 for the others.
    static constexpr int kMessageDestinations =
        int(ModlineDestination::PolyAftertouch) - int(ModlineDestination::NoteSet) + 1;
    static int messageIndex(ModlineDestination destination)
    {
        const int index = int(destination) - int(ModlineDestination::NoteSet);
        return index >= 0 && index < kMessageDestinations ? index : -1;
    }

private:
    friend class ModlineChain;
    std::array<ModlineMessageFields, kMessageDestinations> m_messages{};
};

// One modline's hosted processing, free of widgets: source value in
// (slotTransformSource), through gain and offset, the table stage, the range,
// the slew and the delay, to the output stage, which asks for the MIDI
// message of the destination and feeds the LEDs, the display and the key's
// "Modline n Output" sources. A key counter value re-enters at the range
// stage (slotCounterReturn). Owns its slew, delay and curve-table elements.
//
// Key rows and nav rows share this class. Their deliberate differences are
// the Options below; a nav row is built with Options::navRow():
// - modlineOutputs: a key row's outputs go back to the key's cooker (sources
//   "Modline 1 Output".."Modline 6 Output") and to the key's LED manager,
//   as a plain call to the sink its key engine sets (setOutputSink), then
//   through hosted_signalSendModlineOutput to whatever listens; a nav row
//   has neither.
// - counterTables: "Counter Inc", "Counter Dec" and "Counter Set" exist on
//   key rows only; on a nav row they are unknown table names.
// - incrementDestinations: "Y Inc Set" and "X Inc Set" preset the key's
//   increments; a nav row sends nothing for them.
// Both kinds filter repeats on source values only: a slew stage that made
// the value it hands to the slew element the filter's last value would drop
// a source value merely because it equals a shaped one, so no row does.
// What the nav row does differently outside the chain (its own table
// vocabulary, no LED mode announcement) is the row's.
class ModlineChain : public QObject
{
    Q_OBJECT
public:
    // The largest value a row takes in and sends, and its number fields'
    // (0..127 unless a field says otherwise).
    static constexpr int kValueMax = 127;

    struct Options
    {
        bool modlineOutputs = true;
        bool counterTables = true;
        bool incrementDestinations = true;

        static Options keyRow() { return {}; }
        static Options navRow() { return {false, false, false}; }
    };

    // keyIndex 0..9, or -1 for the nav pad; it only names the row in debug
    // lines. The slew and delay elements take their clocks from services.
    ModlineChain(int keyIndex,
                 int modlineIndex,
                 const Options &options,
                 const EngineServices &services,
                 QObject *parent = nullptr);

    int keyIndex() const { return m_keyIndex; }
    int modlineIndex() const { return m_modlineIndex; }
    const Options &options() const { return m_options; }

    // Keeps the row's settings: their message fields, display link and
    // table text serve from the next value on; the transform part waits
    // for the next refresh. Every port is resolved again, once, with the
    // next value sent to it.
    void setSettings(const ModlineSettings &settings);
    const ModlineSettings &settings() const { return m_settings; }

    // Caches the transform settings, typed (source, table, destination),
    // and writes the delay time into the delay element.
    void setTransformValues(const ModlineTransformValues &values);
    const ModlineTransformValues &transformValues() const { return m_values; }
    // What the row listens to, as of the last refresh.
    ModlineSource source() const { return m_source; }
    // Keeps the settings, caches their transform part and announces the
    // source (signalSetSource), so the cooker knows what this row listens
    // to: the hosted refresh.
    void refresh(const ModlineSettings &settings);

    static ModlineDestination destinationFor(const QString &name)
    {
        return ModlineIds::destination(name);
    }

    // Where a key row's outputs go back into its key (the key's cooker,
    // then its LEDs): a plain call, since every value a streaming row makes
    // would otherwise pay a signal's dispatch. The key engine that owns the
    // row is the sink, and clears it (nullptr) before what it feeds is
    // destroyed.
    void setOutputSink(ModlineOutputSink *sink);

    // At a hosted recall, after the refresh: the init value enters as
    // source "Init", always in mode "Always", in mode "Once" only while the
    // preset's init-done flag is clear (which it then sets).
    void fireInitValue();

    // Per-preset state the key (or nav pad) saves and restores at every
    // recall.
    bool toggleState() const { return m_toggleState; }
    void setToggleState(bool state) { m_toggleState = state; }
    bool initDone() const { return m_initDone; }
    void setInitDone(bool done) { m_initDone = done; }

    // What the previews show: the last accepted source value, its result
    // after gain and offset (unclamped) and the last output value. The
    // serials change whenever the entry or the output stage sets them, so a
    // preview refreshes only what moved.
    int lastRaw() const { return m_lastRaw; }
    int lastResult() const { return m_lastResult; }
    int outputValue() const { return m_outputValue; }
    quint64 entrySerial() const { return m_preview.entrySerial.load(std::memory_order_acquire); }
    quint64 outputSerial() const { return m_preview.outputSerial.load(std::memory_order_acquire); }
    // The same, published for a preview on any thread.
    ModlinePreviewValues &previewValues() const { return m_preview; }
    // Asks for one signalPreviewMoved at the next change of either serial
    // (or, with false, asks no more). A preview asks again once it has read
    // the values, so a streaming row tells it once per refresh, not once
    // per value, and a row nothing watches pays one flag per value. Safe
    // from any thread; the signal reaches a preview on another thread
    // queued.
    void askPreviewMoved(bool ask) const { m_preview.asked.store(ask, std::memory_order_release); }

    int lastSourceValue() const { return m_lastSourceValue; }
    QString lastSourceName() const { return ModlineIds::sourceText(m_lastSource); }
    // Where a note was started: its note-off goes there, whatever the
    // row's fields say by then. Notes are told apart by port text,
    // channel and note; the port's id is where the note-off goes while
    // the endpoints are those it was started under.
    struct SoundingNote
    {
        QString port;
        int channel = 0;
        int note = 0;
        MidiPortId portId;
        bool operator==(const SoundingNote &other) const
        {
            return port == other.port && channel == other.channel && note == other.note;
        }
    };
    // Every note this row has sounding: its "Note Set" notes, then its live
    // note.
    QList<SoundingNote> soundingNotes() const;

    // The live note sounding, or -1.
    int lastLiveNote() const { return m_lastLiveNote; }
    // Notes this row started with "Note Set" and has not ended.
    int soundingSetNotes() const { return int(m_setNotes.size()); }

    // Stops the row. A trigger pulse the row last took that is still up
    // falls first, at once (its 0 enters the row), as the pulse's own end
    // would reach the row only after it stopped. A value still on its way
    // through the slew or delay stage of a row that sends a value rather
    // than an event (every destination but the notes and MMC) leaves at
    // once, as the last value that entered that stage, under the settings
    // it was made under; the rest of what the stages hold is dropped. So a
    // listener keeps no value the row would have moved on from, and nothing
    // the row held leaves later. A note row's values in flight are dropped
    // and an MMC command in flight is not sent: a note or a transport
    // command belongs to its moment, and one sent at a stop would outlive
    // its cause. Then every note the row has sounding (its "Note Set" notes
    // and its live note) ends where it was started.
    // The owner stops all its rows together (stopRows): a preset change,
    // leaving hosted mode, the nav pad leaving modline mode, the device
    // going away (after every key and direction is let go, so the releases
    // leave at once), the window closing. The chain stops itself, before
    // the new settings apply, when the row is disabled (or deleted) and
    // when its source, table or destination changes, since no value would
    // end its notes afterwards.
    void endSoundingNotes();
    // Stops an owner's rows together. What one row lets go may reach the
    // others through the key's cooker and set values in flight there: they
    // let go in rounds until none holds any (rows feeding each other in a
    // ring are cut after one round per row, with a "WARNING: " line), then
    // every row's notes end.
    static void stopRows(const QList<ModlineChain *> &rows);
    // A value is still on its way through the slew or delay stage.
    bool hasValuesInFlight() const { return m_slewer.isSlewing() || m_delay.isHolding(); }

    Slewer &slewer() { return m_slewer; }
    Delay &delay() { return m_delay; }
    const Tables &tables() const { return m_tables; }

    // Entry, as the row's cooker hands a value to this row alone: keeps
    // values of the source the row listens to (as of its last refresh),
    // drops repeats (except for trigger and key sources), and takes Init
    // (the row's init value) without these tests.
    void takeSource(int val, ModlineSource source);

public slots:
    // The same entry by texts: keeps values for this row's index and
    // cached source; "Init" comes from anywhere.
    void slotTransformSource(int val, int modlineNum, const QString &source);
    // A key counter value, offered to all six rows.
    void slotCounterReturn(int i);
    void slotStateRecallToggle(int modlineNum, bool state);

    // The stages, each calling the next.
    void slotTable(int input);
    void slotMinMax(int input);
    void slotSmooth(int input);
    void slotSmoothReturn(int input);
    void slotDelay(int input);
    void slotDelayReturn(int input);
    void slotOutputRoutine(int input);
    void hosted_slotOutputMidi(int outputVal);

protected:
    void connectNotify(const QMetaMethod &signal) override;

signals:
    void signalSetSource(const QString &sourceName, int modlineNum);
    void hosted_signalCounter(const QString &whatToDo, int val);
    void hosted_signalStoreToggleState(int modlineNum, bool state);

    void hosted_signalNoteSet(const QString &port, int channel, int note, int velocity);
    void
    hosted_signalNoteLive(const QString &port, int channel, int oldNote, int newNote, int velocity);
    void hosted_signalCC(const QString &port, int channel, int ccNum, int ccVal);
    void hosted_signalBank(const QString &port, int channel, int msb, int lsb);
    void hosted_signalProgram(const QString &port, int channel, int program);
    void hosted_signalPitchBend(const QString &port, int channel, int lsb, int msb);
    void hosted_signalMMC(const QString &port, int id, const QString &function);
    void hosted_signalAftertouch(const QString &port, int channel, int val);
    void hosted_signalPolyAftertouch(const QString &port, int channel, int note, int val);
    void hosted_signalYIncSet(int value);
    void hosted_signalXIncSet(int value);

    void hosted_signalSendModlineOutput(int modlineNum, int val);
    void hosted_signalSendParamDisplayOutput(int modlineNum, int val);
    // The entry or the output serial changed since the preview asked
    // (askPreviewMoved).
    void signalPreviewMoved();

private:
    void classifyTable();
    void previewMoved()
    {
        if (m_preview.takeAsk())
            emit signalPreviewMoved();
    }
    // The port of a message destination's fields, resolved in the
    // formatter's port directory when the id in hand is of an older
    // generation.
    MidiPortRef portOf(int messageIndex);
    MidiPortRef notePort(const QString &port, MidiPortId &id);
    void sendSetNote(int outputVal);
    void sendLiveNote(int note);
    void endSetNotes();
    void endLiveNote();
    // Whether a stopping row's value in flight leaves at once (a value) or
    // is dropped (a note, an MMC command).
    bool valuesLeaveAtStop() const;
    // Whether the settings that take effect make the row stop.
    bool stopsUnder(const ModlineTransformValues &values) const;
    // Takes the values in; stopped: the row has already stopped for them.
    void takeTransformValues(const ModlineTransformValues &values, bool stopped);
    // The first half of a stop: whether anything was in flight, which leaves
    // at once or is dropped (valuesLeaveAtStop).
    bool letValuesInFlightGo();
    // The second half: anything left in flight is dropped and every note
    // ends.
    void endHeldNotes();
    void dropValuesInFlight();
    // Hands a value that leaves the slew stage on to the delay stage.
    void leaveSmooth(int output);
    // After an edit of the slew or delay time: what is in flight is dropped
    // and the last value that entered the slew stage goes on under the new
    // times, so the last value out is the last value in.
    void restartValuesInFlight();
    void warnOnce(QSet<QString> &warned, const QString &name, const QString &what);
    QString rowName() const;
    // Hands a MIDI request to the formatter, when one is set, as a plain
    // call, then to the matching signal's listeners, if any ever came.
    template <typename... Params, typename... SignalParams, typename... Args>
    void request(void (MidiFormatOutput::*send)(const MidiPortRef &, Params...),
                 void (ModlineChain::*signal)(const QString &, SignalParams...),
                 const MidiPortRef &port,
                 const Args &...args);

    const int m_keyIndex;
    const int m_modlineIndex;
    const Options m_options;
    ModlineSettings m_settings;

    // The message destinations' port ids, resolved once per settings and
    // per generation of the port directory.
    std::array<MidiPortId, ModlineSettings::kMessageDestinations> m_portIds{};
    // The table as the settings show it, refreshed or not: what a counter
    // return reads.
    ModlineTable m_shownTable = ModlineTable::Unknown;

    // The transform settings as of the last refresh, and their ids.
    ModlineTransformValues m_values;
    ModlineSource m_source = ModlineSource::Unknown;
    ModlineDestination m_destination = ModlineDestination::Unknown;
    ModlineTable m_tableKind = ModlineTable::Unknown;
    const quint8 *m_curve = nullptr;
    // Every value of a trigger or key source passes the repeat filter.
    bool m_sourceRepeats = false;

    int m_lastSourceValue = -1;
    ModlineSource m_lastSource = ModlineSource::None;
    bool m_toggleState = false;
    bool m_toggleArmed = true;
    bool m_counterArmed = true;
    int m_lastLiveNote = -1;
    // Where the sounding live note was started: its note-off goes there even
    // after the port or channel was edited or a preset recalled.
    QString m_liveNotePort;
    MidiPortId m_liveNotePortId;
    int m_liveNoteChannel = 0;
    QList<SoundingNote> m_setNotes;
    bool m_initDone = false;

    // The last value that entered the slew stage, and the last that left
    // the row (what its listener last heard; 0 once a stop ended the notes
    // of a row whose last value went to "Note Set").
    int m_lastSmoothInput = 0;
    int m_lastOutput = 0;
    // The destination the last value that left the row was sent to.
    std::optional<ModlineDestination> m_lastOutputDestination;

    int m_lastRaw = 0;
    int m_lastResult = 0;
    int m_outputValue = 0;
    // The three values above and their serials as a preview reads them.
    mutable ModlinePreviewValues m_preview;

    // Rows that feed each other through their outputs would recurse without
    // end; a value reaching a row whose entry is already running is dropped.
    bool m_inEntry = false;
    bool m_cycleWarned = false;
    bool m_cycleSeen = false;
    QSet<QString> m_warnedTables;

    Tables m_tables;
    Slewer m_slewer;
    Delay m_delay;

    // Takes every MIDI request the row makes: a streaming row makes tens of
    // thousands a second, and a signal's dispatch costs more than the
    // formatting itself.
    QPointer<MidiFormatOutput> m_formatter;
    // Whether anything was ever connected to a MIDI request's signal: even
    // a signal nobody hears costs a dispatch, which a streaming row would
    // pay tens of thousands of times a second.
    bool m_requestsHeard = false;

    ModlineOutputSink *m_outputSink = nullptr;
    // The same for hosted_signalSendModlineOutput.
    bool m_outputsHeard = false;

    friend void connectModlineToFormatter(ModlineChain *chain, MidiFormatOutput *formatter);
};

// The main window's connection of a row's nine MIDI requests (key or nav
// row) to the one output formatter, which takes them as plain calls before
// the row's signals go out. A row has one formatter: a second call replaces
// the first.
void connectModlineToFormatter(ModlineChain *chain, MidiFormatOutput *formatter);
