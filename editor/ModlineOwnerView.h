#pragma once

#include "device/midi/MidiTypes.h"
#include "editor/EditorHeader.h"
#include "editor/ModlineRowsLayout.h"
#include "hosted/KeyCounter.h"
#include "hosted/ModlineOwnerEngine.h"

#include <QButtonGroup>
#include <QLineEdit>
#include <QMap>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>

class ModlineRow;

// What a key's view (Key) and the nav pad's (NavKey) share: the mode, the
// rows' menus, a recall's bookkeeping and what the header and rows show of
// the engine, for a window built when first asked for. Until the window
// exists the mode and menus go into the engine's row models and a recall
// shows the name in the box; the window, once built, shows the row count
// set or the rows of the preset recalled last.
//
// A row is built when first shown or first asked for (row()): the window is
// built with the rows its count shows, and a row the count hides waits until
// the count grows. Its model holds what it shows and stores meanwhile; the
// mode and the menus reach the models of the rows not built.
//
// The subclass builds the window (buildWindow: m_window, m_header,
// m_rowsLayout, its rows through builtRow) and says what differs:
// - recallEngine, counterLimits: its own engine's recall and counter limits;
// - showOwnHeaderParts: what its header holds besides EditorHeader's fields
//   (the nav pad's mode radios);
// - updateRowsCover: what follows the rows shown (the nav pad's program
//   change cover);
// - makeRow: a row of its kind on the window;
// - slotConnectElements, slotDisconnectElements: its header's edits.
class ModlineOwnerView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kModlines = ModlineOwnerEngine::kModlines;

    QString mode() const { return m_mode; }
    // Whether the window has been built.
    bool hasWindow() const { return m_window != nullptr; }
    // The rows shown; builds the window first if need be.
    int shownModlines();
    // Whether row modlineIndex has been built.
    bool hasRow(int modlineIndex) const { return m_rows.at(modlineIndex) != nullptr; }

    // The mode's menus and the port menus for the six rows: into the
    // engine's row models, and shown by the rows if the window exists.
    void refillMenus(const QStringList &sources,
                     const QStringList &destinations,
                     const QStringList &tables);
    void refillPortMenus(const QMap<QString, MIDIEndpointRef> &ports);

public slots:
    void slotOpenWindow();
    void slotSetMode(const QString &m);
    void slotWindowHeight(int n);
    void slotRecallShowModlines(const QVariantMap &preset, const QVariantMap &jsonMasterMapCopy);
    void slotRecallPreset(const QVariantMap &preset, const QVariantMap &jsonMasterMapCopy);
    virtual void slotConnectElements() = 0;
    virtual void slotDisconnectElements() = 0;

signals:
    // A row has been built, its mode set and its edits connected; the
    // window's rows are built before signalWindowBuilt, the others later.
    void signalRowBuilt(ModlineRow *row);

protected:
    // enableEntry: a row's enable entry with %1 for the row's number
    // ("key3_modline%1_enable", "nav_modline%1_enable").
    ModlineOwnerView(ModlineOwnerEngine &engine, const QString &enableEntry, QWidget *parent);

    // The box's name field: printable ASCII only, and the recall's name
    // while the window does not exist.
    void setBoxName(QLineEdit *boxName);
    // The window, for buildWindow: a tool window from the start, since made
    // one after its form is built the whole form would be restyled for the
    // new window.
    void makeToolWindow();
    bool isHosted() const;
    // The window, built first if need be.
    QWidget *builtWindow();
    // The row, built first (and the window before it) if need be.
    ModlineRow *row(int modlineIndex);
    // For buildWindow: the row, built on the window if need be, shown or
    // hidden as the rows' count says once the count exists.
    ModlineRow *builtRow(int modlineIndex);
    // For the rows' layout: the row, built first only when build is true.
    QWidget *rowForLayout(int modlineIndex, bool build);
    const QButtonGroup &builtDisplayGroup();
    // The end of buildWindow: the row count set since the last recall, or
    // the rows of the preset recalled last, and what the engine holds if a
    // recall came before; a window built before any recall shows its fresh
    // form, as the rows do.
    void showStateInNewWindow();
    // Every row whose model is display-linked, built if it is not yet.
    void buildDisplayLinkedRows();
    // The header (and with rows the rows) show what the engine holds, edits
    // disconnected. The counter boxes show a recall's limits only when
    // asked (hosted mode); a window being built shows the limits the engine
    // holds.
    void showEngine(bool withCounter, bool rows);

    virtual void buildWindow() = 0;
    virtual ModlineRow *makeRow(int modlineIndex) = 0;
    virtual void recallEngine(const QVariantMap &preset) = 0;
    virtual const KeyCounterLimits &counterLimits() const = 0;
    virtual void showOwnHeaderParts() {}
    virtual void updateRowsCover() {}

    ModlineOwnerEngine &m_ownerEngine;
    const QString m_enableEntry;
    // Built by buildWindow; the subclass deletes the window first when it
    // goes, so its rows go before the members they use. A row not built yet
    // is nullptr.
    QWidget *m_window = nullptr;
    std::array<ModlineRow *, kModlines> m_rows{};
    QButtonGroup m_displayGroup;
    std::unique_ptr<EditorHeader> m_header;
    std::unique_ptr<ModlineRowsLayout> m_rowsLayout;
    QString m_mode;

private:
    void joinDisplayGroup(QAbstractButton *radio, int modlineIndex);
    // Unchecks every display radio but row linkedIndex's, each storing.
    void unlinkOtherRows(int linkedIndex);

    QLineEdit *m_boxName = nullptr;
    // The preset recalled last and a row count set since, which a window
    // built later shows.
    QVariantMap m_lastRecalled;
    bool m_recalled = false;
    std::optional<int> m_shownRowsSet;
};
