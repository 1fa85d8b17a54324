#pragma once

#include "core/EngineServices.h"
#include "core/SystemNames.h"
#include "device/midi/MidiTypes.h"
#include "settings/MidiInput.h"
#include "settings/MidiInputLines.h"
#include "settings/SettingsDocument.h"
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
#include <memory>
#include <optional>
#include <span>

class EngineTimer;
class MidiInputRelay;
class QComboBox;
class TableInerface;

// The settings window: a view of the settings document (SettingsDocument)
// that shows what it holds and writes each edit into it, the eight external
// MIDI input lines (MidiInputLines, set from the document), and the pedal
// calibration with its table file and its view (SettingsCalibration.cpp).
//
// The window is built the first time it is opened or its widgets are asked
// for, not at start-up: until then the document serves the engine, the
// lines and the files, and this object keeps only what the window shows
// besides the document (the calibration's state, the last live values).
// Opening it builds the window with the page it shows; every other page is
// built when its tab is first pressed (or when its widgets are asked for).
// The window is kept inside the screen's available area, as it opens and as
// a page makes it grow.
// Once built, a page shows what the document holds; each recall of the
// document sets every built page's widgets; each edit is stored into the
// document at once and moves the document's save deadline on.
//
// A never-shown widget (hidden), so that its tool window descends from the
// main window; everything runs on the GUI thread except the input lines'
// packet matching.
class Settings : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kInputLineCount = trevasko::kInputLineCount;
    static constexpr int kWindowWidth = 320;
    // How long a calibration collects, and how long COMPLETE (or FAILED)
    // stays up after it.
    static constexpr int kCalibrationMs = 5000;
    static constexpr int kCompleteShownMs = 5000;

    // The window shows the document as it is and follows its recalls and
    // mode switches; the services' clock drives the calibration.
    Settings(SettingsDocument &document, const EngineServices &services, QWidget *parent = nullptr);

    SettingsDocument &document() const { return m_document; }
    QString currentMode() const { return m_document.currentMode(); }

    // The window and its parts, built when first asked for: the window and
    // form() with every page, the calibration view with the pedal page and
    // the device menus with the input page.
    bool isWindowBuilt() const { return m_settingsWindow != nullptr; }
    bool isPageBuilt(Ui_settingsForm::Page page) const
    {
        return m_ui && m_ui->isPageBuilt(page);
    }
    QWidget *settingsWindowWidget();
    TableInerface *calibrationTableView();
    Ui_settingsForm &form();
    const QList<QComboBox *> &deviceMenus();

    bool isCalibrating() const { return m_calibrating; }
    const QList<int> &calibrationCurve() const { return m_calibrationValues; }
    MidiInputLines &inputLines() const { return *m_inputLines; }
    MidiInput &inputLine(int index) { return m_inputLines->line(index); }
    // The lines' values on the GUI thread, for the cookers.
    MidiInputRelay &midiInputRelay() const { return m_inputLines->relay(); }

signals:
    // An edit of a stored field, for the document.
    void signalStoreValue(QString name, QVariant value);

    // Pedal trackers and calibration.
    void signalStartCalibration();
    void signalStopCalibration();
    void signalResetCalibration();
    void signalInitPedalTable(QByteArray table);
    void signalTetherOnOffInStandalone(bool onOff);

    // The window was just built, hidden, for the main window's pass over
    // its widgets; so was a page of it built later, for the same pass over
    // the page.
    void signalWindowBuilt(QWidget *window);
    void signalPageBuilt(QWidget *page);

