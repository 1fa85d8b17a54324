#include "settings/Settings.h"

#include "core/SystemNames.h"
#include "core/TimerService.h"
#include "settings/MidiInputRelay.h"
#include "settings/SettingsLog.h"

#include <QComboBox>

namespace {

const QString kLivePedalName = QStringLiteral("livepedalvalue");
const QLatin1String kDeviceMenuMark("_settings_device");
constexpr int kPageCount = 4;

} // namespace

Settings::Settings(SettingsDocument &document, const EngineServices &services, QWidget *parent)
    : QWidget(parent)
    , m_document(document)
{
    hide();
    m_settingsWindow = new QWidget(this, Qt::Tool | Qt::WindowStaysOnTopHint |
                                             Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
    m_settingsWindow->hide();
    m_ui.setupUi(m_settingsWindow);
    m_settingsWindow->setWindowTitle(QStringLiteral("Settings"));

    bindFormFields();

    static const char letters[] = "ABCDEFGH";
    for (int i = 0; i < kInputLineCount; ++i)
        m_inputLines[size_t(i)].setInstance(QString(QLatin1Char(letters[i])));
    m_inputRelay = new MidiInputRelay(m_inputLines, services, this);

    connect(&m_document, &SettingsDocument::signalModeChanged, this, &Settings::slotShowMode);
    connect(&m_document, &SettingsDocument::signalSaved, this,
            &Settings::slotSetMidiInputLineParams);
    slotConnectElements();

    m_ui.settingsViews->setCurrentIndex(0);
    for (int page = 0; page < kPageCount; ++page)
        connect(m_ui.tabButton(page), &QRadioButton::clicked, this, &Settings::slotViewSelector);

    // The window shows the document as it stands; the document's next
    // recall shows it again.
    slotRecallPreset(m_document.global(), m_document.document());
    if (!m_document.currentMode().isEmpty())
        slotShowMode(m_document.currentMode());

    // The OSC settings are shown and kept, never used.
    m_ui.oscinputframe->setEnabled(false);
    buildCalibrationView(services);
    m_settingsWindow->setFixedSize(m_settingsWindow->width(), 396);
}

// ---- recall

void Settings::slotRecallPreset(QVariantMap preset, QVariantMap settings)
{
    Q_UNUSED(settings);
    slotDisconnectElements();
    m_formFields.recallAll(preset);
    slotConnectElements();
}

void Settings::selectExactText(QComboBox *menu, const QString &text)
{
    menu->setCurrentIndex(menu->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void Settings::bindFormFields()
{
    using Change = FieldBinder::Change;
    using Match = FieldBinder::Rule::Match;
    m_formFields.bindForm(
        m_settingsWindow,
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
    for (const FieldBinder::Field &field : m_formFields.fields()) {
        if (field.change == FieldBinder::Change::CurrentIndex &&
            field.widget->objectName().contains(kDeviceMenuMark))
            m_inputDeviceMenus.append(static_cast<QComboBox *>(field.widget));
    }
}

// ---- connections

void Settings::slotConnectElements()
{
    connect(m_ui.global_gain_resetbutton, &QToolButton::clicked, this,
            &Settings::slotResetGlobalGain, Qt::UniqueConnection);
    m_formFields.connectEdits(this, &Settings::slotValueChanged);
    connect(m_inputRelay, &MidiInputRelay::signalLineValue, this, &Settings::slotShowInputValue,
            Qt::UniqueConnection);
    connect(&m_document, &SettingsDocument::signalRecallSettings, this, &Settings::slotRecallPreset,
            Qt::UniqueConnection);
    connect(this, &Settings::signalStoreValue, &m_document, &SettingsDocument::slotStoreSettings,
            Qt::UniqueConnection);
    connect(m_ui.startcalibration_button, &QToolButton::clicked, this,
            &Settings::slotStartCalibration, Qt::UniqueConnection);
    connect(m_ui.resetcalibration_button, &QToolButton::clicked, this,
            &Settings::slotResetCalibration, Qt::UniqueConnection);
}

void Settings::slotDisconnectElements()
{
    m_formFields.disconnectEdits(this, &Settings::slotValueChanged);
    disconnect(m_inputRelay, &MidiInputRelay::signalLineValue, this, &Settings::slotShowInputValue);
    disconnect(&m_document, &SettingsDocument::signalRecallSettings, this,
               &Settings::slotRecallPreset);
    disconnect(this, &Settings::signalStoreValue, &m_document,
               &SettingsDocument::slotStoreSettings);
    disconnect(m_ui.startcalibration_button, &QToolButton::clicked, this,
               &Settings::slotStartCalibration);
    disconnect(m_ui.resetcalibration_button, &QToolButton::clicked, this,
               &Settings::slotResetCalibration);
}

// ---- edits

void Settings::slotValueChanged()
{
    QObject *source = sender();
    if (!source)
        return;
    const QString name = source->objectName();
    // The live pedal display is moved by the program many times a second:
    // it is no setting and must not hold a pending save back.
    if (name == kLivePedalName)
        return;
    m_document.restartSaveCountdown();

    const FieldBinder::Field *field = m_formFields.fieldOf(source);
    if (!field || !field->stored)
        return;
    emit signalStoreValue(field->name, m_formFields.valueOf(*field));
}

// ---- the window

void Settings::slotResetGlobalGain()
{
    m_ui.global_gain_slider->setValue(100);
}

void Settings::slotOpenSettings()
{
    m_settingsWindow->show();
    m_settingsWindow->raise();
}

void Settings::slotViewSelector()
{
    qCDebug(lcSettings) << "slotViewSelectorCalled";
    static const int heights[kPageCount] = {396, 480, 495, 415};
    for (int page = 0; page < kPageCount; ++page) {
        if (sender() == m_ui.tabButton(page)) {
            m_ui.settingsViews->setCurrentIndex(page);
            m_settingsWindow->setFixedSize(kWindowWidth, heights[page]);
            return;
        }
    }
}

void Settings::slotShowMode(QString mode)
{
    const bool hosted = mode == trevasko::kHostedMode;
    m_ui.scenechange_enable->setEnabled(!hosted);
    m_ui.midiinputframe->setEnabled(hosted);
}
