/*
 * Turns a stream of attribute statements into the device's preset image held in an ImageContext.
 * attribute() packs its variable arguments into typed atoms and interns every text with gensym.
 * attribute_process() then tries the statement table in order with par_match and runs the first
 * handler whose pattern fits. The handlers write into state that the context carries from one
 * statement to the next: preset selects or creates the current node and its record, key and set
 * Modline choose a key and modline area inside that record, set key picks a settings record, and
 * names are appended to the preset's string pool. A preset must therefore come before the
 * statements that need one, and key before set Modline, because the modline address is fixed when
 * set Modline runs.
 */
#include "sysex/AttributeLanguage.h"

#include "sysex/DebugExport.h"
#include "sysex/ImageBuilder.h"
#include "sysex/NameTables.h"
#include "sysex/SysExConsole.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace sysex {

// ---------------------------------------------------------------- context

ImageContext *trevasko_init()
{
    // Allocated with new; the caller releases it through trevasko_free, which deletes it.
    auto *context = new ImageContext();
    context->productFlag = 1;
    context->buildNumber = kImageBuildNumber;
    return context;
}

void trevasko_free(ImageContext *context)
{
    // A null context is accepted and does nothing.
    if (!context)
        return;
    // The presets and any open download are released first, because they hang off the context that
    // delete then frees.
    free_presets(context);
    download_file_abandon(context);
    delete context;
}

// ---------------------------------------------------------------- helpers

int xlate_key_num(int n)
{
    // Key 10 becomes image key 0, keys above 10 become the nav key, and the rest keep their
    // number: 3 stays 3, 12 becomes kNavImageKey.
    int k = n;
    if (n == 10)
        k = 0;
    else if (n > 10)
        k = kNavImageKey;
    sysex_print("xlate key[%d] to key[%d]\n", n, k);
    return k;
}

void float_fix(unsigned char *out, float r)
{
    // Converts to signed 16.16 fixed point, truncating, saturating at both ends and taking NaN as
    // 0: 1.5 gives 98304, written big-endian as 00 01 80 00.
    std::int32_t value;
    if (std::isnan(r))
        value = 0;
    else if (r <= -32768.0f)
        value = INT32_MIN;
    else if (r >= 32768.0f)
        value = INT32_MAX;
    else
        value = std::int32_t(r * 65536.0f);
    const auto u = std::uint32_t(value);
    out[0] = std::uint8_t(u >> 24);
    out[1] = std::uint8_t(u >> 16);
    out[2] = std::uint8_t(u >> 8);
    out[3] = std::uint8_t(u);
}

bool par_match(int count, const Atom *atoms, const ParElement *pattern)
{
    // Atoms and pattern elements advance together; every pattern ends in END or REST.
    int e = 0;
    for (int i = 0; i < count; ++i, ++e) {
        const ParElement &el = pattern[e];
        switch (el.type) {
        // REST accepts whatever atoms remain, and the final check also accepts it when none
        // remain.
        case PAR_REST:
            return true;
        // Reaching END while atoms remain means the statement is too long for this pattern.
        case PAR_END:
            return false;
        case PAR_LONG:
        case PAR_FLOAT:
            // Compares the atom type with the element type directly, so this relies on PAR_LONG
            // and PAR_FLOAT having the values of A_LONG and A_FLOAT.
            if (atoms[i].a_type != el.type)
                return false;
            break;
        case PAR_SYM:
            if (atoms[i].a_type != A_SYM)
                return false;
            // A null keyword accepts any symbol; otherwise the text must match under
            // str_space_cmp.
            if (el.keyword && str_space_cmp(atoms[i].a_w.w_sym, el.keyword) != 0)
                return false;
            break;
        default:
            sysex_print("unknown type %d", el.type);
            return false;
        }
    }
    // All atoms have matched, so the pattern must end here too: {"set","Min",5} against {set, Min,
    // N, END} stops at END and matches, while {"set","Min"} stops at N and fails.
    return pattern[e].type == PAR_END || pattern[e].type == PAR_REST;
}

