/*
 * Builds the presets image and the settings image as system-exclusive messages and keeps a copy of
 * each in the global image and settings buffers. download_start checks the build number, then
 * calls send_standalone_image and send_standalone_settings in that order. The image pass runs
 * prepareRecord on each preset to reorder, select and count its modlines and fill its header
 * offsets. It then streams the header, the enabled modlines, the other-key and pedal lists and the
 * pool through the midi_sx packet calls and the C export, and frees the presets. sx_send_list
 * copies each finished message out unless it overflowed.
 */
#include "sysex/ImageBuilder.h"

#include "sysex/DebugExport.h"
#include "sysex/FirmwareIdentity.h"
#include "sysex/ImageContext.h"
#include "sysex/NameTables.h"
#include "sysex/SysExCodec.h"
#include "sysex/SysExConsole.h"

#include <cstring>
#include <utility>

namespace sysex {

// Owned here and released with delete[]; a null pointer with length 0 means no image is held.
unsigned char *image = nullptr;
int imageLength = 0;
unsigned char *settings = nullptr;
int settingsLength = 0;

namespace {
constexpr int kInfoBlockSize = 7;
constexpr int kMaxReorderPasses = 100;
constexpr int kSourceNavY = 22;
constexpr int kSourceAnyKeyValue = 24;
constexpr int kSourceOtherKeyPressed = 37;
constexpr int kSourcePedal = 13;

// Shared by both images: the settings image sets bytes 0..2 only and keeps
// what the presets image, always built just before it, left in 3..6.
unsigned char standalone_info[kInfoBlockSize];

void put16(unsigned char *at, unsigned value)
{
    at[0] = std::uint8_t((value >> 8) & 0xFF);
    at[1] = std::uint8_t(value & 0xFF);
}

unsigned char *copyMessage()
{
    // The caller owns the new buffer and must free it with delete[].
    auto *copy = new unsigned char[size_t(midi_sx_length())];
    std::memcpy(copy, midi_sx_buffer(), size_t(midi_sx_length()));
    return copy;
}

// Swaps the whole record of two slots together with their on flags, so each flag stays with its
// record.
void swapModlines(unsigned char *area, unsigned char *on, int a, int b)
{
    unsigned char tmp[kModlineRecordSize];
    std::memcpy(tmp, area + a * kModlineRecordSize, kModlineRecordSize);
    std::memcpy(area + a * kModlineRecordSize, area + b * kModlineRecordSize, kModlineRecordSize);
    std::memcpy(area + b * kModlineRecordSize, tmp, kModlineRecordSize);
    std::swap(on[a], on[b]);
}
} // namespace

void free_standalone_image()
{
    delete[] image;
    image = nullptr;
    imageLength = 0;
}

void free_standalone_settings()
{
    delete[] settings;
    settings = nullptr;
    settingsLength = 0;
}

// The output-reference sources form one contiguous range of source indices, from "Modline 1
// Output" to "Modline 6 Output".
int modline_source_reference_low()
{
    return get_index_str(source_list, "Modline 1 Output");
}

int modline_source_reference_high()
{
    return get_index_str(source_list, "Modline 6 Output");
}

// out receives the referenced slot counted from 0: the source low+2 gives 2.
bool modline_is_output_reference(const unsigned char *record, int *out)
{
    const int source = record[0];
    if (source < modline_source_reference_low() || source > modline_source_reference_high())
        return false;
    if (out)
        *out = source - modline_source_reference_low();
    return true;
}

// The leading parameter is unused.
void modline_fix_reference(int, unsigned char *area, int from, int to)
{
    for (int s = 0; s < kModlinesPerKey; ++s) {
        unsigned char *record = area + s * kModlineRecordSize;
        int ref;
        if (modline_is_output_reference(record, &ref) && ref == from)
            record[0] = std::uint8_t(modline_source_reference_low() + to);
    }
}

// A modline whose source refers to a later slot d swaps places with it, and every reference is
// renumbered, so afterwards the referrer sits at d and refers to i. For example, slot 0 reading
// slot 2 becomes slot 2 reading slot 0. Returns whether anything moved, so the caller repeats
// until a pass changes nothing.
bool modline_reaarange(int, unsigned char *area, unsigned char *on)
{
    bool moved = false;
    for (int i = 0; i < kModlinesPerKey; ++i) {
        int d;
        if (!modline_is_output_reference(area + i * kModlineRecordSize, &d) || d <= i)
            continue;
        swapModlines(area, on, i, d);
        // The references to the two slots are exchanged in one sweep, so a
        // reference moved to i is not moved back to d.
        for (int s = 0; s < kModlinesPerKey; ++s) {
            unsigned char *record = area + s * kModlineRecordSize;
            int ref;
            if (!modline_is_output_reference(record, &ref))
                continue;
            if (ref == i)
                record[0] = std::uint8_t(modline_source_reference_low() + d);
            else if (ref == d)
                record[0] = std::uint8_t(modline_source_reference_low() + i);
        }
        moved = true;
    }
    return moved;
}

bool other_key_modline(const unsigned char *record)
{
    const int source = record[0];
    // Source 22 or any source from 24 through 37 inclusive.
    return source == kSourceNavY ||
           (source >= kSourceAnyKeyValue && source <= kSourceOtherKeyPressed);
}

void free_presets(ImageContext *context)
{
    if (!context)
        return;
    PresetNode *node = context->presets;
    while (node) {
        PresetNode *next = node->next;
        delete node;
        node = next;
    }
    context->presets = nullptr;
    // The cursors pointed into the released nodes.
    context->currentPreset = nullptr;
    context->currentRecord = nullptr;
    context->currentModline = nullptr;
}

void sendSysex(const unsigned char *message, int length)
{
    free_standalone_image();
    if (!message || length <= 0)
        return;
    image = new unsigned char[size_t(length)];
    std::memcpy(image, message, size_t(length));
    imageLength = length;
}

// kind 0 is settings and kind 2 presets; any other kind is ignored. The old copy is freed first,
// so an overflowed build leaves that buffer null and its .syx file discarded.
void sx_send_list(ImageContext *context, int kind, const char *)
{
    if (kind == 0)
        free_standalone_settings();
    else if (kind == 2)
        free_standalone_image();
    else
        return;
    if (midi_sx_overflowed()) {
        sysex_print("WARNING: %s image longer than %d bytes: not built\n",
                    kind == 0 ? "settings" : "presets", kSysExMaxMessageLength);
        if (context)
            download_message_file_abandon(context);
        return;
    }
    if (kind == 0) {
        settings = copyMessage();
        settingsLength = midi_sx_length();
    } else {
        image = copyMessage();
        imageLength = midi_sx_length();
    }
    if (context)
        download_message_file_write(context, midi_sx_buffer(), midi_sx_length());
}

namespace {
struct PresetLists
{
    // otherKeys and pedals hold (key, modline index) byte pairs, where the index counts stored
    // modlines across the whole preset.
    int modlines = 0; // M
    unsigned char otherKeys[2 * kMaxStoredModlines];
    int otherKeyCount = 0;
    unsigned char pedals[2 * kMaxStoredModlines];
    int pedalCount = 0;
};

// Orders, selects and counts the modlines of one preset and fills its header.
PresetLists prepareRecord(PresetNode *node, int position)
{
    PresetLists lists;
    int overflow = 0;
    for (int k = 0; k < kImageKeyCount; ++k) {
        unsigned char *area = node->record + kPresetHeaderSize + k * kKeyAreaSize;
        unsigned char *on = node->on + k * kModlinesPerKey;
        int passes = 0;
        bool moved = true;
        // Reordering stops after 100 passes; a key that still moves is reported and built in its
        // last order.
        while (moved && passes < kMaxReorderPasses) {
            moved = modline_reaarange(k, area, on);
            ++passes;
        }
        if (moved)
            sysex_print("******bizarre: can't rearange modlines for key[%d]", k);

        unsigned char *keyRecord = node->record + kKeyRecordOffset + k * kKeyRecordSize;
        keyRecord[0] = 0;
        for (int s = 0; s < kModlinesPerKey; ++s) {
            if (!on[s])
                continue;
            // Enabled modlines beyond kMaxStoredModlines are counted but not stored; because they
            // come last in the walk, the writer's added limit drops exactly these.
            if (lists.modlines >= kMaxStoredModlines) {
                ++overflow;
                continue;
            }
            unsigned char *record = area + s * kModlineRecordSize;
            int d;
            if (modline_is_output_reference(record, &d)) {
                // A modline reading a disabled slot is disabled itself, and its key count is not
                // raised.
                if (!on[d]) {
                    on[s] = 0;
                    continue;
                }
                // The reference is lowered by the number of disabled slots before the one it
                // reads, so it names that slot's index among the stored modlines. With flags
                // 1,0,1,1, a slot reading slot 2 is changed to read slot 1.
                int offBefore = 0;
                for (int j = 0; j < d; ++j)
                    offBefore += on[j] ? 0 : 1;
                record[0] = std::uint8_t(record[0] - offBefore);
            } else if (other_key_modline(record)) {
                lists.otherKeys[2 * lists.otherKeyCount] = std::uint8_t(k);
                lists.otherKeys[2 * lists.otherKeyCount + 1] = std::uint8_t(lists.modlines);
                ++lists.otherKeyCount;
            } else if (record[0] == kSourcePedal) {
                lists.pedals[2 * lists.pedalCount] = std::uint8_t(k);
                lists.pedals[2 * lists.pedalCount + 1] = std::uint8_t(lists.modlines);
                ++lists.pedalCount;
            }
            ++keyRecord[0];
            ++lists.modlines;
        }
    }
    if (overflow > 0) {
        const Atom report[2] = {atom_long(position), atom_long(overflow)};
        outlet_anything(nullptr, "modlineLimitExceeded", 2, report);
    }
    // Offsets are big-endian in header bytes 5..12. With 3 modlines, 2 other-key pairs, 1 pedal
    // pair and a 10-byte pool, they are H+3R, H+3R+4, H+3R+6 and H+3R+16, where H is the header
    // size and R the modline record size.
    const unsigned otherKeyOffset =
        unsigned(kPresetHeaderSize + kModlineRecordSize * lists.modlines);
    const unsigned pedalOffset = otherKeyOffset + 2u * unsigned(lists.otherKeyCount);
    const unsigned poolOffset = pedalOffset + 2u * unsigned(lists.pedalCount);
    put16(node->record + 5, otherKeyOffset);
    put16(node->record + 7, pedalOffset);
    put16(node->record + 9, poolOffset);
    put16(node->record + 11, poolOffset + unsigned(node->poolLength));
    return lists;
}

void writeRecordPart(ImageContext *context, const unsigned char *data, int length)
{
    midi_sx_data_crc(data, unsigned(length));
    write_c_data(data, length, context);
}
} // namespace

void send_standalone_image(ImageContext *context)
{
    int count = 0;
    for (PresetNode *n = context->presets; n; n = n->next)
        ++count;

    midi_sx_header(1, 0, 0);
    // Bytes 0..2 stay zero here; only the low byte of the preset count is stored, at byte 5.
    std::memset(standalone_info, 0, sizeof standalone_info);
    standalone_info[5] = std::uint8_t(count & 0xFF);
    write_c("standalone_info", standalone_info + 2, 4, context);
    midi_sx_packet_preamble(9, kInfoBlockSize);
    midi_sx_packet_data(standalone_info, kInfoBlockSize);

    write_c_title("scenes", context);
    int position = 0;
    for (PresetNode *node = context->presets; node; node = node->next, ++position) {
        const PresetLists lists = prepareRecord(node, position);
        // Header bytes 11..12 hold the record's end offset, which prepareRecord has just filled
        // in: the total length of this preset's record.
        const unsigned recordLength = (node->record[11] << 8) | node->record[12];
        midi_sx_packet_data_close(recordLength);
        midi_sx_packet_data(node->record, kPresetHeaderSize);
        write_c_data(node->record, kPresetHeaderSize, context);
        int added = 0;
        for (int k = 0; k < kImageKeyCount && added < lists.modlines; ++k) {
            for (int s = 0; s < kModlinesPerKey && added < lists.modlines; ++s) {
                if (!node->on[k * kModlinesPerKey + s])
                    continue;
                writeRecordPart(context,
                                node->record + kPresetHeaderSize + k * kKeyAreaSize +
                                    s * kModlineRecordSize,
                                kModlineRecordSize);
                ++added;
            }
        }
        writeRecordPart(context, lists.otherKeys, 2 * lists.otherKeyCount);
        writeRecordPart(context, lists.pedals, 2 * lists.pedalCount);
        writeRecordPart(context, node->pool, node->poolLength);
    }
    write_c_end(context);
    midi_sx_packet_data_close(0);
    midi_sx_flush();
    midi_sx_close();
    sx_send_list(context, 2, "image");
    // The presets are released once the image is built, so the next build starts from an empty
    // list.
    free_presets(context);
}

void send_standalone_settings(ImageContext *context)
{
    // Only bytes 0..2 are set; bytes 3..6 keep the preset count and zeros written by the presets
    // image.
    standalone_info[0] = 0x00;
    standalone_info[1] = 0x02;
    standalone_info[2] = 0x00;
    midi_sx_header(1, 0, 0);
    midi_sx_packet_preamble(9, kInfoBlockSize);
    midi_sx_packet_data(standalone_info, kInfoBlockSize);
    midi_sx_packet_data_close(kSettingsBlockSize);
    midi_sx_packet_data(context->settings, kSettingsBlockSize);
    midi_sx_packet_data_close(0);
    midi_sx_flush();
    midi_sx_close();
    write_c("standalone_settings", context->settings, kSettingsBlockSize, context);
    // The settings array is the last C export, and the C file is committed here.
    write_c_close(context);
    sx_send_list(context, 0, "settings");
}

void download_start(ImageContext *context)
{
    // An unsupported build stops both images; the earlier copies and the preset list are left as
    // they were.
    if (!firmware_compatable(context->buildNumber)) {
        sysex_print("not compatable with build num %d\n", context->buildNumber);
        return;
    }
    send_standalone_image(context);
    send_standalone_settings(context);
}

} // namespace sysex
