#include "app/MainWindow.h"

#include "app/AppLog.h"
#include "app/AppStyle.h"
#include "app/BoxForms.h"
#include "app/FirmwareFlow.h"
#include "app/MainMenuBar.h"
#include "app/MainWindowForm.h"
#include "app/OverlayBoxes.h"
#include "app/UnsavedWorkQuestion.h"
#include "core/MenuVocabularies.h"
#include "core/ResourcePaths.h"
#include "core/SystemNames.h"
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
#include "settings/Settings.h"
#include "settings/SettingsDocument.h"

#include <QAbstractSpinBox>
#include <QCloseEvent>
#include <QApplication>
#include <QComboBox>
#include <QDebug>
#include <QDesktopServices>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QUrl>

const char *const MainWindow::kDocumentationFile = "Resources/README.md";

MainWindow::MainWindow(MidiServices &midi, const EngineServices &services, QWidget *parent)
    : QMainWindow(parent)
{
    // The composer reads the firmware file as it is made.
    composer = new SysExComposer(this);
    presetLibrary = new PresetInterface(this);
    clipboard = new CopyPasteHandler(presetLibrary, this);
    sensorParser = new MidiParse(this);
    sensorHop = new SensorHop(services, this);
    sensorRouter = new SensorRouter(this);
    displaySink = new DisplaySink(services, this);
    lockoutRelay = new LockoutRelay(this);
    // The ten keys' and the nav pad's engines, which the views below show.
    hostedEngine = new HostedEngine(services, this);
    overlays = new OverlayBoxes(this);
    ui = new Ui_MainWindow;

    deviceManager = new MidiDeviceManager(midi, services, this);

    QApplication::setApplicationName(QStringLiteral("TrevaskoAdvancedEditor"));
    QApplication::setOrganizationName(QStringLiteral("BrantwickInstruments"));
    // Nothing is stored under the names; the domain only completes them.
    QApplication::setOrganizationDomain(QStringLiteral("brantwick.invalid"));

    ui->setupUi(this);
    overlays->placeOn(ui->centralWidget);
    // Only printable ASCII reaches the device's display.
    ui->displayName->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[\\x20-\\x7E]{0,%1}").arg(trevasko::kDisplayChars)),
        ui->displayName));

    setWindowTitle(QStringLiteral("Trevasko Advanced Editor"));
    setFixedSize(Ui_MainWindow::kFormWidth, Ui_MainWindow::kFormHeight);
    const QScreen *screen = QApplication::primaryScreen();
    const int availableWidth = screen ? screen->availableGeometry().width() : 0;
    setGeometry(availableWidth / 4, 50, Ui_MainWindow::kFormWidth, Ui_MainWindow::kFormHeight);

    slotPopulateSourceDestLists();

    // Each key places its box on the form by its index, and the nav pad its
    // own; an overlay box raises itself over them when it opens. A key's
    // cooker knows its key index from the start and reaches the lockout
    // relay the wiring hands it, not the window.
    for (int i = 0; i < trevasko::kKeyCount; ++i)
        keys[i] = new Key(hostedEngine->key(i), services, ui->centralWidget);
    navKey = new NavKey(hostedEngine->nav(), services, ui->centralWidget);

    firmware = new FirmwareFlow(*composer, *overlays, this);

    // Neither reads the file yet; the window's tool window is the settings
    // window, a view of the document.
    settingsDocument = new SettingsDocument(services, this);
    settings = new Settings(*settingsDocument, services, this);
    setlist = new Setlist(this);
    // A holder of the setlist's tool window, never shown itself.
    setlist->hide();

    slotConnectInterfaces();
    for (Key *key : keys)
        key->slotConnectElements();
    // Before any mode is applied: the counter fields connect at the first
    // recall.
    navKey->slotConnectElements();
    slotInitMenuBar();

    settingsDocument->slotReadSettings();
    settings->slotConnectElements();
    settingsDocument->slotRecallSettings();

    slotSetMode();
    slotSetPresetMenu(0);

    deviceManager->connectSource();
    // Whatever the mode: the device starts streaming for the editor.
    deviceManager->slotHostedOnOff(true);
    settings->slotLoadTableOnStartup();

    takeAwayContextMenusAndFocusRects();
    installScrollFilter();
}

