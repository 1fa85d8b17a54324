/*
 * Translates between the modline menus' texts and the ModlineSource, ModlineTable and
 * ModlineDestination ids, in both directions for sources and from text to id for tables and
 * destinations. Three function-local statics are built on first use: one text per source id, the
 * reverse hash built from that array, and a repeat flag per id read from the same texts. Every
 * source lookup therefore goes through makeSourceTexts, so a text changed there changes its
 * parsing, its display and its repeat flag together.
 */
#include "hosted/ModlineIds.h"

#include "core/MenuVocabularies.h"

#include <QHash>
#include <QStringList>

#include <array>
#include <cstddef>

namespace {

// One slot per source id up to Count; ids with no text set below keep an empty QString.
constexpr std::size_t kSources = std::size_t(ModlineSource::Count);

std::array<QString, kSources> makeSourceTexts()
{
    std::array<QString, kSources> texts;
    // Writes by the id's numeric value, so each id names its own slot whatever order the calls
    // come in.
    const auto set = [&texts](ModlineSource source, const QString &text) {
        texts[std::size_t(source)] = text;
    };
    set(ModlineSource::None, QStringLiteral("None"));
    set(ModlineSource::PressureLive, QStringLiteral("Pressure Live"));
    set(ModlineSource::XLive, QStringLiteral("X Live"));
    set(ModlineSource::YLive, QStringLiteral("Y Live"));
    set(ModlineSource::PressureLatch, QStringLiteral("Pressure Latch"));
    set(ModlineSource::XLatch, QStringLiteral("X Latch"));
    set(ModlineSource::YLatch, QStringLiteral("Y Latch"));
    set(ModlineSource::XIncrement, QStringLiteral("X Increment"));
    set(ModlineSource::YIncrement, QStringLiteral("Y Increment"));
    set(ModlineSource::FootOn, QStringLiteral("Foot On"));
    set(ModlineSource::FootOff, QStringLiteral("Foot Off"));
    set(ModlineSource::Top, QStringLiteral("Top"));
    set(ModlineSource::Bottom, QStringLiteral("Bottom"));
    set(ModlineSource::FastTrig, QStringLiteral("Fast Trig"));
    set(ModlineSource::DblTrig, QStringLiteral("Dbl Trig"));
    set(ModlineSource::LongTrig, QStringLiteral("Long Trig"));
    set(ModlineSource::OffTrig, QStringLiteral("Off Trig"));
    set(ModlineSource::DeltaTrig, QStringLiteral("Delta Trig"));
    set(ModlineSource::FastTrigLatch, QStringLiteral("Fast Trig Latch"));
    set(ModlineSource::DblTrigLatch, QStringLiteral("Dbl Trig Latch"));
    set(ModlineSource::LongTrigLatch, QStringLiteral("Long Trig Latch"));
    set(ModlineSource::Pedal, QStringLiteral("Pedal"));
    set(ModlineSource::Init, QStringLiteral("Init"));
    set(ModlineSource::NavY, QStringLiteral("Nav Y"));
    set(ModlineSource::NavYx10Key, QStringLiteral("Nav Yx10 & Key"));
    set(ModlineSource::AnyKeyValue, QStringLiteral("Any Key Value"));
    set(ModlineSource::ThisKeyValue, QStringLiteral("This Key Value"));
    set(ModlineSource::PrevKeyValue, QStringLiteral("Prev Key Value"));
    // Ten ids, "Key 0 Pressed" to "Key 9 Pressed", from ModlineIds::keyPressed.
    for (int label = 0; label <= 9; ++label)
        set(ModlineIds::keyPressed(label), QStringLiteral("Key %1 Pressed").arg(label));
    set(ModlineSource::OtherKeyPressed, QStringLiteral("Other Key Pressed"));
    // The number of output rows set here follows the vocabulary list's length, not a fixed count.
    const QStringList &outputs = MenuVocabularies::modlineOutputSources();
    for (int row = 0; row < outputs.size(); ++row)
        set(ModlineIds::modlineOutput(row), outputs[row]);
    // Relies on the MIDI input ids following MidiA consecutively, one per vocabulary line in list
    // order.
    const QStringList &lines = MenuVocabularies::midiInputSources();
    for (int line = 0; line < lines.size(); ++line)
        set(ModlineSource(int(ModlineSource::MidiA) + line), lines[line]);
    for (int line = 0; line < 8; ++line) {
        set(ModlineSource(int(ModlineSource::OscA) + line),
            QStringLiteral("OSC %1").arg(QLatin1Char(char('A' + line))));
    }
    set(ModlineSource::NavYDecade, QStringLiteral("Nav Y Decade"));
    set(ModlineSource::NavYIncDec, QStringLiteral("Nav Y Inc-Dec"));
    set(ModlineSource::NavNFootOn, QStringLiteral("Nav N Foot On"));
    set(ModlineSource::NavSFootOn, QStringLiteral("Nav S Foot On"));
    set(ModlineSource::NavNFootOff, QStringLiteral("Nav N Foot Off"));
    set(ModlineSource::NavSFootOff, QStringLiteral("Nav S Foot Off"));
    set(ModlineSource::NavNTrig, QStringLiteral("Nav N Trig"));
    set(ModlineSource::NavNTrigFast, QStringLiteral("Nav N Trig Fast"));
    set(ModlineSource::NavNTrigDbl, QStringLiteral("Nav N Trig Dbl"));
    set(ModlineSource::NavNTrigLong, QStringLiteral("Nav N Trig Long"));
    set(ModlineSource::NavSTrig, QStringLiteral("Nav S Trig"));
    set(ModlineSource::NavSTrigFast, QStringLiteral("Nav S Trig Fast"));
    set(ModlineSource::NavSTrigDbl, QStringLiteral("Nav S Trig Dbl"));
    set(ModlineSource::NavSTrigLong, QStringLiteral("Nav S Trig Long"));
    return texts;
}

const std::array<QString, kSources> &sourceTexts()
{
    // Built once on first call; C++ guarantees that initialisation runs a single time even with
    // concurrent callers.
    static const std::array<QString, kSources> texts = makeSourceTexts();
    return texts;
}

const QHash<QString, ModlineSource> &sourcesByText()
{
    static const QHash<QString, ModlineSource> sources = [] {
        QHash<QString, ModlineSource> byText;
        const std::array<QString, kSources> &texts = sourceTexts();
        for (std::size_t i = 0; i < texts.size(); ++i) {
            // Ids without a text are left out, so no text parses to them. Were two ids to share a
            // text, QHash::insert would keep the later index.
            if (!texts[i].isEmpty())
                byText.insert(texts[i], ModlineSource(i));
        }
        return byText;
    }();
    return sources;
}

const std::array<bool, kSources> &repeatingSources()
{
    static const std::array<bool, kSources> repeating = [] {
        std::array<bool, kSources> kinds{};
        const std::array<QString, kSources> &texts = sourceTexts();
        for (std::size_t i = 0; i < texts.size(); ++i) {
            // A source repeats when its text contains "Trig" or "Key": "Fast Trig" and "Any Key
            // Value" do, "Pressure Live" and "Nav Y Inc-Dec" do not. The vocabulary-supplied texts
            // are judged by the same test.
            kinds[i] = texts[i].contains(QLatin1String("Trig")) ||
                       texts[i].contains(QLatin1String("Key"));
        }
        return kinds;
    }();
    return repeating;
}

} // namespace

