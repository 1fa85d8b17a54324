#pragma once

#include "app/ScrollEventFilter.h"
#include "device/LiveEngine.h"
#include "core/SystemNames.h"
#include "midi/MidiTypes.h"

#include <QMainWindow>
#include <QMap>
#include <QStringList>
#include <QVariantMap>

#include <array>

class CopyPasteHandler;
class DataCooker;
class DisplaySink;
class EngineTimer;
class FileWriteQueue;
class FirmwareFlow;
class HostedEngine;
class Key;
class LiveEngine;
class ModlineRow;
class LockoutRelay;
class MainMenuBar;
class MidiDeviceManager;
class MidiServices;
class ModlineOwnerEngine;
class NavKey;
class OverlayBoxes;
class PresetInterface;
class Setlist;
class Settings;
class SettingsDocument;
class SettingsEngine;
class SysExComposer;
class Ui_MainWindow;
struct EngineServices;

// The editor's one window and the composition root: it creates and owns
// every long-lived object, wires them together once (MainWindowWiring.cpp),
// and shows the preset controls and the connection state. The menus, the
// overlay boxes and the firmware flow are objects of their own.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    // The MIDI services and the engine's clock and worker hosting must
    // outlive the window. main() passes the system's; tests pass an
    // in-process MIDI world, a manual clock and inline hosting, so a window
    // with every key stays deterministic and single-threaded.
    //
    // How much of the start-up is done before the constructor returns:
    // everything (Complete, for tests), or everything but the library and
    // the device, which follow once the window has been painted for the
    // first time (LibraryAfterFirstPaint, for main(): a full library takes
    // far longer to read than the window to build). Until then the form and
    // the menus are disabled, the preset menu is empty and no device is
    // listened to.
    enum class StartUp { Complete, LibraryAfterFirstPaint };
    MainWindow(MidiServices &midi, const EngineServices &services, QWidget *parent = nullptr,
               StartUp startUp = StartUp::Complete);
    ~MainWindow() override;

    // Whether the library has been read, its first preset recalled and the
    // device listened to.
    bool isStartedUp() const { return m_startedUp; }

    // Where "Documentation..." leads: the README that travels in the bundle,
    // relative to the contents folder.
    static const char *const kDocumentationFile;

    // "hosted" or "standalone", as the mode switch stands.
    QString mode() const { return m_currentMode; }

signals:
    // The start-up is complete (see StartUp).
    void signalStartedUp();
    void signalStoreValue(QString name, QVariant value, int presetNum);
    void signalCheckSavedState();
    void signalSetPresetNameInKeys(QString presetName);
    void signalSelectedKeyOutline(int selectedKey, bool outlined);
    void signalSaveAs(QString presetName);

public slots:
    void slotConnectInterfaces();
    void slotConnectElements();
    void slotDisconnectElements();
    void slotPopulateSourceDestLists();

    void slotSetMode();
    void slotPopulateDeviceMenus(QMap<QString, MIDIEndpointRef> externalDevices);

    void slotRecallPreset(QVariantMap preset, QVariantMap jsonMasterMapCopy);
    void slotValueChanged();
    void slotPopulatePresetMenu();
    // The preset menu lists the library's names; the refill recalls nothing.
    void slotShowPresetNames(QStringList presetNames);
    void slotSetPresetMenu(int presetNum);
    void slotRecallPresetFromSetlist(QString presetName);
    void slotDisplaySaveState(bool dirty);
    // A big write (SAVE, SAVE AS, a setlist choice, an export, ...) is
    // under way on the writer's thread: SAVE says so.
    void slotDisplayWriting(bool writing);
    void slotSelectedKey(int selectedKey);

    void slotInitMenuBar();
    void slotUpdatePasteAvailability();
    void slotOpenDoc();

    void slotConnected(bool connected);
    // The device went away in hosted mode: what it held is let go.
    void hosted_slotDeviceConnected(bool connected);
    void slotReceiveVersions(int connected,
                             QString connectedVersion,
                             int embedded,
                             QString embeddedVersion);
    void slotUpdateFirmware();
    void slotUpdateFwProgressBar(int bytesLeft);

    void slotSaveAs();
    void slotUpdatePresets();
    // A write the user asked for did not reach path: the window says so.
    void slotShowWriteFailure(QString path, QString reason);
    void slotShowDeleteFailure(QString name, QString path, QString reason);

protected:
    // The first paint lets a deferred start-up go on.
    bool event(QEvent *event) override;
    // Presets with unsaved edits are saved, discarded or kept open as the
    // user answers; File > Quit closes through here too.
    void closeEvent(QCloseEvent *event) override;

