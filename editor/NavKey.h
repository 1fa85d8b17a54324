#pragma once

#include "core/EngineServices.h"
#include "editor/ModlineOwnerView.h"
#include "editor/NavKeyForms.h"
#include "hosted/NavEngine.h"

#include <QButtonGroup>
#include <QPoint>
#include <QVariantMap>
#include <QWidget>

class NavModline;

// The nav pad's view: its box on the main form (the button that opens its
// window and its name) and the tool window "Nav Pad Modulation", whose
// header holds the pad's mode (six nav modlines, or program change), the
// program counter's limits and the display settings, above six nav modline
// rows of which two to six are shown. The library's recall, the mode and
// the menus reach its NavEngine from the window's wiring; the engine reads
// the preset, saves and restores its runtime state and recalls its rows'
// models whether the window exists or not, and the view shows what the
// engine holds (ModlineOwnerView). Every edit is written once, through the
// view's front, which stores it into the current preset, into the engine
// (the pad's mode, counter limits and display settings) or a row's model.
// The engine, which holds
// the cooker, the display manager, the state store, the six chains and
// their models, outlives the view.
//
// The window is built when first opened or first asked for (navWindow(),
// windowForm(), modline(), ...), not at start-up: until then only the box
// exists, and the built window shows what the engine holds.
// The rows the count hides are built when first shown; signalRowBuilt tells
// the main window to wire each new row, signalWindowBuilt the window. What
// the window shows of the engine is ModlineOwnerView's, as a key's is; the
// mode radios and the cover are the pad's own.
//
// In program change mode a cover dims the rows, which keep their settings;
// the engine shows the program counter on the device's display. What the
// cover keeps from the mouse (the rows, their buttons and the display
// fields below the header's line) takes no focus meanwhile, by the rule of
// the narrow window (ModlineRowsLayout).
//
// The main window wires what lies between subsystems: the engine's and its
// rows' models' stores to the library's store and dirty check,
// signalDeleteModline to the rows and the preset name; the engine it wires
// to the library's recall, the mode and the menus, the sensor stream, the
// settings, the setlist, the keys' cookers, the output formatter and the
// display sink.
class NavKey : public ModlineOwnerView
{
    Q_OBJECT
public:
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
    // The engine itself, for the wiring and for tests on one thread: the
    // view reads only its front.
    NavEngine &engine() const { return m_engine; }
    bool isProgramChangeMode() const;

    QWidget *navBox() const { return m_navBox; }
    const Ui_navBoxForm &boxForm() const { return m_boxUi; }
    // The window's parts; each builds the window first if need be.
    QWidget *navWindow() { return builtWindow(); }
    QWidget *modlineCover() { builtWindow(); return m_modlineCover; }
    const Ui_navKeyWindowForm &windowForm() { builtWindow(); return m_windowUi; }
    NavModline *modline(int modlineIndex);
    const QButtonGroup &displayRadioGroup() { return builtDisplayGroup(); }

public slots:
    // A header field or mode radio edited: stored by the front, then into
    // the engine; the cover follows.
    void slotValueChanged();
    void slotConnectElements() override;
    void slotDisconnectElements() override;
    // The engine hands its display settings to its display manager again.
    void slotSetAlphaNumSettings();
    // The cover shows the engine's mode over the rows.
    void slotUpdateModlineMode();
    void slotAddSubtractModlines();
    void slotShowDisplaySettings(bool on);

signals:
    // The window has just been built, its rows with it.
    void signalWindowBuilt();
    void signalDeleteModline(int numModlines, bool disable);

private slots:
    // The box's name edited while the window does not exist; the window's
    // header takes the box's name over once built.
    void slotBoxNameEdited(const QString &name);

private:
    void buildWindow() override;
    ModlineRow *makeRow(int modlineIndex) override;
    QList<QWidget *> headerTabOrder() const override;
    // The mode radios show the engine's mode with the header.
    void showOwnHeaderParts() override;
    void updateRowsCover() override { slotUpdateModlineMode(); }

    NavEngine &m_engine;
    const EngineServices m_services;
    QWidget *m_navBox;
    QWidget *m_modlineCover = nullptr;
    Ui_navBoxForm m_boxUi;
    Ui_navKeyWindowForm m_windowUi;
};