MainWindow::~MainWindow()
{
    // A key held as the window closes leaves no note sounding on the
    // synthesizers it played.
    endAllSoundingNotes();
    // The receive thread calls into the device manager and, through it, the
    // sensor parser: the manager closes its ports before anything it calls
    // goes.
    delete deviceManager;
    deviceManager = nullptr;
    // The views go before the engine they show.
    for (Key *&key : keys) {
        delete key;
        key = nullptr;
    }
    delete navKey;
    navKey = nullptr;
    delete ui;
    delete sensorParser;
}

void MainWindow::slotPopulateSourceDestLists()
{
    standaloneDestinations += MenuVocabularies::standaloneDestinations();
    hostedDestinations += MenuVocabularies::hostedDestinations();
    standaloneKeySources += MenuVocabularies::standaloneKeySources();
    standaloneNavSources += MenuVocabularies::standaloneNavSources();
    hostedKeySources += MenuVocabularies::hostedKeySources();
    hostedNavSources += MenuVocabularies::hostedNavSources();
    standaloneTables += MenuVocabularies::standaloneTables();
    hostedKeyTables += MenuVocabularies::hostedKeyTables();
    hostedNavTables += MenuVocabularies::hostedNavTables();
}

void MainWindow::slotSetMode()
{
    currentMode =
        ui->mode->isChecked() ? QString(trevasko::kHostedMode) : QString(trevasko::kStandaloneMode);

    settingsDocument->slotSetMode(currentMode);
    const bool hosted = currentMode == trevasko::kHostedMode;
    for (Key *key : keys) {
        key->slotSetMode(currentMode);
        for (int m = 0; m < Key::kModlines; ++m) {
            Modline *row = key->modline(m);
            row->slotSetMode(currentMode);
            row->refillMenus(hosted ? hostedKeySources : standaloneKeySources,
                             hosted ? hostedDestinations : standaloneDestinations,
                             hosted ? hostedKeyTables : standaloneTables);
        }
    }
    setNavMode();

    deviceManager->slotSetMode(currentMode);
    presetLibrary->slotSetMode(currentMode);
    setlist->slotSetMode(currentMode);
    clipboard->slotSetMode(currentMode);

    mainMenuBar->pasteKey()->setEnabled(false);

    presetLibrary->slotUpdateJSONPath();
    setlist->slotUpdateJSONPath();
    presetLibrary->slotReadJSON();
    setlist->slotReadSetlist();

    slotPopulatePresetMenu();

    ui->update->setEnabled(!hosted);

    // The key stores learn the names once, at the first switch into hosted
    // mode; presets named later start from nothing when first left.
    if (hosted) {
        QList<QString> presetNames;
        for (int i = 0; i < ui->presetmenu->count(); ++i)
            presetNames << ui->presetmenu->itemText(i);
        hostedEngine->initStateStores(presetNames);
    }

    // The device manager has switched the device to hosted operation: what
    // the sink sent before may not show any more.
    if (hosted)
        displaySink->slotForgetLastLists();

    // Last: the engine and the device hear every setting for the new mode.
    settingsDocument->slotEmitAllSettings();
}

void MainWindow::hostedOperationBegins()
{
    // A device that was just plugged in (or came back) shows nothing of
    // what it was sent before: the sink sends the next lists even when they
    // repeat, and the display and the LEDs get what they showed.
    displaySink->slotForgetLastLists();
    hostedEngine->nav().alphaNumManager().slotPresetChangeDisplayPresetName();
    for (int k = 0; k < trevasko::kKeyCount; ++k) {
        LEDManager &leds = hostedEngine->key(k).ledManager();
        if (!leds.lastLedPackets().isEmpty())
            leds.slotStateRecallLedLastPacket(leds.lastLedPackets());
    }
}

void MainWindow::endAllSoundingNotes()
{
    hostedEngine->endSoundingNotes();
}