namespace {
using Ctx = ImageContext;

std::uint8_t low(std::int64_t n)
{
    // Keeps the two's complement low byte: -1 gives 255 and 258 gives 2.
    return std::uint8_t(std::uint64_t(n) & 0xFF);
}

// The low byte of n + delta, wrapping like the device's 8-bit store even at
// the ends of the 64-bit range.
std::uint8_t lowPlus(std::int64_t n, std::int64_t delta)
{
    // Unsigned arithmetic makes the sum wrap instead of overflowing: 0 plus -3 gives 253.
    return std::uint8_t((std::uint64_t(n) + std::uint64_t(delta)) & 0xFF);
}

std::uint8_t atMost(std::int64_t n, std::int64_t max)
{
    // Caps only from above; a value at or below max keeps its low byte, so 300 with max 255 gives
    // 255.
    return n > max ? std::uint8_t(max) : low(n);
}

void put16(unsigned char *at, unsigned value)
{
    // High byte first.
    at[0] = std::uint8_t((value >> 8) & 0xFF);
    at[1] = std::uint8_t(value & 0xFF);
}

bool needPreset(Ctx *c, const char *what)
{
    if (c->currentPreset)
        return true;
    sysex_print("WARNING: \"%s\" ignored: no current preset\n", what);
    return false;
}

unsigned char *modline(Ctx *c, const char *what)
{
    // Returns null after the warning, so each caller tests the pointer and skips its write.
    if (!c->currentModline)
        sysex_print("WARNING: \"%s\" ignored: no current modline\n", what);
    return c->currentModline;
}

unsigned char *keyRecord(Ctx *c)
{
    // The selected image key's record inside the current preset's record; callers check for a
    // current preset first.
    return c->currentRecord + kKeyRecordOffset + kKeyRecordSize * c->imageKeyIndex;
}

unsigned char *settingsRecord(Ctx *c)
{
    // Settings records sit in the context's settings block and are chosen by set key keynum or set
    // key nav, not by the key statement.
    return c->settings + kKeySettingsRecordOffset + kKeySettingsRecordSize * c->settingsRecordIndex;
}

// Appends text and its terminator to the current preset's pool; returns the
// offset, or 0 (pool byte 0 is always an empty text) when nothing fits. A
// text that only partly fits is cut to what fits.
unsigned poolAppend(Ctx *c, const char *text)
{
    PresetNode *node = c->currentPreset;
    const std::size_t length = std::strlen(text);
    // At least two bytes must be free: one byte of text and its terminator.
    const int space = kStringPoolSize - node->poolLength;
    if (space < 2) {
        sysex_print("WARNING: string pool full: name \"%s\" not stored\n", text);
        return 0;
    }
    std::size_t stored = length;
    if (length + 1 > std::size_t(space)) {
        // With 4 bytes free, "hello" needs 6, so "hel" and a terminator are stored and the pool
        // grows by 4.
        stored = std::size_t(space - 1);
        sysex_print("WARNING: string pool full: name \"%s\" cut to %d bytes\n", text, int(stored));
    }
    const unsigned offset = unsigned(node->poolLength);
    std::memcpy(node->pool + offset, text, stored);
    node->pool[offset + stored] = 0;
    node->poolLength += int(stored) + 1;
    return offset;
}

// ---- statement handlers: a = the statement's atoms ----

void doDownloadNamed(Ctx *c, const Atom *a)
{
    // a[1] is the file name symbol; the file is opened before the download starts.
    download_file_open(c, a[1].a_w.w_sym);
    download_start(c);
}

void doPreset(Ctx *c, const Atom *a)
{
    const std::int64_t n = a[1].a_w.w_long;
    sysex_print("********************************** download preset[%lld]"
                "************************************\n",
                static_cast<long long>(n));
    if (n < 0 || n >= kMaxPresetNodes) {
        sysex_print("WARNING: preset %lld out of range, statement ignored\n",
                    static_cast<long long>(n));
        return;
    }
    // Walks the list to position n, creating every missing node on the way: with an empty list,
    // preset 2 creates nodes 0, 1 and 2.
    PresetNode **link = &c->presets;
    bool created = false;
    for (std::int64_t i = 0;; ++i) {
        if (!*link) {
            *link = new PresetNode();
            created = true;
        } else {
            // In the end this records only whether node n itself was new.
            created = false;
        }
        if (i == n)
            break;
        link = &(*link)->next;
    }
    PresetNode *node = *link;
    // A duplicate is reported and then reused: its record is cleared and filled again by the
    // statements that follow.
    if (!created)
        sysex_print("--------------------  Error: Duplicate scene[%lld] -------------------\n",
                    static_cast<long long>(n));
    std::memset(node->record, 0, sizeof node->record);
    c->currentPreset = node;
    c->currentRecord = node->record;
    // Set on every preset; a later ProgramChangeInput or ProgramChangeChannelDIN statement
    // overwrites this byte.
    c->settings[15] = 16;
}

void doDownload(Ctx *c, const Atom *)
{
    sysex_print("download\n");
    download_start(c);
}

void doSetModline(Ctx *c, const Atom *a)
{
    if (!needPreset(c, "Modline"))
        return;
    // a[2] because the statement reads set Modline N; modlines are numbered from 1.
    const std::int64_t n = a[2].a_w.w_long;
    if (n < 1 || n > kModlinesPerKey) {
        sysex_print("WARNING: modline %lld out of range, statement ignored\n",
                    static_cast<long long>(n));
        return;
    }
    c->modlineIndex = int(n - 1);
    // Uses the key selected at this point, so a later key statement does not move the address
    // until the next set Modline.
    c->currentModline = c->currentRecord + kPresetHeaderSize + kKeyAreaSize * c->imageKeyIndex +
                        kModlineRecordSize * c->modlineIndex;
}

void doKeyNav(Ctx *c, const Atom *)
{
    c->imageKeyIndex = kNavImageKey;
}

void doKey(Ctx *c, const Atom *a)
{
    const std::int64_t n = a[1].a_w.w_long;
    // Checked before the cast to int, so no 64-bit number can wrap into a valid key.
    if (n < 0 || n > INT32_MAX) {
        sysex_print("WARNING: key %lld out of range, statement ignored\n",
                    static_cast<long long>(n));
        return;
    }
    c->imageKeyIndex = xlate_key_num(int(n));
}

void doOn(Ctx *c, const Atom *a)
{
    if (!needPreset(c, "On"))
        return;
    // One byte per modline of each key, indexed by the selected key and the last set Modline.
    c->currentPreset->on[c->imageKeyIndex * kModlinesPerKey + c->modlineIndex] =
        low(a[2].a_w.w_long);
}

void doDisplayMode(Ctx *c, const Atom *a)
{
    if (!needPreset(c, "Display_Mode"))
        return;
    unsigned char *k = keyRecord(c);
    // Keeps the upper nibble, which Nav_Modline_Mode owns, and stores the low four bits of the
    // capped value: 0x30 with 5 gives 0x35.
    k[1] = std::uint8_t((k[1] & 0xF0) | (atMost(a[2].a_w.w_long, 255) & 0x0F));
}

void doNavModlineMode(Ctx *c, const Atom *a)
{
    if (!needPreset(c, "Nav_Modline_Mode"))
        return;
    unsigned char *k = keyRecord(c);
    // Puts the value's low four bits into the upper nibble and keeps Display_Mode's nibble: 0x05
    // with 3 gives 0x35.
    k[1] = std::uint8_t((k[1] & 0x0F) | ((low(a[2].a_w.w_long) << 4) & 0xF0));
    sysex_print("Nav Modline Mode [%d]", k[1] >> 4);
}

void doKeyName(Ctx *c, const Atom *a)
{
    if (!needPreset(c, "Key_Name"))
        return;
    // The 16-bit pool offset goes into bytes 2 and 3; Prefix_Name uses 4 and 5.
    put16(keyRecord(c) + 2, poolAppend(c, a[2].a_w.w_sym));
}

void doPrefixName(Ctx *c, const Atom *a)
{
    if (!needPreset(c, "Prefix_Name"))
        return;
    const char *text = a[2].a_w.w_sym;
    // One leading quote is dropped; an empty prefix stores nothing and leaves the earlier offset
    // in place.
    if (*text == '"')
        ++text;
    if (!*text)
        return;
    put16(keyRecord(c) + 4, poolAppend(c, text));
}

void doSceneName(Ctx *c, const Atom *a)
{
    if (!needPreset(c, "Scene_Name"))
        return;
    // The scene name's offset goes into the preset record itself at bytes 3 and 4, not into a key
    // record.
    put16(c->currentRecord + 3, poolAppend(c, a[2].a_w.w_sym));
}

// Settings record byte with an optional maximum.
template <int Byte, int Max> void doRecordByte(Ctx *c, const Atom *a)
{
    // A Max of 0 means no cap; the byte goes into the selected settings record.
    settingsRecord(c)[Byte] = Max > 0 ? atMost(a[2].a_w.w_long, Max) : low(a[2].a_w.w_long);
}

template <int Byte, int Max> void doSettingsByte(Ctx *c, const Atom *a)
{
    // The same rule, applied to the global settings block.
    c->settings[Byte] = Max > 0 ? atMost(a[2].a_w.w_long, Max) : low(a[2].a_w.w_long);
}

void doSetKeyNum(Ctx *c, const Atom *a)
{
    // a[3] because the statement reads set key keynum N; N from 1 to kKeySettingsRecordCount
    // selects record N - 1.
    const std::int64_t n = a[3].a_w.w_long;
    if (n < 1 || n > kKeySettingsRecordCount) {
        sysex_print("WARNING: settings key %lld out of range, statement ignored\n",
                    static_cast<long long>(n));
        return;
    }
    c->settingsRecordIndex = int(n - 1);
}

void doSetKeyNav(Ctx *c, const Atom *)
{
    c->settingsRecordIndex = kNavSettingsRecord;
}

// Accepts the statement without storing anything.
void doNothing(Ctx *, const Atom *)
{}

void doPedalEdges(Ctx *c, const Atom *a)
{
    // The second number plus 3 goes to byte 16 and the first minus 3 to byte 17, both wrapping.
    // The scale is 32768 over their difference, truncated: for pedalEdges 200 20 that gives 23 and
    // 197, span 174, scale 188.
    c->settings[16] = lowPlus(a[3].a_w.w_long, 3);
    c->settings[17] = lowPlus(a[2].a_w.w_long, -3);
    const int span = int(c->settings[17]) - int(c->settings[16]);
    // A zero span would divide by zero, so the scale is written as 0 instead.
    if (span == 0) {
        sysex_print("WARNING: pedal edges without span, pedal scale 0\n");
        put16(c->settings + 18, 0);
        return;
    }
    // When byte 16 exceeds byte 17 the span is negative, and its quotient is stored as a two's
    // complement 16-bit word.
    put16(c->settings + 18, unsigned(32768 / span) & 0xFFFF);
}

void doGlobalGain(Ctx *c, const Atom *a)
{
    // Fills bytes 0 to 3 of the settings block, in 16.16 fixed point.
    float_fix(c->settings, a[2].a_w.w_float);
}

// Modline byte: value - Minus, with an optional maximum.
template <int Byte, int Minus> void doModlineByte(Ctx *c, const Atom *a)
{
    // Channels are written from 1 and stored from 0: Channel 1 gives 0, Channel 0 wraps to 255.
    // a[1], the keyword, names the statement in any warning.
    if (unsigned char *m = modline(c, a[1].a_w.w_sym))
        m[Byte] = lowPlus(a[2].a_w.w_long, -Minus);
}

template <int Byte> void doModlineFixed(Ctx *c, const Atom *a)
{
    // Writes four bytes from Byte on, so Gain fills 9 to 12 and Offset 13 to 16.
    if (unsigned char *m = modline(c, a[1].a_w.w_sym))
        float_fix(m + Byte, a[2].a_w.w_float);
}

template <int Byte, const char *const *Table> void doModlineName(Ctx *c, const Atom *a)
{
    // The symbol's index from get_index is cut to one byte.
    if (unsigned char *m = modline(c, a[1].a_w.w_sym))
        m[Byte] = std::uint8_t(get_index(Table, nullptr, &a[2]));
}

void doSource(Ctx *c, const Atom *a)
{
    // Unlike the other name lookups, the source also passes source_xlate to get_index.
    if (unsigned char *m = modline(c, "Source"))
        m[0] = std::uint8_t(get_index(source_list, source_xlate, &a[2]));
}

void doSlew(Ctx *c, const Atom *a)
{
    unsigned char *m = modline(c, "Slew");
    if (!m)
        return;
    const std::int64_t n = a[2].a_w.w_long;
    // Stored as tenths plus one, in a 16-bit word at bytes 7 and 8: 250 gives 26, 5 gives 1, and 0
    // stays 0.
    put16(m + 7, n != 0 ? unsigned(std::uint64_t(n / 10 + 1) & 0xFFFF) : 0);
}

void doDevice(Ctx *c, const Atom *a)
{
    // Every device statement writes the destination index into the low nibble of byte 20 and keeps
    // Display_Linked's upper nibble.
    if (unsigned char *m = modline(c, a[1].a_w.w_sym))
        m[20] = std::uint8_t((m[20] & 0xF0) | (get_index(destination_list, nullptr, &a[2]) & 0x0F));
}

void doDisplayLinked(Ctx *c, const Atom *a)
{
    // Upper nibble of byte 20: a value of 3 gives 0x3 in the top four bits, and capped values
    // above 15 lose their high bits.
    if (unsigned char *m = modline(c, "Display_Linked"))
        m[20] = std::uint8_t((m[20] & 0x0F) | ((atMost(a[2].a_w.w_long, 255) << 4) & 0xF0));
}

struct Statement
{
    // Holds up to five elements and a closing END or REST. Handlers read a[k] by position without
    // checks, because the match has already fixed each atom's type.
    ParElement pattern[6];
    void (*run)(Ctx *, const Atom *);
};

// S(k) matches the symbol k, ANY_S any symbol, N an integer and R a real.
constexpr ParElement S(const char *k)
{
    return {PAR_SYM, k};
}
constexpr ParElement ANY_S{PAR_SYM, nullptr};
constexpr ParElement N{PAR_LONG, nullptr};
constexpr ParElement R{PAR_FLOAT, nullptr};
constexpr ParElement REST{PAR_REST, nullptr};
constexpr ParElement END{PAR_END, nullptr};

// set NAME followed by exactly one integer, real or symbol.
#define SET_N(name, fn)                                                                            \
    {                                                                                              \
        {S("set"), S(name), N, END}, fn                                                            \
    }
#define SET_R(name, fn)                                                                            \
    {                                                                                              \
        {S("set"), S(name), R, END}, fn                                                            \
    }
#define SET_S(name, fn)                                                                            \
    {                                                                                              \
        {S("set"), S(name), ANY_S, END}, fn                                                        \
    }

// Tried in this order; the first match runs.
const Statement statements[] = {
    {{S("download"), ANY_S, END}, doDownloadNamed},
    {{S("preset"), N, END}, doPreset},
    {{S("download"), END}, doDownload},
    SET_N("Modline", doSetModline),
    {{S("key"), S("nav"), END}, doKeyNav},
    {{S("key"), N, END}, doKey},
    SET_N("On", doOn),
    SET_N("Display_Mode", doDisplayMode),
    SET_N("Nav_Modline_Mode", doNavModlineMode),
    SET_S("Key_Name", doKeyName),
    SET_S("Prefix_Name", doPrefixName),
    SET_N("Dead_X", (doRecordByte<1, 255>)),
    SET_N("Accel_X", (doRecordByte<2, 255>)),
    SET_N("Dead_Y", (doRecordByte<3, 255>)),
    SET_N("Accel_Y", (doRecordByte<4, 255>)),
    SET_N("On_Sens", (doRecordByte<5, 0>)),
    SET_N("Off_Sens", (doRecordByte<6, 0>)),
    SET_N("Delta", (doRecordByte<7, 0>)),
    SET_N("North_On_Thresh", (doSettingsByte<4, 0>)),
    SET_N("North_Off_Thresh", (doSettingsByte<5, 0>)),
    SET_N("East_On_Thresh", (doSettingsByte<6, 0>)),
    SET_N("East_Off_Thresh", (doSettingsByte<7, 0>)),
    SET_N("South_On_Thresh", (doSettingsByte<8, 0>)),
    SET_N("South_Off_Thresh", (doSettingsByte<9, 0>)),
    SET_N("West_On_Thresh", (doSettingsByte<10, 0>)),
    SET_N("West_Off_Thresh", (doSettingsByte<11, 0>)),
    {{S("set"), S("key"), S("keynum"), N, END}, doSetKeyNum},
    {{S("set"), S("key"), S("nav"), END}, doSetKeyNav},
    SET_N("Key_Mode", (doSettingsByte<12, 0>)),
    SET_N("Key_Response", (doSettingsByte<13, 0>)),
    SET_N("EL_Mode", (doSettingsByte<14, 0>)),
    {{S("set"), S("Pedal_Table"), REST}, doNothing},
    {{S("set"), S("pedalEdges"), N, N, END}, doPedalEdges},
    SET_N("pedalHysteresis", (doSettingsByte<20, 0>)),
    SET_N("pedalFilterLength", (doSettingsByte<21, 5>)),
    SET_N("Rot_Slew", (doRecordByte<0, 255>)),
    SET_R("Global_Gain", doGlobalGain),
    SET_N("ProgramChangeInput", (doSettingsByte<15, 0>)),
    SET_R("Offset", doModlineFixed<13>),
    SET_N("ProgramChangeChannelDIN", (doSettingsByte<15, 0>)),
    SET_N("Note_Channel", (doModlineByte<17, 1>)),
    SET_N("Note_Velocity", (doModlineByte<18, 0>)),
    SET_N("Note_Live_Velocity", (doModlineByte<18, 0>)),
    SET_N("Velocity", (doModlineByte<18, 0>)),
    SET_N("Note_Number", (doModlineByte<19, 0>)),
    SET_N("Channel", (doModlineByte<17, 1>)),
    SET_N("Control_Channel", (doModlineByte<17, 1>)),
    SET_N("Bank_Channel", (doModlineByte<17, 1>)),
    SET_N("Bend_Channel", (doModlineByte<17, 1>)),
    SET_N("Program_Channel", (doModlineByte<17, 1>)),
    SET_N("Control_Number", (doModlineByte<18, 0>)),
    SET_N("MMC_Device_ID", (doModlineByte<19, 0>)),
    SET_S("MMC_Function", (doModlineName<18, mmc_function_list>)),
    SET_S("Garageband_Function", (doModlineName<18, garageband_function_list>)),
    SET_S("HUI_Function", (doModlineName<18, hui_function_list>)),
    SET_N("HUI_Track", (doModlineByte<19, 1>)),
    SET_N("Min", (doModlineByte<6, 0>)),
    SET_N("Max", (doModlineByte<5, 0>)),
    SET_N("Slew", doSlew),
    SET_S("Source", doSource),
    SET_S("Device", doDevice),
    SET_S("Control_Device", doDevice),
    SET_S("Note_Live_Device", doDevice),
    SET_S("Bank_Device", doDevice),
    SET_S("Program_Device", doDevice),
    SET_S("Bend_Device_ID", doDevice),
    SET_S("Bend_Device", doDevice),
    SET_S("Destination", (doModlineName<2, dest_list>)),
    SET_S("Table", (doModlineName<1, table_list>)),
    SET_R("Gain", doModlineFixed<9>),
    SET_S("LED_Menu_Green", (doModlineName<3, led_list>)),
    SET_S("LED_Menu_Red", (doModlineName<4, led_list>)),
    SET_N("Display_Linked", doDisplayLinked),
    SET_S("Scene_Name", doSceneName),
};

#undef SET_N
#undef SET_R
#undef SET_S
} // namespace

