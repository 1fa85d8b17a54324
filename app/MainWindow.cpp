#include "app/MainWindow.h"

#include "app/AppLog.h"
#include "app/AppStyle.h"
#include "app/BoxForms.h"
#include "app/FirmwareFlow.h"
#include "app/MainMenuBar.h"
#include "app/MainWindowForm.h"
#include "app/OverlayBoxes.h"
#include "app/SaveFailedMessage.h"
#include "app/UnsavedWorkQuestion.h"
#include "core/EngineServices.h"
#include "core/FileWriteQueue.h"
#include "core/MenuVocabularies.h"
#include "core/ResourcePaths.h"
#include "core/UserDataFolder.h"
#include "core/SystemNames.h"
#include "core/TimerService.h"
#include "device/MidiDeviceManager.h"
#include "device/MidiParse.h"
#include "device/SysExComposer.h"
#include "editor/Key.h"
#include "editor/Modline.h"
#include "editor/NavKey.h"
#include "editor/NavModline.h"
#include "hosted/DataCooker.h"
#include "hosted/DisplaySink.h"
#include "hosted/HostedEngine.h"
#include "hosted/KeyEngine.h"
#include "hosted/LEDManager.h"
#include "hosted/LockoutRelay.h"
#include "hosted/NavDataCooker.h"
#include "hosted/NavEngine.h"
#include "hosted/SensorHop.h"
#include "hosted/SensorRouter.h"
#include "presets/CopyPasteHandler.h"
#include "presets/PresetInterface.h"
#include "presets/Setlist.h"
#include "settings/PedalCalibration.h"
#include "settings/Settings.h"
#include "settings/SettingsDocument.h"
#include "settings/SettingsEngine.h"

#include <QAbstractSpinBox>
#include <QCloseEvent>
#include <QApplication>
#include <QComboBox>
#include <QDebug>
#include <QDesktopServices>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QSignalBlocker>
#include <QUrl>

const char *const MainWindow::kDocumentationFile = "Resources/README.md";

