/*
 * Keeps a copy of every sent setting, parsed from the document's global map the way the window
 * parses it. A static table lists each entry name with its kind and the key, field or direction it
 * belongs to, and is built once. A hash from name to table position lets store() find an entry
 * with one lookup. recall() walks the whole table in order and passes each name with its map value
 * to store(), which bounds the value and writes the matching member; an edit calls store() for the
 * changed name only.
 */
#include "settings/SettingsValues.h"

#include "core/EntryReader.h"

#include <QHash>
#include <QList>

namespace {

// Selects which member store() writes and how the value is read: the first five kinds are bounded
// integers, the rest truths.
enum class Kind { Key, NavOn, NavOff, NavYAccel, Gain, Safety, Scene, Backlight, Response };

struct Entry
{
    QString name;
    Kind kind;
    // The key and field, the direction, or the key safety a switch selects.
    int first = 0;
    // Only Key entries use it, as the KeyField index within the key's row.
    int second = 0;
};

// Indexed by KeyField, so this order has to match the enum; keyFieldName(0, XDead) gives
// "key1_settings_xdead".
const char *const kKeyFieldNames[SettingsValues::KeyFieldCount] = {
    "xdead", "ydead", "xaccel", "yaccel", "onthresh", "offthresh"};
const char *const kDirectionNames[SettingsValues::DirectionCount] = {"north", "south", "east",
                                                                     "west"};
// The gain slider's units per stored value, as the window divides it.
const double kGainUnitsPerValue = 1.0 / 0.01;

// Every setting that is sent, the key safety switches in the window's order
// (the last one that holds true is selected).
const QList<Entry> &entries()
{
    // Built on the first call and kept unchanged afterwards; the order of the appends is the order
    // recall() reads, which matters only for the three safety switches.
    static const QList<Entry> table = [] {
        QList<Entry> e;
        e.append({QStringLiteral("backlighting_enable"), Kind::Backlight});
        e.append({QStringLiteral("scenechange_enable"), Kind::Scene});
        e.append({QStringLiteral("sensorresponse_checkbox"), Kind::Response});
        // first carries the KeySafety value that this switch selects when it holds true.
        e.append({QStringLiteral("keylockoutmode"), Kind::Safety, SettingsValues::SingleKey});
        e.append({QStringLiteral("adjacentkeymode"), Kind::Safety, SettingsValues::AdjacentKeys});
        e.append({QStringLiteral("multiplekeymode"), Kind::Safety, SettingsValues::MultipleKeys});
        e.append({QStringLiteral("global_gain"), Kind::Gain});
        for (int key = 0; key < trevasko::kKeyCount; ++key) {
            for (int field = 0; field < SettingsValues::KeyFieldCount; ++field)
                e.append({SettingsValues::keyFieldName(key, SettingsValues::KeyField(field)),
                          Kind::Key, key, field});
        }
        for (int d = 0; d < SettingsValues::DirectionCount; ++d) {
            const auto direction = SettingsValues::Direction(d);
            e.append({SettingsValues::navOnThresholdName(direction), Kind::NavOn, d});
            e.append({SettingsValues::navOffThresholdName(direction), Kind::NavOff, d});
        }
        e.append({QStringLiteral("nav_settings_yaccel"), Kind::NavYAccel});
        return e;
    }();
    return table;
}

const QHash<QString, qsizetype> &entryIndex()
{
    // Maps each name to its table position; the positions never change because the table is built
    // only once.
    static const QHash<QString, qsizetype> index = [] {
        QHash<QString, qsizetype> byName;
        for (qsizetype i = 0; i < entries().size(); ++i)
            byName.insert(entries()[i].name, i);
        return byName;
    }();
    return index;
}

// Bounded before it is rounded, so no value of a file can overflow an int;
// the window reports what it cannot show.
int integerInRange(const QVariant &value, int max, double unitsPerValue = 1.0)
{
    return EntryReader::quiet(value).integerInRange(0, max, unitsPerValue);
}

bool truth(const QVariant &value)
{
    return EntryReader::quiet(value).truth();
}

} // namespace

QString SettingsValues::keyFieldName(int key, KeyField field)
{
    // Names number keys from 1 while the index starts at 0: key index 2's on threshold is
    // "key3_settings_onthresh".
    return QStringLiteral("key%1_settings_%2")
        .arg(key + 1)
        .arg(QLatin1String(kKeyFieldNames[field]));
}

QString SettingsValues::navOnThresholdName(Direction direction)
{
    // navOnThresholdName(East) gives "nav_east_settings_onthresh"; the off name differs only in
    // its last word.
    return QStringLiteral("nav_%1_settings_onthresh")
        .arg(QLatin1String(kDirectionNames[direction]));
}

QString SettingsValues::navOffThresholdName(Direction direction)
{
    return QStringLiteral("nav_%1_settings_offthresh")
        .arg(QLatin1String(kDirectionNames[direction]));
}

void SettingsValues::recall(const QVariantMap &global)
{
    // A name absent from the map reaches store() as an invalid variant, which the readers turn
    // into 0 or false, so a recall rewrites every member except the key safety when no switch
    // holds true.
    for (const Entry &entry : entries())
        store(entry.name, global.value(entry.name));
}

void SettingsValues::store(const QString &name, const QVariant &value)
{
    // An unknown name returns here without touching any member.
    const auto at = entryIndex().constFind(name);
    if (at == entryIndex().cend())
        return;
    const Entry &entry = entries()[*at];
    switch (entry.kind) {
    case Kind::Key:
        // first is the key and second the field; key and nav values are bounded to 0..kFieldMax
        // before rounding.
        m_keys[size_t(entry.first)][size_t(entry.second)] = integerInRange(value, kFieldMax);
        return;
    case Kind::NavOn:
        m_navOn[size_t(entry.first)] = integerInRange(value, kFieldMax);
        return;
    case Kind::NavOff:
        m_navOff[size_t(entry.first)] = integerInRange(value, kFieldMax);
        return;
    case Kind::NavYAccel:
        m_navYAccel = integerInRange(value, kFieldMax);
        return;
    case Kind::Gain:
        // The document holds the gain as a real; with 100 units per value, 2.5 becomes 250
        // hundredths, and the bound holds it at 500 at most.
        m_gainHundredths = integerInRange(value, kGainMaxHundredths, kGainUnitsPerValue);
        return;
    case Kind::Safety:
        // A switch turned off leaves the selection to the one turned on.
        if (truth(value))
            m_keySafety = KeySafety(entry.first);
        return;
    case Kind::Scene:
        m_sceneChanging = truth(value);
        return;
    case Kind::Backlight:
        m_backlight = truth(value);
        return;
    case Kind::Response:
        m_sensorResponse = truth(value);
        return;
    }
}
