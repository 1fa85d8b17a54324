/*
 * Decodes the firmware identity from a received type-5 block and hands it out through the
 * receiver's completion mark. fw_header_close stores build, error index and version text in the
 * file-scope recorded and sets SX_COMPLETE_FW_REPLY. fw_status_get reads the mark without clearing
 * it; fw_process_midi takes the identity and clears the mark, so each one is taken once.
 * trevasko_midi_process feeds a byte to sx_process and checks the mark after each byte.
 * firmware_file_check checks the file's framing byte by byte before it resets the receiver and
 * replays the file through that same path.
 */
#include "sysex/FirmwareIdentity.h"

#include "sysex/SysExCodec.h"
#include "sysex/SysExConsole.h"

#include <cstring>

namespace sysex {

namespace {
// Bytes 0..11 hold the build (2..3) and the four status characters (8..11).
constexpr int kIdentityMinimumBlock = 12;
constexpr int kVersionFirst = 12;

FirmwareStatus recorded;
} // namespace

void fw_header_close(bool checksumOk)
{
    // A bad checksum leaves both the previous identity and the completion mark unchanged.
    if (!checksumOk)
        return;
    const unsigned char *d = get_sysex_debug();
    const int n = sysex_received_length();
    if (n < kIdentityMinimumBlock) {
        sysex_print("WARNING: firmware identity block of %d bytes ignored\n", n);
        return;
    }
    FirmwareStatus status;
    // Big-endian build number: bytes 0x00, 0x43 give 67.
    status.build = d[2] * 256 + d[3];
    if (status.build == 4) {
        std::strcpy(status.version, "VG");
        // Build 4 has a fixed version text; its error is 1 for a 'B' at byte 10, 2 for one at byte
        // 11, otherwise 0.
        status.error = d[10] == 'B' ? 1 : (d[11] == 'B' ? 2 : 0);
    } else {
        int len = 0;
        // Copies at most 19 characters, stopping at a 0 byte or at the end of the received data,
        // so version always stays terminated.
        while (len < kFirmwareVersionChars && kVersionFirst + len < n &&
               d[kVersionFirst + len] != 0) {
            status.version[len] = char(d[kVersionFirst + len]);
            ++len;
        }
        status.version[len] = 0;
        status.error = 0;
        // The error is the 1-based position of the first 'B' among bytes 8..11: "GGBG" gives 3, no
        // 'B' gives 0.
        for (int i = 0; i < 4; ++i) {
            if (d[8 + i] == 'B') {
                status.error = i + 1;
                break;
            }
        }
    }
    // Each good block overwrites the previous identity, so the last one received wins.
    recorded = status;
    sysex_set_completion(SX_COMPLETE_FW_REPLY);
}

int fw_status_get(std::int32_t *build, std::int32_t *error, char *text)
{
    const int mark = sysex_completion_type();
    if (mark == SX_COMPLETE_FW_REPLY) {
        if (build)
            *build = recorded.build;
        if (error)
            *error = recorded.error;
        if (text)
            std::memcpy(text, recorded.version, sizeof recorded.version);
    }
    return mark;
}

bool fw_process_midi(FirmwareStatus *record)
{
    FirmwareStatus status;
    if (fw_status_get(&status.build, &status.error, status.version) != SX_COMPLETE_FW_REPLY)
        return false;
    sysex_completion_flag_clear();
    if (record)
        *record = status;
    return true;
}

bool trevasko_midi_process(ImageContext *context, FirmwareStatus *record, unsigned char byte)
{
    sx_process(context, byte);
    switch (sysex_completion_type()) {
    case SX_COMPLETE_FW_REPLY:
        // Only this case can return true, so callers count recorded identities by the return
        // value.
        return fw_process_midi(record);
    case SX_COMPLETE_DEBUG: {
        // The text is read as far as it was received and never past the
        // buffer, whether or not the device terminated it.
        const unsigned char *d = get_sysex_debug();
        const int n = sysex_received_length();
        int len = 0;
        while (len < n && d[len] != 0)
            ++len;
        sysex_print("hw debug: %.*s", len, reinterpret_cast<const char *>(d));
        sysex_completion_flag_clear();
        return false;
    }
    default:
        return false;
    }
}

int trevasko_midi_process_all(ImageContext *context,
                              FirmwareStatus *record,
                              const unsigned char *bytes,
                              int length)
{
    int recorded = 0;
    for (int i = 0; i < length; ++i)
        recorded += trevasko_midi_process(context, record, bytes[i]) ? 1 : 0;
    return recorded;
}

bool firmware_compatable(int build)
{
    return build == 67 || build == 68;
}

FirmwareFileCheck firmware_file_check(ImageContext *context,
                                      FirmwareStatus *identity,
                                      const unsigned char *bytes,
                                      int length)
{
    if (!bytes || length <= 0)
        return FW_FILE_EMPTY;
    bool inMessage = false;
    for (int i = 0; i < length; ++i) {
        const unsigned char b = bytes[i];
        // 0xF7 is checked before the general high-bit test because both framing bytes have that
        // bit set. For example F0 01 F7 F0 02 F7 passes, 01 F0 ... fails framing, and F0 90 F7
        // fails on the data byte.
        if (b == 0xF0) {
            if (inMessage)
                return FW_FILE_FRAMING;
            inMessage = true;
        } else if (b == 0xF7) {
            if (!inMessage)
                return FW_FILE_FRAMING;
            inMessage = false;
        } else if (b & 0x80) {
            return FW_FILE_DATA_BYTE;
        } else if (!inMessage) {
            return FW_FILE_FRAMING;
        }
    }
    if (inMessage)
        return FW_FILE_FRAMING;
    // The receiver and mark are reset so that bytes fed earlier cannot join the file's packets;
    // each identity found then overwrites identity.
    sx_init();
    sysex_completion_flag_clear();
    if (trevasko_midi_process_all(context, identity, bytes, length) == 0)
        return FW_FILE_NO_IDENTITY;
    return FW_FILE_OK;
}

const char *firmware_file_check_text(FirmwareFileCheck check)
{
    switch (check) {
    case FW_FILE_OK:
        return "valid";
    case FW_FILE_EMPTY:
        return "empty";
    case FW_FILE_FRAMING:
        return "not framed as system-exclusive messages";
    case FW_FILE_DATA_BYTE:
        return "holds a data byte at or above 0x80";
    case FW_FILE_NO_IDENTITY:
        return "holds no identity packet with a good checksum";
    }
    return "unknown";
}

} // namespace sysex