bool attribute_process(ImageContext *context, int count, const Atom *atoms)
{
    // Rejects a null context, a count the atom buffer could not hold, and a null atom pointer when
    // atoms are expected.
    if (!context || count < 0 || count > kMaxStatementAtoms || (count > 0 && !atoms))
        return false;
    for (const Statement &s : statements) {
        // Returns true once a handler runs, even if that handler only warns; false means that no
        // pattern fits.
        if (par_match(count, atoms, s.pattern)) {
            s.run(context, atoms);
            return true;
        }
    }
    return false;
}

void attribute(ImageContext *context, int count, ...)
{
    // The bound keeps the local buffer of kMaxStatementAtoms atoms from overflowing.
    if (count < 0 || count > kMaxStatementAtoms) {
        sysex_print("WARNING: statement of %d atoms ignored\n", count);
        return;
    }
    Atom atoms[kMaxStatementAtoms];
    va_list args;
    va_start(args, count);
    for (int i = 0; i < count; ++i) {
        // Arguments come in pairs: the type as an int, then the value as long long, double or
        // const char *. The caller must pass exactly these types, since va_arg with any other type
        // is undefined behaviour.
        const int type = va_arg(args, int);
        switch (type) {
        case A_LONG:
            atoms[i] = atom_long(va_arg(args, long long));
            break;
        case A_FLOAT:
            atoms[i] = atom_float(float(va_arg(args, double)));
            break;
        case A_SYM: {
            const char *text = va_arg(args, const char *);
            // A null text becomes the empty symbol; interning lets symbols compare as pointers and
            // outlive the arguments.
            atoms[i] = atom_sym(gensym(text ? text : ""));
            break;
        }
        default:
            // An unknown type ends the walk, because the rest of the arguments can't be read, and
            // the statement is dropped.
            va_end(args);
            sysex_print("attribute: unknown type %d", type);
            std::fflush(stdout);
            return;
        }
    }
    va_end(args);
    // The result is ignored, so a statement that matches no pattern is dropped here without a
    // message.
    attribute_process(context, count, atoms);
}

} // namespace sysex
