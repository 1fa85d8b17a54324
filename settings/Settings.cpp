#include "settings/Settings.h"

#include "core/SystemNames.h"
#include "settings/MidiInputLines.h"
#include "settings/PedalCalibration.h"
#include "settings/SettingsLog.h"
#include "settings/TableInerface.h"
#include "widgets/FieldValues.h"
#include "widgets/KeepOnScreen.h"

#include <QComboBox>

namespace {

const QString kLivePedalName = QStringLiteral("livepedalvalue");
const QLatin1String kDeviceMenuMark("_settings_device");
constexpr int kPageCount = Ui_settingsForm::PageCount;
// The window's height with each page.
constexpr int kPageHeights[kPageCount] = {396, 480, 495, 415};

} // namespace

Settings::Settings(SettingsEngine &engine, QWidget *parent)
    : QWidget(parent)
    , m_engine(engine)
    , m_document(engine.document())
    , m_inputLines(engine.inputLines())
    , m_calibration(engine.calibration())
{
    hide();
    connect(&m_inputLines, &MidiInputLines::signalSourcesChanged, this,
            &Settings::fillDeviceMenus);
    connect(&m_document, &SettingsDocument::signalModeChanged, this, [this](const QString &mode) {
        if (m_settingsWindow)
            slotShowMode(mode);
    });
    connect(&m_document, &SettingsDocument::signalRecallSettings, this,
            [this](const QVariantMap &preset) { documentRecalled(preset); });
    connect(this, &Settings::signalStoreValue, &m_document, &SettingsDocument::slotStoreSettings);
    connect(&m_inputLines, &MidiInputLines::signalLineValue, this, &Settings::showInputValue);
    connect(&m_calibration, &PedalCalibration::signalCalibrationChanged, this,
            &Settings::showCalibrationLabels);
    connect(&m_calibration, &PedalCalibration::signalCurveChanged, this,
            &Settings::showCalibrationCurve);
    connect(&m_calibration, &PedalCalibration::signalLivePedalValue, this,
            &Settings::showLivePedalValue);
}