MainWindow::MainWindow(MidiServices &midi, const EngineServices &services, QWidget *parent,
                       StartUp startUp)
    : QMainWindow(parent)
{
    // The composer reads the firmware file as it is made.
    m_composer = new SysExComposer(this);
    m_presetLibrary = new PresetInterface(this);
    m_fileWrites = new FileWriteQueue(*services.workers, this);
    m_presetLibrary->setFileWriteQueue(m_fileWrites);
    m_clipboard = new CopyPasteHandler(m_presetLibrary, this);
    // The ten keys' and the nav pad's engines, which the views below show,
    // with their sensor path, lockout relay, display sink and output.
    m_liveEngine = new LiveEngine(midi, services, this);
    m_hostedEngine = &m_liveEngine->engine();
    m_displaySink = &m_liveEngine->displaySink();
    m_lockoutRelay = &m_liveEngine->lockoutRelay();
    m_overlays = new OverlayBoxes(this);
    m_ui = new Ui_MainWindow;

    m_deviceManager = new MidiDeviceManager(midi, services, this);
    m_liveEngine->connectDevice(*m_deviceManager);

    QApplication::setApplicationName(QStringLiteral("TrevaskoAdvancedEditor"));
    QApplication::setOrganizationName(QStringLiteral("BrantwickInstruments"));
    // Nothing is stored under the names; the domain only completes them.
    QApplication::setOrganizationDomain(QStringLiteral("brantwick.invalid"));

    m_ui->setupUi(this);
    // Until a device answers and a preset is recalled, the form says what
    // holds, not what it was designed with.
    showConnectionState(false);
    m_ui->displayName->clear();
    m_disabledFormVeil = new QWidget(m_ui->centralWidget);
    m_disabledFormVeil->setObjectName(QStringLiteral("disabledFormVeil"));
    m_disabledFormVeil->setAttribute(Qt::WA_StyledBackground, true);
    m_disabledFormVeil->setStyleSheet(AppStyle::disabledFormVeil());
    m_disabledFormVeil->setGeometry(0, 0, Ui_MainWindow::kFormWidth, Ui_MainWindow::kFormHeight);
    m_disabledFormVeil->hide();
    m_overlays->placeOn(m_ui->centralWidget);
    // Only printable ASCII reaches the device's display.
    m_ui->displayName->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[\\x20-\\x7E]{0,%1}").arg(trevasko::kDisplayChars)),
        m_ui->displayName));

    setWindowTitle(QStringLiteral("Trevasko Advanced Editor"));
    setFixedSize(Ui_MainWindow::kFormWidth, Ui_MainWindow::kFormHeight);
    const QScreen *screen = QApplication::primaryScreen();
    const int availableWidth = screen ? screen->availableGeometry().width() : 0;
    setGeometry(availableWidth / 4, 50, Ui_MainWindow::kFormWidth, Ui_MainWindow::kFormHeight);

    slotPopulateSourceDestLists();

    // Each key places its box on the form by its index, and the nav pad its
    // own; an overlay box raises itself over them when it opens. Only the
    // boxes are built here: a key's window and the nav pad's are built when
    // first opened, deliberately not at start-up, and show what the engine
    // holds by then. A key's
    // cooker knows its key index from the start and reaches the lockout
    // relay the wiring hands it, not the window.
    for (int i = 0; i < trevasko::kKeyCount; ++i)
        m_keys[i] = new Key(m_hostedEngine->key(i), services, m_ui->centralWidget);
    m_navKey = new NavKey(m_hostedEngine->nav(), services, m_ui->centralWidget);

    m_firmware = new FirmwareFlow(*m_composer, *m_overlays, this);

    // None reads a file yet; the window's tool window is the settings
    // window, a view of the document and the settings engine.
    m_settingsDocument = new SettingsDocument(services, this);
    m_settingsEngine = new SettingsEngine(*m_settingsDocument, services, this);
    m_settings = new Settings(*m_settingsEngine, this);
    // The setlist's window is built when first opened, deliberately not at
    // start-up; until then the setlist's model serves the nav pad, the
    // standalone send and the file.
    m_setlist = new Setlist(this);
    m_setlist->model().setFileWriteQueue(m_fileWrites);
    // A holder of the setlist's tool window, never shown itself.
    m_setlist->hide();

    slotConnectInterfaces();
    for (Key *key : m_keys)
        key->slotConnectElements();
    // Before any mode is applied: the counter fields connect at the first
    // recall.
    m_navKey->slotConnectElements();
    slotInitMenuBar();

    // The user's files are read from the data folder from here on: it is
    // made, swept, and filled from the bundle on the first start.
    UserDataFolder::prepare();
    m_settingsDocument->slotReadSettings();
    m_settings->slotConnectElements();
    m_settingsDocument->slotRecallSettings();

    takeAwayContextMenusAndFocusRects();
    installScrollFilter();

    if (startUp == StartUp::Complete) {
        finishStartUp();
    } else {
        // Nothing may be edited, stored or opened before there is a preset
        // to hold it.
        setFormEnabled(false);
        m_mainMenuBar->slotStartingUp(true);
        m_deviceManager->holdListening();
        m_awaitingFirstPaint = true;
        // A window shown but never painted (started minimised, or on a
        // workspace not in view) goes on all the same: a rig started
        // unattended must play.
        m_startUpWithoutPaint = services.time->createTimer(this);
        m_startUpWithoutPaint->setSingleShot(true);
        connect(m_startUpWithoutPaint, &EngineTimer::timeout, this, &MainWindow::continueStartUp);
    }
}

void MainWindow::finishStartUp()
{
    slotSetMode();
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

    setFormEnabled(true);
    m_mainMenuBar->slotStartingUp(false);
    m_startedUp = true;
    emit signalStartedUp();
}

