/*
 * Maps the device's names to the indexes it uses for them: each table is a nullptr-terminated list
 * whose positions are the indexes, and lookups compare names loosely, ignoring letter case and
 * treating blank and underscore alike. get_index takes a symbol atom, first rewrites its text
 * through an optional list of exact-match pairs, then searches a table with get_index_str, which
 * compares with str_space_cmp.
 */
#include "sysex/NameTables.h"

#include "sysex/Atom.h"

#include <cstring>

namespace sysex {

const char *const source_list[] = {
    "None",
    "Knob",
    "Pressure_Latch",
    "X_Latch",
    "Y_Latch",
    "Pressure_Live",
    "X_Live",
    "Y_Live",
    "X_Increment",
    "Y_Increment",
    "Foot_On",
    "Foot_Off",
    "Preset",
    "Pedal",
    "Wait_Trig",
    "Fast_Trig",
    "Dbl_Trig",
    "Long_Trig",
    "Off_Trig",
    "Wait_Trig_Latch",
    "Fast Trig Latch",
    "Long Trig Latch",
    "Nav Y",
    "Nav Yx10 & Key",
    "Any Key Value",
    "Prev Key Value",
    "This Key Value",
    "Key 0 Pressed",
    "Key 1 Pressed",
    "Key 2 Pressed",
    "Key 3 Pressed",
    "Key 4 Pressed",
    "Key 5 Pressed",
    "Key 6 Pressed",
    "Key 7 Pressed",
    "Key 8 Pressed",
    "Key 9 Pressed",
    "Other Key Pressed",
    "Modline 1 Output",
    "Modline 2 Output",
    "Modline 3 Output",
    "Modline 4 Output",
    "Modline 5 Output",
    "Modline 6 Output",
    "Init",
    nullptr,
};

// Read two entries at a time: "Nav_Y_Inc-Dec" is rewritten to "Y_Increment", which get_index then
// finds at index 9 of source_list.
const char *const source_xlate[] = {"Nav_Y_Inc-Dec", "Y_Increment", nullptr};

const char *const dest_list[] = {
    "None",       "Note_Set", "Note_Live",  "CC",  "Bank",  "Program",
    "Pitch_Bend", "MMC",      "GarageBand", "HUI", nullptr,
};

const char *const destination_list[] = {"TRCOM_Port_1", "Trevasko_Expander", nullptr};

const char *const table_list[] = {
    "0_Off",         "1_Lin",  "2_Sin",      "3_Cos", "4_Exponential",
    "5_Logarithmic", "Toggle", "Toggle_127", nullptr,
};

const char *const led_list[] = {
    "None",
    "True",
    "False",
    "Flash True",
    "Flash False",
    "Flash_Fast_True",
    "Flash_Fast_False",
    "Blink_True",
    "Blink_False",
    "Off",
    nullptr,
};

const char *const mmc_function_list[] = {
    "None",   "Stop",     "Play",      "Deferred_Play", "Fast_Forward",
    "Rewind", "Punch_In", "Punch_Out", "Pause",         nullptr,
};

const char *const garageband_function_list[] = {
    "None", "Rewind_to_Start", "Rewind", "Play", "Fast_Forward", "Loop", "Record", nullptr,
};

const char *const hui_function_list[] = {
    "Play", "Stop", "Rewind",    "Fast_Forward", "Rec_Enable",
    "Solo", "Mute", "Next_Bank", "Prev_Bank",    nullptr,
};

namespace {
// An underscore counts as a blank, so "Fast Trig Latch" and "Fast_Trig_Latch" compare equal.
bool isSpace(char c)
{
    return c == ' ' || c == '_';
}

char upper(char c)
{
    // ASCII only: the device's names are ASCII and the locale must not matter.
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}
} // namespace

int str_space_cmp(const char *a, const char *b)
{
    // Two null pointers are equal; a null pointer against any text is unequal.
    if (!a || !b)
        return (a == b) ? 0 : 1;
    for (; *a && *b; ++a, ++b) {
        if (isSpace(*a) || isSpace(*b)) {
            if (!(isSpace(*a) && isSpace(*b)))
                return 1;
        } else if (upper(*a) != upper(*b)) {
            return 1;
        }
    }
    // A text that is a prefix of the other is unequal, e.g. "Key" against "Key 0 Pressed".
    return (*a || *b) ? 1 : 0;
}

int get_index_str(const char *const *table, const char *name)
{
    for (int i = 0; table[i]; ++i) {
        if (str_space_cmp(table[i], name) == 0)
            return i;
    }
    // An unknown name gives 0, the same index as the table's first entry, so a caller cannot tell
    // a miss from a match on entry 0.
    return 0;
}

int get_index(const char *const *table, const char *const *translation, const Atom *atom)
{
    if (!atom || atom->a_type != A_SYM || !atom->a_w.w_sym)
        return 0;
    // Compared in place: no copy, so a name of any length is safe.
    const char *text = atom->a_w.w_sym;
    if (translation) {
        // Stops at the first nullptr in either slot, so an unpaired last entry is never read as a
        // source; each later pair is checked against the already rewritten text, so pairs can
        // chain.
        for (int i = 0; translation[i] && translation[i + 1]; i += 2) {
            if (std::strcmp(text, translation[i]) == 0)
                text = translation[i + 1];
        }
    }
    return get_index_str(table, text);
}

} // namespace sysex
