#pragma once

#include <QString>
#include <QtGlobal>

// What a modline row's menu texts name, as the engine works with them: the
// texts stay what presets store and views show, and are turned into these
// ids once, when a row's settings change, so nothing on the way from a
// sensor value to a MIDI packet compares a text.

// Every source of the key and nav rows' menus in either mode, and those of
// a key row's design items ("Delta Trig"). A text that names none of them,
// the empty text included, is Unknown: like None, nothing is served under
// it, so a row that chose it sends nothing.
enum class ModlineSource : quint8 {
    Unknown,
    None,
    PressureLive,
    XLive,
    YLive,
    PressureLatch,
    XLatch,
    YLatch,
    XIncrement,
    YIncrement,
    FootOn,
    FootOff,
    Top,
    Bottom,
    FastTrig,
    DblTrig,
    LongTrig,
    OffTrig,
    DeltaTrig,
    FastTrigLatch,
    DblTrigLatch,
    LongTrigLatch,
    Pedal,
    Init,
    NavY,
    NavYx10Key,
    AnyKeyValue,
    ThisKeyValue,
    PrevKeyValue,
    // "Key 1 Pressed" to "Key 9 Pressed", then "Key 0 Pressed" (the tenth
    // key's label): keyPressed().
    Key1Pressed,
    Key0Pressed = Key1Pressed + 9,
    OtherKeyPressed,
    // "Modline 1 Output" to "Modline 6 Output": modlineOutput().
    Modline1Output,
    Modline6Output = Modline1Output + 5,
    // "MIDI A" to "MIDI H": midiInput().
    MidiA,
    MidiH = MidiA + 7,
    OscA,
    OscH = OscA + 7,
    NavYDecade,
    NavYIncDec,
    NavNFootOn,
    NavSFootOn,
    NavNFootOff,
    NavSFootOff,
    NavNTrig,
    NavNTrigFast,
    NavNTrigDbl,
    NavNTrigLong,
    NavSTrig,
    NavSTrigFast,
    NavSTrigDbl,
    NavSTrigLong,
    Count
};

// The table stage's kinds: the five curves, the toggle and a key row's
// counter tables.
enum class ModlineTable : quint8 {
    Unknown,
    Linear,
    Sine,
    Cosine,
    Exponential,
    Logarithmic,
    Toggle,
    CounterInc,
    CounterDec,
    CounterSet,
};

// Destinations by their place in the destination menu.
enum class ModlineDestination : quint8 {
    None,
    NoteSet,
    NoteLive,
    CC,
    Bank,
    Program,
    PitchBend,
    MMC,
    OSC,
    Aftertouch,
    PolyAftertouch,
    YIncSet,
    XIncSet,
    Unknown,
};

namespace ModlineIds {

ModlineSource source(const QString &text);
// The menu text of a source; the empty text for Unknown.
const QString &sourceText(ModlineSource source);
// Whether any source value is served under the source: not for Unknown and
// None.
inline bool isServed(ModlineSource source)
{
    return source != ModlineSource::Unknown && source != ModlineSource::None;
}
// Every value of a source whose name holds "Trig" or "Key" (the trigger,
// key press and key value sources) passes a row's repeat filter.
bool repeats(ModlineSource source);

// The triggers whose value is a pulse that falls back to 0 by itself: a
// key's fast, double, long and off triggers and the nav pad's north and
// south triggers (a trigger latch's value is the pressure, dipped).
inline bool isPulse(ModlineSource source)
{
    return (source >= ModlineSource::FastTrig && source <= ModlineSource::OffTrig) ||
           (source >= ModlineSource::NavNTrig && source <= ModlineSource::NavSTrigLong);
}

// The press of the key labelled 0..9 ("Key 0 Pressed" is the tenth key's).
inline ModlineSource keyPressed(int label)
{
    return ModlineSource(int(ModlineSource::Key1Pressed) + (label + 9) % 10);
}
inline bool isKeyPressed(ModlineSource source)
{
    return source >= ModlineSource::Key1Pressed && source <= ModlineSource::Key0Pressed;
}
// A row's output, by row index 0..5.
inline ModlineSource modlineOutput(int row)
{
    return ModlineSource(int(ModlineSource::Modline1Output) + row);
}
// The external MIDI input line with that letter ("A" to "H"); Unknown for
// any other text.
ModlineSource midiInput(const QString &letter);

ModlineTable table(const QString &text);
ModlineDestination destination(const QString &text);

} // namespace ModlineIds