// Deliberately not built at start-up: the window and its forms are built the
// first time the window is opened (or its widgets are asked for), and a page
// other than the one it opens on when that page is first shown; each then
// shows what the document and the engine hold, so what the user sees is the
// same as if they had been built with the main window.
void Settings::ensureWindow()
{
    if (m_settingsWindow)
        return;
    m_ui = std::make_unique<Ui_settingsForm>();
    m_settingsWindow = new QWidget(this, Qt::Tool | Qt::WindowStaysOnTopHint |
                                             Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
    m_settingsWindow->hide();
    m_ui->setupWindow(m_settingsWindow);
    m_settingsWindow->setWindowTitle(QStringLiteral("Settings"));

    // The pages are still empty: these are the tab bar's fields.
    bindFormFields(m_formFields[0], m_settingsWindow);

    m_ui->settingsViews->setCurrentIndex(Ui_settingsForm::GlobalPage);
    for (int page = 0; page < kPageCount; ++page) {
        QRadioButton *tab = m_ui->tabButton(page);
        const auto shown = Ui_settingsForm::Page(page);
        // A click (or an arrow key's) presses the tab, checks it, paints
        // it chosen, then reports it clicked: the page is ready before the
        // paint.
        connect(tab, &QRadioButton::pressed, this, [this, shown] { ensurePage(shown); });
        connect(tab, &QRadioButton::toggled, this, [this, shown](bool checked) {
            if (checked)
                showPage(shown);
        });
        connect(tab, &QRadioButton::clicked, this, &Settings::slotViewSelector);
    }
    m_settingsWindow->setFixedSize(m_settingsWindow->width(), kPageHeights[0]);
    new KeepOnScreen(m_settingsWindow);

    buildPage(Ui_settingsForm::GlobalPage);
    emit signalWindowBuilt(m_settingsWindow);
}

void Settings::ensurePage(Ui_settingsForm::Page page)
{
    ensureWindow();
    if (m_ui->isPageBuilt(page))
        return;
    buildPage(page);
    emit signalPageBuilt(m_ui->pageWidget(page));
}

void Settings::ensureAllPages()
{
    for (int page = 0; page < kPageCount; ++page)
        ensurePage(Ui_settingsForm::Page(page));
}

void Settings::buildPage(Ui_settingsForm::Page page)
{
    m_ui->setupPage(page);
    FieldBinder &fields = m_formFields[size_t(page) + 1];
    bindFormFields(fields, m_ui->pageWidget(page));
    // The page shows the document as it stands, with the sources, the line
    // values and the calibration as they are now.
    showPageState(page);
    showRecalled(m_document.global(), std::span(&fields, 1));
    if (!m_document.currentMode().isEmpty())
        slotShowMode(m_document.currentMode());
}

void Settings::showPageState(Ui_settingsForm::Page page)
{
    switch (page) {
    case Ui_settingsForm::InputPage:
        // The OSC settings are shown and kept, never used.
        m_ui->oscinputframe->setEnabled(false);
        fillDeviceMenus(m_inputLines.sourceNames());
        return;
    case Ui_settingsForm::PedalPage:
        m_calibrationView = new TableInerface(m_ui->pedalLiveWidget);
        if (m_calibration.livePedalValue())
            m_ui->livepedalvalue->setValue(*m_calibration.livePedalValue());
        showCalibrationLabels();
        // A fresh canvas: the straight line needs no clearing first.
        if (m_calibration.isCurveLinear())
            m_calibrationView->slotDrawLinear();
        else
            drawCalibrationValues();
        return;
    case Ui_settingsForm::GlobalPage:
    case Ui_settingsForm::KeyPage:
    case Ui_settingsForm::PageCount:
        return;
    }
}

QWidget *Settings::settingsWindowWidget()
{
    ensureAllPages();
    return m_settingsWindow;
}

TableInerface *Settings::calibrationTableView()
{
    ensurePage(Ui_settingsForm::PedalPage);
    return m_calibrationView;
}

Ui_settingsForm &Settings::form()
{
    ensureAllPages();
    return *m_ui;
}

const QList<QComboBox *> &Settings::deviceMenus()
{
    ensurePage(Ui_settingsForm::InputPage);
    return m_inputDeviceMenus;
}

// ---- recall

void Settings::slotRecallPreset(QVariantMap preset, QVariantMap settings)
{
    Q_UNUSED(settings);
    // The preset need not be the document's: every page shows it at once.
    ensureAllPages();
    showRecalled(preset, m_formFields);
}

void Settings::documentRecalled(const QVariantMap &preset)
{
    // The lines have forgotten their last values: the recalled ones show.
    if (m_settingsWindow)
        showRecalled(preset, m_formFields);
}

void Settings::showRecalled(const QVariantMap &preset, std::span<const FieldBinder> binders)
{
    slotDisconnectElements();
    for (const FieldBinder &fields : binders)
        fields.recallAll(preset);
    showLineValues();
    slotConnectElements();
}

void Settings::showLineValues()
{
    // The values seen since the recall show over it.
    if (!isPageBuilt(Ui_settingsForm::InputPage))
        return;
    for (int line = 0; line < trevasko::kInputLineCount; ++line) {
        if (const std::optional<int> value = m_inputLines.lastValue(line))
            m_ui->midiRows[line].inputvalue->setValue(*value);
    }
}

void Settings::selectExactText(QComboBox *menu, const QString &text)
{
    menu->setCurrentIndex(menu->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void Settings::bindFormFields(FieldBinder &binder, QWidget *root)
{
    using Change = FieldBinder::Change;
    using Match = FieldBinder::Rule::Match;
    binder.bindForm(
        root,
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
    for (const FieldBinder::Field &field : binder.fields()) {
        if (field.change == FieldBinder::Change::CurrentIndex &&
            field.widget->objectName().contains(kDeviceMenuMark))
            m_inputDeviceMenus.append(static_cast<QComboBox *>(field.widget));
    }
}

const FieldBinder::Field *Settings::fieldOf(const QObject *widget) const
{
    for (const FieldBinder &fields : m_formFields) {
        if (const FieldBinder::Field *field = fields.fieldOf(widget))
            return field;
    }
    return nullptr;
}

// ---- connections

// The window's widgets; the document and the engine stay connected to this
// object all along.
void Settings::slotConnectElements()
{
    if (!m_settingsWindow)
        return;
    if (isPageBuilt(Ui_settingsForm::GlobalPage))
        connect(m_ui->global_gain_resetbutton, &QToolButton::clicked, this,
                &Settings::slotResetGlobalGain, Qt::UniqueConnection);
    for (const FieldBinder &fields : m_formFields)
        fields.connectEdits(this, &Settings::slotValueChanged);
    if (isPageBuilt(Ui_settingsForm::PedalPage)) {
        connect(m_ui->startcalibration_button, &QToolButton::clicked, this,
                &Settings::slotStartCalibration, Qt::UniqueConnection);
        connect(m_ui->resetcalibration_button, &QToolButton::clicked, this,
                &Settings::slotResetCalibration, Qt::UniqueConnection);
    }
}

void Settings::slotDisconnectElements()
{
    if (!m_settingsWindow)
        return;
    for (const FieldBinder &fields : m_formFields)
        fields.disconnectEdits(this, &Settings::slotValueChanged);
    if (isPageBuilt(Ui_settingsForm::PedalPage)) {
        disconnect(m_ui->startcalibration_button, &QToolButton::clicked, this,
                   &Settings::slotStartCalibration);
        disconnect(m_ui->resetcalibration_button, &QToolButton::clicked, this,
                   &Settings::slotResetCalibration);
    }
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

    const FieldBinder::Field *field = fieldOf(source);
    if (!field || !field->stored)
        return;
    emit signalStoreValue(field->name, FieldValues::stored(field->widget, field->scale));
}

// ---- the window

void Settings::slotResetGlobalGain()
{
    ensurePage(Ui_settingsForm::GlobalPage);
    m_ui->global_gain_slider->setValue(100);
}

void Settings::slotOpenSettings()
{
    ensureWindow();
    m_settingsWindow->show();
    m_settingsWindow->raise();
}

void Settings::slotViewSelector()
{
    qCDebug(lcSettings) << "slotViewSelectorCalled";
    for (int page = 0; page < kPageCount; ++page) {
        if (m_ui && sender() == m_ui->tabButton(page)) {
            showPage(Ui_settingsForm::Page(page));
            return;
        }
    }
}

void Settings::showPage(Ui_settingsForm::Page page)
{
    // Built before it is shown, so its widgets show with it.
    ensurePage(page);
    // The window system shows a window at its new size with what the window
    // last drew until it draws again: the new page is drawn first, at the
    // size the window has, and only then does the window take the page's
    // size, so no frame shows the old page in the new size.
    m_ui->settingsViews->setCurrentIndex(page);
    m_settingsWindow->repaint();
    m_settingsWindow->setFixedSize(kWindowWidth, kPageHeights[page]);
}

void Settings::slotShowMode(QString mode)
{
    ensureWindow();
    const bool hosted = mode == trevasko::kHostedMode;
    if (isPageBuilt(Ui_settingsForm::GlobalPage))
        m_ui->scenechange_enable->setEnabled(!hosted);
    if (isPageBuilt(Ui_settingsForm::InputPage))
        m_ui->midiinputframe->setEnabled(hosted);
}
