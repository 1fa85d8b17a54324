#pragma once

#include "core/EngineServices.h"
#include "core/JsonReader.h"
#include "core/JsonWriter.h"
#include "settings/SettingsValues.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

class EngineTimer;

// The global settings document: the settings file
// "Resources/presets/settings.json" and its content in memory (whose
// "Global" member maps each setting's name to its value), the debounced
// save and the sending of every setting to the engine and the device. Qt
// Core only: the settings window is a view that shows what the document
// holds and writes each edit into it, and the engine hears the document.
//
// An edit is stored at once and the file is written once per burst of
// edits, on one engine deadline 501 ms after its last change, or at once
// when the document goes. Every setting is sent after each recall, each
// save and each mode switch, in one fixed order.
class SettingsDocument : public QObject
{
    Q_OBJECT
public:
    // The save is made this long after the last change of a burst.
    static constexpr int kSaveDelayMs = 501;

    // The services' clock drives the debounce; nothing is read here.
    explicit SettingsDocument(const EngineServices &services, QObject *parent = nullptr);
    // A save still pending is written before the object goes.
    ~SettingsDocument() override;

    // The whole document, for the standalone settings image.
    const QVariantMap &document() const { return m_root; }
    // Its "Global" member, or nothing when that is not an object.
    QVariantMap global() const;
    // What every setting is sent with.
    const SettingsValues &values() const { return m_values; }
    QString filePath() const { return m_path; }
    QString currentMode() const { return m_mode; }

    // True between a change and the save that follows it.
    bool isSavePending() const;
    // Writes a pending save at once (and stops its countdown); nothing
    // happens when none is pending.
    void flushPendingSave();
    // An edit: the one deadline moves on, so a burst is written once.
    void restartSaveCountdown();

signals:
    // A recall: the view shows "Global" (preset) from the whole document.
    void signalRecallSettings(QVariantMap preset, QVariantMap settings);
    void signalModeChanged(QString mode);
    // A save was written and every setting sent.
    void signalSaved();

    // Sent by slotEmitAllSettings, in this order.
    void signalSetKeyOnThresh(int key, int onThresh);
    void signalSetKeyOffThresh(int key, int offThresh);
    void signalSetKeyYDeadZone(int key, int deadZone);
    void signalSetKeyXDeadZone(int key, int deadZone);
    void signalSetKeyYAccel(int key, int accel);
    void signalSetKeyXAccel(int key, int accel);
    void signalSetNavNorthOnThresh(int threshold);
    void signalSetNavNorthOffThresh(int threshold);
    void signalSetNavSouthOnThresh(int threshold);
    void signalSetNavSouthOffThresh(int threshold);
    void signalSetNavEastOnThresh(int threshold);
    void signalSetNavEastOffThresh(int threshold);
    void signalSetNavWestOnThresh(int threshold);
    void signalSetNavWestOffThresh(int threshold);
    void signalSetNavYIncAccel(int accel);
    void signalSetGlobalGain(float gain);
    void signalSetKeySafetyMode(int mode);
    void signalSetSceneChanging(bool onOff);
    void signalSetBacklight(bool onOff);
    void signalSetSensorResponse(int response);

public slots:
    void slotReadSettings();
    void slotWriteSettings();
    // Reads the values from the document, has the view show it, then sends
    // every setting.
    void slotRecallSettings();
    void slotStoreSettings(QString name, QVariant value);
    // Scene changing is sent in standalone mode only.
    void slotSetMode(QString mode);
    // Sends every setting to the cookers and the device manager.
    void slotEmitAllSettings();
    // Replaces "Global" with the factory settings and writes the file; sends
    // nothing, and what is sent stays as the view shows it.
    void slotWriteDefaultSettings();

private:
    void saveTimeout();

    // Single shot, running only between a change and the save after it.
    EngineTimer *m_saveTimer = nullptr;
    QVariantMap m_root;
    SettingsValues m_values;
    JsonReader m_reader;
    JsonWriter m_writer;
    QString m_path;
    // Set when the settings file exists but could not be read or kept aside:
    // it is never written over, so the user's only copy survives.
    bool m_protectUnreadableFile = false;
    QString m_mode;
};