private:
    // The part of the start-up that reads the library: the mode with its
    // files, the first preset's recall, then the device.
    void finishStartUp();
    // The first paint, or the first show with no paint soon after, lets a
    // deferred start-up go on, once.
    void continueStartUp();
    // The rest of the wiring, in MainWindowWiring.cpp with slotConnectInterfaces.
    void connectOverlayBoxes();
    // The stores and dirty checks of an engine and its rows' models.
    void connectStores(ModlineOwnerEngine &engine);
    // The stores and dirty checks, deletions and the key selection of the
    // ten keys and their rows.
    void connectKeyStores();
    // A key window as it is built: its widgets' treatment (its rows are
    // connected as they are built).
    void connectKeyWindow(Key *key);
    // A key or nav row as it is built: the window-wide treatment of its
    // widgets, also of those set up later.
    void connectModlineRow(ModlineRow *row);
    void connectKeySelection();
    void connectMenuBar();
    // The settings to the cookers and the device, with the MIDI input lines.
    void connectSettings();
    // The device answered in hosted mode: it was plugged in or came back,
    // and shows nothing of what it was sent before.
    void hostedOperationBegins();
    // The nav pad (NavPadWiring.cpp): its steps to the setlist, its stores
    // after the keys'.
    void connectNavEngine();
    void connectNavStores();
    void connectNavWindow();
    // SAVE's look: red while the preset is unsaved, its text blue while a
    // write is under way.
    void showSaveState();
    // The connection status label's text, size, tip and colour.
    void showConnectionState(bool connected);
    // The form and its veil: disabled, the form lies under a veil that
    // dims it, since its sheets give most of its parts one look whether
    // enabled or not.
    void setFormEnabled(bool enabled);
    // Every widget under root (the whole window by default; a key, nav pad
    // or settings window as it is built, and that window itself): no
    // context menus or focus rectangles, and no wheel changes to a spin box
    // or menu without focus.
    void takeAwayContextMenusAndFocusRects(QWidget *root = nullptr);
    void installScrollFilter(QWidget *root = nullptr);
    // Both of the above for a window or page built after start-up.
    void treatBuiltWidgets(QWidget *root);

    // The library's, the setlist's and the exports' writes, one after
    // another on a thread of their own.
    FileWriteQueue *m_fileWrites = nullptr;
    bool m_saveDirty = false;
    bool m_writing = false;
    SysExComposer *m_composer = nullptr;
    PresetInterface *m_presetLibrary = nullptr;
    MidiDeviceManager *m_deviceManager = nullptr;
    CopyPasteHandler *m_clipboard = nullptr;
    // The settings the engine hears, the input lines and the pedal
    // calibration beside them, and the settings window that shows both.
    SettingsDocument *m_settingsDocument = nullptr;
    SettingsEngine *m_settingsEngine = nullptr;
    Settings *m_settings = nullptr;
    Setlist *m_setlist = nullptr;
    OverlayBoxes *m_overlays = nullptr;
    FirmwareFlow *m_firmware = nullptr;
    MainMenuBar *m_mainMenuBar = nullptr;
    // The live engine (device/LiveEngine): the hosted engine with its sensor
    // path, lockout relay, display sink and hosted output, wired inside.
    // The members below are its parts.
    LiveEngine *m_liveEngine = nullptr;
    DisplaySink *m_displaySink = nullptr;
    // Keeps the ten key cookers' lockout lists equal; the cookers report
    // their presses and releases to it.
    LockoutRelay *m_lockoutRelay = nullptr;
    // The keys' and the nav pad's engines; the views below show them.
    HostedEngine *m_hostedEngine = nullptr;
    // By key index; their boxes sit on the form.
    std::array<Key *, trevasko::kKeyCount> m_keys{};
    NavKey *m_navKey = nullptr;
    ScrollEventFilter m_scrollFilter;
    QString m_currentMode;
    // A deferred start-up waits for the first paint; set until it has been
    // asked to go on.
    bool m_awaitingFirstPaint = false;
    QWidget *m_disabledFormVeil = nullptr;
    bool m_startedUp = false;
    static constexpr int kStartUpWithoutPaintMs = 250;
    EngineTimer *m_startUpWithoutPaint = nullptr;
    // A port change came while the start-up waited.
    bool m_portChangeHeldBack = false;

    QStringList m_standaloneDestinations;
    QStringList m_standaloneKeySources;
    QStringList m_standaloneTables;
    QStringList m_hostedDestinations;
    QStringList m_hostedKeySources;
    QStringList m_hostedKeyTables;
    QStringList m_standaloneNavSources;
    QStringList m_hostedNavSources;
    QStringList m_hostedNavTables;

    // An image send waits for the device while events are processed, and
    // may not start twice.
    bool m_sendingImages = false;

    Ui_MainWindow *m_ui = nullptr;
};