bool MainWindow::event(QEvent *event)
{
    if (m_awaitingFirstPaint) {
        // Queued, so the painted window reaches the screen first.
        if (event->type() == QEvent::Paint)
            QMetaObject::invokeMethod(this, &MainWindow::continueStartUp, Qt::QueuedConnection);
        else if (event->type() == QEvent::Show)
            m_startUpWithoutPaint->start(kStartUpWithoutPaintMs);
    }
    return QMainWindow::event(event);
}

void MainWindow::continueStartUp()
{
    // A window closed by then is on its way out and reads nothing; one
    // hidden goes on when it is shown again.
    if (!m_awaitingFirstPaint || !isVisible())
        return;
    m_awaitingFirstPaint = false;
    m_startUpWithoutPaint->stop();
    finishStartUp();
}

MainWindow::~MainWindow()
{
    // A write under way is made before the program ends; its outcome goes
    // with the window. The writer's thread is joined before the library and
    // the setlist it was given to go.
    m_presetLibrary->setFileWriteQueue(nullptr);
    m_setlist->model().setFileWriteQueue(nullptr);
    delete m_fileWrites;
    m_fileWrites = nullptr;
    // A key held as the window closes leaves no note sounding and no
    // controller standing where the press moved it.
    m_hostedEngine->letGoAndStopRows();
    // The receive thread calls into the device manager and, through it, the
    // sensor parser: the manager closes its ports before anything it calls
    // goes.
    delete m_deviceManager;
    m_deviceManager = nullptr;
    // The views go before the engine they show.
    for (Key *&key : m_keys) {
        delete key;
        key = nullptr;
    }
    delete m_navKey;
    m_navKey = nullptr;
    delete m_ui;
}

void MainWindow::slotPopulateSourceDestLists()
{
    m_standaloneDestinations += MenuVocabularies::standaloneDestinations();
    m_hostedDestinations += MenuVocabularies::hostedDestinations();
    m_standaloneKeySources += MenuVocabularies::standaloneKeySources();
    m_standaloneNavSources += MenuVocabularies::standaloneNavSources();
    m_hostedKeySources += MenuVocabularies::hostedKeySources();
    m_hostedNavSources += MenuVocabularies::hostedNavSources();
    m_standaloneTables += MenuVocabularies::standaloneTables();
    m_hostedKeyTables += MenuVocabularies::hostedKeyTables();
    m_hostedNavTables += MenuVocabularies::hostedNavTables();
}

void MainWindow::slotSetMode()
{
    m_currentMode =
        m_ui->mode->isChecked() ? QString(trevasko::kHostedMode) : QString(trevasko::kStandaloneMode);

    m_settingsDocument->slotSetMode(m_currentMode);
    const bool hosted = m_currentMode == trevasko::kHostedMode;
    // Keys 0 to 9, then the nav pad, each with its rows' menus; the views
    // show what their engines now hold.
    m_hostedEngine->setMode(
        m_currentMode,
        {hosted ? m_hostedKeySources : m_standaloneKeySources,
         hosted ? m_hostedDestinations : m_standaloneDestinations,
         hosted ? m_hostedKeyTables : m_standaloneTables},
        {hosted ? m_hostedNavSources : m_standaloneNavSources,
         hosted ? m_hostedDestinations : m_standaloneDestinations,
         hosted ? m_hostedNavTables : m_standaloneTables});

    m_deviceManager->slotSetMode(m_currentMode);
    m_presetLibrary->slotSetMode(m_currentMode);
    m_setlist->slotSetMode(m_currentMode);
    m_clipboard->slotSetMode(m_currentMode);

    m_mainMenuBar->pasteKey()->setEnabled(false);

    m_presetLibrary->slotUpdateJSONPath();
    m_setlist->slotUpdateJSONPath();
    m_presetLibrary->slotReadJSON();
    m_setlist->slotReadSetlist();

    slotPopulatePresetMenu();

    m_ui->update->setEnabled(!hosted);

    // The key stores learn their keys' LED lists at the first switch into
    // hosted mode. They are given no preset names: a preset nothing was
    // stored for reads as one just started, which is what naming it would
    // store, and a full library's names in every key's store would cost
    // start-up time and memory for nothing.
    if (hosted)
        m_hostedEngine->initStateStores({});

    // The device manager has switched the device to hosted operation: what
    // the sink sent before may not show any more.
    if (hosted)
        m_displaySink->slotForgetLastLists();

    // Last: the engine and the device hear every setting for the new mode.
    m_settingsDocument->slotEmitAllSettings();
}

