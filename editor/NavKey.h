#pragma once

#include "core/EngineServices.h"
#include "editor/EditorHeader.h"
#include "editor/ModlineRowsLayout.h"
#include "editor/NavKeyForms.h"
#include "hosted/NavEngine.h"

#include <QButtonGroup>
#include <QList>
#include <QPoint>
#include <QVariantMap>
#include <QWidget>

#include <array>
#include <memory>

class NavModline;

// The nav pad's view: its box on the main form (the button that opens its
// window and its name) and the tool window "Nav Pad Modulation", whose
// header holds the pad's mode (six nav modlines, or program change), the
// program counter's limits and the display settings, above six nav modline
// rows of which two to six are shown. It stores every header edit into the
// current preset, recalls presets into the header and pushes the header's
// settings (mode, counter limits, display settings) into its NavEngine,
// whose runtime state it has saved and restored around every hosted
// recall. The engine, which holds the cooker, the display manager, the
// state store and the six chains, outlives the view.
//
// In program change mode a cover dims the rows, which keep their settings;
// the engine shows the program counter on the device's display.
//
// The main window wires what lies between subsystems: the library's recall
// (the pad, then slotRecallShowModlines, then the rows), the stores and
// dirty checks, signalDeleteModline to the rows and the preset name; the
// engine it wires to the sensor stream, the settings, the setlist, the keys'
// cookers, the output formatter and the display sink.
class NavKey : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kModlines = NavEngine::kModlines;
    static constexpr QPoint kBoxPosition{579, 204};
    static constexpr int kWindowX = 170;
    // The cover leaves the header above the line under it free, and 4 or 5
    // pixels of the window's border around it.
    static constexpr QPoint kCoverOrigin{4, 55};

    NavKey(NavEngine &engine, const EngineServices &services, QWidget *parent = nullptr);
    ~NavKey() override;

    // Where the window first opens, for the default screen's available
    // height.
    static QPoint windowPosition(int availableHeight);
    QString mode() const { return m_mode; }
    NavEngine &engine() const { return m_engine; }
    int shownModlines() const { return m_rowsLayout->shownRows(); }
    bool isProgramChangeMode() const;

    QWidget *navBox() const { return m_navBox; }
    QWidget *navWindow() const { return m_navWindow; }
    QWidget *modlineCover() const { return m_modlineCover; }
    const Ui_navBoxForm &boxForm() const { return m_boxUi; }
    const Ui_navKeyWindowForm &windowForm() const { return m_windowUi; }
    NavModline *modline(int modlineIndex) const { return m_modlines.at(modlineIndex); }
    const QButtonGroup &displayRadioGroup() const { return m_displayRadioGroup; }

public slots:
    void slotOpenWindow();
    void slotSetPresetName(const QString &presetDisplayName);
    void slotSetMode(const QString &m);
    void slotValueChanged();
    void slotRecallPreset(const QVariantMap &preset, const QVariantMap &jsonMasterMapCopy);
    void slotRecallShowModlines(const QVariantMap &preset, const QVariantMap &jsonMasterMapCopy);
    void slotConnectElements();
    void slotDisconnectElements();
    void slotSetAlphaNumSettings();
    void slotUpdateModlineMode();
    void slotAddSubtractModlines();
    void slotWindowHeight(int n);
    void slotShowDisplaySettings(bool on);

signals:
    void signalStoreValue(const QString &name, const QVariant &value, int presetNum);
    void signalCheckSavedState();
    void signalDeleteModline(int numModlines, bool disable);

private:
    bool isHosted() const;
    void handCounterLimitsToCooker();

    NavEngine &m_engine;
    QWidget *m_navWindow;
    QWidget *m_navBox;
    QButtonGroup m_displayRadioGroup;
    std::array<NavModline *, kModlines> m_modlines{};
    QString m_mode;
    QWidget *m_modlineCover = nullptr;
    Ui_navBoxForm m_boxUi;
    Ui_navKeyWindowForm m_windowUi;
    std::unique_ptr<EditorHeader> m_header;
    std::unique_ptr<ModlineRowsLayout> m_rowsLayout;
};
