#include "hosted/PresetSettingsReader.h"

#include "core/EntryReader.h"
#include "core/MenuVocabularies.h"
#include "core/PrintableAscii.h"

#include <cmath>

namespace PresetSettingsReader {

namespace {

// The rows' number fields: 0..ModlineChain::kValueMax unless named here.
constexpr int kChannelMax = 16;
constexpr int kTimeMax = 5000; // slew and delay, ms
constexpr double kGainLimit = 127.0;
// The gain box shows two decimals and keeps its value rounded to them.
constexpr double kGainSteps = 100.0;
// What the header's text fields hold at most.
constexpr int kNameChars = 4;
constexpr int kPrefixChars = 2;

class Entries
{
public:
    Entries(const QVariantMap &preset, const QString &prefix)
        : m_preset(preset)
        , m_prefix(prefix)
    {}

    EntryReader operator()(const char *field) const
    {
        const QString name = m_prefix + QLatin1String(field);
        return {m_preset.value(name), name, EntryReader::presetEntryNoun()};
    }

private:
    const QVariantMap &m_preset;
    const QString &m_prefix;
};

// A header text as its line edit takes it: cut to the field's length,
// then stripped of what the display cannot show (the field's validator
// judges the text once it is cut).
QString shownText(const EntryReader &entry, int maxChars)
{
    return trevasko::printableAsciiOnly(entry.text().value_or(QString()).left(maxChars));
}

using D = ModlineDestination;

// The destinations whose messages carry a field several of them share.
constexpr D kChannelDestinations[] = {D::NoteSet, D::NoteLive,  D::CC,         D::Bank,
                                      D::Program, D::PitchBend, D::Aftertouch, D::PolyAftertouch};
constexpr D kPortDestinations[] = {D::NoteSet, D::NoteLive,   D::CC,
                                   D::Bank,    D::Program,    D::PitchBend,
                                   D::MMC,     D::Aftertouch, D::PolyAftertouch};

// A message field set in each of the destinations whose messages carry it.
template <typename Value, std::size_t N>
void setIn(ModlineSettings &s,
           const D (&destinations)[N],
           Value ModlineMessageFields::*member,
           const Value &value)
{
    for (const D destination : destinations) {
        ModlineMessageFields fields = s.messageFields(destination);
        fields.*member = value;
        s.setMessageFields(destination, fields);
    }
}

QString anyText(const EntryReader &entry)
{
    return entry.text().value_or(QString());
}

int midiValue(const EntryReader &entry)
{
    return entry.integerInRange(0, ModlineChain::kValueMax);
}

int milliseconds(const EntryReader &entry)
{
    return entry.integerInRange(0, kTimeMax);
}

// One field of a row's entries: what an entry of it gives the row (which
// members, which destinations' messages, within what range or menu). A
// recall takes every field in this order; an edit takes its one field.
// Source, table, destination and port keep any text: the row's menus
// decide what they show (shownSettings). Each field sets all of its
// members, whatever the entry holds, and no member is set by two fields.
struct RowField
{
    const char *name;
    void (*take)(RowSettings &row, const EntryReader &entry);
    // The init value, init mode and delay, which a key row recalls in
    // hosted mode only.
    bool initAndDelay = false;
};

const RowField kRowFields[] = {
    {"enable",
     [](RowSettings &r, const EntryReader &e) { r.settings.transform.enabled = e.truth(); }},
    {"initvalue", [](RowSettings &r, const EntryReader &e) { r.settings.initValue = midiValue(e); },
     true},
    {"initmode",
     [](RowSettings &r, const EntryReader &e) {
         r.settings.initMode = e.choice(MenuVocabularies::initModes());
     },
     true},
    {"delay",
     [](RowSettings &r, const EntryReader &e) { r.settings.transform.delay = milliseconds(e); },
     true},
    {"source",
     [](RowSettings &r, const EntryReader &e) { r.settings.transform.source = anyText(e); }},
    {"gain",
     [](RowSettings &r, const EntryReader &e) {
         const double gain = e.numberInRange(-kGainLimit, kGainLimit);
         r.settings.transform.gain = float(std::round(gain * kGainSteps) / kGainSteps);
     }},
    {"offset",
     [](RowSettings &r, const EntryReader &e) {
         r.settings.transform.offset =
             e.integerInRange(-ModlineChain::kValueMax, ModlineChain::kValueMax);
     }},
    {"table",
     [](RowSettings &r, const EntryReader &e) { r.settings.transform.table = anyText(e); }},
    {"min", [](RowSettings &r, const EntryReader &e) { r.settings.transform.min = midiValue(e); }},
    {"max", [](RowSettings &r, const EntryReader &e) { r.settings.transform.max = midiValue(e); }},
    {"slew",
     [](RowSettings &r, const EntryReader &e) { r.settings.transform.slew = milliseconds(e); }},
    {"destination",
     [](RowSettings &r, const EntryReader &e) { r.settings.transform.destination = anyText(e); }},
    {"ledgreen", [](RowSettings &r,
                    const EntryReader &e) { r.ledGreen = e.choice(MenuVocabularies::ledModes()); }},
    {"ledred", [](RowSettings &r,
                  const EntryReader &e) { r.ledRed = e.choice(MenuVocabularies::ledModes()); }},
    {"note",
     [](RowSettings &r, const EntryReader &e) {
         setIn(r.settings, {D::NoteSet, D::PolyAftertouch}, &ModlineMessageFields::number,
               midiValue(e));
     }},
    {"velocity",
     [](RowSettings &r, const EntryReader &e) {
         setIn(r.settings, {D::NoteSet, D::NoteLive}, &ModlineMessageFields::velocity,
               midiValue(e));
     }},
    {"cc",
     [](RowSettings &r, const EntryReader &e) {
         setIn(r.settings, {D::CC}, &ModlineMessageFields::number, midiValue(e));
     }},
    {"bankmsb",
     [](RowSettings &r, const EntryReader &e) {
         setIn(r.settings, {D::Bank}, &ModlineMessageFields::number, midiValue(e));
     }},
    {"channel",
     [](RowSettings &r, const EntryReader &e) {
         setIn(r.settings, kChannelDestinations, &ModlineMessageFields::channel,
               e.integerInRange(0, kChannelMax));
     }},
    {"device",
     [](RowSettings &r, const EntryReader &e) {
         setIn(r.settings, kPortDestinations, &ModlineMessageFields::port, anyText(e));
     }},
    {"mmcid",
     [](RowSettings &r, const EntryReader &e) {
         setIn(r.settings, {D::MMC}, &ModlineMessageFields::number, midiValue(e));
     }},
    {"mmcfunction",
     [](RowSettings &r, const EntryReader &e) {
         setIn(r.settings, {D::MMC}, &ModlineMessageFields::mmcFunction,
               e.choice(MenuVocabularies::mmcFunctions()));
     }},
    {"oscroute", [](RowSettings &r, const EntryReader &e) { r.oscRoute = anyText(e); }},
    {"displaylinked",
     [](RowSettings &r, const EntryReader &e) { r.settings.displayLinked = e.truth(); }},
};

} // namespace

RowMenus RowMenus::hostedKeyRow()
{
    return {MenuVocabularies::hostedKeySources(), MenuVocabularies::hostedKeyTables(),
            MenuVocabularies::hostedDestinations(), std::nullopt};
}

RowMenus RowMenus::hostedNavRow()
{
    return {MenuVocabularies::hostedNavSources(), MenuVocabularies::hostedNavTables(),
            MenuVocabularies::hostedDestinations(), std::nullopt};
}

RowSettings chosenRow(const QVariantMap &preset,
                      const QString &prefix,
                      const RowSettings &previous,
                      bool readInitAndDelay)
{
    const Entries entry(preset, prefix);
    // Every field read sets all of its members, so what stays of previous
    // is the fields not read (and the message members no field names,
    // which nothing sets).
    RowSettings row = previous;
    for (const RowField &field : kRowFields) {
        if (readInitAndDelay || !field.initAndDelay)
            field.take(row, entry(field.name));
    }
    return row;
}

bool takeRowEntry(RowSettings &row, const QString &field, const EntryReader &entry)
{
    for (const RowField &known : kRowFields) {
        if (field == QLatin1String(known.name)) {
            known.take(row, entry);
            return true;
        }
    }
    return false;
}

ModlineSettings shownSettings(const ModlineSettings &chosen, const RowMenus &menus)
{
    const auto held = [](const QString &text, const QStringList &items) {
        return items.contains(text) ? text : QString();
    };
    ModlineSettings s = chosen;
    ModlineTransformValues &t = s.transform;
    t.source = held(t.source, menus.sources);
    t.table = held(t.table, menus.tables);
    t.destination = held(t.destination, menus.destinations);
    if (menus.ports) {
        for (int d = int(ModlineDestination::NoteSet); d <= int(ModlineDestination::PolyAftertouch);
             ++d) {
            const auto destination = ModlineDestination(d);
            ModlineMessageFields fields = s.messageFields(destination);
            fields.port = held(fields.port, *menus.ports);
            s.setMessageFields(destination, fields);
        }
    }
    return s;
}

QString refilledChoice(const QString &chosen, bool filledBefore, const QStringList &items)
{
    if (chosen.isEmpty() && !filledBefore)
        return items.value(0);
    return chosen;
}

bool takeHeaderEntry(Header &header,
                     const QString &field,
                     const EntryReader &entry,
                     const HeaderRanges &ranges)
{
    if (field == QLatin1String("counter_min"))
        header.counter.min = entry.integerInRange(0, ranges.counterMinMaximum);
    else if (field == QLatin1String("counter_max"))
        header.counter.max = entry.integerInRange(0, ranges.counterMaxMaximum);
    else if (field == QLatin1String("counter_wrap"))
        header.counter.wrap = entry.truth();
    else if (field == QLatin1String("prefix"))
        header.prefix = shownText(entry, kPrefixChars);
    else if (field == QLatin1String("name"))
        header.name = shownText(entry, kNameChars);
    else if (field == QLatin1String("displaymode"))
        header.displayMode = entry.choice(MenuVocabularies::displayModes());
    else if (field == QLatin1String("modlinemode") && ranges.padMode)
        header.padMode = entry.numberOrIntegerText();
    else
        return false;
    return true;
}

Header header(const QVariantMap &preset, const QString &prefix, const HeaderRanges &ranges)
{
    // In the order the views read them, so their warnings come in that order.
    static const char *const fields[] = {"counter_min", "counter_max", "counter_wrap", "prefix",
                                         "name",        "displaymode", "modlinemode"};
    const Entries entry(preset, prefix);
    Header header;
    for (const char *field : fields)
        takeHeaderEntry(header, QLatin1String(field), entry(field), ranges);
    return header;
}

} // namespace PresetSettingsReader
