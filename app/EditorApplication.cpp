#include "app/EditorApplication.h"

#include "app/AppLog.h"
#include "app/FirmwareFlow.h"
#include "app/MainMenuBar.h"
#include "app/MainWindow.h"
#include "app/OverlayBoxes.h"
#include "core/EngineThread.h"
#include "core/FileWriteQueue.h"
#include "core/UserDataFolder.h"
#include "device/MidiDeviceManager.h"
#include "device/LiveEngine.h"
#include "device/SysExComposer.h"
#include "editor/Key.h"
#include "editor/NavKey.h"
#include "hosted/DisplaySink.h"
#include "hosted/HostedEngine.h"
#include "hosted/KeyEngine.h"
#include "hosted/LEDManager.h"
#include "hosted/LockoutRelay.h"
#include "hosted/NavEngine.h"
#include "hosted/PresetRecaller.h"
#include "presets/CopyPasteHandler.h"
#include "presets/PresetInterface.h"
#include "presets/Setlist.h"
#include "settings/PedalCalibration.h"
#include "settings/Settings.h"
#include "settings/SettingsDocument.h"
#include "settings/SettingsEngine.h"

#include <QAction>
#include <QApplication>
#include <QDebug>

EditorApplication::EditorApplication(MidiServices &midi,
                                     const EngineServices &services,
                                     StartUp startUp)
    : m_services(services)
    , m_mode(QString(trevasko::kHostedMode))
{
    QApplication::setApplicationName(QStringLiteral("TrevaskoAdvancedEditor"));
    QApplication::setOrganizationName(QStringLiteral("BrantwickInstruments"));
    // Nothing is stored under the names; the domain only completes them.
    QApplication::setOrganizationDomain(QStringLiteral("brantwick.invalid"));

    // The window first, as a form with nothing on it: the library is its
    // child, so that the file dialogs the library opens sit over it.
    m_window = new MainWindow;
    // The composer reads the firmware file as it is made.
    m_composer = new SysExComposer(this);
    m_presetLibrary = new PresetInterface(m_window);
    m_fileWrites = new FileWriteQueue(*services.workers, this);
    m_presetLibrary->setFileWriteQueue(m_fileWrites);
    m_clipboard = new CopyPasteHandler(m_presetLibrary, this);
    // The ten keys' and the nav pad's engines, which the views below show,
    // with their sensor path, lockout relay, display sink and output.
    // On the engine thread they are made there (their timers start on the
    // thread that makes them), with no parent here, and the destructor ends
    // them there. The recaller is the hosted engine's child, so it is made
    // on the engine's thread too.
    if (EngineThread *engineThread = services.engineThread) {
        m_liveEngine = engineThread->create<LiveEngine>(midi, services);
        engineThread->run([this] {
            m_presetRecaller = new PresetRecaller(m_liveEngine->engine(), &m_liveEngine->engine());
        });
    } else {
        m_liveEngine = new LiveEngine(midi, services, this);
        m_presetRecaller = new PresetRecaller(m_liveEngine->engine(), &m_liveEngine->engine());
    }
    m_hostedEngine = &m_liveEngine->engine();
    m_displaySink = &m_liveEngine->displaySink();
    m_lockoutRelay = &m_liveEngine->lockoutRelay();
    m_deviceManager = new MidiDeviceManager(midi, services, this);
    m_liveEngine->connectDevice(*m_deviceManager);
    // None reads a file yet.
    m_settingsDocument = new SettingsDocument(services, this);
    m_settingsEngine = new SettingsEngine(*m_settingsDocument, services, this);

    m_window->setUnsavedWork(m_fileWrites, m_presetLibrary);
    m_window->slotShowMode(m_mode);
    // Each key places its box on the form by its index, and the nav pad its
    // own; an overlay box raises itself over them when it opens. Only the
    // boxes are built here: a key's window and the nav pad's are built when
    // first opened, deliberately not at start-up, and show what the engine
    // holds by then. A key's cooker knows its key index from the start and
    // reaches the lockout relay the wiring hands it, not the window.
    for (int i = 0; i < trevasko::kKeyCount; ++i)
        m_keys[i] = new Key(m_hostedEngine->key(i), services, m_window->form());
    m_navKey = new NavKey(m_hostedEngine->nav(), services, m_window->form());
    m_firmware = new FirmwareFlow(*m_composer, m_window->overlays(), m_window);
    m_window->menus().updateFirmware()->setEnabled(m_firmware->firmwareAvailable());
    // The window's tool window is the settings window, a view of the
    // document and the settings engine.
    m_settings = new Settings(*m_settingsEngine, m_window);
    // The setlist's window is built when first opened, deliberately not at
    // start-up; until then the setlist's model serves the nav pad, the
    // standalone send and the file.
    m_setlist = new Setlist(m_window);
    m_setlist->model().setFileWriteQueue(m_fileWrites);
    // A holder of the setlist's tool window, never shown itself.
    m_setlist->hide();

    wire();
    for (Key *key : m_keys)
        key->slotConnectElements();
    // Before any mode is applied: the counter fields connect at the first
    // recall.
    m_navKey->slotConnectElements();

    // The user's files are read from the data folder from here on: it is
    // made, swept, and filled from the bundle on the first start.
    UserDataFolder::prepare();
    m_settingsDocument->slotReadSettings();
    m_settings->slotConnectElements();
    m_settingsDocument->slotRecallSettings();

    m_window->slotTreatAllWidgets();

    if (startUp == StartUp::Complete) {
        finishStartUp();
    } else {
        // Nothing may be edited, stored or opened before there is a preset
        // to hold it.
        m_window->setStartingUp(true);
        m_deviceManager->holdListening();
        m_awaitingFirstShow = true;
        m_window->waitForFirstShow(*services.time);
        connect(m_window, &MainWindow::signalFirstShown, this, [this] {
            m_awaitingFirstShow = false;
            finishStartUp();
        });
    }
}