void MainWindow::hosted_slotDeviceConnected(bool connected)
{
    if (connected || currentMode != trevasko::kHostedMode)
        return;
    // A device that is gone reports no release: every key and nav direction
    // is taken as let go, so the next press after a replug is a press, and
    // every note ends, also those whose rows heard no sensor.
    hostedEngine->releaseAll();
    endAllSoundingNotes();
}

void MainWindow::slotPopulateDeviceMenus(QMap<QString, MIDIEndpointRef> externalDevices)
{
    // Standalone rows offer the device's own ports only, whatever exists.
    const QMap<QString, MIDIEndpointRef> standalonePorts{{QString(trevasko::kDevicePort1Name), 0},
                                                         {QString(trevasko::kExpanderName), 0}};
    const QMap<QString, MIDIEndpointRef> &ports =
        currentMode == trevasko::kHostedMode ? externalDevices : standalonePorts;
    for (Key *key : keys) {
        for (int m = 0; m < Key::kModlines; ++m)
            key->modline(m)->refillPortMenus(ports);
    }
    populateNavDeviceMenus(externalDevices);
    // Every row's device menu shows the current preset's device again.
    presetLibrary->slotRecallPreset(ui->presetmenu->currentIndex());
}

void MainWindow::slotRecallPreset(QVariantMap preset, QVariantMap jsonMasterMapCopy)
{
    Q_UNUSED(jsonMasterMapCopy);
    slotDisconnectElements();
    ui->displayName->setText(preset.value(QStringLiteral("preset_displayname")).toString());
    slotConnectElements();
    emit signalSetPresetNameInKeys(ui->displayName->text());
}

void MainWindow::slotValueChanged()
{
    if (sender() == ui->displayName) {
        const QString text = ui->displayName->text();
        emit signalStoreValue(QStringLiteral("preset_displayname"), text, -1);
        emit signalSetPresetNameInKeys(text);
        if (currentMode == trevasko::kHostedMode)
            hostedEngine->nav().alphaNumManager().slotPresetChangeDisplayPresetName();
    }
    emit signalCheckSavedState();
}

void MainWindow::slotPopulatePresetMenu()
{
    presetLibrary->slotPopulatePresetMenu(ui->presetmenu);
    setlist->slotRefreshSetlistMenus(ui->presetmenu);
}

void MainWindow::slotSetPresetMenu(int presetNum)
{
    ui->presetmenu->setCurrentIndex(presetNum);
    presetLibrary->slotRecallPreset(presetNum);
}

void MainWindow::slotRecallPresetFromSetlist(QString presetName)
{
    const int index =
        ui->presetmenu->findText(presetName, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0) {
        qCDebug(lcApp).noquote()
            << QStringLiteral("WARNING: setlist preset \"%1\" not found").arg(presetName);
        return;
    }
    ui->presetmenu->setCurrentIndex(index);
}

void MainWindow::slotDisplaySaveState(bool dirty)
{
    ui->save->setStyleSheet(dirty ? AppStyle::saveDirty() : AppStyle::saveClean());
}

void MainWindow::slotSelectedKey(int selectedKey)
{
    for (int key = 0; key < trevasko::kKeyCount; ++key) {
        if (key != selectedKey)
            emit signalSelectedKeyOutline(selectedKey, false);
    }
    emit signalSelectedKeyOutline(selectedKey, true);
    mainMenuBar->copyKey()->setEnabled(true);
}

