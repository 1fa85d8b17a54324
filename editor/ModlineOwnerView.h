#pragma once

#include "editor/EditorHeader.h"
#include "editor/ModlineRowsLayout.h"
#include "hosted/KeyCounter.h"
#include "hosted/ModlineOwnerEngine.h"
#include "hosted/ModlineOwnerFront.h"

#include <QButtonGroup>
#include <QLineEdit>
#include <QVariantMap>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>

class ModlineRow;

// What a key's view (Key) and the nav pad's (NavKey) share: a view of its
// engine (ModlineOwnerEngine) for a window built when first asked for. The
// engine holds the mode, the header's values and the rows' (each row's
// model); the window wires the library's recall, the mode and the menus to
// the engine, never through the view. The engine may live on another
// thread: the view reads only its front (ModlineOwnerFront), which keeps
// what the engine published. The view shows it when the window is built
// and whenever the front says it changed (signalModeChanged,
// signalRecalled; each row listens to its own row's front), and writes its
// header's edits through the front (editHeader), which stores them and
// hands them to the engine. Until the window exists a recall shows the name in the box;
// the window, once built, shows the row count set or the rows the engine's
// recall enabled.
//
// A row is built when first shown or first asked for (row()): the window is
// built with the rows its count shows, and a row the count hides waits until
// the count grows. Its model holds what it shows and stores meanwhile.
//
// The subclass builds the window (buildWindow: m_window, m_header,
// m_rowsLayout, its rows through builtRow) and says what differs:
// - showOwnHeaderParts: what its header holds besides EditorHeader's fields
//   (the nav pad's mode radios);
// - updateRowsCover: what follows the rows shown (the nav pad's program
//   change cover);
// - headerTabOrder: the header's widgets in the order Tab walks them, as
//   the eye reads the header: from the top left to the top right;
// - makeRow: a row of its kind on the window;
// - slotConnectElements, slotDisconnectElements: its header's edits.
class ModlineOwnerView : public QWidget
{
    Q_OBJECT
public:
    QString mode() const { return m_front->mode(); }
    // What the view reads of its engine.
    const ModlineOwnerFront &front() const { return *m_front; }
    // Whether the window has been built.
    bool hasWindow() const { return m_window != nullptr; }
    // The rows shown; builds the window first if need be.
    int shownModlines();
    // Whether row modlineIndex has been built.
    bool hasRow(int modlineIndex) const { return m_rows.at(modlineIndex) != nullptr; }

public slots:
    void slotOpenWindow();
    void slotWindowHeight(int n);
    virtual void slotConnectElements() = 0;
    virtual void slotDisconnectElements() = 0;

signals:
    // A row has been built, its mode set and its edits connected; the
    // window's rows are built before signalWindowBuilt, the others later.
    void signalRowBuilt(ModlineRow *row);

protected:
    ModlineOwnerView(ModlineOwnerEngine &engine, QWidget *parent);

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
    // the rows the engine's recall enabled, and what the engine holds if a
    // recall came before; a window built before any recall shows its fresh
    // form, as the rows do.
    void showStateInNewWindow();
    // Every row whose model is display-linked, built if it is not yet.
    void buildDisplayLinkedRows();
    // The header shows what the engine holds, edits disconnected. The
    // counter boxes show a recall's limits only when asked (hosted mode); a
    // window being built shows the limits the engine holds.
    void showEngine(bool withCounter);

    virtual void buildWindow() = 0;
    virtual ModlineRow *makeRow(int modlineIndex) = 0;
    virtual void showOwnHeaderParts() {}
    virtual void updateRowsCover() {}
    virtual QList<QWidget *> headerTabOrder() const = 0;

    // A child of the view, made with it.
    ModlineOwnerFront *m_front;
    // Built by buildWindow; the subclass deletes the window first when it
    // goes, so its rows go before the members they use. A row not built yet
    // is nullptr.
    QWidget *m_window = nullptr;
    std::array<ModlineRow *, trevasko::kModlineCount> m_rows{};
    QButtonGroup m_displayGroup;
    std::unique_ptr<EditorHeader> m_header;
    std::unique_ptr<ModlineRowsLayout> m_rowsLayout;

private:
    void joinDisplayGroup(QAbstractButton *radio, int modlineIndex);
    // Unchecks every display radio but row linkedIndex's, each storing.
    void unlinkOtherRows(int linkedIndex);
    // The engine's mode: the header's counter fields serve hosted mode only.
    void showMode();
    // The engine's recall: the header, the display-linked rows, the rows
    // enabled and the cover; only the box's name without a window.
    void showRecall();
    void showRecalledRows();

    QLineEdit *m_boxName = nullptr;
    // A row count set since the last recall, which a window built later
    // shows.
    std::optional<int> m_shownRowsSet;
};
