#pragma once

// The protocol module's context for one composition or one byte feed: the
// preset records and cursors the attribute language fills, the settings
// block, the debug export files, and the firmware identity records.

#include "core/SystemNames.h"
#include "sysex/FirmwareIdentity.h"

#include <cstdint>

class QSaveFile;

namespace sysex {

constexpr int kPresetHeaderSize = 87;
constexpr int kModlineRecordSize = 21;
constexpr int kModlinesPerKey = trevasko::kModlineCount;
// Image key 0 is key 10, 1..9 keys 1..9, 10 the nav pad.
constexpr int kImageKeyCount = trevasko::kKeyCount + 1;
constexpr int kNavImageKey = trevasko::kKeyCount;
constexpr int kKeyAreaSize = kModlineRecordSize * kModlinesPerKey;
constexpr int kPresetRecordAreaSize = kPresetHeaderSize + kImageKeyCount * kKeyAreaSize; // 1473
constexpr int kKeyRecordOffset = 21;
constexpr int kKeyRecordSize = 6;
constexpr int kStringPoolSize = 500;
constexpr int kSettingsBlockSize = 112;
constexpr int kKeySettingsRecordOffset = 24;
constexpr int kKeySettingsRecordSize = 8;
constexpr int kKeySettingsRecordCount = 11;
constexpr int kNavSettingsRecord = 10;
constexpr int kMaxStoredModlines = 50;
// Nodes a composition may create. A library holds at most 1000 presets; the
// cursor is bounded so a statement cannot make the module allocate without end.
constexpr int kMaxPresetNodes = trevasko::kMaxPresets;
constexpr int kImageBuildNumber = 67;

struct PresetNode
{
    PresetNode *next = nullptr;
    unsigned char record[kPresetRecordAreaSize] = {};
    std::int32_t poolLength = 1; // pool byte 0 stays 0, so every offset is >= 1
    unsigned char pool[kStringPoolSize] = {};
    unsigned char on[kImageKeyCount * kModlinesPerKey] = {};
};

struct ImageContext
{
    PresetNode *presets = nullptr;
    PresetNode *currentPreset = nullptr;
    std::int32_t settingsRecordIndex = 0;
    unsigned char *currentRecord = nullptr;
    unsigned char *currentModline = nullptr;
    unsigned char settings[kSettingsBlockSize] = {};
    QSaveFile *cFile = nullptr;
    QSaveFile *syxFile = nullptr;
    std::int32_t imageKeyIndex = 0;
    std::int32_t modlineIndex = 0;
    std::int32_t buildNumber = 0;
    std::int32_t productFlag = 0;
    void *outlet = nullptr;
    FirmwareStatus device;
    FirmwareStatus file;
};

// A zeroed context with product flag 1 and build number 67.
ImageContext *trevasko_init();
// Releases the preset nodes, abandons unfinished debug export files and
// frees the context. nullptr is fine.
void trevasko_free(ImageContext *context);

} // namespace sysex