EditorApplication::~EditorApplication()
{
    // In this order, each step before what the next lets go of:
    // 1. A write under way is made before the program ends; its outcome
    //    goes with the window. The writer's thread is joined before the
    //    library and the setlist it was given to go.
    m_window->setUnsavedWork(nullptr, nullptr);
    m_presetLibrary->setFileWriteQueue(nullptr);
    m_setlist->model().setFileWriteQueue(nullptr);
    delete m_fileWrites;
    m_fileWrites = nullptr;
    // 2. The receive thread calls into the device manager and, through it,
    //    the sensor parser, the hop and the input lines: the manager stops
    //    listening before anything it calls goes, and no press comes in
    //    after the keys are let go.
    m_deviceManager->stopListening();
    // 3. The views go before the engine they show: the key and nav pad
    //    boxes with their windows, then the window with the settings and
    //    setlist windows, and the library, its child for its dialogs. What
    //    they asked of the engine is still queued before step 4.
    for (Key *&key : m_keys) {
        delete key;
        key = nullptr;
    }
    delete m_navKey;
    m_navKey = nullptr;
    delete m_window;
    m_window = nullptr;
    // 4. The live engine, on its own thread, after whatever was queued to
    //    it, while the device manager's ports are still open: its
    //    destruction lets every key go and stops every row, so no note is
    //    left sounding and no controller standing where a press moved it,
    //    and what it lets go leaves through the hosted output.
    m_hostedEngine = nullptr;
    m_displaySink = nullptr;
    m_lockoutRelay = nullptr;
    m_presetRecaller = nullptr;
    if (EngineThread *engineThread = m_services.engineThread) {
        engineThread->destroy(m_liveEngine);
        // 5. The engine thread is stopped and joined: what is still queued
        //    there runs first, and nothing runs there afterwards that could
        //    reach what this object owns (the input relay's hop, left on
        //    it, then goes with the settings engine). Its owner (main())
        //    keeps the thread object.
        engineThread->stop();
    } else {
        delete m_liveEngine;
    }
    m_liveEngine = nullptr;
    // 6. The device manager closes its ports; what is left goes as this
    //    object's children, in the order they were made.
    delete m_deviceManager;
    m_deviceManager = nullptr;
}

void EditorApplication::finishStartUp()
{
    slotSetMode(m_mode);
    slotSetPresetMenu(0);
    // A port change heard meanwhile found no preset to show again.
    if (m_portChangeHeldBack) {
        m_portChangeHeldBack = false;
        m_deviceManager->hosted_slotRepopulateMidiSourceDests();
    }

    // The device is listened to once a preset is recalled, so that the
    // engine plays nothing but what a preset holds.
    m_deviceManager->connectSource();
    // Whatever the mode: the device starts streaming for the editor.
    m_deviceManager->slotHostedOnOff(true);
    m_settingsEngine->calibration().slotLoadTableOnStartup();

    m_window->setStartingUp(false);
    m_startedUp = true;
    emit signalStartedUp();
}

