#pragma once

#include "core/EngineServices.h"
#include "core/SystemNames.h"
#include "midi/MidiTypes.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <array>

class CopyPasteHandler;
class DisplaySink;
class FileWriteQueue;
class FirmwareFlow;
class HostedEngine;
class Key;
class LiveEngine;
class LockoutRelay;
class MainWindow;
class MidiDeviceManager;
class MidiServices;
class ModlineOwnerFront;
class ModlineRow;
class NavKey;
class PresetInterface;
class PresetRecaller;
class Setlist;
class Settings;
class SettingsDocument;
class SettingsEngine;
class SysExComposer;

// The editor as one object, and its composition root: it creates and owns
// the device link, the composer, the preset library with its file writes and
// clipboard, the settings, the setlist, the hosted engine with its sensor
// path, lockout relay and display sink, the main window and the views, wires
// them once (EditorApplicationWiring.cpp, NavPadWiring.cpp) and holds the
// mode. The main window is a view: it shows what this object tells it and
// hands the user's intents here.
class EditorApplication : public QObject
{
    Q_OBJECT
public:
    // How much of the start-up is done before the constructor returns:
    // everything (Complete, for tests), or everything but the library and
    // the device, which follow once the window has been painted for the
    // first time (LibraryAfterFirstPaint, for main(): a full library takes
    // far longer to read than the window to build). Until then the form and
    // the menus are disabled, the preset menu is empty and no device is
    // listened to.
    enum class StartUp { Complete, LibraryAfterFirstPaint };
    // The MIDI services and the engine's clock, worker hosting and engine
    // thread must outlive this object. main() passes the system's with an
    // engine thread, started, where the live engine and the preset
    // recaller are made; this object's destructor destroys them there and
    // then stops and joins the thread. Tests pass an in-process MIDI world,
    // a manual clock and inline hosting with no engine thread, so an
    // editor with every key stays deterministic and single-threaded; the
    // real-thread tests pass an engine thread as main() does.
    EditorApplication(MidiServices &midi,
                      const EngineServices &services,
                      StartUp startUp = StartUp::Complete);
    ~EditorApplication() override;

    MainWindow &window() const { return *m_window; }
    // The live engine, for the benchmarks that watch its parts: it lives on
    // the engine's thread, where what it holds is read.
    LiveEngine &liveEngine() const { return *m_liveEngine; }

    // Whether the library has been read, its first preset recalled and the
    // device listened to.
    bool isStartedUp() const { return m_startedUp; }
    // "hosted" or "standalone"; the window's mode switch shows it.
    QString mode() const { return m_mode; }

    // Every connection between the objects, made once by the constructor.
    void wire();

signals:
    // The start-up is complete (see StartUp).
    void signalStartedUp();

public slots:
    // The mode and everything that follows it: the engine's mode and menus,
    // the mode's library, setlist and settings, the window's switch.
    void slotSetMode(const QString &mode);
    // The preset menu shows presetNum and the library recalls it.
    void slotSetPresetMenu(int presetNum);
    // The setlist's choice selects the first preset of that name.
    void slotRecallPresetFromSetlist(QString presetName);
    // The engine recalled presetNum by itself (a nav pad step): the library
    // makes it current and the menu shows it, without a second recall; a
    // step decided before a window recall still on its way is ignored. Once
    // followed, the engine hears so (queued behind every edit made before)
    // and plays the edits from then on.
    void slotFollowEngineRecall(int presetNum, quint64 request, quint64 ownRecall);
    // A recall as the window sees it: the field shows the preset's display
    // name (the hosted engine's own recall sets it in the display managers).
    void slotRecallPreset(QVariantMap preset, QVariantMap jsonMasterMapCopy);
    // The display-name field edited: stored into the preset, then handed
    // to the engine, which is the one that sets it in the display managers.
    void slotDisplayNameEdited(QString text);
    void slotPopulatePresetMenu();
    void slotPopulateDeviceMenus(QMap<QString, MIDIEndpointRef> externalDevices);
    // SAVE AS's name: refused when empty, "[EMPTY]", a name in use, or with
    // the library empty or full; otherwise saved and the box closed.
    void slotSaveAs(QString presetName);
    void slotDeletePreset();
    // "Send To Trevasko": the setlist's presets and the settings as the
    // device's standalone images.
    void slotUpdatePresets();
    void slotUpdateFirmware();
    void slotUpdateFwProgressBar(int bytesLeft);
    void slotUpdatePasteAvailability();

private slots:
    void slotConnected(bool connected);
    // The device went away in hosted mode: what it held is let go.
    void hosted_slotDeviceConnected(bool connected);
    void slotReceiveVersions(int connected,
                             QString connectedVersion,
                             int embedded,
                             QString embeddedVersion);

private:
    // The part of the start-up that reads the library: the mode with its
    // files, the first preset's recall, then the device.
    void finishStartUp();
    // The device answered in hosted mode: it was plugged in or came back,
    // and shows nothing of what it was sent before.
    void hostedOperationBegins();

    // The wiring, family by family (EditorApplicationWiring.cpp).
    void connectWindow();
    // The stores and dirty checks of a view's front and its rows' fronts.
    void connectStores(const ModlineOwnerFront &front);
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
    // The nav pad (NavPadWiring.cpp): its setlist steps to the engine's
    // recaller, its stores after the keys'.
    void connectNavEngine();
    void connectNavStores();
    void connectNavWindow();

    // Where the engine lives: every call into it goes through
    // runOnEngine(), taken in at once on one thread, queued in order to the
    // engine thread when there is one.
    EngineServices m_services;
    QString m_mode;
    // The library's, the setlist's and the exports' writes, one after
    // another on a thread of their own.
    FileWriteQueue *m_fileWrites = nullptr;
    SysExComposer *m_composer = nullptr;
    PresetInterface *m_presetLibrary = nullptr;
    MidiDeviceManager *m_deviceManager = nullptr;
    CopyPasteHandler *m_clipboard = nullptr;
    // The hosted engine with its sensor path, lockout relay, display sink
    // and output; the three below are its parts.
    LiveEngine *m_liveEngine = nullptr;
    DisplaySink *m_displaySink = nullptr;
    // Keeps the ten key cookers' lockout lists equal; the cookers report
    // their presses and releases to it.
    LockoutRelay *m_lockoutRelay = nullptr;
    // The keys' and the nav pad's engines; the views below show them.
    HostedEngine *m_hostedEngine = nullptr;
    // The engine's side of a recall: the window's, and the nav pad's setlist
    // step taken from what the library and the setlist publish.
    PresetRecaller *m_presetRecaller = nullptr;
    // The settings the engine hears, the input lines and the pedal
    // calibration beside them.
    SettingsDocument *m_settingsDocument = nullptr;
    SettingsEngine *m_settingsEngine = nullptr;

    // The views. The window holds the rest as its children: the settings
    // window, the setlist with its window, the firmware flow (and the
    // library above, for its dialogs).
    MainWindow *m_window = nullptr;
    std::array<Key *, trevasko::kKeyCount> m_keys{};
    NavKey *m_navKey = nullptr;
    Settings *m_settings = nullptr;
    Setlist *m_setlist = nullptr;
    FirmwareFlow *m_firmware = nullptr;

    // The start-up waits for the window's first show; set until then.
    bool m_awaitingFirstShow = false;
    bool m_startedUp = false;
    // A port change came while the start-up waited.
    bool m_portChangeHeldBack = false;
    // An image send waits for the device while events are processed, and
    // may not start twice.
    bool m_sendingImages = false;
};
