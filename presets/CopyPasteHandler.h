#pragma once

#include "presets/PresetTypes.h"

#include <QObject>
#include <QString>

class PresetInterface;

// The clipboard of the Edit menu: the current preset whole, or the entries of
// one foot key of it. A preset is fitted to the mode when pasted, so it can
// cross modes; a key's entries are pasted as they are onto the selected key,
// with the key number in every entry name rewritten, and do not survive a
// mode change.
class CopyPasteHandler : public QObject
{
    Q_OBJECT

public:
    explicit CopyPasteHandler(PresetInterface *presetInterface, QObject *parent = nullptr);

    const PresetMap &getPresetClipboard() const { return presetClipboard; }
    const QVariantMap &getKeyClipboard() const { return keyClipboard; }

signals:
    void signalUpdatePasteAvailability();
    void signalAddRemovePreset();
    void signalPresetMenu(int numPresets);

public slots:
    void slotCopyPreset();
    void slotPasteNewPreset();
    void slotPastePreset();
    void slotCopyKey();
    void slotPasteKey();
    // currentKeyNum is the key index, 0 for key 1 to 9 for key 10.
    void slotSetCurrentKey(int currentKeyNum);
    void slotSetMode(QString m);

private:
    QString currentPresetString() const;
    // Builds the mode's factory preset and fits the preset clipboard to it;
    // false, changing nothing, when the mode text is not a mode.
    bool normaliseClipboardToMode(const char *operation);

    PresetInterface *presetInterface;
    PresetMap presetClipboard;
    QVariantMap keyClipboard;
    QString mode;
    int currentKey = 0;
};
