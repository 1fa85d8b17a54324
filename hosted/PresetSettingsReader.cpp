#include "hosted/PresetSettingsReader.h"

#include "core/EntryReader.h"
#include "core/MenuVocabularies.h"
#include "core/PrintableAscii.h"

#include <cmath>

namespace PresetSettingsReader {

namespace {

// The rows' number fields: 0..127 unless named here.
constexpr int kValueMax = 127;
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
    RowSettings row;
    ModlineSettings &s = row.settings;
    ModlineTransformValues &t = s.transform;
    const auto anyText = [](const EntryReader &reader) { return reader.text().value_or(QString()); };

    t.enabled = entry("enable").truth();
    if (readInitAndDelay) {
        s.initValue = entry("initvalue").integerInRange(0, kValueMax);
        s.initMode = entry("initmode").choice(MenuVocabularies::initModes());
        t.delay = entry("delay").integerInRange(0, kTimeMax);
    } else {
        s.initValue = previous.settings.initValue;
        s.initMode = previous.settings.initMode;
        t.delay = previous.settings.transform.delay;
    }
    t.source = anyText(entry("source"));
    const double gain = entry("gain").numberInRange(-kGainLimit, kGainLimit);
    t.gain = float(std::round(gain * kGainSteps) / kGainSteps);
    t.offset = entry("offset").integerInRange(-kValueMax, kValueMax);
    t.table = anyText(entry("table"));
    t.min = entry("min").integerInRange(0, kValueMax);
    t.max = entry("max").integerInRange(0, kValueMax);
    t.slew = entry("slew").integerInRange(0, kTimeMax);
    t.destination = anyText(entry("destination"));
    row.ledGreen = entry("ledgreen").choice(MenuVocabularies::ledModes());
    row.ledRed = entry("ledred").choice(MenuVocabularies::ledModes());

    const int note = entry("note").integerInRange(0, kValueMax);
    const int velocity = entry("velocity").integerInRange(0, kValueMax);
    const int cc = entry("cc").integerInRange(0, kValueMax);
    const int bankMsb = entry("bankmsb").integerInRange(0, kValueMax);
    const int channel = entry("channel").integerInRange(0, kChannelMax);
    const QString port = anyText(entry("device"));
    const int mmcId = entry("mmcid").integerInRange(0, kValueMax);
    const QString mmcFunction = entry("mmcfunction").choice(MenuVocabularies::mmcFunctions());
    row.oscRoute = anyText(entry("oscroute"));
    s.displayLinked = entry("displaylinked").truth();

    using D = ModlineDestination;
    s.setMessageFields(D::NoteSet, {port, channel, note, velocity, {}});
    s.setMessageFields(D::NoteLive, {port, channel, 0, velocity, {}});
    s.setMessageFields(D::CC, {port, channel, cc, 0, {}});
    s.setMessageFields(D::Bank, {port, channel, bankMsb, 0, {}});
    s.setMessageFields(D::Program, {port, channel, 0, 0, {}});
    s.setMessageFields(D::PitchBend, {port, channel, 0, 0, {}});
    s.setMessageFields(D::MMC, {port, 0, mmcId, 0, mmcFunction});
    s.setMessageFields(D::Aftertouch, {port, channel, 0, 0, {}});
    s.setMessageFields(D::PolyAftertouch, {port, channel, note, 0, {}});
    return row;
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

Header header(const QVariantMap &preset, const QString &prefix, const HeaderRanges &ranges)
{
    const Entries entry(preset, prefix);
    Header header;
    const EntryReader name = entry("name");
    header.counter.min = entry("counter_min").integerInRange(0, ranges.counterMinMaximum);
    header.counter.max = entry("counter_max").integerInRange(0, ranges.counterMaxMaximum);
    header.counter.wrap = entry("counter_wrap").truth();
    header.prefix = shownText(entry("prefix"), kPrefixChars);
    header.name = shownText(name, kNameChars);
    header.displayMode = entry("displaymode").choice(MenuVocabularies::displayModes());
    header.padMode = entry("modlinemode").numberOrIntegerText();
    return header;
}

} // namespace PresetSettingsReader