void MainWindow::slotInitMenuBar()
{
    mainMenuBar = new MainMenuBar;
    mainMenuBar->updateFirmware()->setEnabled(firmware->firmwareAvailable());
    connectMenuBar();
    connect(mainMenuBar->quit(), &QAction::triggered, this, &QWidget::close);
    setMenuBar(mainMenuBar);
    setFixedSize(Ui_MainWindow::kFormWidth,
                 Ui_MainWindow::kFormHeight + mainMenuBar->sizeHint().height());
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (presetLibrary->hasUnsavedPresets()) {
        switch (UnsavedWorkQuestion::ask(this)) {
        case UnsavedWorkQuestion::Answer::Save:
            // Edits that could not be written keep the window open.
            if (presetLibrary->saveUnsavedPresets())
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
    mainMenuBar->updatePasteAvailability(!clipboard->getPresetClipboard().isEmpty(),
                                         !clipboard->getKeyClipboard().isEmpty());
}

void MainWindow::slotOpenDoc()
{
    QDesktopServices::openUrl(
        QUrl::fromLocalFile(ResourcePaths::contentsDir() + QLatin1String(kDocumentationFile)));
}

void MainWindow::slotConnected(bool connected)
{
    QLabel *label = ui->connectedLabel;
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
    firmware->setDeviceConnected(connected);
}

void MainWindow::slotReceiveVersions(int connected,
                                     QString connectedVersion,
                                     int embedded,
                                     QString embeddedVersion)
{
    firmware->setConnectedVersion(connected, connectedVersion);
    slotConnected(true);
    const bool hosted = currentMode == trevasko::kHostedMode;
    deviceManager->slotHostedOnOff(hosted);
    // The device answered: it was just plugged in, or came back.
    if (hosted)
        hostedOperationBegins();
    firmware->offerUpdate(connected, connectedVersion, embedded, embeddedVersion);
}

void MainWindow::slotUpdateFirmware()
{
    firmware->slotUpdate();
}

void MainWindow::slotUpdateFwProgressBar(int bytesLeft)
{
    firmware->slotShowProgress(bytesLeft);
}

void MainWindow::slotSaveAs()
{
    const QString text = overlays->saveAsForm().name->text();
    const int count = presetLibrary->slotGetNumPresetsInJson();
    if (count == 0) {
        qCDebug(lcApp).noquote() << "WARNING: save as refused: the library holds no preset to copy";
        return;
    }
    if (count >= PresetInterface::maxPresets) {
        qCDebug(lcApp).noquote() << "WARNING: save as refused: the library already holds"
                                 << PresetInterface::maxPresets << "presets";
        return;
    }
    bool taken = false;
    for (int n = 0; n < count && !taken; ++n) {
        const QVariantMap saved =
            presetLibrary->savedLibrary.value(presetLibrary->slotGetPresetStringFromInt(n)).toMap();
        taken = saved.value(QStringLiteral("preset_name")).toString() == text;
    }
    if (text.isEmpty() || text == trevasko::kEmptySetlistSlot || taken)
        return;
    emit signalSaveAs(text);
    overlays->close(overlays->saveAsBox());
}

void MainWindow::slotUpdatePresets()
{
    // The protocol module's state is shared by one composition at a time.
    if (sendingImages) {
        qCDebug(lcApp).noquote() << "WARNING: Send To Trevasko is still sending; click ignored";
        return;
    }
    sendingImages = true;
    QList<QVariantMap> presets;
    for (const QString &name : setlist->getSetlistMap()) {
        if (name == trevasko::kEmptySetlistSlot)
            continue;
        const int number =
            ui->presetmenu->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
        // A setlist kept while its library holds none of its presets names
        // presets that cannot be sent.
        if (number < 0) {
            qCDebug(lcApp).noquote()
                << QStringLiteral("WARNING: setlist preset \"%1\" not found; not sent").arg(name);
            continue;
        }
        presets.append(presetLibrary->getPresetMap(number));
    }
    composer->slotComposeAttributeListFromSetlist(presets, settingsDocument->document());
    sendingImages = false;
}

void MainWindow::takeAwayContextMenusAndFocusRects()
{
    for (QWidget *widget : findChildren<QWidget *>()) {
        widget->setContextMenuPolicy(Qt::NoContextMenu);
        widget->setAttribute(Qt::WA_MacShowFocusRect, false);
    }
}

void MainWindow::installScrollFilter()
{
    for (QAbstractSpinBox *spinBox : findChildren<QAbstractSpinBox *>())
        spinBox->installEventFilter(&scrollFilter);
    for (QComboBox *comboBox : findChildren<QComboBox *>())
        comboBox->installEventFilter(&scrollFilter);
}
