#pragma once

#include "core/EngineServices.h"
#include "editor/KeyForms.h"
#include "editor/ModlineOwnerView.h"
#include "hosted/KeyEngine.h"
#include "widgets/StyleSheets.h"

#include <QButtonGroup>
#include <QPoint>
#include <QVariantMap>
#include <QWidget>

class Modline;

// One foot key's view: its box on the main form (name, the button that
// opens the key's window, the background that selects the key for copy and
// paste) and its tool window "Key N Modulation" with the header and six
// modline rows, of which two to six are shown. The library's recall, the
// mode and the menus reach its KeyEngine from the window's wiring; the
// engine reads the preset, saves and restores its runtime state and recalls
// its rows' models whether the window exists or not, and the view shows
// what the engine holds (ModlineOwnerView). Every edit is written once,
// through the view's front, which stores it into the current preset, into
// the engine (the header's values) or a row's model. The engine, which holds the cooker, the
// managers, the state store, the six chains, their models and the counter,
// outlives the view.
//
// The window is built when first opened or first asked for (keyWindow(),
// windowForm(), modline(), ...), not at start-up: until then only the box
// exists, and the built window shows what the engine holds, so nothing the
// user sees or stores depends on when it was built. The rows the count
// hides are built when first shown; signalRowBuilt tells the main window to
// wire each new row, signalWindowBuilt the window.
//
// The main window wires what lies between subsystems: the engine's and its
// rows' models' stores to the library's store and dirty check,
// signalDeleteModline to the rows, the selection and the preset name; the
// library's recall, the mode and the menus to the engines, and the engines
// among themselves.
class Key : public ModlineOwnerView
{
    Q_OBJECT
public:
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
    // The engine itself, for the wiring and for tests on one thread: the
    // view reads only its front.
    KeyEngine &engine() const { return m_engine; }

    QWidget *keyBox() const { return m_keyBox; }
    const Ui_keyBoxForm &boxForm() const { return m_keyBoxUi; }
    // The window's parts; each builds the window first if need be.
    QWidget *keyWindow() { return builtWindow(); }
    const Ui_keyWindowForm &windowForm() { builtWindow(); return m_keyWindowUi; }
    Modline *modline(int modlineIndex);
    const QButtonGroup &displayGroup() { return builtDisplayGroup(); }

public slots:
    void slotBackgroundClicked();
    void slotSelectedKeyOutline(int selectedKey, bool outlined);
    void slotShowDisplaySettings(bool on);
    void slotAddSubtractModlines();

    void slotConnectElements() override;
    void slotDisconnectElements() override;
    // A header field edited: stored by the front, then into the engine.
    void slotValueChanged();
    // The engine hands its display settings to its display manager again.
    void slotSetAlphaNumSettings();

signals:
    // The window has just been built, its rows with it.
    void signalWindowBuilt();
    void signalKeySelected(int val);
    void signalDeleteModline(int numModlines, bool disable);

private slots:
    // The box's name edited while the window does not exist; the window's
    // header takes the box's name over once built.
    void slotBoxNameEdited(const QString &name);

private:
    void buildWindow() override;
    ModlineRow *makeRow(int modlineIndex) override;
    QList<QWidget *> headerTabOrder() const override;

    KeyEngine &m_engine;
    const EngineServices m_services;
    const int m_keyIndex;
    QWidget *m_keyBox;
    Ui_keyBoxForm m_keyBoxUi;
    Ui_keyWindowForm m_keyWindowUi;
};
