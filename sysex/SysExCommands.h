#pragma once

// The fixed messages the device understands, byte for byte as the device
// expects them: the firmware query and its reply marker, the operation
// commands of the device command queue and the backlight switch. Each is a
// complete system-exclusive message (F0 .. F7) of the framing in
// SysExCodec.h; sizeof gives its length.

namespace sysex {

constexpr int kFirmwareQueryLength = 67;
constexpr int kFirmwareReplyLength = 91;
constexpr int kCommandMessageLength = 43;
constexpr int kBacklightMessageLength = 35;

// Sent on every connection; a type-0 packet without blocks.
extern const unsigned char _fw_query_syx_trevasko[kFirmwareQueryLength];
// The reply holds these four bytes first at index 2 and is exactly
// kFirmwareReplyLength bytes long.
extern const unsigned char _fw_query_reply_header[4];
constexpr int kFirmwareReplyHeaderIndex = 2;

extern const unsigned char _fw_standalone_off[kCommandMessageLength];
extern const unsigned char _fw_standalone_on[kCommandMessageLength];
extern const unsigned char _fw_nav_standalone_off[kCommandMessageLength];
extern const unsigned char _fw_nav_standalone_on[kCommandMessageLength];
extern const unsigned char _fw_nav_standalone_on_persist[kCommandMessageLength];
extern const unsigned char _fw_tether_on[kCommandMessageLength];
extern const unsigned char _fw_tether_off[kCommandMessageLength];
extern const unsigned char _fw_nav_tether_on[kCommandMessageLength];
extern const unsigned char _fw_nav_tether_off[kCommandMessageLength];
extern const unsigned char _fw_scenechange_on_persist[kCommandMessageLength];
extern const unsigned char _fw_scenechange_off_persist[kCommandMessageLength];
extern const unsigned char _backlight_on[kBacklightMessageLength];
extern const unsigned char _backlight_off[kBacklightMessageLength];

// Length of one of the messages above (35 for the backlight pair, 43 for the
// other commands, 67 for the query); 0 for any other pointer.
int sysex_command_length(const unsigned char *message);

} // namespace sysex
