// Save, save as, revert, delete, renumbering and the preset menu.
#include "presets/PresetInterface.h"

#include "presets/PresetsLog.h"

#include <QDebug>

#include <memory>

bool PresetInterface::hasCurrentPreset(const char *operation)
{
    const QString presetString = slotGetPresetStringFromInt(currentPreset);
    if (currentPreset >= 0 && !presetString.isEmpty() && workingLibrary.contains(presetString))
        return true;
    // Going on would put a preset under a number the library does not hold.
    qCWarning(lcPresets).noquote() << QStringLiteral(
                                        "WARNING: %1: there is no current preset (number %2); "
                                        "nothing was done")
                                        .arg(QLatin1String(operation))
                                        .arg(currentPreset);
    return false;
}

bool PresetInterface::hasRoomForPreset(const char *operation)
{
    if (slotGetNumPresetsInJson() < trevasko::kMaxPresets)
        return true;
    qCWarning(lcPresets).noquote() << QStringLiteral(
                                        "WARNING: %1: the library already holds %2 presets; "
                                        "nothing was added")
                                        .arg(QLatin1String(operation))
                                        .arg(trevasko::kMaxPresets);
    return false;
}

bool PresetInterface::isPresetString(const QString &key)
{
    static const QLatin1String prefix("Preset_");
    if (key.size() != prefix.size() + 3 || !key.startsWith(prefix))
        return false;
    for (qsizetype i = prefix.size(); i < key.size(); ++i) {
        if (key[i] < QLatin1Char('0') || key[i] > QLatin1Char('9'))
            return false;
    }
    return true;
}

void PresetInterface::closeNumberingGaps()
{
    // Preset strings sort in number order, so the n-th one met must be n.
    int number = 0;
    bool dense = true;
    for (auto it = savedLibrary.keyBegin(); it != savedLibrary.keyEnd() && dense; ++it) {
        if (isPresetString(*it))
            dense = *it == slotGetPresetStringFromInt(number++);
    }
    if (dense)
        return;
    PresetLibrary renumbered;
    number = 0;
    for (auto it = savedLibrary.cbegin(); it != savedLibrary.cend(); ++it) {
        if (isPresetString(it.key()))
            renumbered.insert(slotGetPresetStringFromInt(number++), it.value());
        else
            renumbered.insert(it.key(), it.value());
    }
    savedLibrary = std::move(renumbered);
    qCWarning(lcPresets).noquote() << QStringLiteral(
                                        "WARNING: %1 skips preset numbers; its %2 presets are "
                                        "numbered 0 to %3 in their order, as the file will be "
                                        "at the next save")
                                        .arg(libraryPath)
                                        .arg(number)
                                        .arg(number - 1);
}

void PresetInterface::slotPopulatePresetLists()
{
    workingPresetList.clear();
    savedPresetList.clear();
    const int count = slotGetNumPresetsInJson();
    workingPresetList.reserve(count);
    savedPresetList.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QString presetString = slotGetPresetStringFromInt(i);
        workingPresetList.append(workingLibrary.value(presetString));
        savedPresetList.append(savedLibrary.value(presetString));
    }
}

int PresetInterface::appendPreset(const PresetMap &preset)
{
    const int number = slotGetNumPresetsInJson();
    slotPopulatePresetLists();
    workingPresetList.append(QVariant(preset));
    savedPresetList.append(QVariant(preset));
    slotOrderPresetsInJson();
    slotWriteJSON(savedLibrary);
    return number;
}

void PresetInterface::slotPopulatePresetMenu()
{
    slotPopulatePresetLists();
    m_presetNames = workingPresetNames();
    publishPresets();
    // The menu first: the setlist's slots name presets the menu offers.
    emit signalPopulatePresetMenu(m_presetNames);
    emit signalPopulateSetlistMenus(m_presetNames);
}

void PresetInterface::slotOrderPresetsInJson()
{
    const int count = slotGetNumPresetsInJson();
    for (int i = 0; i < count; ++i) {
        const QString presetString = slotGetPresetStringFromInt(i);
        workingLibrary.remove(presetString);
        savedLibrary.remove(presetString);
    }
    const int listed = std::min(int(workingPresetList.size()), int(trevasko::kMaxPresets));
    for (int j = 0; j < listed; ++j) {
        const QString presetString = slotGetPresetStringFromInt(j);
        workingLibrary.insert(presetString, workingPresetList.at(j));
        savedLibrary.insert(presetString, savedPresetList.value(j));
    }
    // Renumbered: named as the refill that follows will name them.
    publishPresets(workingPresetNames());
}

