/*
 * Builds and parses the device's system-exclusive messages with file-level state. The encoder
 * appends to one fixed message buffer: midi_sx_header, then midi_sx_packet_preamble, then one or
 * more blocks of midi_sx_packet_data or midi_sx_data_crc each closed by midi_sx_packet_data_close,
 * then midi_sx_flush and midi_sx_close; midi_sx_packet does a one-block packet. The receiver is a
 * byte-driven state machine (idle, header, packet search, preamble, data) that unpacks eight-byte
 * groups and hands each block to the PacketHandler chosen by the packet type. One running checksum
 * serves both sides, so a build and a receive must not overlap.
 */
#include "sysex/SysExCodec.h"

#include "core/GuiThread.h"
#include "sysex/FirmwareIdentity.h"
#include "sysex/ImageContext.h"
#include "sysex/SysExConsole.h"

#include <cstring>

namespace sysex {

namespace {
// ---- encoder state ----
unsigned char message[kSysExMessageCapacity];
std::int32_t message_len = 0;
bool message_overflow = false;
std::uint32_t midi_hi_bits = 0;
// Bytes in the current seven-byte group, 0..6; the high-bit byte is emitted when it reaches 7.
int midi_hi_count = 0;

// Shared by encoder and receiver, as on the device.
std::uint16_t crc = 0xFFFF;

const unsigned char kIdentification[6] = {0x00, 0x1B, 0x48, 0x7A, 0x01, 0x00};

// ---- receiver state ----
SysExRxState rx_state = SX_IDLE;
unsigned char core_sx[8];
// Header bytes collected since F0; 7 means collecting has stopped and the rest of the message is
// ignored until the next F0.
std::uint64_t core_sx_count = 0;

// One received eight-byte group: seven low-bit bytes, then the byte holding their bit 7s. Decoded
// bytes come out only once all eight are in.
struct DecodeBuffer
{
    int count = 0;
    int read = 0;
    unsigned char bytes[8] = {};
} core_sx_decode;

unsigned char packet_preamble[6];
int preamble_count = 0;
// Bytes still expected in the current block, its four trailing bytes
// included.
int expected = 0;

// Reused for every block of a chain with the index reset to 0, so the buffer holds the most recent
// block only.
struct PacketDataInfo
{
    int index = 0; // next data byte of the block; counts past the buffer's end
    unsigned char *buffer = nullptr;
    const PacketHandler *handler = nullptr;
    unsigned char trailing[4] = {}; // next block field, checksum
} packet_data_info;

unsigned char sysex_data[kSysExReceiveBufferSize];
std::int32_t sysex_rx_completion_type = 0;

bool null_open()
{
    return true;
}
void null_datum(unsigned char)
{}
void null_close(bool)
{}

void debug_msg_close(bool)
{
    // Sets the completion code whether or not the checksum matched.
    sysex_rx_completion_type = SX_COMPLETE_DEBUG;
}

// Indexed by packet type. Types 5 and 12 store their data in sysex_data, types 6 and 7 are read
// and discarded, and every empty entry makes preamble_complete drop the packet.
const PacketHandler sysex_handlers[kSysExHandlerCount] = {
    {},
    {},
    {},
    {},
    {},
    {sysex_data, kSysExReceiveBufferSize, nullptr, nullptr, fw_header_close},
    {nullptr, 0, null_open, null_datum, null_close},
    {nullptr, 0, null_open, null_datum, null_close},
    {},
    {},
    {},
    {},
    {sysex_data, kSysExReceiveBufferSize, nullptr, nullptr, debug_msg_close},
};

bool handler_empty(const PacketHandler &h)
{
    return !h.close && !h.datum && !h.open && !h.buffer;
}
} // namespace

// ---------------------------------------------------------------- checksum

void crc_init()
{
    crc = 0xFFFF;
}

void crc_byte(unsigned char byte)
{
    // The device widens the byte as a signed char before the XOR, so a byte
    // at or above 0x80 also flips the high byte. That is not standard
    // CRC-16/CCITT, but it is what the device checks against: keep it.
    const std::uint16_t d = std::uint16_t(std::int16_t(std::int8_t(byte)));
    std::uint16_t x = std::uint16_t((crc >> 8) ^ d);
    x = std::uint16_t(x ^ (x >> 4));
    crc = std::uint16_t((crc << 8) ^ x ^ std::uint16_t(x << 5) ^ std::uint16_t(x << 12));
}

std::uint16_t crc_value()
{
    return crc;
}

std::uint16_t crc_of(const unsigned char *data, int length)
{
    // The shared checksum is saved and restored so a side computation leaves a message being built
    // or received untouched.
    const std::uint16_t saved = crc;
    crc_init();
    for (int i = 0; i < length; ++i)
        crc_byte(data[i]);
    const std::uint16_t result = crc;
    crc = saved;
    return result;
}

// ---------------------------------------------------------------- encoder

void midi_buffer_put_core(unsigned char byte)
{
    message[message_len] = byte;
    // At the limit the count stops at 49999 and each further byte overwrites that last slot, still
    // inside the 50000-byte array; the overflow flag tells the caller the message is cut.
    if (message_len <= kSysExMaxMessageLength - 1)
        ++message_len;
    else
        message_overflow = true;
}

void midi_buffer_put_nulls(int count)
{
    for (int i = 0; i < count; ++i)
        midi_buffer_put_core(0);
}

void midi_chunk_init()
{
    midi_hi_bits = 0;
    midi_hi_count = 0;
}

void midi_sx_encode_char(unsigned char byte)
{
    // Bit 7 enters at the top and moves down one place per byte, so after
    // seven bytes the first one's bit sits at bit 0; older bits fall out.
    midi_hi_bits = ((byte & 0x80u) | midi_hi_bits) >> 1;
    midi_buffer_put_core(byte & 0x7F);
    if (++midi_hi_count == 7) {
        midi_hi_count = 0;
        // The value never exceeds 0x7F, because the OR'd bit is shifted down at once, so the
        // high-bit byte stays a valid data byte.
        midi_buffer_put_core(std::uint8_t(midi_hi_bits & 0xFF));
    }
}

void midi_sx_encode_int(unsigned value)
{
    midi_sx_encode_char(std::uint8_t((value >> 8) & 0xFF));
    midi_sx_encode_char(std::uint8_t(value & 0xFF));
}

void midi_sx_encode_crc_char(unsigned char byte)
{
    crc_byte(byte);
    midi_sx_encode_char(byte);
}

void midi_sx_encode_crc_int(unsigned value)
{
    midi_sx_encode_crc_char(std::uint8_t((value >> 8) & 0xFF));
    midi_sx_encode_crc_char(std::uint8_t(value & 0xFF));
}

void midi_sx_header(int, int, int)
{
    TREVASKO_ASSERT_GUI_THREAD();
    // F0, six identification bytes and ten nulls make the 17-byte header; the three arguments are
    // not read.
    message_len = 0;
    message_overflow = false;
    midi_chunk_init();
    midi_buffer_put_core(0xF0);
    for (unsigned char b : kIdentification)
        midi_buffer_put_core(b);
    midi_buffer_put_nulls(10);
}

void midi_sx_packet_preamble(unsigned type, unsigned firstLength)
{
    crc_init();
    // The start byte goes out raw, before the group count is reset, so the packed payload's groups
    // begin right after it.
    midi_buffer_put_core(0x01);
    midi_chunk_init();
    midi_sx_encode_crc_int(type & 0xFFFF);
    // The length field counts the block's four trailing bytes: a 112-byte block is announced as
    // 116.
    midi_sx_encode_crc_int((firstLength + 4) & 0xFFFF);
    // The preamble checksum covers only type and length and is sent without being folded into
    // itself.
    midi_sx_encode_int(crc);
}

void midi_sx_packet_data(const unsigned char *data, int length)
{
    // Restarting the checksum makes each block's checksum cover only its data and the next-block
    // field after it.
    crc_init();
    for (int i = 0; i < length; ++i)
        midi_sx_encode_crc_char(data[i]);
}

void midi_sx_data_crc(const unsigned char *data, unsigned length)
{
    // Unlike midi_sx_packet_data this keeps the running checksum, so it can append more bytes to a
    // block already begun.
    length &= 0xFFFF;
    for (unsigned i = 0; i < length; ++i)
        midi_sx_encode_crc_char(data[i]);
}

void midi_sx_packet_data_close(unsigned nextLength)
{
    // 0 ends the chain; any other length is announced plus four, as in the preamble.
    midi_sx_encode_crc_int((nextLength & 0xFFFF) ? ((nextLength + 4) & 0xFFFF) : 0);
    midi_sx_encode_int(crc);
}

void midi_sx_flush()
{
    // Pads with zeros to a full group, since the receiver decodes only whole groups of eight and
    // would otherwise never release the last real bytes.
    while (midi_hi_count != 0)
        midi_sx_encode_char(0);
}

void midi_sx_close()
{
    midi_buffer_put_core(0xF7);
}

void midi_sx_packet(unsigned type, const unsigned char *data, int length)
{
    midi_sx_packet_preamble(type, unsigned(length));
    midi_sx_packet_data(data, length);
    midi_sx_packet_data_close(0);
    midi_sx_flush();
}

int midi_sx_length()
{
    return message_len;
}

const unsigned char *midi_sx_buffer()
{
    return message;
}

unsigned char midi_sx_byte(int pos)
{
    // Reads outside the array give 0 instead of failing.
    if (pos < 0 || pos >= kSysExMessageCapacity)
        return 0;
    return message[pos];
}

bool midi_sx_overflowed()
{
    return message_overflow;
}

// ---------------------------------------------------------------- receiver

namespace {
void sx_decode_init()
{
    core_sx_decode.count = 0;
    core_sx_decode.read = 0;
}

void midi_sx_decode_put(unsigned char byte)
{
    // A full group is always read out before the next byte arrives; a stray
    // byte past eight is dropped rather than written beyond the group.
    if (core_sx_decode.count < 8)
        core_sx_decode.bytes[core_sx_decode.count++] = byte;
}

// Hands out the group's seven bytes in order, rebuilding byte k from its low seven bits and bit k
// of the eighth byte, then empties the group.
bool midi_sx_decode_get(unsigned char *out)
{
    if (core_sx_decode.count < 8)
        return false;
    const int k = core_sx_decode.read;
    *out = std::uint8_t(core_sx_decode.bytes[k] | (((core_sx_decode.bytes[7] >> k) & 1) << 7));
    if (++core_sx_decode.read == 7)
        sx_decode_init();
    return true;
}

void core_sx_init()
{
    rx_state = SX_HEADER;
    core_sx_count = 0;
}

void core_sx_set_packet_search()
{
    rx_state = SX_PACKET_SEARCH;
}

void core_sx_set_ignore()
{
    rx_state = SX_HEADER;
    // Count 7 stops header collection, so every byte until the next F0 is ignored (see
    // sx_ignoring).
    core_sx_count = 7;
    sx_decode_init();
}

void core_sx_packet_init()
{
    rx_state = SX_PREAMBLE;
    sx_decode_init();
    preamble_count = 0;
    crc_init();
}

void packet_data_handler(const PacketHandler *entry)
{
    packet_data_info.handler = entry;
}

void packet_data_init(int lengthField)
{
    // A next-block field of 0 ends the packet; the receiver goes back to waiting for another raw
    // 01.
    if (lengthField == 0) {
        core_sx_set_packet_search();
        return;
    }
    if (lengthField < 4) {
        // Shorter than its own trailing bytes: the framing cannot be trusted.
        core_sx_set_ignore();
        return;
    }
    rx_state = SX_DATA;
    expected = lengthField;
    crc_init();
    packet_data_info.index = 0;
    packet_data_info.buffer = packet_data_info.handler->buffer;
    // Only unbuffered handlers are opened; the decoder is not reset here because the sender's
    // groups run on across blocks.
    if (!packet_data_info.handler->buffered && packet_data_info.handler->open)
        packet_data_info.handler->open();
}

void packet_data_consume(unsigned char byte)
{
    const int before = expected--;
    // The count before decrementing: the checksum takes every byte but the last two, which are the
    // checksum itself. For field 116 that is 112 data bytes, then the next field at before 4 and
    // 3, then the checksum at 2 and 1.
    if (before > 2)
        crc_byte(byte);
    const PacketHandler *h = packet_data_info.handler;
    if (expected > 3) {
        if (h->buffered) {
            // The device's index wrapped at 256 and ran past the buffer; keep
            // only what the buffer holds (the checksum still sees every byte).
            if (packet_data_info.index < h->buffered)
                packet_data_info.buffer[packet_data_info.index] = byte;
            if (packet_data_info.index < 0x10000)
                ++packet_data_info.index;
        } else if (h->datum) {
            h->datum(byte);
        }
        return;
    }
    // Fills trailing 0..3 as expected falls from 3 to 0.
    packet_data_info.trailing[3 - expected] = byte;
    if (expected != 0)
        return;
    const std::uint16_t received =
        std::uint16_t((packet_data_info.trailing[2] << 8) | packet_data_info.trailing[3]);
    // On a match the handler is closed with true and the next block goes to the same handler; on a
    // mismatch the rest of the message is ignored and the handler is closed with false.
    if (received == crc) {
        if (h->close)
            h->close(true);
        const int next = (packet_data_info.trailing[0] << 8) | packet_data_info.trailing[1];
        packet_data_init(next);
    } else {
        core_sx_set_ignore();
        if (h->close)
            h->close(false);
    }
}

void packet_data_process()
{
    unsigned char byte;
    // Stops as soon as the state leaves data, e.g. at the end of the chain or on a failed
    // checksum.
    while (rx_state == SX_DATA && midi_sx_decode_get(&byte))
        packet_data_consume(byte);
}

void preamble_complete()
{
    const std::uint16_t received = std::uint16_t((packet_preamble[4] << 8) | packet_preamble[5]);
    if (received != crc) {
        sysex_print("bad crc");
        core_sx_set_ignore();
        return;
    }
    const int type = (packet_preamble[0] << 8) | packet_preamble[1];
    // The type is built from two bytes, so it is never negative and only the upper bound needs
    // checking.
    if (type >= kSysExHandlerCount || handler_empty(sysex_handlers[type])) {
        core_sx_set_ignore();
        return;
    }
    packet_data_handler(&sysex_handlers[type]);
    packet_data_init((packet_preamble[2] << 8) | packet_preamble[3]);
}

bool identification_matches(const ImageContext *context)
{
    // A null context counts as product 1; any other product flag is never accepted, which leaves
    // the receiver stuck in the header until the next F0.
    const int product = context ? context->productFlag : 1;
    if (product != 1)
        return false;
    return std::memcmp(core_sx, kIdentification, 6) == 0;
}
} // namespace

void sx_init()
{
    TREVASKO_ASSERT_GUI_THREAD();
    rx_state = SX_IDLE;
}

void sx_process(ImageContext *context, unsigned char byte)
{
    // Any status byte ends the current message; only F0 starts a new one, so F7 or any other
    // status returns to idle.
    if (byte & 0x80) {
        sx_init();
        if (byte == 0xF0)
            core_sx_init();
        return;
    }
    switch (rx_state) {
    case SX_IDLE:
        return;
    case SX_HEADER:
        if (core_sx_count < 7) {
            core_sx[core_sx_count++] = byte;
            // The identification is checked once, at its sixth byte; on a mismatch the seventh
            // byte is stored and collecting stops, so the message is ignored.
            if (core_sx_count == 6 && identification_matches(context))
                core_sx_set_packet_search();
        }
        return;
    case SX_PACKET_SEARCH:
        // Skips the ten header nulls, and anything else, until a raw 01 starts a packet.
        if (byte == 0x01)
            core_sx_packet_init();
        return;
    case SX_PREAMBLE: {
        midi_sx_decode_put(byte);
        unsigned char out;
        while (rx_state == SX_PREAMBLE && midi_sx_decode_get(&out)) {
            // Only type and length feed the checksum; bytes 4 and 5 are compared with it.
            if (preamble_count < 4)
                crc_byte(out);
            packet_preamble[preamble_count++] = out;
            if (preamble_count == 6)
                preamble_complete();
        }
        // A preamble takes six of a group's seven bytes, so the seventh, the first data byte, is
        // still waiting and is drained here.
        if (rx_state == SX_DATA)
            packet_data_process();
        return;
    }
    case SX_DATA:
        midi_sx_decode_put(byte);
        packet_data_process();
        return;
    }
}

const unsigned char *get_sysex_debug()
{
    return sysex_data;
}

int sysex_received_length()
{
    const int n = packet_data_info.index;
    // The index keeps counting past the buffer, so the reported length is clamped to what was
    // stored.
    return n < kSysExReceiveBufferSize ? n : kSysExReceiveBufferSize;
}

int sysex_completion_type()
{
    return sysex_rx_completion_type;
}

void sysex_set_completion(int code)
{
    sysex_rx_completion_type = code;
}

void sysex_completion_flag_clear()
{
    sysex_rx_completion_type = 0;
}

SysExRxState sx_state()
{
    return rx_state;
}

bool sx_ignoring()
{
    // True for a message whose identification did not match or whose framing or checksum failed.
    return rx_state == SX_HEADER && core_sx_count >= 7;
}

} // namespace sysex