void MainWindow::hostedOperationBegins()
{
    // A device that was just plugged in (or came back) shows nothing of
    // what it was sent before: the sink sends the next lists even when they
    // repeat, and the display and the LEDs get what they showed.
    m_displaySink->slotForgetLastLists();
    m_hostedEngine->nav().alphaNumManager().slotPresetChangeDisplayPresetName();
    for (int k = 0; k < trevasko::kKeyCount; ++k) {
        LEDManager &leds = m_hostedEngine->key(k).ledManager();
        if (!leds.lastLedPackets().isEmpty())
            leds.slotStateRecallLedLastPacket(leds.lastLedPackets());
    }
}

void MainWindow::hosted_slotDeviceConnected(bool connected)
{
    if (connected || m_currentMode != trevasko::kHostedMode)
        return;
    // A device that is gone reports no release: every key and nav direction
    // is taken as let go, so the next press after a replug is a press, and
    // every note ends, also those whose rows heard no sensor.
    m_hostedEngine->letGoAndStopRows();
}

void MainWindow::slotPopulateDeviceMenus(QMap<QString, MIDIEndpointRef> externalDevices)
{
    // Before the library is read there is no mode and no preset to show
    // again: the menus are filled once there are.
    if (m_awaitingFirstPaint) {
        m_portChangeHeldBack = true;
        return;
    }
    // Standalone rows offer the device's own ports only, whatever exists;
    // nav rows spell port 1 as they store it. Every list in name order, as
    // the map holds its names.
    if (m_currentMode == trevasko::kHostedMode) {
        m_hostedEngine->setRowPorts(externalDevices.keys(), externalDevices.keys());
    } else {
        m_hostedEngine->setRowPorts(
            {QString(trevasko::kDevicePort1Name), QString(trevasko::kExpanderName)},
            {QString(trevasko::kNavDevicePort1Name), QString(trevasko::kExpanderName)});
    }
    // Every row's device menu shows the current preset's device again.
    m_presetLibrary->slotRecallPreset(m_ui->presetmenu->currentIndex());
}

void MainWindow::slotRecallPreset(QVariantMap preset, QVariantMap jsonMasterMapCopy)
{
    Q_UNUSED(jsonMasterMapCopy);
    slotDisconnectElements();
    m_ui->displayName->setText(preset.value(QStringLiteral("preset_displayname")).toString());
    slotConnectElements();
    emit signalSetPresetNameInKeys(m_ui->displayName->text());
}

void MainWindow::slotValueChanged()
{
    if (sender() == m_ui->displayName) {
        const QString text = m_ui->displayName->text();
        emit signalStoreValue(QStringLiteral("preset_displayname"), text, -1);
        emit signalSetPresetNameInKeys(text);
        if (m_currentMode == trevasko::kHostedMode)
            m_hostedEngine->nav().alphaNumManager().slotPresetChangeDisplayPresetName();
    }
    emit signalCheckSavedState();
}

void MainWindow::slotPopulatePresetMenu()
{
    // The library hands its names to the menu and the setlist's model; the
    // model then chooses its slots again by name among the same names.
    m_presetLibrary->slotPopulatePresetMenu();
    m_setlist->model().slotRefreshSetlistMenus(m_presetLibrary->presetNames());
}

