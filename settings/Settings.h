#pragma once

#include "core/EngineServices.h"
#include "core/JsonReader.h"
#include "core/JsonWriter.h"
#include "core/SystemNames.h"
#include "device/midi/MidiTypes.h"
#include "settings/MidiInput.h"
#include "settings/SettingsForm.h"
#include "widgets/FieldBinder.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QWidget>

#include <array>

class EngineTimer;
class MidiInputRelay;
class QComboBox;
class TableInerface;

// The global settings: the settings file "Resources/presets/settings.json"
// and its document in memory (whose "Global" member maps each setting's name
// to its value), the settings window that edits them, the debounced save, the
// sending of every setting to the engine and the device, the factory
// settings, the eight external MIDI input lines, and the pedal calibration
// with its table file and its view (SettingsCalibration.cpp).
//
// The window's widgets and the document are kept in step both ways: an edit
// is stored into the document at once and the file is written once per burst
// of edits, on one engine deadline 501 ms after its last change; a recall
// sets every widget from the document. What is sent to the engine is read
// from the widgets.
//
// A never-shown widget (hidden), so that its tool window descends from the
// main window; everything runs on the GUI thread except the input lines'
// packet matching.
class Settings : public QWidget
{
    Q_OBJECT
public:
    static constexpr int inputLineCount = trevasko::kInputLineCount;
    // The save is made this long after the last change of a burst.
    static constexpr int saveDelayMs = 501;
    static constexpr int windowWidth = 320;
    // How long a calibration collects, and how long COMPLETE (or FAILED)
    // stays up after it.
    static constexpr int calibrationMs = 5000;
    static constexpr int completeShownMs = 5000;

    // The services' clock drives the debounce; nothing is read here.
    explicit Settings(const EngineServices &services, QWidget *parent = nullptr);
    // A save still pending is written before the object goes.
    ~Settings() override;

    // The whole settings document, for the standalone settings image.
    const QVariantMap &settingsDocument() const { return settingsRoot; }
    QString settingsFilePath() const { return settingsPath; }
    QString currentMode() const { return mode; }
    const QVariantMap &factorySettings() const { return defaultSettingsMap; }

    QWidget *settingsWindowWidget() const { return settingsWindow; }
    TableInerface *calibrationTableView() const { return calibrationView; }
    bool isCalibrating() const { return calibrating; }
    const QList<int> &calibrationCurve() const { return calibrationValues; }
    Ui_settingsForm &form() { return ui; }
    MidiInput &inputLine(int index) { return inputLines[size_t(index)]; }
    // The lines' values on the GUI thread, for the cookers.
    MidiInputRelay &midiInputRelay() const { return *inputRelay; }
    const QList<QComboBox *> &deviceMenus() const { return inputDeviceMenus; }

    // True between a change and the save that follows it.
    bool isSavePending() const;
    // Writes a pending save at once (and stops its countdown); nothing
    // happens when none is pending.
    void flushPendingSave();

signals:
    void signalStoreValue(QString name, QVariant value);
    void signalRecallSettings(QVariantMap preset, QVariantMap settings);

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

    // Pedal trackers and calibration.
    void signalStartCalibration();
    void signalStopCalibration();
    void signalResetCalibration();
    void signalInitPedalTable(QByteArray table);
    void signalTetherOnOffInStandalone(bool onOff);

public slots:
    // The settings file and the document.
    void slotSetJSONPath();
    void slotReadSettings();
    void slotWriteSettings();
    void slotRecallSettings();
    void slotRecallPreset(QVariantMap preset, QVariantMap settings);
    void slotStoreSettings(QString name, QVariant value);

    // The window's widgets.
    void slotConnectElements();
    void slotDisconnectElements();
    void slotValueChanged();
    void slotSaveSettingsTimeout();
    void slotResetGlobalGain();
    void slotOpenSettings();
    void slotViewSelector();
    void slotSetMode(QString m);

    // Sends every setting to the cookers and the device manager.
    void slotEmitAllSettings();

    // The factory settings.
    void slotConstructSettingsDefaultMap();
    void slotWriteDefaultSettings();

    // The MIDI input lines.
    void slotPopulateInputMenus(QMap<QString, MIDIEndpointRef> midiSources);
    void slotSetMidiInputLineParams();
    // A line's value in its value box.
    void slotShowInputValue(int line, int value);

    // The pedal table file and the calibration flow (SettingsCalibration.cpp).
    void slotLoadTableOnStartup();
    void slotWritePedalTableToDisk(QByteArray tableByteArray);
    void slotStartCalibration();
    void slotStopCalibration();
    void slotStartCalibrationStandAlone();
    void slotStopCalibrationStandAlone();
    void slotHideComplete();
    void slotResetCalibration();
    void slotSetLiveValue(int val);
    // The first key's tracker dropped a capture that could not be a table.
    void slotCalibrationFailed();

private:
    // The window's fields, by the settings' policy table: value displays
    // recalled but never stored, the gain slider in hundredths, the key
    // safety and sensor response buttons by name. Also finds the input
    // lines' device menus.
    void bindFormFields();
    // Selects the item whose text is exactly text, or none.
    static void selectExactText(QComboBox *menu, const QString &text);
    void hideCalibrationLabels();
    void buildCalibrationView(const EngineServices &services);
    void beginCalibrationDisplay();
    void endCalibrationDisplay();
    // Clears the view and draws every value but the smallest as a block.
    void drawCalibrationValues();
    void showTableInUse();

    Ui_settingsForm ui;
    QWidget *settingsWindow = nullptr;
    FieldBinder formFields{QStringLiteral("setting")};
    // Single shot, running only between a change and the save after it.
    EngineTimer *saveTimer = nullptr;
    QList<QComboBox *> inputDeviceMenus;
    std::array<MidiInput, inputLineCount> inputLines;
    MidiInputRelay *inputRelay = nullptr;
    QVariantMap settingsRoot;
    QVariantMap defaultSettingsMap;
    JsonReader jsonParser;
    JsonWriter jsonSerializer;
    QString settingsPath;
    // Set when the settings file exists but could not be read or kept aside:
    // it is never written over, so the user's only copy survives.
    bool protectUnreadableFile = false;
    QString mode;

    // Pedal calibration.
    TableInerface *calibrationView = nullptr;
    bool calibrating = false;
    // What the view draws: the distinct live values of the running
    // calibration ascending, or the distinct values of the table the
    // trackers hold, ascending.
    QList<int> calibrationValues;
    // The bytes of the table the trackers hold, as read or last written.
    QByteArray pedalTableInUse;
    EngineTimer *calibrationStopTimer = nullptr;
    EngineTimer *completeHideTimer = nullptr;
};
