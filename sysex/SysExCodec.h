#pragma once

// The device's system-exclusive framing: a 17-byte header, a raw start byte
// 01, a payload packed seven bytes into eight, and F7. The payload is one
// packet: a preamble (type, first block field, checksum) and a chain of
// blocks, each followed by the next block field and a 16-bit checksum.
// All multi-byte fields are big-endian.
//
// Plain functions over module-level state: one message is built and one is
// received at a time, on the GUI thread only. midi_sx_header() starts a new
// message over the previous one, so copy a finished message out first.

#include <cstdint>

namespace sysex {

struct ImageContext;

constexpr int kSysExMessageCapacity = 50000;
// Bytes a message may count; a longer message marks an overflow.
constexpr int kSysExMaxMessageLength = 49999;
constexpr int kSysExHeaderLength = 17;
constexpr int kSysExReceiveBufferSize = 200;
constexpr int kSysExHandlerCount = 13;

// ---- checksum ----
void crc_init();
// Folds one byte in. Bytes at or above 0x80 are widened as signed, which is
// what the device computes too (see the .cpp).
void crc_byte(unsigned char byte);
std::uint16_t crc_value();
// The checksum of a whole buffer from the start value FFFF.
std::uint16_t crc_of(const unsigned char *data, int length);

// ---- encoder ----
void midi_buffer_put_core(unsigned char byte);
void midi_buffer_put_nulls(int count);
void midi_chunk_init();
void midi_sx_encode_char(unsigned char byte);
void midi_sx_encode_int(unsigned value);
void midi_sx_encode_crc_char(unsigned char byte);
void midi_sx_encode_crc_int(unsigned value);
// Empties the message and appends the header. The other two flags selected
// identifications of other products; this system only speaks the first.
void midi_sx_header(int flag, int flag2, int flag3);
void midi_sx_packet_preamble(unsigned type, unsigned firstLength);
void midi_sx_packet_data(const unsigned char *data, int length);
void midi_sx_data_crc(const unsigned char *data, unsigned length);
void midi_sx_packet_data_close(unsigned nextLength);
void midi_sx_flush();
void midi_sx_close();
void midi_sx_packet(unsigned type, const unsigned char *data, int length);
int midi_sx_length();
const unsigned char *midi_sx_buffer();
unsigned char midi_sx_byte(int pos);
// True once the current message has run past kSysExMaxMessageLength: its
// tail (F7 among it) is lost and it must not be sent.
bool midi_sx_overflowed();

// ---- receiver ----
using PacketOpen = bool (*)();
using PacketDatum = void (*)(unsigned char byte);
using PacketClose = void (*)(bool checksumOk);

struct PacketHandler
{
    unsigned char *buffer = nullptr;
    int buffered = 0; // size of buffer when data are stored; 0: bytes go to datum
    PacketOpen open = nullptr;
    PacketDatum datum = nullptr;
    PacketClose close = nullptr;
};

enum SysExCompletion { SX_COMPLETE_NONE = 0, SX_COMPLETE_FW_REPLY = 5, SX_COMPLETE_DEBUG = 12 };

void sx_init();
// Feeds one received byte. The context's product flag selects the
// identification to accept (nullptr: this device's).
void sx_process(ImageContext *context, unsigned char byte);
const unsigned char *get_sysex_debug();
// Data bytes of the last buffered block, at most kSysExReceiveBufferSize.
int sysex_received_length();
int sysex_completion_type();
void sysex_set_completion(int code);
void sysex_completion_flag_clear();

// Steps of the receiver, for tests.
enum SysExRxState : std::uint8_t {
    SX_IDLE = 0,
    SX_HEADER = 1,
    SX_PACKET_SEARCH = 2,
    SX_PREAMBLE = 3,
    SX_DATA = 4,
};
SysExRxState sx_state();
bool sx_ignoring();

} // namespace sysex