void MainWindow::slotShowPresetNames(QStringList presetNames)
{
    // Refilling changes the menu's index; none of those changes is a recall.
    const QSignalBlocker blocker(m_ui->presetmenu);
    m_ui->presetmenu->clear();
    m_ui->presetmenu->addItems(presetNames);
}

void MainWindow::slotSetPresetMenu(int presetNum)
{
    m_ui->presetmenu->setCurrentIndex(presetNum);
    m_presetLibrary->slotRecallPreset(presetNum);
}

void MainWindow::slotRecallPresetFromSetlist(QString presetName)
{
    // The menu lists the library's names: the first that matches exactly.
    const int index = int(m_presetLibrary->presetNames().indexOf(presetName));
    if (index < 0) {
        qCWarning(lcApp).noquote()
            << QStringLiteral("WARNING: setlist preset \"%1\" not found").arg(presetName);
        return;
    }
    m_ui->presetmenu->setCurrentIndex(index);
}

void MainWindow::slotDisplaySaveState(bool dirty)
{
    m_saveDirty = dirty;
    showSaveState();
}

void MainWindow::slotDisplayWriting(bool writing)
{
    m_writing = writing;
    showSaveState();
}

void MainWindow::showSaveState()
{
    // Every stored edit reports the state; restyling the button costs a sheet
    // parse and a polish, so only a change of state sets the sheet.
    const QString sheet = m_writing ? AppStyle::saveUnderWay(m_saveDirty)
                          : m_saveDirty ? AppStyle::saveDirty()
                                        : AppStyle::saveClean();
    if (m_ui->save->styleSheet() != sheet)
        m_ui->save->setStyleSheet(sheet);
}

void MainWindow::slotSelectedKey(int selectedKey)
{
    for (int key = 0; key < trevasko::kKeyCount; ++key) {
        if (key != selectedKey)
            emit signalSelectedKeyOutline(selectedKey, false);
    }
    emit signalSelectedKeyOutline(selectedKey, true);
    m_mainMenuBar->copyKey()->setEnabled(true);
}

void MainWindow::slotInitMenuBar()
{
    m_mainMenuBar = new MainMenuBar;
    m_mainMenuBar->updateFirmware()->setEnabled(m_firmware->firmwareAvailable());
    connectMenuBar();
    connect(m_mainMenuBar->quit(), &QAction::triggered, this, &QWidget::close);
    setMenuBar(m_mainMenuBar);
    setFixedSize(Ui_MainWindow::kFormWidth,
                 Ui_MainWindow::kFormHeight + m_mainMenuBar->sizeHint().height());
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // A write under way is waited for, and its outcome told, first: a save
    // that failed leaves its preset unsaved, which the question then asks
    // about.
    m_fileWrites->finish();
    if (m_presetLibrary->hasUnsavedPresets()) {
        switch (UnsavedWorkQuestion::ask(this)) {
        case UnsavedWorkQuestion::Answer::Save:
            // Edits that could not be written keep the window open.
            if (m_presetLibrary->saveUnsavedPresets())
                break;
            event->ignore();
            return;
        case UnsavedWorkQuestion::Answer::Discard:
            break;
        case UnsavedWorkQuestion::Answer::Cancel:
            event->ignore();
            return;
        }
    }
    QMainWindow::closeEvent(event);
}

void MainWindow::slotUpdatePasteAvailability()
{
    m_mainMenuBar->updatePasteAvailability(!m_clipboard->getPresetClipboard().isEmpty(),
                                         !m_clipboard->getKeyClipboard().isEmpty());
}

void MainWindow::slotOpenDoc()
{
    QDesktopServices::openUrl(
        QUrl::fromLocalFile(ResourcePaths::contentsDir() + QLatin1String(kDocumentationFile)));
}

