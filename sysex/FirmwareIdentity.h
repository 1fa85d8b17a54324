#pragma once

// The firmware identity carried by a type-5 packet: the device's reply to the
// firmware query, and the identity packet inside the firmware file.

#include <cstdint>

namespace sysex {

struct ImageContext;

constexpr int kFirmwareVersionChars = 19;

struct FirmwareStatus
{
    std::int32_t build = 0;
    std::int32_t error = 0;
    char version[52] = {}; // at most kFirmwareVersionChars and a terminating 0
};

// Packet type 5's close handler: records the identity from a block with a
// good checksum that is long enough to hold it, and marks a completed reply.
void fw_header_close(bool checksumOk);

// Returns the completion mark; when it marks a firmware reply, copies the
// recorded identity out (text: room for 52 bytes).
int fw_status_get(std::int32_t *build, std::int32_t *error, char *text);
// Takes a completed identity into record and clears the mark; false when
// there was none.
bool fw_process_midi(FirmwareStatus *record);

// Feeds one byte to the receiver. A completed identity lands in record; a
// completed device debug text is printed as "hw debug: %s". Either way the
// completion mark is cleared afterwards. Returns whether an identity was
// recorded with this byte.
bool trevasko_midi_process(ImageContext *context, FirmwareStatus *record, unsigned char byte);

// Feeds a whole buffer through trevasko_midi_process; returns how many
// identities were recorded.
int trevasko_midi_process_all(ImageContext *context,
                              FirmwareStatus *record,
                              const unsigned char *bytes,
                              int length);

// True exactly for the builds the images are made for (67 and 68).
bool firmware_compatable(int build);

// Checks a firmware file before it is offered for an update: not empty, one
// or more complete F0..F7 messages and nothing between them, data bytes
// below 0x80, and at least one identity packet with a good checksum. The
// identity found (the last good one) lands in identity.
enum FirmwareFileCheck {
    FW_FILE_OK = 0,
    FW_FILE_EMPTY,
    FW_FILE_FRAMING,
    FW_FILE_DATA_BYTE,
    FW_FILE_NO_IDENTITY,
};
FirmwareFileCheck firmware_file_check(ImageContext *context,
                                      FirmwareStatus *identity,
                                      const unsigned char *bytes,
                                      int length);
const char *firmware_file_check_text(FirmwareFileCheck check);

} // namespace sysex
