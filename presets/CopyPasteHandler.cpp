#include "presets/CopyPasteHandler.h"

#include "presets/PresetInterface.h"
#include "presets/PresetNormaliser.h"

#include <QDebug>

CopyPasteHandler::CopyPasteHandler(PresetInterface *presetInterface, QObject *parent)
    : QObject(parent)
    , presetInterface(presetInterface)
{}

QString CopyPasteHandler::currentPresetString() const
{
    return presetInterface->slotGetPresetStringFromInt(presetInterface->currentPreset);
}

bool CopyPasteHandler::hasCurrentPreset(const char *operation) const
{
    const QString presetString = currentPresetString();
    if (presetInterface->currentPreset >= 0 && !presetString.isEmpty() &&
        presetInterface->workingLibrary.contains(presetString))
        return true;
    // Storing under a number the library does not hold would make up a
    // preset of its own.
    qDebug().noquote() << QStringLiteral("WARNING: %1: there is no current preset (number %2); "
                                         "nothing was pasted")
                              .arg(QLatin1String(operation))
                              .arg(presetInterface->currentPreset);
    return false;
}

bool CopyPasteHandler::normaliseClipboardToMode(const char *operation)
{
    if (!PresetNormaliser::buildFactoryPreset(*presetInterface, mode)) {
        // Fitting against whatever an earlier build left would drop entries
        // of the preset at random.
        qDebug().noquote() << QStringLiteral("WARNING: %1: the mode \"%2\" is neither hosted nor "
                                             "standalone; nothing was pasted")
                                  .arg(QLatin1String(operation), mode);
        return false;
    }
    PresetNormaliser::normalise(presetClipboard, presetInterface->defaultPresetMap, mode,
                                PresetNormaliser::Report::Silent);
    return true;
}

void CopyPasteHandler::slotCopyPreset()
{
    presetClipboard = presetInterface->workingLibrary.value(currentPresetString()).toMap();
    emit signalUpdatePasteAvailability();
}

void CopyPasteHandler::slotPasteNewPreset()
{
    if (presetInterface->slotGetNumPresetsInJson() >= PresetInterface::maxPresets) {
        qDebug().noquote() << QStringLiteral("WARNING: Paste Preset to New: the library already "
                                             "holds %1 presets; nothing was pasted")
                                  .arg(PresetInterface::maxPresets);
        return;
    }
    if (!normaliseClipboardToMode("Paste Preset to New"))
        return;
    presetInterface->slotPopulatePresetLists();
    const int count = presetInterface->slotGetNumPresetsInJson();
    presetInterface->workingPresetList.append(presetClipboard);
    presetInterface->savedPresetList.append(presetClipboard);
    presetInterface->slotOrderPresetsInJson();
    presetInterface->slotWriteJSON(presetInterface->savedLibrary);
    emit signalAddRemovePreset();
    emit signalPresetMenu(count);
}

void CopyPasteHandler::slotPastePreset()
{
    if (!hasCurrentPreset("Paste Preset") || !normaliseClipboardToMode("Paste Preset"))
        return;
    presetInterface->workingLibrary.insert(currentPresetString(), presetClipboard);
    presetInterface->slotRecallPreset(presetInterface->currentPreset);
    presetInterface->slotCheckSaveState();
}

void CopyPasteHandler::slotCopyKey()
{
    keyClipboard.clear();
    const QString keyNumber = QString::number(currentKey + 1);
    // "1_key" and "key1_" occur in none of key 10's names, so the keys'
    // selections do not overlap.
    const QString keyEntry = keyNumber + QStringLiteral("_key");
    const QString modlineEntry = QStringLiteral("key") + keyNumber + QStringLiteral("_");
    const PresetMap preset = presetInterface->workingLibrary.value(currentPresetString()).toMap();
    for (auto it = preset.cbegin(); it != preset.cend(); ++it) {
        if (it.key().contains(keyEntry) || it.key().contains(modlineEntry))
            keyClipboard.insert(it.key(), it.value());
    }
    emit signalUpdatePasteAvailability();
}

void CopyPasteHandler::slotPasteKey()
{
    if (!hasCurrentPreset("Paste Key"))
        return;
    const QString keyNumber = QString::number(currentKey + 1);
    PresetMap preset = presetInterface->workingLibrary.value(currentPresetString()).toMap();
    for (auto it = keyClipboard.cbegin(); it != keyClipboard.cend(); ++it) {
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
    presetInterface->slotRecallPreset(presetInterface->currentPreset);
    presetInterface->slotCheckSaveState();
}

void CopyPasteHandler::slotSetCurrentKey(int currentKeyNum)
{
    currentKey = currentKeyNum;
    qDebug() << "from copy paste handler - current key number is:" << currentKeyNum;
}

void CopyPasteHandler::slotSetMode(QString m)
{
    mode = m;
    keyClipboard.clear();
}
