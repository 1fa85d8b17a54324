/*
 * Builds the texts of the menus a row stores by name. Each call returns a fresh list assembled
 * from fixed literals and three generators: numbered key-press items, one output item per modline,
 * and the letters A to H under a prefix. Larger menus are made by appending to smaller ones, so
 * the smaller list keeps its item positions at the start of the larger. Only the modline outputs
 * and MIDI inputs are built once and handed out by reference, and midiInputSource looks a letter
 * up in the MIDI inputs.
 */
#include "core/MenuVocabularies.h"

#include "core/SystemNames.h"

namespace {

// The key-press items: one for each key labelled 1 up to kKeyCount - 1, then the key labelled 0
// and a catch-all, so the list holds kKeyCount + 1 items.
QStringList keyPressedItems()
{
    QStringList items;
    for (int digit = 1; digit < trevasko::kKeyCount; ++digit)
        items << QStringLiteral("Key %1 Pressed").arg(digit);
    // The tenth key carries the label 0.
    items << QStringLiteral("Key 0 Pressed") << QStringLiteral("Other Key Pressed");
    return items;
}

// The external MIDI input lines and the OSC inputs are lettered alike.
constexpr char kFirstLetter = 'A';
// Both bounds are inclusive, giving eight letters; midiInputSource uses the same range to turn a
// letter into an index.
constexpr char kLastLetter = 'H';

// The prefix followed by each letter from kFirstLetter to kLastLetter in order, e.g. "OSC " gives
// "OSC A" to "OSC H"; the prefix carries its own separating blank.
QStringList lettered(const QString &prefix)
{
    QStringList items;
    for (char letter = kFirstLetter; letter <= kLastLetter; ++letter)
        items << prefix + QLatin1Char(letter);
    return items;
}

} // namespace

QStringList MenuVocabularies::standaloneDestinations()
{
    return {QStringLiteral("None"),       QStringLiteral("Note Set"), QStringLiteral("Note Live"),
            QStringLiteral("CC"),         QStringLiteral("Bank"),     QStringLiteral("Program"),
            QStringLiteral("Pitch Bend"), QStringLiteral("MMC")};
}

// The standalone destinations come first, so each keeps its index in the hosted menu.
QStringList MenuVocabularies::hostedDestinations()
{
    return standaloneDestinations() +
           QStringList{QStringLiteral("OSC"), QStringLiteral("Aftertouch"),
                       QStringLiteral("Poly Aftertouch"), QStringLiteral("Y Inc Set"),
                       QStringLiteral("X Inc Set")};
}

// Fixed sources first, then the key-press items and the modline outputs; the order of the three
// groups fixes every item's position.
QStringList MenuVocabularies::standaloneKeySources()
{
    return QStringList{QStringLiteral("None"),           QStringLiteral("Pressure Live"),
                       QStringLiteral("X Live"),         QStringLiteral("Y Live"),
                       QStringLiteral("Pressure Latch"), QStringLiteral("X Latch"),
                       QStringLiteral("Y Latch"),        QStringLiteral("X Increment"),
                       QStringLiteral("Y Increment"),    QStringLiteral("Foot On"),
                       QStringLiteral("Foot Off"),       QStringLiteral("Dbl Trig"),
                       QStringLiteral("Long Trig"),      QStringLiteral("Pedal"),
                       QStringLiteral("Init"),           QStringLiteral("Nav Yx10 & Key"),
                       QStringLiteral("Any Key Value"),  QStringLiteral("This Key Value"),
                       QStringLiteral("Prev Key Value")} +
           keyPressedItems() + modlineOutputSources();
}

QStringList MenuVocabularies::standaloneNavSources()
{
    return {QStringLiteral("None"), QStringLiteral("Nav Y Inc-Dec"), QStringLiteral("Pedal"),
            QStringLiteral("Init")};
}

// The fixed part differs from the standalone one (it adds trigger and nav items), so the generated
// groups start at other positions here; the MIDI inputs and the OSC inputs A to H follow them.
QStringList MenuVocabularies::hostedKeySources()
{
    return QStringList{QStringLiteral("None"),           QStringLiteral("Pressure Live"),
                       QStringLiteral("X Live"),         QStringLiteral("Y Live"),
                       QStringLiteral("Pressure Latch"), QStringLiteral("X Latch"),
                       QStringLiteral("Y Latch"),        QStringLiteral("X Increment"),
                       QStringLiteral("Y Increment"),    QStringLiteral("Foot On"),
                       QStringLiteral("Foot Off"),       QStringLiteral("Top"),
                       QStringLiteral("Bottom"),         QStringLiteral("Fast Trig"),
                       QStringLiteral("Dbl Trig"),       QStringLiteral("Long Trig"),
                       QStringLiteral("Off Trig"),       QStringLiteral("Fast Trig Latch"),
                       QStringLiteral("Dbl Trig Latch"), QStringLiteral("Long Trig Latch"),
                       QStringLiteral("Pedal"),          QStringLiteral("Nav Y"),
                       QStringLiteral("Nav Yx10 & Key"), QStringLiteral("Any Key Value"),
                       QStringLiteral("This Key Value"), QStringLiteral("Prev Key Value")} +
           keyPressedItems() + modlineOutputSources() + midiInputSources() +
           lettered(QStringLiteral("OSC "));
}

