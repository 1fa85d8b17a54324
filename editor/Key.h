#pragma once

#include "core/EngineServices.h"
#include "core/SystemNames.h"
#include "editor/EditorHeader.h"
#include "editor/KeyForms.h"
#include "editor/ModlineRowsLayout.h"
#include "editor/PresetRuntimeState.h"
#include "widgets/StyleSheets.h"
#include "hosted/AlphaNumManager.h"
#include "hosted/DataCooker.h"
#include "hosted/LEDManager.h"
#include "hosted/StateRecall.h"

#include <QButtonGroup>
#include <QList>
#include <QPoint>
#include <QVariantMap>
#include <QWidget>

#include <array>
#include <memory>

class Modline;

// One foot key: its box on the main form (name, the button that opens the
// key's window, the background that selects the key for copy and paste)
// and its tool window "Key N Modulation" with the header and six modline
// rows, of which two to six are shown. It stores every header edit into the
// current preset, recalls presets into the header, saves and restores its
// runtime state per preset in hosted mode, keeps the key counter the rows'
// counter tables drive, and owns the key's engine objects: its sensor
// cooker, display manager, LED manager and state store, which it ties to
// its rows.
//
// The main window wires what lies between subsystems: the library's recall
// (key, then slotRecallShowModlines, then the rows), the stores and dirty
// checks, signalDeleteModline to the rows, the selection, the preset name,
// the rows' MIDI requests to the output formatter, the managers' packets to
// the display sink, and the cooker's sensor, settings and lockout inputs.
class Key : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kModlines = trevasko::kModlineCount;

    Key(int keyIndex, const EngineServices &services, QWidget *parent = nullptr);
    ~Key() override;

    // What the user sees for a key: (index + 1) mod 10, so the tenth key is 0.
    static int keyLabel(int keyIndex) { return (keyIndex + 1) % 10; }
    // Where key index k's box sits on the main form: keys 1 to 5 in the
    // bottom row, 6 to 0 in the top row.
    static QPoint boxPosition(int keyIndex);
    // Where key index k's window first opens, for the default screen's
    // available height; the windows step down and right by key.
    static QPoint windowPosition(int keyIndex, int availableHeight);

    int keyIndex() const { return m_keyIndex; }
    QString mode() const { return m_mode; }
    int keyCounter() const { return m_keyCounter; }
    QString currentPresetName() const { return m_runtimeState->currentPresetName(); }
    int shownModlines() const { return m_rowsLayout->shownRows(); }

    QWidget *keyBox() const { return m_keyBox; }
    QWidget *keyWindow() const { return m_keyWindow; }
    const Ui_keyBoxForm &boxForm() const { return m_keyBoxUi; }
    const Ui_keyWindowForm &windowForm() const { return m_keyWindowUi; }
    Modline *modline(int modlineIndex) const { return m_modlines.at(modlineIndex); }
    const QButtonGroup &displayGroup() const { return m_displayGroup; }

    DataCooker &dataCooker() { return m_dataCooker; }
    AlphaNumManager &alphaNumManager() { return m_alphaNumManager; }
    LEDManager &ledManager() { return m_ledManager; }
    StateRecall &stateRecall() { return m_stateRecall; }

public slots:
    void slotOpenWindow();
    void slotBackgroundClicked();
    void slotSelectedKeyOutline(int selectedKey, bool outlined);
    void slotShowDisplaySettings(bool on);
    void slotAddSubtractModlines();
    void slotWindowHeight(int n);
    void slotRecallShowModlines(const QVariantMap &preset, const QVariantMap &jsonMasterMapCopy);

    void slotConnectElements();
    void slotDisconnectElements();
    void slotValueChanged();
    void slotRecallPreset(const QVariantMap &preset, const QVariantMap &jsonMasterMapCopy);
    void slotSetMode(const QString &m);
    void slotSetAlphaNumSettings();
    void slotCounter(const QString &whatToDo, int val);
    void slotSetPresetName(const QString &presetDisplayName);
    // Hosted mode: the state store learns the library's preset names; only
    // the first call counts.
    void hosted_slotInitStateStore(const QList<QString> &presetNames);

signals:
    void signalKeySelected(int val);
    void signalDeleteModline(int numModlines, bool disable);
    void signalStoreValue(const QString &name, const QVariant &value, int presetNum);
    void signalCheckSavedState();
    void signalCounterValue(int val);

private:
    bool isHosted() const;
    void connectRow(Modline *row);
    void disconnectRow(Modline *row);
    // The key's own pieces of its runtime state: the rows' flags are the
    // runtime state's.
    RuntimeSnapshot runtimeSnapshot() const;
    void restoreRuntimeState(const RuntimeSnapshot &state);

    StateRecall m_stateRecall;
    QButtonGroup m_displayGroup;
    const int m_keyIndex;
    QWidget *m_keyBox;
    QWidget *m_keyWindow;
    std::array<Modline *, kModlines> m_modlines{};
    QString m_mode;
    DataCooker m_dataCooker;
    AlphaNumManager m_alphaNumManager;
    LEDManager m_ledManager;
    int m_keyCounter = 0;
    // Made with the rows, which it holds.
    std::unique_ptr<PresetRuntimeState> m_runtimeState;
    Ui_keyBoxForm m_keyBoxUi;
    Ui_keyWindowForm m_keyWindowUi;
    std::unique_ptr<EditorHeader> m_header;
    std::unique_ptr<ModlineRowsLayout> m_rowsLayout;
};
