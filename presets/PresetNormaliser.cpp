/*
 * Fits a preset from outside the library to a mode, measured against that mode's factory preset:
 * buildFactoryPreset has the library build the factory map for a known mode, and normalise then
 * copies in every factory entry the preset lacks, swaps device port 1 and the virtual source in
 * entries whose key holds "_device", and drops each entry the factory lacks. The mode texts and
 * device names are copied once into file-level strings.
 */
#include "presets/PresetNormaliser.h"

#include "core/SystemNames.h"
#include "presets/PresetInterface.h"
#include "presets/PresetsLog.h"

#include <QDebug>
#include <QStringList>

namespace {
const QString hosted = trevasko::kHostedMode;
const QString standalone = trevasko::kStandaloneMode;
const QString devicePort1 = trevasko::kDevicePort1Name;
const QString virtualSource = trevasko::kShareName;

// Only a value that really holds a string matches; a number whose text would equal the name does
// not.
bool isText(const QVariant &value, const QString &text)
{
    return value.typeId() == QMetaType::QString && value.toString() == text;
}
} // namespace

bool PresetNormaliser::isKnownMode(const QString &mode)
{
    return mode == hosted || mode == standalone;
}

bool PresetNormaliser::buildFactoryPreset(PresetInterface &library, const QString &mode)
{
    // Any mode text besides the two known ones builds nothing and returns false.
    if (mode == hosted)
        library.slotConstructDefaultHostedMap();
    else if (mode == standalone)
        library.slotConstructDefaultStandaloneMap();
    else
        return false;
    return true;
}

void PresetNormaliser::normalise(PresetMap &preset,
                                 const PresetMap &factory,
                                 const QString &mode,
                                 Report report)
{
    const bool debugLines = report == Report::DebugLines;
    for (auto it = factory.cbegin(); it != factory.cend(); ++it) {
        auto entry = preset.find(it.key());
        if (entry == preset.end()) {
            // A copied factory value goes on to the device rule below like one the preset already
            // held.
            entry = preset.insert(it.key(), it.value());
            if (debugLines)
                qCDebug(lcPresets)
                    << "From slotImportPreset - This was MISSING:" << it.key() << it.value();
        }
        // The key only has to contain "_device" somewhere, not end with it.
        if (!it.key().contains(QLatin1String("_device")))
            continue;
        // Port 1 of the device and the program's own virtual source stand for
        // each other: the virtual source exists only in hosted mode.
        if (isText(entry.value(), devicePort1) && mode == hosted)
            entry.value() = virtualSource;
        else if (isText(entry.value(), virtualSource) && mode == standalone)
            entry.value() = devicePort1;
    }
    // Extra keys are gathered first and removed after the loop, so no entry is removed while the
    // preset is being walked.
    QStringList extra;
    for (auto it = preset.cbegin(); it != preset.cend(); ++it) {
        if (factory.contains(it.key()))
            continue;
        extra.append(it.key());
        if (debugLines)
            qCDebug(lcPresets) << "From slotImportPreset - This was EXTRA:" << it.key()
                               << it.value();
    }
    for (const QString &name : std::as_const(extra))
        preset.remove(name);
}
