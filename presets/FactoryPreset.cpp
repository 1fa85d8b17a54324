/*
 * Builds the factory preset for standalone or hosted mode from one table of entry families.
 * forEachEntry walks the levels in a fixed order: the preset entries, then each key's pad entries
 * and modline blocks, then the nav pad and its modline blocks. For each family it passes a full
 * name and a QVariant to a sink. entries() collects these in that order, and setEntries() writes
 * them into a map. The Where flags and the mode decide which families apply at each pad.
 */
#include "presets/FactoryPreset.h"

#include "core/SystemNames.h"

namespace {

enum class Level {
    Preset,  // "preset_<field>", once
    Pad,     // "<k>_key_<field>" per key and "nav_<field>" for the nav pad
    Modline, // "key<k>_modline<m>_<field>" and "nav_modline<m>_<field>"
};

struct Value
{
    enum Kind { Integer, Real, Text, KeyLabel } kind;
    int integer = 0;
    double real = 0;
    const char *text = "";

    QVariant toVariant(int keyNumber) const
    {
        switch (kind) {
        case Integer:
            return QVariant(integer);
        case Real:
            return QVariant(real);
        case Text:
            return QVariant(QString::fromLatin1(text));
        case KeyLabel:
            // The digit is keyNumber % 10, so key 3 gives "3KEY" and key 10 gives "0KEY". The nav
            // pad never reaches this case, because its name family gives navValue instead.
            return QVariant(QStringLiteral("%1KEY").arg(keyNumber % 10));
        }
        return QVariant();
    }
};

constexpr Value integer(int v)
{
    return {Value::Integer, v, 0, ""};
}
constexpr Value real(double v)
{
    return {Value::Real, 0, v, ""};
}
constexpr Value text(const char *v)
{
    return {Value::Text, 0, 0, v};
}
constexpr Value keyLabel()
{
    return {Value::KeyLabel, 0, 0, ""};
}

// These are bit flags tested with &. Both is 0, so it is never excluded.
enum Where { Both = 0, HostedOnly = 1, KeyOnly = 2, NavOnly = 4 };

struct Family
{
    Level level;
    const char *field;
    Value value;      // for keys (and the preset entries)
    int where = Both; // Where flags
    // When this is true, the nav pad (keyNumber 0) takes navValue instead of value. Only the nav
    // pad does this; keys and the preset entries always take value.
    bool navDiffers = false;
    Value navValue = integer(0);
};

// One row per entry family, in the order of setting within its level.
const Family families[] = {
    {Level::Preset, "name", text("Default Preset")},
    {Level::Preset, "displayname", text("DFLT")},

    {Level::Pad, "name", keyLabel(), Both, true, text("1KEY")},
    {Level::Pad, "displaymode", text("None")},
    {Level::Pad, "modlinemode", integer(1), NavOnly},
    {Level::Pad, "prefix", text("")},
    {Level::Pad, "counter_min", integer(0), HostedOnly},
    {Level::Pad, "counter_max", integer(127), HostedOnly},
    {Level::Pad, "counter_wrap", integer(1), HostedOnly},

    {Level::Modline, "enable", integer(0)},
    {Level::Modline, "initvalue", integer(0), HostedOnly},
    {Level::Modline, "initmode", text("None"), HostedOnly},
    {Level::Modline, "source", text("None")},
    {Level::Modline, "gain", real(1.0)},
    {Level::Modline, "offset", integer(0)},
    {Level::Modline, "table", text("Linear")},
    {Level::Modline, "min", integer(0)},
    {Level::Modline, "max", integer(127)},
    {Level::Modline, "slew", integer(0)},
    {Level::Modline, "delay", integer(0), HostedOnly},
    {Level::Modline, "destination", text("None")},
    {Level::Modline, "note", integer(60)},
    {Level::Modline, "velocity", integer(127)},
    {Level::Modline, "cc", integer(60), Both, true, integer(1)},
    {Level::Modline, "bankmsb", integer(0)},
    {Level::Modline, "mmcid", integer(0)},
    {Level::Modline, "mmcfunction", text("Stop")},
    {Level::Modline, "channel", integer(1)},
    {Level::Modline, "device", text(trevasko::kDevicePort1Name.data()), Both, true,
     text(trevasko::kExpanderName.data())},
    {Level::Modline, "oscroute", text("")},
    {Level::Modline, "ledgreen", text("None"), KeyOnly},
    {Level::Modline, "ledred", text("None"), KeyOnly},
    {Level::Modline, "displaylinked", integer(0)},
};


template <typename Sink> void forEachEntry(FactoryPreset::Mode mode, Sink &&sink)
{
    const bool hosted = mode == FactoryPreset::Mode::Hosted;
    // keyNumber 0 stands for the nav pad.
    auto setLevel = [&](Level level, const QString &prefix, int keyNumber) {
        // A key drops the NavOnly families and the nav pad drops the KeyOnly ones. The preset
        // level, called with -1, is treated as a key here, which is harmless because it has no
        // such flags.
        const int excluded = keyNumber == 0 ? KeyOnly : NavOnly;
        for (const Family &family : families) {
            // HostedOnly families are skipped in standalone mode, so the hosted list is the
            // standalone one plus these entries.
            if (family.level != level || (family.where & excluded) ||
                (!hosted && (family.where & HostedOnly)))
                continue;
            const Value &value =
                keyNumber == 0 && family.navDiffers ? family.navValue : family.value;
            sink(prefix + QLatin1String(family.field), value.toVariant(keyNumber));
        }
    };

    setLevel(Level::Preset, QStringLiteral("preset_"), -1);
    for (int k = 1; k <= trevasko::kKeyCount; ++k) {
        setLevel(Level::Pad, QStringLiteral("%1_key_").arg(k), k);
        for (int m = 1; m <= trevasko::kModlineCount; ++m)
            setLevel(Level::Modline, QStringLiteral("key%1_modline%2_").arg(k).arg(m), k);
    }
    // The nav entries come after every key's entries, so entries() keeps this order.
    setLevel(Level::Pad, QStringLiteral("nav_"), 0);
    for (int m = 1; m <= trevasko::kModlineCount; ++m)
        setLevel(Level::Modline, QStringLiteral("nav_modline%1_").arg(m), 0);
}

} // namespace

QList<std::pair<QString, QVariant>> FactoryPreset::entries(Mode mode)
{
    QList<std::pair<QString, QVariant>> result;
    // The reserve is only a capacity hint. With 10 keys and 6 modlines, hosted gives 2 + 10×(6 +
    // 6×24) + 7 + 6×22 = 1641 entries. Standalone gives 2 + 10×(3 + 6×21) + 4 + 6×19 = 1410.
    result.reserve(mode == Mode::Hosted ? 1641 : 1410);
    forEachEntry(mode, [&](QString name, QVariant value) {
        result.append({std::move(name), std::move(value)});
    });
    return result;
}

void FactoryPreset::setEntries(QVariantMap &map, Mode mode)
{
    // insert replaces an entry's value and type when it is already present. Entries under names
    // not produced here are left as they are.
    forEachEntry(mode, [&](QString name, QVariant value) { map.insert(name, value); });
}