QStringList MenuVocabularies::hostedNavSources()
{
    return QStringList{QStringLiteral("None"),           QStringLiteral("Nav Y"),
                       QStringLiteral("Nav Y Decade"),   QStringLiteral("Nav Y Inc-Dec"),
                       QStringLiteral("Nav N Foot On"),  QStringLiteral("Nav S Foot On"),
                       QStringLiteral("Nav N Foot Off"), QStringLiteral("Nav S Foot Off"),
                       QStringLiteral("Nav N Trig"),     QStringLiteral("Nav N Trig Fast"),
                       QStringLiteral("Nav N Trig Dbl"), QStringLiteral("Nav N Trig Long"),
                       QStringLiteral("Nav S Trig"),     QStringLiteral("Nav S Trig Fast"),
                       QStringLiteral("Nav S Trig Dbl"), QStringLiteral("Nav S Trig Long"),
                       QStringLiteral("Pedal")} +
           midiInputSources();
}

QStringList MenuVocabularies::standaloneTables()
{
    return {QStringLiteral("Linear"),      QStringLiteral("Sine"),        QStringLiteral("Cosine"),
            QStringLiteral("Exponential"), QStringLiteral("Logarithmic"), QStringLiteral("Toggle")};
}

// The standalone tables keep their positions, followed by the three counter tables only key rows
// offer.
QStringList MenuVocabularies::hostedKeyTables()
{
    return standaloneTables() + QStringList{QStringLiteral("Counter Inc"),
                                            QStringLiteral("Counter Dec"),
                                            QStringLiteral("Counter Set")};
}

QStringList MenuVocabularies::hostedNavTables()
{
    return standaloneTables();
}

QStringList MenuVocabularies::initModes()
{
    return {QStringLiteral("None"), QStringLiteral("Once"), QStringLiteral("Always")};
}

QStringList MenuVocabularies::mmcFunctions()
{
    return {QStringLiteral("Stop"),         QStringLiteral("Play"),
            QStringLiteral("Deferred Play"), QStringLiteral("Fast Forward"),
            QStringLiteral("Rewind"),       QStringLiteral("Punch In"),
            QStringLiteral("Punch Out"),    QStringLiteral("Pause")};
}

QStringList MenuVocabularies::ledModes()
{
    return {QStringLiteral("None"),
            QStringLiteral("True"),
            QStringLiteral("False"),
            QStringLiteral("Flash True"),
            QStringLiteral("Flash False"),
            QStringLiteral("Flash Fast True"),
            QStringLiteral("Flash Fast False"),
            QStringLiteral("Blink True"),
            QStringLiteral("Blink False"),
            QStringLiteral("Off")};
}

QStringList MenuVocabularies::displayModes()
{
    return {QStringLiteral("None"), QStringLiteral("Always"), QStringLiteral("Once"),
            QStringLiteral("Initial/Return"), QStringLiteral("Immed Param")};
}

const QStringList &MenuVocabularies::modlineOutputSources()
{
    // Built on the first call only; the language makes this initialisation happen once even with
    // concurrent callers, and the reference stays valid until the program ends.
    static const QStringList sources = [] {
        QStringList items;
        // Counts from 1 to kModlineCount inclusive, so the names follow row numbers rather than
        // indices.
        for (int modline = 1; modline <= trevasko::kModlineCount; ++modline)
            items << QStringLiteral("Modline %1 Output").arg(modline);
        return items;
    }();
    return sources;
}

const QStringList &MenuVocabularies::midiInputSources()
{
    static const QStringList sources = lettered(QStringLiteral("MIDI "));
    return sources;
}

// Returns a reference, so the no-match result is a static empty string rather than a temporary.
const QString &MenuVocabularies::midiInputSource(const QString &letter)
{
    static const QString none;
    // Only a single character can match; empty text or "AB" gives the empty result.
    if (letter.size() != 1)
        return none;
    const char16_t code = letter.front().unicode();
    // The comparison is on the UTF-16 code and is case-sensitive: "c" or any character outside 'A'
    // to 'H' gives the empty result.
    if (code < kFirstLetter || code > kLastLetter)
        return none;
    // The offset from 'A' indexes the lettered list, e.g. "C" is 67 - 65 = 2, which is "MIDI C".
    return midiInputSources()[code - kFirstLetter];
}
