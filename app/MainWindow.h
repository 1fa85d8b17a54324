#pragma once

#include "app/ScrollEventFilter.h"

#include <QMainWindow>
#include <QStringList>

class EngineTimer;
class FileWriteQueue;
class MainMenuBar;
class OverlayBoxes;
class PresetInterface;
class TimerService;
class Ui_MainWindow;

// The editor's main form: it shows what it is told (the preset menu, the
// display name, SAVE's state, the connection, the mode switch, the veil
// over the form while the program starts) and hands on what the user asks
// for as signals; the application object (EditorApplication) decides what
// follows. Its own jobs are the window's: the close question, the overlay
// boxes, the menu bar, and the treatment of every window built later
// (no context menus or focus rectangles, no wheel changes without focus).
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // Where "Documentation..." leads: the README that travels in the bundle,
    // relative to the contents folder.
    static const char *const kDocumentationFile;

    // Where the key and nav pad boxes sit, each placing itself by its index.
    QWidget *form() const;
    OverlayBoxes &overlays() const { return *m_overlays; }
    MainMenuBar &menus() const { return *m_mainMenuBar; }
    // The preset chosen in the preset menu (-1 while it is empty).
    int presetIndex() const;

    // What the close question asks about: a write under way is waited for
    // and the library's unsaved presets are offered to be saved.
    void setUnsavedWork(FileWriteQueue *writes, PresetInterface *library);
    // The first paint, or the first show with no paint within 250 ms of
    // the window's clock, is told once (signalFirstShown).
    void waitForFirstShow(TimerService &time);
    // While the program starts, nothing may be edited, stored or opened:
    // the form lies disabled under a veil, the menus too.
    void setStartingUp(bool starting);

signals:
    // What the user asks for on the form and its boxes.
    void signalModeChosen(QString mode);
    void signalPresetChosen(int presetNum);
    void signalDisplayNameEdited(QString text);
    void signalSave();
    void signalRevert();
    void signalSaveAs(QString presetName);
    void signalDeletePreset();
    void signalSendToDevice();
    void signalOpenSetlist();
    void signalOpenSettings();
    // The window was painted for the first time, or shown without a paint
    // soon after (waitForFirstShow).
    void signalFirstShown();
    void signalSelectedKeyOutline(int selectedKey, bool outlined);

public slots:
    // The preset menu lists the library's names; the refill is no choice.
    void slotShowPresetNames(QStringList presetNames);
    // The menu shows the preset; a change is the user's choice as any other
    // (signalPresetChosen).
    void slotShowPreset(int presetNum);
    // The menu shows the preset the engine recalled by itself; no choice.
    void slotFollowPreset(int presetNum);
    // The field shows the recalled preset's display name; no edit follows.
    void slotShowDisplayName(QString text);
    // "hosted" or "standalone": the switch and "Send To Trevasko", which
    // only standalone mode has.
    void slotShowMode(QString mode);
    void slotDisplaySaveState(bool dirty);
    // A big write (SAVE, SAVE AS, a setlist choice, an export, ...) is
    // under way on the writer's thread: SAVE says so.
    void slotDisplayWriting(bool writing);
    void slotShowConnected(bool connected);
    void slotSelectedKey(int selectedKey);
    void slotCloseSaveAsBox();
    // A write the user asked for did not reach path: the window says so.
    void slotShowWriteFailure(QString path, QString reason);
    void slotShowDeleteFailure(QString name, QString path, QString reason);
    void slotOpenDoc();
    // A window or page built after start-up (a key's, the nav pad's, the
    // settings or setlist window, a row): no context menus or focus
    // rectangles, and no wheel changes to a spin box or menu without focus.
    void treatBuiltWidgets(QWidget *root);
    // The same for every widget the window holds, once its views are built.
    void slotTreatAllWidgets();

protected:
    // The first paint lets a deferred start-up go on.
    bool event(QEvent *event) override;
    // Presets with unsaved edits are saved, discarded or kept open as the
    // user answers; File > Quit closes through here too.
    void closeEvent(QCloseEvent *event) override;

private:
    void continueStartUp();
    void initMenuBar();
    void connectForm();
    // SAVE's look: red while the preset is unsaved, its text blue while a
    // write is under way.
    void showSaveState();
    // The connection status label's text, size, tip and colour.
    void showConnectionState(bool connected);
    // Every widget under root (the whole window when null; a window built
    // later, and that window itself).
    void takeAwayContextMenusAndFocusRects(QWidget *root);
    void installScrollFilter(QWidget *root);

    Ui_MainWindow *m_ui = nullptr;
    OverlayBoxes *m_overlays = nullptr;
    MainMenuBar *m_mainMenuBar = nullptr;
    QWidget *m_disabledFormVeil = nullptr;
    ScrollEventFilter m_scrollFilter;
    FileWriteQueue *m_fileWrites = nullptr;
    PresetInterface *m_presetLibrary = nullptr;
    bool m_saveDirty = false;
    bool m_writing = false;
    // Set from waitForFirstShow() until the first show is told.
    bool m_awaitingFirstPaint = false;
    static constexpr int kStartUpWithoutPaintMs = 250;
    EngineTimer *m_startUpWithoutPaint = nullptr;
};
