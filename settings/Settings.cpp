#include "settings/Settings.h"

#include "core/GuardedJsonFile.h"
#include "core/ResourcePaths.h"
#include "core/SystemNames.h"
#include "core/TimerService.h"
#include "settings/FactorySettings.h"
#include "settings/MidiInputRelay.h"
#include "settings/SettingsLog.h"

#include <QComboBox>
#include <QDebug>

namespace {

const QString globalMember = QStringLiteral("Global");
const QString livePedalName = QStringLiteral("livepedalvalue");
const QLatin1String deviceMenuMark("_settings_device");

} // namespace

Settings::Settings(const EngineServices &services, QWidget *parent)
    : QWidget(parent)
{
    hide();
    saveTimer = services.time->createTimer(this);
    saveTimer->setSingleShot(true);
    connect(saveTimer, &EngineTimer::timeout, this, &Settings::slotSaveSettingsTimeout);

    settingsWindow = new QWidget(this, Qt::Tool | Qt::WindowStaysOnTopHint |
                                           Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
    settingsWindow->hide();
    ui.setupUi(settingsWindow);
    settingsWindow->setWindowTitle(QStringLiteral("Settings"));

    slotSetJSONPath();
    bindFormFields();

    static const char letters[] = "ABCDEFGH";
    for (int i = 0; i < inputLineCount; ++i)
        inputLines[size_t(i)].setInstance(QString(QLatin1Char(letters[i])));
    inputRelay = new MidiInputRelay(inputLines, services, this);

    slotConnectElements();

    ui.settingsViews->setCurrentIndex(0);
    for (int page = 0; page < 4; ++page)
        connect(ui.tabButton(page), &QRadioButton::clicked, this, &Settings::slotViewSelector);

    slotRecallSettings();

    // The OSC settings are shown and kept, never used.
    ui.oscinputframe->setEnabled(false);
    buildCalibrationView(services);
    settingsWindow->setFixedSize(settingsWindow->width(), 396);
}

Settings::~Settings()
{
    flushPendingSave();
}

bool Settings::isSavePending() const
{
    return saveTimer->isActive();
}

void Settings::flushPendingSave()
{
    if (!saveTimer->isActive())
        return;
    saveTimer->stop();
    slotWriteSettings();
}

// ---- the file

void Settings::slotSetJSONPath()
{
    settingsPath = ResourcePaths::presetsDir() + QStringLiteral("settings.json");
}

void Settings::slotReadSettings()
{
    // A "Global" member that is not an object would be replaced by the
    // first edit: the file is kept aside as it is before that can happen.
    const auto globalUnusable = [](const QVariantMap &document) {
        return document.contains(globalMember) &&
               document.value(globalMember).typeId() != QMetaType::QVariantMap;
    };
    const GuardedJsonFile::Read file = GuardedJsonFile::read(
        settingsPath, jsonParser, [&globalUnusable](const GuardedJsonFile::Read &read) {
            return !read.blank && (!read.isObject() || globalUnusable(read.content.toMap()));
        });
    if (!file.isOpen()) {
        qCDebug(lcSettings) << "WARNING: Settings JSON not found";
        if (file.protect)
            protectUnreadableFile = true;
        return;
    }
    protectUnreadableFile = file.protect;
    settingsRoot = file.isObject() ? file.content.toMap() : QVariantMap();
    if (globalUnusable(settingsRoot))
        settingsRoot.remove(globalMember);
}

void Settings::slotWriteSettings()
{
    const auto result = GuardedJsonFile::write(
        settingsPath, protectUnreadableFile, [this]() -> std::optional<QByteArray> {
            bool serialized = false;
            QByteArray text = jsonSerializer.serialize(settingsRoot, &serialized);
            if (!serialized) {
                qCDebug(lcSettings).noquote()
                    << QStringLiteral("WARNING: %1 was not written: the settings hold a real that "
                                      "is not a finite number")
                           .arg(settingsPath);
                return std::nullopt;
            }
            return text;
        });
    if (result == GuardedJsonFile::WriteResult::OpenFailed)
        qCDebug(lcSettings) << "Settings not found on write";
}

// ---- store and recall

void Settings::slotStoreSettings(QString name, QVariant value)
{
    QVariantMap global = settingsRoot.value(globalMember).toMap();
    global.insert(name, value);
    settingsRoot.insert(globalMember, global);
}

void Settings::slotRecallSettings()
{
    const QVariant global = settingsRoot.value(globalMember);
    const QVariantMap preset =
        global.typeId() == QMetaType::QVariantMap ? global.toMap() : QVariantMap();
    emit signalRecallSettings(preset, settingsRoot);
}

void Settings::slotRecallPreset(QVariantMap preset, QVariantMap settings)
{
    Q_UNUSED(settings);
    slotDisconnectElements();
    formFields.recallAll(preset);
    slotConnectElements();
    slotEmitAllSettings();
}

void Settings::selectExactText(QComboBox *menu, const QString &text)
{
    menu->setCurrentIndex(menu->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void Settings::bindFormFields()
{
    using Change = FieldBinder::Change;
    using Match = FieldBinder::Rule::Match;
    formFields.bindForm(
        settingsWindow,
        {
            // Value displays show incoming values: recalled, never edited.
            {.kind = Change::SpinValue,
             .name = "value",
             .match = Match::Contains,
             .connected = false},
            // The sensitivity slider's steps are hundredths of the gain.
            {.kind = Change::SliderValue,
             .name = "global_gain_slider",
             .field = "global_gain",
             .scale = 0.01},
            // The pedal page's sliders are no settings.
            {.kind = Change::SliderValue, .stored = false, .recalled = false},
            // The sensor response and key safety buttons store, both the
            // newly selected and the deselected one; the tabs do not.
            {.kind = Change::Toggled, .name = "sensorresponse", .match = Match::Contains},
            {.kind = Change::Toggled, .name = "mode", .match = Match::Contains},
            {.kind = Change::Toggled, .connected = false},
            // Every other field stores under its object name.
            {},
        });
    for (const FieldBinder::Field &field : formFields.fields()) {
        if (field.change == FieldBinder::Change::CurrentIndex &&
            field.widget->objectName().contains(deviceMenuMark))
            inputDeviceMenus.append(static_cast<QComboBox *>(field.widget));
    }
}

// ---- connections

void Settings::slotConnectElements()
{
    connect(ui.global_gain_resetbutton, &QToolButton::clicked, this, &Settings::slotResetGlobalGain,
            Qt::UniqueConnection);
    formFields.connectEdits(this, &Settings::slotValueChanged);
    connect(inputRelay, &MidiInputRelay::signalLineValue, this, &Settings::slotShowInputValue,
            Qt::UniqueConnection);
    connect(this, &Settings::signalRecallSettings, this, &Settings::slotRecallPreset,
            Qt::UniqueConnection);
    connect(this, &Settings::signalStoreValue, this, &Settings::slotStoreSettings,
            Qt::UniqueConnection);
    connect(ui.startcalibration_button, &QToolButton::clicked, this,
            &Settings::slotStartCalibration, Qt::UniqueConnection);
    connect(ui.resetcalibration_button, &QToolButton::clicked, this,
            &Settings::slotResetCalibration, Qt::UniqueConnection);
}

void Settings::slotDisconnectElements()
{
    formFields.disconnectEdits(this, &Settings::slotValueChanged);
    disconnect(inputRelay, &MidiInputRelay::signalLineValue, this, &Settings::slotShowInputValue);
    disconnect(this, &Settings::signalRecallSettings, this, &Settings::slotRecallPreset);
    disconnect(this, &Settings::signalStoreValue, this, &Settings::slotStoreSettings);
    disconnect(ui.startcalibration_button, &QToolButton::clicked, this,
               &Settings::slotStartCalibration);
    disconnect(ui.resetcalibration_button, &QToolButton::clicked, this,
               &Settings::slotResetCalibration);
}

// ---- edits and the debounced save

void Settings::slotValueChanged()
{
    QObject *source = sender();
    if (!source)
        return;
    const QString name = source->objectName();
    // The live pedal display is moved by the program many times a second:
    // it is no setting and must not hold a pending save back.
    if (name == livePedalName)
        return;
    // Every change moves the one deadline on, so a burst is written once.
    saveTimer->start(saveDelayMs);

    const FieldBinder::Field *field = formFields.fieldOf(source);
    if (!field || !field->stored)
        return;
    emit signalStoreValue(field->name, formFields.valueOf(*field));
}

void Settings::slotSaveSettingsTimeout()
{
    slotWriteSettings();
    slotEmitAllSettings();
    slotSetMidiInputLineParams();
}

// ---- the window

void Settings::slotResetGlobalGain()
{
    ui.global_gain_slider->setValue(100);
}

void Settings::slotOpenSettings()
{
    settingsWindow->show();
    settingsWindow->raise();
}

void Settings::slotViewSelector()
{
    qCDebug(lcSettings) << "slotViewSelectorCalled";
    static const int heights[4] = {396, 480, 495, 415};
    for (int page = 0; page < 4; ++page) {
        if (sender() == ui.tabButton(page)) {
            ui.settingsViews->setCurrentIndex(page);
            settingsWindow->setFixedSize(windowWidth, heights[page]);
            return;
        }
    }
}

void Settings::slotSetMode(QString m)
{
    mode = m;
    const bool hosted = mode == trevasko::kHostedMode;
    ui.scenechange_enable->setEnabled(!hosted);
    ui.midiinputframe->setEnabled(hosted);
}

// ---- factory settings

void Settings::slotConstructSettingsDefaultMap()
{
    FactorySettings::setEntries(defaultSettingsMap);
}

void Settings::slotWriteDefaultSettings()
{
    slotConstructSettingsDefaultMap();
    settingsRoot.insert(globalMember, defaultSettingsMap);
    slotWriteSettings();
}