void EditorApplication::slotSetMode(const QString &mode)
{
    m_mode = mode;
    m_window->slotShowMode(m_mode);

    m_settingsDocument->slotSetMode(m_mode);
    const bool hosted = m_mode == trevasko::kHostedMode;
    // Keys 0 to 9, then the nav pad, each with its rows' menus; the views
    // show what their engines now hold.
    m_services.runOnEngine([engine = m_hostedEngine, mode = m_mode] { engine->setMode(mode); });

    m_deviceManager->slotSetMode(m_mode);
    m_presetLibrary->slotSetMode(m_mode);
    m_setlist->slotSetMode(m_mode);
    m_clipboard->slotSetMode(m_mode);

    m_window->menus().pasteKey()->setEnabled(false);

    m_presetLibrary->slotUpdateJSONPath();
    m_setlist->slotUpdateJSONPath();
    m_presetLibrary->slotReadJSON();
    m_setlist->slotReadSetlist();

    slotPopulatePresetMenu();

    // The key stores learn their keys' LED lists at the first switch into
    // hosted mode. They are given no preset names: a preset nothing was
    // stored for reads as one just started, which is what naming it would
    // store, and a full library's names in every key's store would cost
    // start-up time and memory for nothing.
    if (hosted)
        m_services.runOnEngine([engine = m_hostedEngine] { engine->initStateStores({}); });

    // The device manager has switched the device to hosted operation: what
    // the sink sent before may not show any more.
    if (hosted)
        m_services.runOnEngine([sink = m_displaySink] { sink->slotForgetLastLists(); });

    // Last: the engine and the device hear every setting for the new mode.
    m_settingsDocument->slotEmitAllSettings();
}

void EditorApplication::hostedOperationBegins()
{
    // A device that was just plugged in (or came back) shows nothing of
    // what it was sent before: the sink sends the next lists even when they
    // repeat, and the display and the LEDs get what they showed. On the
    // engine's thread, where the display and LED managers live.
    m_services.runOnEngine([sink = m_displaySink, engine = m_hostedEngine] {
        sink->slotForgetLastLists();
        engine->nav().alphaNumManager().slotPresetChangeDisplayPresetName();
        for (int k = 0; k < trevasko::kKeyCount; ++k) {
            LEDManager &leds = engine->key(k).ledManager();
            if (!leds.lastLedPackets().isEmpty())
                leds.slotStateRecallLedLastPacket(leds.lastLedPackets());
        }
    });
}

void EditorApplication::hosted_slotDeviceConnected(bool connected)
{
    // Nothing to let go once the engine has gone (the link may still
    // report as the editor closes).
    if (connected || m_mode != trevasko::kHostedMode || !m_hostedEngine)
        return;
    // A device that is gone reports no release: every key and nav direction
    // is taken as let go, so the next press after a replug is a press, and
    // every note ends, also those whose rows heard no sensor.
    m_services.runOnEngine([engine = m_hostedEngine] { engine->letGoAndStopRows(); });
}

void EditorApplication::slotPopulateDeviceMenus(QMap<QString, MIDIEndpointRef> externalDevices)
{
    // Before the library is read there is no mode and no preset to show
    // again: the menus are filled once there are.
    if (m_awaitingFirstShow) {
        m_portChangeHeldBack = true;
        return;
    }
    // Standalone rows offer the device's own ports only, whatever exists;
    // nav rows spell port 1 as they store it. Every list in name order, as
    // the map holds its names.
    QStringList keyPorts = externalDevices.keys();
    QStringList navPorts = keyPorts;
    if (m_mode != trevasko::kHostedMode) {
        keyPorts = {QString(trevasko::kDevicePort1Name), QString(trevasko::kExpanderName)};
        navPorts = {QString(trevasko::kNavDevicePort1Name), QString(trevasko::kExpanderName)};
    }
    // Every row's device menu shows the current preset's device again: the
    // engine recalls the preset it plays by itself, not the one the window
    // shows, which is behind a nav pad step the window has not followed yet.
    m_services.runOnEngine([recaller = m_presetRecaller, keyPorts, navPorts] {
        recaller->slotSetRowPorts(keyPorts, navPorts);
    });
}

void EditorApplication::slotRecallPreset(QVariantMap preset, QVariantMap jsonMasterMapCopy)
{
    Q_UNUSED(jsonMasterMapCopy);
    // The field only: the hosted engine's own recall sets the name in the
    // display managers.
    m_window->slotShowDisplayName(preset.value(QStringLiteral("preset_displayname")).toString());
}

void EditorApplication::slotDisplayNameEdited(QString text)
{
    // The store, then the engine, then the dirty check, which sees the new
    // value.
    m_presetLibrary->slotStoreValue(QStringLiteral("preset_displayname"), text, -1);
    m_services.runOnEngine([engine = m_hostedEngine, text] { engine->setPresetDisplayName(text); });
    m_presetLibrary->slotCheckSaveState();
}

void EditorApplication::slotPopulatePresetMenu()
{
    // The library hands its names to the menu and the setlist's model; the
    // model then chooses its slots again by name among the same names.
    m_presetLibrary->slotPopulatePresetMenu();
    m_setlist->model().slotRefreshSetlistMenus(m_presetLibrary->presetNames());
}

