#pragma once

#include "core/EntryReader.h"
#include "hosted/KeyCounter.h"
#include "hosted/ModlineChain.h"

#include <QStringList>
#include <QVariantMap>

#include <optional>

// A hosted recall without any widget: the settings a preset gives a row, a
// key's header or the nav pad's header, read from the preset's entries by
// the rule the views recall by (EntryReader: type and finiteness checked,
// an integer entry read from a number or from a text holding one, numbers
// bounded by the field's range before any cast, one "WARNING: " line per
// entry the fields could not take), within the ranges and menus the views'
// fields offer in hosted mode. A text that is not one of its menu's items
// reads as the empty text, as the menu shows no item for it; a name or
// prefix is cut to its field's length and keeps only what the display
// shows (printable ASCII), as its field does.
namespace PresetSettingsReader {

// What a row's menus offer. ports: the port names the row's port menus
// hold; without a list every port name is taken as it stands.
struct RowMenus
{
    QStringList sources;
    QStringList tables;
    QStringList destinations;
    std::optional<QStringList> ports;

    // Hosted mode's menus of a key row and of a nav row.
    static RowMenus hostedKeyRow();
    static RowMenus hostedNavRow();
};

// A row's settings, its LED modes (key rows; empty on a nav row) and its
// OSC route, which only the row's view shows.
struct RowSettings
{
    ModlineSettings settings;
    QString ledGreen;
    QString ledRed;
    QString oscRoute;
};

// What a recall chooses for a row before its menus are applied: the
// source, table, destination and port texts as the preset holds them
// (a menu lacking one shows nothing for it but keeps it for a later
// refill). Without readInitAndDelay the init mode, init value and delay
// are not read and stay as previous holds them (a key row in standalone
// mode).
RowSettings chosenRow(const QVariantMap &preset,
                      const QString &prefix,
                      const RowSettings &previous,
                      bool readInitAndDelay);
// One of a row's fields ("channel", "gain", ...: the entry's name after the
// row's prefix) taken into the row from an entry, by the one rule a recall
// reads that field by: the same members and destinations (a field several
// destinations share, such as "channel" or "device", for all of them), the
// same range and menu. false, the row untouched, for a field the row does
// not hold.
bool takeRowEntry(RowSettings &row, const QString &field, const EntryReader &entry);
// The settings a row's chosen texts give against its menus: a source,
// table, destination or port its menu does not hold reads as the empty
// text.
ModlineSettings shownSettings(const ModlineSettings &chosen, const RowMenus &menus);
// The choice a menu refilled with items keeps: the chosen text; a menu
// that was empty before takes its first item when nothing is chosen.
QString refilledChoice(const QString &chosen, bool filledBefore, const QStringList &items);

// The header of a key ("3_key_") or of the nav pad ("nav_"). The counter
// boxes bound their values: a key's both to 0..127, the nav pad's minimum
// to 0..127 and maximum to 0..12.
struct Header
{
    KeyCounterLimits counter;
    QString name;
    QString prefix;
    QString displayMode;
    // The nav pad's "modlinemode", an integer entry: 0 modline mode, 1
    // program change mode; nothing when missing, and any other number
    // leaves the mode as it is.
    std::optional<double> padMode;
};
struct HeaderRanges
{
    int counterMinMaximum = 127;
    int counterMaxMaximum = 127;
    // Whether the header holds the nav pad's "modlinemode".
    bool padMode = false;

    static HeaderRanges key() { return {127, 127, false}; }
    static HeaderRanges nav() { return {127, 12, true}; }
};
Header header(const QVariantMap &preset, const QString &prefix, const HeaderRanges &ranges);
// One header field ("name", "counter_max", ...: the entry's name after the
// header's prefix) taken into a header from an entry, by the rule header()
// reads that field by. false, the header untouched, for a field the header
// does not hold.
bool takeHeaderEntry(Header &header,
                     const QString &field,
                     const EntryReader &entry,
                     const HeaderRanges &ranges);

} // namespace PresetSettingsReader
