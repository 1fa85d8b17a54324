#pragma once

#include "core/SystemNames.h"
#include "settings/SettingsDocument.h"
#include "settings/SettingsEngine.h"
#include "settings/SettingsForm.h"
#include "widgets/FieldBinder.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QWidget>

#include <array>
#include <memory>
#include <span>

class MidiInputLines;
class PedalCalibration;
class QComboBox;
class TableInerface;

// The settings window: a view of the settings document (SettingsDocument)
// and of the settings engine beside it (SettingsEngine: the eight external
// MIDI input lines and the pedal calibration). It shows what they hold and
// writes each edit into them once: a field's into the document, START and
// RESET CALIBRATION into the calibration. Nothing below reads a widget, so
// the lines, the calibration and the files work whether the window was ever
// opened or not.
//
// The window is built the first time it is opened or its widgets are asked
// for, not at start-up. Opening it builds the window with the page it shows;
// every other page is built when its tab is first pressed (or when its
// widgets are asked for), showing what the document and the engine hold
// then. The window is kept inside the screen's available area, as it opens
// and as a page makes it grow. Once built, a page follows the document's
// recalls and mode switches, the lines' sources and values and the
// calibration (SettingsCalibration.cpp draws its curve); each edit is stored
// into the document at once and moves the document's save deadline on.
//
// A never-shown widget (hidden), so that its tool window descends from the
// main window; it runs on the GUI thread.
class Settings : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWindowWidth = 320;

    // The window shows the engine's document and the engine as they are and
    // follows them.
    explicit Settings(SettingsEngine &engine, QWidget *parent = nullptr);

    SettingsEngine &engine() const { return m_engine; }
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

signals:
    // An edit of a stored field, for the document.
    void signalStoreValue(QString name, QVariant value);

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

    // START and RESET CALIBRATION, for the calibration.
    void slotStartCalibration();
    void slotResetCalibration();

private:
    // Builds the window once with its current page, and a page once,
    // showing what the document and the engine hold.
    void ensureWindow();
    void ensurePage(Ui_settingsForm::Page page);
    void ensureAllPages();
    // Builds a page of the built window, its fields bound and showing the
    // document.
    void buildPage(Ui_settingsForm::Page page);
    // What a page shows besides its fields: the device menus and the line
    // values, the OSC lines kept unused, the calibration view and labels.
    void showPageState(Ui_settingsForm::Page page);
    // The page, built first if need be, drawn, then the window at the
    // page's size. A tab's page is built as the tab is pressed and shown as
    // the tab is checked, drawn with the tab chosen: no frame shows the new
    // tab over the old page, nor the old page in the window's new size.
    void showPage(Ui_settingsForm::Page page);
    // The document was recalled.
    void documentRecalled(const QVariantMap &preset);
    // The widgets of the given binders (every built page's, or one page's)
    // show preset, with the lines' values seen since.
    void showRecalled(const QVariantMap &preset, std::span<const FieldBinder> binders);
    void showLineValues();
    // A line's value in its value box.
    void showInputValue(int line, int value);
    // The device menus list the lines' sources, each with its stored
    // device chosen when it is offered.
    void fillDeviceMenus(const QStringList &names);
    // The pedal page (SettingsCalibration.cpp): the labels of a running
    // calibration and its outcome, the live value, and the curve.
    void showCalibrationLabels();
    void showLivePedalValue(int value);
    // The fields under root (the window before its pages, or one page), by
    // the settings' policy table: value displays recalled but never
    // stored, the gain slider in hundredths, the key safety and sensor
    // response buttons by name. Also finds the input lines' device menus.
    void bindFormFields(FieldBinder &binder, QWidget *root);
    // The field of a widget of any built page, or nullptr.
    const FieldBinder::Field *fieldOf(const QObject *widget) const;
    // Selects the item whose text is exactly text, or none.
    static void selectExactText(QComboBox *menu, const QString &text);
    // The calibration's curve as it now holds it: the straight line of a
    // reset, or its values.
    void showCalibrationCurve();
    // Clears the view and draws every value but the smallest as a block.
    void drawCalibrationValues();

    SettingsEngine &m_engine;
    SettingsDocument &m_document;
    MidiInputLines &m_inputLines;
    PedalCalibration &m_calibration;
    std::unique_ptr<Ui_settingsForm> m_ui;
    QWidget *m_settingsWindow = nullptr;
    // The fields of the window around its pages, then of each page.
    std::array<FieldBinder, Ui_settingsForm::PageCount + 1> m_formFields{
        FieldBinder{QStringLiteral("setting")}, FieldBinder{QStringLiteral("setting")},
        FieldBinder{QStringLiteral("setting")}, FieldBinder{QStringLiteral("setting")},
        FieldBinder{QStringLiteral("setting")}};
    QList<QComboBox *> m_inputDeviceMenus;
    // The pedal page's curve, built with the page.
    TableInerface *m_calibrationView = nullptr;
};
