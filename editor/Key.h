#pragma once

#include "core/EngineServices.h"
#include "editor/EditorHeader.h"
#include "editor/KeyForms.h"
#include "editor/ModlineRowsLayout.h"
#include "hosted/KeyEngine.h"
#include "widgets/StyleSheets.h"

#include <QButtonGroup>
#include <QList>
#include <QPoint>
#include <QVariantMap>
#include <QWidget>

#include <array>
#include <memory>

class Modline;

// One foot key's view: its box on the main form (name, the button that
// opens the key's window, the background that selects the key for copy and
// paste) and its tool window "Key N Modulation" with the header and six
// modline rows, of which two to six are shown. It stores every header edit
// into the current preset, recalls presets into the header and pushes the
// header's settings (counter limits, display settings) into its KeyEngine,
// whose runtime state it has saved and restored around every hosted recall.
// The engine, which holds the cooker, the managers, the state store, the
// six chains and the counter, outlives the view.
//
// The main window wires what lies between subsystems: the library's recall
// (key, then slotRecallShowModlines, then the rows), the stores and dirty
// checks, signalDeleteModline to the rows, the selection and the preset
// name; the engines it wires among themselves.
class Key : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kModlines = KeyEngine::kModlines;

    Key(KeyEngine &engine, const EngineServices &services, QWidget *parent = nullptr);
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
    KeyEngine &engine() const { return m_engine; }
    int shownModlines() const { return m_rowsLayout->shownRows(); }

    QWidget *keyBox() const { return m_keyBox; }
    QWidget *keyWindow() const { return m_keyWindow; }
    const Ui_keyBoxForm &boxForm() const { return m_keyBoxUi; }
    const Ui_keyWindowForm &windowForm() const { return m_keyWindowUi; }
    Modline *modline(int modlineIndex) const { return m_modlines.at(modlineIndex); }
    const QButtonGroup &displayGroup() const { return m_displayGroup; }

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
    void slotSetPresetName(const QString &presetDisplayName);

signals:
    void signalKeySelected(int val);
    void signalDeleteModline(int numModlines, bool disable);
    void signalStoreValue(const QString &name, const QVariant &value, int presetNum);
    void signalCheckSavedState();

private:
    bool isHosted() const;
    void connectRow(Modline *row);
    void disconnectRow(Modline *row);
    // The counter boxes' values, to the engine's counter: after every
    // header edit, every recall and every mode switch.
    void pushCounterLimits();

    KeyEngine &m_engine;
    QButtonGroup m_displayGroup;
    const int m_keyIndex;
    QWidget *m_keyBox;
    QWidget *m_keyWindow;
    std::array<Modline *, kModlines> m_modlines{};
    QString m_mode;
    Ui_keyBoxForm m_keyBoxUi;
    Ui_keyWindowForm m_keyWindowUi;
    std::unique_ptr<EditorHeader> m_header;
    std::unique_ptr<ModlineRowsLayout> m_rowsLayout;
};
