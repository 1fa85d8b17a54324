/*
 * Keeps two clipboards for the preset a PresetInterface has current: a whole preset, and the
 * entries of one key. The copy slots read the current preset and signal that paste availability
 * changed. The paste slots write into workingLibrary under the current preset's name, then
 * publish, recall and check the save state, in that order. slotSetMode supplies the mode a pasted
 * preset is fitted to, and slotSetCurrentKey supplies the key that key copy and paste use.
 */
#include "presets/CopyPasteHandler.h"

#include "presets/PresetInterface.h"
#include "presets/PresetNormaliser.h"
#include "presets/PresetsLog.h"

#include <QDebug>

CopyPasteHandler::CopyPasteHandler(PresetInterface *presetInterface, QObject *parent)
    : QObject(parent)
    , presetInterface(presetInterface)
{}

QString CopyPasteHandler::currentPresetString() const
{
    return presetInterface->slotGetPresetStringFromInt(presetInterface->currentPreset);
}

bool CopyPasteHandler::normaliseClipboardToMode(const char *operation)
{
    if (!PresetNormaliser::buildFactoryPreset(*presetInterface, mode)) {
        // Fitting against whatever an earlier build left would drop entries
        // of the preset at random.
        qCWarning(lcPresets).noquote()
            << QStringLiteral("WARNING: %1: the mode \"%2\" is neither hosted nor "
                              "standalone; nothing was pasted")
                   .arg(QLatin1String(operation), mode);
        return false;
    }
    // The clipboard is fitted in place, so later pastes reuse the fitted copy.
    PresetNormaliser::normalise(presetClipboard, presetInterface->defaultPresetMap, mode,
                                PresetNormaliser::Report::Silent);
    return true;
}

void CopyPasteHandler::slotCopyPreset()
{
    presetClipboard = presetInterface->preset(currentPresetString());
    emit signalUpdatePasteAvailability();
}

void CopyPasteHandler::slotPasteNewPreset()
{
    // Room is checked first, so nothing is normalised when no preset can be added.
    if (!presetInterface->hasRoomForPreset("Paste Preset to New") ||
        !normaliseClipboardToMode("Paste Preset to New"))
        return;
    const int number = presetInterface->appendPreset(presetClipboard);
    emit signalAddRemovePreset();
    emit signalPresetMenu(number);
}

void CopyPasteHandler::slotPastePreset()
{
    if (!presetInterface->hasCurrentPreset("Paste Preset") ||
        !normaliseClipboardToMode("Paste Preset"))
        return;
    // The current preset is replaced whole by the clipboard.
    presetInterface->workingLibrary.insert(currentPresetString(), presetClipboard);
    presetInterface->publishPresets();
    presetInterface->slotRecallPreset(presetInterface->currentPreset);
    presetInterface->slotCheckSaveState();
}

void CopyPasteHandler::slotCopyKey()
{
    // Cleared first, so copying a key with no entries leaves the clipboard empty.
    keyClipboard.clear();
    // currentKey counts from 0 and entry names count from 1: index 2 selects "3_key" and "key3_".
    const QString keyNumber = QString::number(currentKey + 1);
    // "1_key" and "key1_" occur in none of key 10's names, so the keys'
    // selections do not overlap.
    const QString keyEntry = keyNumber + QStringLiteral("_key");
    const QString modlineEntry = QStringLiteral("key") + keyNumber + QStringLiteral("_");
    const PresetMap preset = presetInterface->preset(currentPresetString());
    for (auto it = preset.cbegin(); it != preset.cend(); ++it) {
        if (it.key().contains(keyEntry) || it.key().contains(modlineEntry))
            keyClipboard.insert(it.key(), it.value());
    }
    emit signalUpdatePasteAvailability();
}

void CopyPasteHandler::slotPasteKey()
{
    if (!presetInterface->hasCurrentPreset("Paste Key"))
        return;
    const QString keyNumber = QString::number(currentKey + 1);
    PresetMap preset = presetInterface->preset(currentPresetString());
    for (auto it = keyClipboard.cbegin(); it != keyClipboard.cend(); ++it) {
        // The check uses the copied name, before it is renamed to the selected key.
        if (!preset.contains(it.key()))
            continue;
        QString target = it.key();
        if (target.contains(QLatin1String("_key_"))) {
            // "3_key_name", "10_key_prefix": the number leads the name.
            target.remove(0, target.contains(QLatin1String("10_key")) ? 2 : 1);
            target.insert(0, keyNumber);
        } else {
            // "key3_modline1_source": the number follows "key".
            target.remove(3, target.contains(QLatin1String("key10")) ? 2 : 1);
            target.insert(3, keyNumber);
        }
        preset.insert(target, it.value());
    }
    presetInterface->workingLibrary.insert(currentPresetString(), preset);
    presetInterface->publishPresets();
    presetInterface->slotRecallPreset(presetInterface->currentPreset);
    presetInterface->slotCheckSaveState();
}

void CopyPasteHandler::slotSetCurrentKey(int currentKeyNum)
{
    currentKey = currentKeyNum;
    qCDebug(lcPresets) << "from copy paste handler - current key number is:" << currentKeyNum;
}

void CopyPasteHandler::slotSetMode(QString m)
{
    mode = m;
    // Key entries belong to one mode's layout, so they are dropped; the preset clipboard is kept,
    // because a pasted preset is fitted to the mode.
    keyClipboard.clear();
}