public slots:
    // Shows a recalled "Global" member in every widget, building the window
    // when it is not yet.
    void slotRecallPreset(QVariantMap preset, QVariantMap settings);

    // The window's widgets.
    void slotConnectElements();
    void slotDisconnectElements();
    void slotValueChanged();
    void slotResetGlobalGain();
    void slotOpenSettings();
    void slotViewSelector();
    // Enables what the mode offers: scene changing in standalone mode, the
    // MIDI input lines in hosted mode.
    void slotShowMode(QString mode);

    // The MIDI input lines: the sources for the lines and the device menus.
    void slotPopulateInputMenus(QMap<QString, MIDIEndpointRef> midiSources);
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
    // A calibration's last word on the pedal page.
    enum class CalibrationNote { None, Complete, Failed };

    // Builds the window once with its current page, and a page once,
    // showing the document and the state kept here.
    void ensureWindow();
    void ensurePage(Ui_settingsForm::Page page);
    void ensureAllPages();
    // Builds a page of the built window, its fields bound and showing the
    // document.
    void buildPage(Ui_settingsForm::Page page);
    // What a page shows besides its fields: the device menus and the line
    // values, the OSC lines kept unused, the calibration view and labels.
    void showPageState(Ui_settingsForm::Page page);
    // The window at the page's size, then the page, built first if need
    // be. A tab's page is built as the tab is pressed and shown as the tab
    // is checked, before the tab is painted chosen: no frame shows the new
    // tab over the old page, and the window grows before the page shows.
    void showPage(Ui_settingsForm::Page page);
    // The document was recalled.
    void documentRecalled(const QVariantMap &preset);
    // The widgets of the given binders (every built page's, or one page's)
    // show preset, with the lines' values seen since.
    void showRecalled(const QVariantMap &preset, std::span<const FieldBinder> binders);
    void showLineValues();
    // The device menus list the lines' sources, each with its stored
    // device chosen when it is offered.
    void fillDeviceMenus(const QStringList &names);
    void showCalibrationLabels();
    // The fields under root (the window before its pages, or one page), by
    // the settings' policy table: value displays recalled but never
    // stored, the gain slider in hundredths, the key safety and sensor
    // response buttons by name. Also finds the input lines' device menus.
    void bindFormFields(FieldBinder &binder, QWidget *root);
    // The field of a widget of any built page, or nullptr.
    const FieldBinder::Field *fieldOf(const QObject *widget) const;
    // Selects the item whose text is exactly text, or none.
    static void selectExactText(QComboBox *menu, const QString &text);
    void createCalibrationTimers(const EngineServices &services);
    void beginCalibrationDisplay();
    void endCalibrationDisplay();
    // Clears the view and draws every value but the smallest as a block.
    void drawCalibrationValues();
    void showTableInUse();

    SettingsDocument &m_document;
    std::unique_ptr<Ui_settingsForm> m_ui;
    QWidget *m_settingsWindow = nullptr;
    // The fields of the window around its pages, then of each page.
    std::array<FieldBinder, Ui_settingsForm::PageCount + 1> m_formFields{
        FieldBinder{QStringLiteral("setting")}, FieldBinder{QStringLiteral("setting")},
        FieldBinder{QStringLiteral("setting")}, FieldBinder{QStringLiteral("setting")},
        FieldBinder{QStringLiteral("setting")}};
    QList<QComboBox *> m_inputDeviceMenus;
    MidiInputLines *m_inputLines = nullptr;
    // Each line's last value since the document's last recall, which the
    // value boxes show over the recalled one.
    std::array<std::optional<int>, kInputLineCount> m_lineValues;

    // Pedal calibration.
    TableInerface *m_calibrationView = nullptr;
    bool m_calibrating = false;
    // What the view draws: the distinct live values of the running
    // calibration ascending, or the distinct values of the table the
    // trackers hold, ascending.
    QList<int> m_calibrationValues;
    // The bytes of the table the trackers hold, as read or last written.
    QByteArray m_pedalTableInUse;
    // The curve drawn is the straight line of a reset, not the values.
    bool m_curveIsLinear = false;
    CalibrationNote m_calibrationNote = CalibrationNote::None;
    std::optional<int> m_livePedalValue;
    EngineTimer *m_calibrationStopTimer = nullptr;
    EngineTimer *m_completeHideTimer = nullptr;
};