namespace ModlineIds {

ModlineSource source(const QString &text)
{
    // Any text not in the hash, including an empty one, gives Unknown.
    return sourcesByText().value(text, ModlineSource::Unknown);
}

const QString &sourceText(ModlineSource source)
{
    // A function-local static, so the returned reference stays valid for out-of-range ids, Unknown
    // and Count included.
    static const QString none;
    const std::size_t index = std::size_t(source);
    return index < kSources ? sourceTexts()[index] : none;
}

bool repeats(ModlineSource source)
{
    const std::size_t index = std::size_t(source);
    // Ids outside the array, such as Unknown, never repeat, which keeps them subject to the repeat
    // filter.
    return index < kSources && repeatingSources()[index];
}

ModlineSource midiInput(const QString &letter)
{
    const QString &text = MenuVocabularies::midiInputSource(letter);
    // A letter the vocabulary has no text for gives Unknown directly instead of being looked up.
    return text.isEmpty() ? ModlineSource::Unknown : source(text);
}

ModlineTable table(const QString &text)
{
    static const QHash<QString, ModlineTable> tables{
        {QStringLiteral("Linear"), ModlineTable::Linear},
        {QStringLiteral("Sine"), ModlineTable::Sine},
        {QStringLiteral("Cosine"), ModlineTable::Cosine},
        {QStringLiteral("Exponential"), ModlineTable::Exponential},
        {QStringLiteral("Logarithmic"), ModlineTable::Logarithmic},
        {QStringLiteral("Toggle"), ModlineTable::Toggle},
        {QStringLiteral("Counter Inc"), ModlineTable::CounterInc},
        {QStringLiteral("Counter Dec"), ModlineTable::CounterDec},
        {QStringLiteral("Counter Set"), ModlineTable::CounterSet},
    };
    // Exact-text match: any other spelling or case yields Unknown. Whether a row may use the
    // counter tables is not decided here.
    return tables.value(text, ModlineTable::Unknown);
}

ModlineDestination destination(const QString &text)
{
    static const QHash<QString, ModlineDestination> destinations{
        {QStringLiteral("None"), ModlineDestination::None},
        {QStringLiteral("Note Set"), ModlineDestination::NoteSet},
        {QStringLiteral("Note Live"), ModlineDestination::NoteLive},
        {QStringLiteral("CC"), ModlineDestination::CC},
        {QStringLiteral("Bank"), ModlineDestination::Bank},
        {QStringLiteral("Program"), ModlineDestination::Program},
        {QStringLiteral("Pitch Bend"), ModlineDestination::PitchBend},
        {QStringLiteral("MMC"), ModlineDestination::MMC},
        {QStringLiteral("OSC"), ModlineDestination::OSC},
        {QStringLiteral("Aftertouch"), ModlineDestination::Aftertouch},
        {QStringLiteral("Poly Aftertouch"), ModlineDestination::PolyAftertouch},
        {QStringLiteral("Y Inc Set"), ModlineDestination::YIncSet},
        {QStringLiteral("X Inc Set"), ModlineDestination::XIncSet},
    };
    // As with tables, any unlisted text yields Unknown rather than None.
    return destinations.value(text, ModlineDestination::Unknown);
}

} // namespace ModlineIds
