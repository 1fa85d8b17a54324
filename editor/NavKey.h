#pragma once

#include "core/EngineServices.h"
#include "core/SystemNames.h"
#include "editor/EditorHeader.h"
#include "editor/ModlineRowsLayout.h"
#include "editor/NavKeyForms.h"
#include "editor/PresetRuntimeState.h"
#include "hosted/AlphaNumManager.h"
#include "hosted/NavDataCooker.h"
#include "hosted/StateRecall.h"

#include <QButtonGroup>
#include <QList>
#include <QPoint>
#include <QVariantMap>
#include <QWidget>

#include <array>
#include <memory>

class NavModline;

// The nav pad: its box on the main form (the button that opens its window
// and its name) and the tool window "Nav Pad Modulation", whose header
// holds the pad's mode (six nav modlines, or program change), the program
// counter's limits and the display settings, above six nav modline rows of
// which two to six are shown. It stores every header edit into the current
// preset, recalls presets into the header, applies modline or program
// change mode, shows the program counter on the device's display, saves and
// restores its runtime state per preset in hosted mode, and owns the pad's
// engine objects: its cooker, display manager and state store, which it
// ties to its rows.
//
// In program change mode north and south step the cooker's program counter
// within the header's limits; the cooker hands the counter (and ten times
// it) to every key's cooker, and the pad shows it on the display as
// "<counter>_". A cover dims the rows, which keep their settings.
//
// The main window wires what lies between subsystems: the library's recall
// (the pad, then slotRecallShowModlines, then the rows), the stores and
// dirty checks, signalDeleteModline to the rows, the preset name, the rows'
// MIDI requests to the output formatter, the display manager's packets to
// the display sink, the cooker's sensor, settings and MIDI input lines, its
// preset steps to the setlist and its counter to the keys' cookers.
class NavKey : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kModlines = trevasko::kModlineCount;
    static constexpr QPoint kBoxPosition{579, 204};
    static constexpr int kWindowX = 170;
    // The cover leaves the header above the line under it free, and 4 or 5
    // pixels of the window's border around it.
    static constexpr QPoint kCoverOrigin{4, 55};

    explicit NavKey(const EngineServices &services, QWidget *parent = nullptr);
    ~NavKey() override;

    // Where the window first opens, for the default screen's available
    // height.
    static QPoint windowPosition(int availableHeight);
    // What the device's four characters show for a program counter value:
    // the value, an underscore, blanks to four characters.
    static QString programCounterText(int counter);

    QString mode() const { return m_mode; }
    int keyCounter() const { return m_keyCounter; }
    QString currentPresetName() const { return m_runtimeState->currentPresetName(); }
    int shownModlines() const { return m_rowsLayout->shownRows(); }
    bool isProgramChangeMode() const;

    QWidget *navBox() const { return m_navBox; }
    QWidget *navWindow() const { return m_navWindow; }
    QWidget *modlineCover() const { return m_modlineCover; }
    const Ui_navBoxForm &boxForm() const { return m_boxUi; }
    const Ui_navKeyWindowForm &windowForm() const { return m_windowUi; }
    NavModline *modline(int modlineIndex) const { return m_modlines.at(modlineIndex); }
    const QButtonGroup &displayRadioGroup() const { return m_displayRadioGroup; }

    NavDataCooker &navCooker() { return m_navCooker; }
    AlphaNumManager &alphaNumManager() { return m_alphaNumManager; }
    StateRecall &stateRecall() { return m_stateRecall; }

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
    void slotDisplayProgramChangeDecade(int d);

signals:
    void signalStoreValue(const QString &name, const QVariant &value, int presetNum);
    void signalCheckSavedState();
    void signalDeleteModline(int numModlines, bool disable);

private:
    bool isHosted() const;
    void handCounterLimitsToCooker();
    void connectRow(NavModline *row);
    void disconnectRow(NavModline *row);

    QWidget *m_navWindow;
    QWidget *m_navBox;
    QButtonGroup m_displayRadioGroup;
    NavDataCooker m_navCooker;
    AlphaNumManager m_alphaNumManager;
    StateRecall m_stateRecall;
    // Made with the rows, which it holds.
    std::unique_ptr<PresetRuntimeState> m_runtimeState;
    std::array<NavModline *, kModlines> m_modlines{};
    QString m_mode;
    // Kept with the runtime state per preset; nothing in the pad changes it.
    int m_keyCounter = 0;
    QWidget *m_modlineCover = nullptr;
    Ui_navBoxForm m_boxUi;
    Ui_navKeyWindowForm m_windowUi;
    std::unique_ptr<EditorHeader> m_header;
    std::unique_ptr<ModlineRowsLayout> m_rowsLayout;
};