void PresetInterface::slotSavePreset()
{
    if (!hasCurrentPreset("Save"))
        return;
    const int number = currentPreset;
    const QString presetString = slotGetPresetStringFromInt(number);
    const QVariant previous = savedLibrary.value(presetString);
    const QVariant saving = workingLibrary.value(presetString);
    savedLibrary.insert(presetString, saving);
    qCDebug(lcPresets) << "update with this preset" << number;
    // The saved copy is what the file will hold; it is written from a copy
    // while the window goes on. A save that does not reach the file leaves
    // the preset as unsaved as it was, and SAVE shows it; an edit made
    // meanwhile keeps the preset unsaved either way.
    // Told before it returns when the queue writes inline: the state is
    // then said once, after the outcome.
    const auto told = std::make_shared<bool>(false);
    writeLibrary(savedLibrary, [this, number, presetString, previous, saving, told](bool written) {
        *told = true;
        if (written) {
            holdSaved(presetString, saving);
        } else {
            // Unless a later save put another copy there.
            if (sameStored(savedLibrary.value(presetString), saving))
                savedLibrary.insert(presetString, previous);
            qCWarning(lcPresets).noquote()
                << QStringLiteral("WARNING: Save: preset %1 was not saved; its edits "
                                  "stay unsaved")
                       .arg(number);
        }
        slotCheckSaveState();
    });
    if (!*told)
        slotCheckSaveState();
    slotPopulatePresetLists();
}

void PresetInterface::slotSavePresetAs(QString presetName)
{
    const int count = slotGetNumPresetsInJson();
    qCDebug(lcPresets) << "Save As: " << presetName << count;
    if (!hasCurrentPreset("Save As") || !hasRoomForPreset("Save As"))
        return;
    slotPopulatePresetLists();
    // A library with gaps in its numbering can hold the current preset's
    // string beyond the count the lists are built from.
    if (currentPreset >= workingPresetList.size()) {
        qCWarning(lcPresets).noquote()
            << QStringLiteral("WARNING: Save As: preset %1 lies beyond the %2 "
                              "numbered presets; nothing was added")
                   .arg(currentPreset)
                   .arg(workingPresetList.size());
        return;
    }
    PresetMap preset = presetOf(workingPresetList.at(currentPreset));
    preset.insert(QStringLiteral("preset_name"), presetName);
    workingPresetList.append(QVariant(preset));
    savedPresetList.append(QVariant(preset));
    slotOrderPresetsInJson();
    // The edits now live in the new preset; the one they were made on goes
    // back to what was saved.
    slotRevertPreset();
    slotWriteJSON(savedLibrary);
    emit signalAddRemovePreset();
    emit signalPresetMenu(slotGetNumPresetsInJson() - 1);
}

void PresetInterface::slotRevertPreset()
{
    if (!hasCurrentPreset("Revert"))
        return;
    const QString presetString = slotGetPresetStringFromInt(currentPreset);
    workingLibrary.insert(presetString, savedLibrary.value(presetString));
    publishPreset(currentPreset);
    slotRecallPreset(currentPreset);
}

void PresetInterface::slotDeletePreset()
{
    // The saves under way are done, and what they leave in the libraries
    // is settled, before the presets are renumbered.
    finishWrites();
    // The lists are rebuilt first: renumbering writes every working copy from
    // the list, and a list older than the latest edits would undo them.
    slotPopulatePresetLists();
    const int deleted = currentPreset;
    // Kept to go back to, should the file not take the deletion.
    const PresetLibrary savedBefore = savedLibrary;
    const PresetLibrary workingBefore = workingLibrary;
    const QString name = workingLibrary.value(slotGetPresetStringFromInt(deleted))
                             .toMap()
                             .value(QStringLiteral("preset_name"))
                             .toString();
    if (deleted >= 0) {
        if (deleted < savedPresetList.size())
            savedPresetList.removeAt(deleted);
        if (deleted < workingPresetList.size())
            workingPresetList.removeAt(deleted);
    }
    if (deleted > savedPresetList.size() - 1)
        currentPreset = int(savedPresetList.size()) - 1;
    slotOrderPresetsInJson();
    // The library is what its file holds: a deletion the file did not take
    // does not happen, or a later save would make it without a word.
    QString failure;
    if (!writeLibraryNow(savedLibrary, &failure)) {
        savedLibrary = savedBefore;
        workingLibrary = workingBefore;
        slotPopulatePresetLists();
        publishPresets(workingPresetNames());
        qCWarning(lcPresets).noquote()
            << QStringLiteral("WARNING: Delete: preset %1 \"%2\" was not deleted; it stays "
                              "in the library")
                   .arg(deleted)
                   .arg(name);
        emit signalDeleteFailed(name, libraryPath, failure);
    }
    emit signalAddRemovePreset();
    emit signalPresetMenu(0);
}