void EditorApplication::slotSetPresetMenu(int presetNum)
{
    m_window->slotShowPreset(presetNum);
    m_presetLibrary->slotRecallPreset(presetNum);
}

void EditorApplication::slotRecallPresetFromSetlist(QString presetName)
{
    // The menu lists the library's names: the first that matches exactly.
    const int index = int(m_presetLibrary->presetNames().indexOf(presetName));
    if (index < 0) {
        qCWarning(lcApp).noquote()
            << QStringLiteral("WARNING: setlist preset \"%1\" not found").arg(presetName);
        return;
    }
    m_window->slotShowPreset(index);
}

void EditorApplication::slotFollowEngineRecall(int presetNum, quint64 request, quint64 ownRecall)
{
    if (!m_presetLibrary->followRecall(presetNum, request))
        return;
    // The engine has recalled it: showing it in the menu recalls nothing.
    m_window->slotFollowPreset(presetNum);
    // Edits made until now were stored into the preset left and reach the
    // engine before this; those made from now on are stored into this one.
    m_services.runOnEngine(
        [recaller = m_presetRecaller, ownRecall] { recaller->slotFollowed(ownRecall); });
}

void EditorApplication::slotSaveAs(QString presetName)
{
    const int count = m_presetLibrary->slotGetNumPresetsInJson();
    if (count == 0) {
        qCWarning(lcApp).noquote()
            << "WARNING: save as refused: the library holds no preset to copy";
        return;
    }
    if (count >= trevasko::kMaxPresets) {
        qCWarning(lcApp).noquote() << "WARNING: save as refused: the library already holds"
                                   << trevasko::kMaxPresets << "presets";
        return;
    }
    bool taken = false;
    for (int n = 0; n < count && !taken; ++n) {
        taken = PresetInterface::presetNameOf(m_presetLibrary->savedLibrary.value(
                    m_presetLibrary->slotGetPresetStringFromInt(n))) == presetName;
    }
    if (presetName.isEmpty() || presetName == trevasko::kEmptySetlistSlot || taken)
        return;
    m_presetLibrary->slotSavePresetAs(presetName);
    m_window->slotCloseSaveAsBox();
}

void EditorApplication::slotDeletePreset()
{
    m_presetLibrary->slotDeletePreset();
    slotPopulatePresetMenu();
}

void EditorApplication::slotUpdatePresets()
{
    // The protocol module's state is shared by one composition at a time.
    if (m_sendingImages) {
        qCWarning(lcApp).noquote() << "WARNING: Send To Trevasko is still sending; click ignored";
        return;
    }
    m_sendingImages = true;
    QList<QVariantMap> presets;
    for (const QString &name : m_setlist->getSetlistMap()) {
        if (name == trevasko::kEmptySetlistSlot)
            continue;
        const int number = int(m_presetLibrary->presetNames().indexOf(name));
        // A setlist kept while its library holds none of its presets names
        // presets that cannot be sent.
        if (number < 0) {
            qCWarning(lcApp).noquote()
                << QStringLiteral("WARNING: setlist preset \"%1\" not found; not sent").arg(name);
            continue;
        }
        presets.append(m_presetLibrary->getPresetMap(number));
    }
    m_composer->slotComposeAttributeListFromSetlist(presets, m_settingsDocument->document());
    m_sendingImages = false;
}

void EditorApplication::slotUpdateFirmware()
{
    m_firmware->slotUpdate();
}

void EditorApplication::slotUpdateFwProgressBar(int bytesLeft)
{
    m_firmware->slotShowProgress(bytesLeft);
}

void EditorApplication::slotUpdatePasteAvailability()
{
    m_window->menus().updatePasteAvailability(!m_clipboard->getPresetClipboard().isEmpty(),
                                              !m_clipboard->getKeyClipboard().isEmpty());
}

void EditorApplication::slotConnected(bool connected)
{
    m_window->slotShowConnected(connected);
    m_firmware->setDeviceConnected(connected);
}

void EditorApplication::slotReceiveVersions(int connected,
                                            QString connectedVersion,
                                            int embedded,
                                            QString embeddedVersion)
{
    m_firmware->setConnectedVersion(connected, connectedVersion);
    slotConnected(true);
    const bool hosted = m_mode == trevasko::kHostedMode;
    m_deviceManager->slotHostedOnOff(hosted);
    // The device answered: it was just plugged in, or came back.
    if (hosted)
        hostedOperationBegins();
    m_firmware->offerUpdate(connected, connectedVersion, embedded, embeddedVersion);
}
