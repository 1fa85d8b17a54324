/*
 * Builds the factory settings as one ordered list of name and value pairs, then turns that list
 * into a map or a settings document. entries() is the only place the values are defined.
 * setEntries() writes them over a map the caller already holds, map() writes them into an empty
 * map, and document() wraps map() under "Global". Each family's names come from a prefix plus a
 * counter, so the counts in SystemNames decide how many entries each family gets.
 */
#include "settings/FactorySettings.h"

#include "core/SystemNames.h"

namespace {

using Entries = QList<std::pair<QString, QVariant>>;

void add(Entries &entries, const QString &name, const QVariant &value)
{
    entries.append({name, value});
}

// Lowercase letter for a zero-based index, used in the entry names: 0 gives "a" and 2 gives "c".
QString letter(int line)
{
    return QString(QLatin1Char(char('a' + line)));
}

} // namespace

Entries FactorySettings::entries()
{
    Entries e;
    // Only a capacity hint; a different number of entries still builds correctly, it just
    // reallocates.
    e.reserve(140);

    add(e, QStringLiteral("sensorresponse_average"), 1);
    add(e, QStringLiteral("sensorresponse_max"), 0);
    // The check box that the window, the engine and the settings image read
    // for the sensor response. Without it a factory file would recall the
    // box unchecked, the highest sensor, against the average the two entries
    // above name.
    add(e, QStringLiteral("sensorresponse_checkbox"), 1);
    add(e, QStringLiteral("adjacentkeymode"), 0);
    add(e, QStringLiteral("keylockoutmode"), 0);
    add(e, QStringLiteral("multiplekeymode"), 1);
    add(e, QStringLiteral("global_gain"), 1.0);
    add(e, QStringLiteral("backlighting_enable"), 1);

    for (int key = 1; key <= trevasko::kKeyCount; ++key) {
        // Keys are numbered from 1, so the first prefix is "key1_settings_".
        const QString prefix = QStringLiteral("key%1_settings_").arg(key);
        add(e, prefix + QLatin1String("xdead"), 0);
        add(e, prefix + QLatin1String("ydead"), 0);
        add(e, prefix + QLatin1String("xaccel"), 0);
        add(e, prefix + QLatin1String("yaccel"), 0);
        add(e, prefix + QLatin1String("onthresh"), 10);
        add(e, prefix + QLatin1String("offthresh"), 5);
    }

    // Each direction gets only its two thresholds; the single acceleration entry that follows is
    // shared by the whole pad.
    for (const char *direction : {"north", "south", "east", "west"}) {
        const QString prefix = QStringLiteral("nav_%1_settings_").arg(QLatin1String(direction));
        add(e, prefix + QLatin1String("onthresh"), 10);
        add(e, prefix + QLatin1String("offthresh"), 5);
    }
    add(e, QStringLiteral("nav_settings_yaccel"), 0);

    for (int line = 0; line < trevasko::kInputLineCount; ++line) {
        const QString prefix = QStringLiteral("midi%1_settings_").arg(letter(line));
        add(e, prefix + QLatin1String("enable"), 0);
        add(e, prefix + QLatin1String("device"), QStringLiteral("IAC Driver Bus"));
        add(e, prefix + QLatin1String("channel"), 1);
        add(e, prefix + QLatin1String("messagetype"), QStringLiteral("Note"));
        add(e, prefix + QLatin1String("number"), 60);
    }

    for (int input = 0; input < trevasko::kOscInputCount; ++input) {
        const QString prefix = QStringLiteral("osc%1_input_").arg(letter(input));
        add(e, prefix + QLatin1String("enable"), 0);
        // An empty QString rather than an empty QVariant, so the stored route keeps a string type.
        add(e, prefix + QLatin1String("route"), QString(QLatin1String("")));
    }

    // Four address parts, "osc_ip_1" to "osc_ip_4", each 0.
    for (int n = 1; n <= 4; ++n)
        add(e, QStringLiteral("osc_ip_%1").arg(n), 0);
    add(e, QStringLiteral("osc_out_port"), 0);
    add(e, QStringLiteral("osc_in_port"), 0);
    return e;
}

void FactorySettings::setEntries(QVariantMap &map)
{
    // insert replaces an existing value, so if a name appeared twice in entries() its last value
    // would win.
    for (const auto &[name, value] : entries())
        map.insert(name, value);
}

QVariantMap FactorySettings::map()
{
    QVariantMap factory;
    setEntries(factory);
    return factory;
}

QVariantMap FactorySettings::document()
{
    return QVariantMap{{QStringLiteral("Global"), map()}};
}