void MainWindow::setFormEnabled(bool enabled)
{
    m_ui->centralWidget->setEnabled(enabled);
    m_disabledFormVeil->setVisible(!enabled);
    // Over the key and nav boxes, which are made after it.
    if (!enabled)
        m_disabledFormVeil->raise();
}

void MainWindow::slotConnected(bool connected)
{
    showConnectionState(connected);
    m_firmware->setDeviceConnected(connected);
}

void MainWindow::showConnectionState(bool connected)
{
    QLabel *label = m_ui->connectedLabel;
    if (connected) {
        label->setText(QStringLiteral("TREVASKO CONNECTED"));
        label->setFixedSize(138, 22);
        label->setToolTip(QStringLiteral("\\(^-^)/"));
        label->move(553, 81);
    } else {
        label->setText(QStringLiteral("TREVASKO NOT CONNECTED"));
        label->setFixedSize(162, 22);
        label->setToolTip(QStringLiteral("[ o_0 ]"));
        label->move(529, 81);
    }
    label->setStyleSheet(AppStyle::connectionStatus(connected));
}

void MainWindow::slotReceiveVersions(int connected,
                                     QString connectedVersion,
                                     int embedded,
                                     QString embeddedVersion)
{
    m_firmware->setConnectedVersion(connected, connectedVersion);
    slotConnected(true);
    const bool hosted = m_currentMode == trevasko::kHostedMode;
    m_deviceManager->slotHostedOnOff(hosted);
    // The device answered: it was just plugged in, or came back.
    if (hosted)
        hostedOperationBegins();
    m_firmware->offerUpdate(connected, connectedVersion, embedded, embeddedVersion);
}

void MainWindow::slotUpdateFirmware()
{
    m_firmware->slotUpdate();
}

void MainWindow::slotUpdateFwProgressBar(int bytesLeft)
{
    m_firmware->slotShowProgress(bytesLeft);
}

void MainWindow::slotSaveAs()
{
    const QString text = m_overlays->saveAsForm().name->text();
    const int count = m_presetLibrary->slotGetNumPresetsInJson();
    if (count == 0) {
        qCWarning(lcApp).noquote() << "WARNING: save as refused: the library holds no preset to copy";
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
                    m_presetLibrary->slotGetPresetStringFromInt(n))) == text;
    }
    if (text.isEmpty() || text == trevasko::kEmptySetlistSlot || taken)
        return;
    emit signalSaveAs(text);
    m_overlays->close(m_overlays->saveAsBox());
}

void MainWindow::slotUpdatePresets()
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

void MainWindow::slotShowWriteFailure(QString path, QString reason)
{
    SaveFailedMessage::show(this, path, reason);
}

void MainWindow::slotShowDeleteFailure(QString name, QString path, QString reason)
{
    SaveFailedMessage::showNotDeleted(this, name, path, reason);
}

void MainWindow::takeAwayContextMenusAndFocusRects(QWidget *root)
{
    // A tool window built later is a child of this window at start-up's
    // pass, so it is treated itself too.
    QList<QWidget *> widgets = (root ? root : this)->findChildren<QWidget *>();
    if (root)
        widgets.prepend(root);
    for (QWidget *widget : std::as_const(widgets)) {
        widget->setContextMenuPolicy(Qt::NoContextMenu);
        widget->setAttribute(Qt::WA_MacShowFocusRect, false);
    }
}

void MainWindow::treatBuiltWidgets(QWidget *root)
{
    takeAwayContextMenusAndFocusRects(root);
    installScrollFilter(root);
}

void MainWindow::installScrollFilter(QWidget *root)
{
    if (!root)
        root = this;
    for (QAbstractSpinBox *spinBox : root->findChildren<QAbstractSpinBox *>())
        spinBox->installEventFilter(&m_scrollFilter);
    for (QComboBox *comboBox : root->findChildren<QComboBox *>())
        comboBox->installEventFilter(&m_scrollFilter);
}
