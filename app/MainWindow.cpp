#include "app/MainWindow.h"

#include "app/BoxForms.h"
#include "app/MainWindowForm.h"
#include "core/MenuVocabularies.h"
#include "app/StyleSheets.h"
#include "device/MidiDeviceManager.h"
#include "device/MidiParse.h"
#include "device/SysExComposer.h"
#include "presets/CopyPasteHandler.h"
#include "presets/PresetInterface.h"
#include "core/ResourcePaths.h"
#include "presets/Setlist.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDebug>
#include <QDesktopServices>
#include <QKeySequence>
#include <QMenu>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QUrl>

const char *const MainWindow::kDocumentationFile = "Resources/README.md";

namespace {

constexpr int kFormWidth = 690;
constexpr int kFormHeight = 279;
constexpr int kKeyCount = 10;

} // namespace

MainWindow::MainWindow(MidiServices &midi, const EngineServices &services, QWidget *parent)
    : QMainWindow(parent)
{
    // The composer reads the firmware file as it is made.
    composer = new SysExComposer(this);
    presetLibrary = new PresetInterface(this);
    clipboard = new CopyPasteHandler(presetLibrary, this);
    sensorParser = new MidiParse;

    // The overlays exist before the form; they become children of the
    // central form once it exists, so every box coordinate is a form
    // coordinate.
    dimOverlay = new QWidget(this);
    saveAsBox = new QWidget(this);
    deleteBox = new QWidget(this);
    firmwareOutOfDateBox = new QWidget(this);
    firmwareProgressBox = new QWidget(this);
    firmwareCompleteBox = new QWidget(this);
    firmwareUpdateBox = new QWidget(this);
    aboutBox = new QWidget(this);

    ui = new Ui_MainWindow;
    saveAsForm = new Ui_saveAsDialogForm;
    deleteForm = new Ui_deleteDialogForm;
    firmwareOutOfDateForm = new Ui_FwoodDialog;
    firmwareProgressForm = new Ui_FwProgressForm;
    firmwareCompleteForm = new Ui_FwUpdateCompleteForm;
    firmwareUpdateForm = new Ui_UpdateFirmwareForm;
    aboutForm = new Ui_AboutForm;

    deviceManager = new MidiDeviceManager(midi, services, this);

    QApplication::setApplicationName(QStringLiteral("TrevaskoAdvancedEditor"));
    QApplication::setOrganizationName(QStringLiteral("BrantwickInstruments"));
    // Nothing is stored under the names; the domain only completes them.
    QApplication::setOrganizationDomain(QStringLiteral("brantwick.invalid"));

    ui->setupUi(this);
    for (QWidget *overlay : {dimOverlay, saveAsBox, deleteBox, firmwareOutOfDateBox,
                             firmwareProgressBox, firmwareCompleteBox, firmwareUpdateBox, aboutBox})
        overlay->setParent(ui->centralWidget);
    // Only printable ASCII reaches the device's display.
    ui->displayName->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[\\x20-\\x7E]{0,4}")), ui->displayName));

    setWindowTitle(QStringLiteral("Trevasko Advanced Editor"));
    setFixedSize(kFormWidth, kFormHeight);
    const QScreen *screen = QApplication::primaryScreen();
    const int availableWidth = screen ? screen->availableGeometry().width() : 0;
    setGeometry(availableWidth / 4, 50, kFormWidth, kFormHeight);

    dimOverlay->setObjectName(QStringLiteral("dimOverlay"));
    dimOverlay->hide();
    dimOverlay->setGeometry(0, 0, kFormWidth, kFormHeight);
    dimOverlay->setAttribute(Qt::WA_StyledBackground, true);
    dimOverlay->setStyleSheet(AppStyle::dimOverlay());

    slotPopulateSourceDestLists();

    placeOverlayBoxes();
    aboutForm->expected->setText(
        QStringLiteral("%1 %2").arg(composer->embeddedVersion()).arg(composer->embeddedBuild()));

    setlist = new Setlist(this);
    // A holder of the setlist's tool window, never shown itself.
    setlist->hide();

    slotConnectInterfaces();
    slotInitMenuBar();

    slotSetMode();
    slotSetPresetMenu(0);

    deviceManager->connectSource();
    // Whatever the mode: the device starts streaming for the editor.
    deviceManager->slotHostedOnOff(true);

    takeAwayContextMenusAndFocusRects();
    installScrollFilter();
}

MainWindow::~MainWindow()
{
    // The receive thread calls into the device manager and, through it, the
    // sensor parser: the manager closes its ports before anything it calls
    // goes.
    delete deviceManager;
    deviceManager = nullptr;
    delete ui;
    delete saveAsForm;
    delete deleteForm;
    delete firmwareOutOfDateForm;
    delete firmwareProgressForm;
    delete firmwareCompleteForm;
    delete firmwareUpdateForm;
    delete aboutForm;
    delete sensorParser;
    delete menuBar;
}

void MainWindow::placeOverlayBoxes()
{
    const int W = kFormWidth;
    const int H = kFormHeight;

    // The first three are placed from the size of a fresh widget and then
    // grown by their forms from that corner.
    saveAsBox->hide();
    saveAsBox->setGeometry(W / 2 - saveAsBox->width() / 2, H / 2 - saveAsBox->height(),
                           saveAsBox->width(), saveAsBox->height());
    saveAsForm->setupUi(saveAsBox);
    // Opening the box puts the cursor in the name field.
    saveAsBox->setFocusProxy(saveAsForm->name);

    deleteBox->hide();
    deleteBox->setGeometry(W / 2 - deleteBox->width(), H / 2 - deleteBox->height(),
                           deleteBox->width(), deleteBox->height());
    deleteForm->setupUi(deleteBox);

    firmwareOutOfDateBox->hide();
    firmwareOutOfDateBox->setGeometry(
        W / 2 - firmwareOutOfDateBox->width(), H / 2 - firmwareOutOfDateBox->height(),
        firmwareOutOfDateBox->width(), firmwareOutOfDateBox->height());
    firmwareOutOfDateForm->setupUi(firmwareOutOfDateBox);

    const auto centre = [W, H](QWidget *box) {
        box->move(W / 2 - box->width() / 2, H / 2 - box->height() / 2);
    };
    firmwareProgressBox->hide();
    firmwareProgressForm->setupUi(firmwareProgressBox);
    centre(firmwareProgressBox);
    firmwareCompleteBox->hide();
    firmwareCompleteForm->setupUi(firmwareCompleteBox);
    centre(firmwareCompleteBox);
    firmwareUpdateBox->hide();
    firmwareUpdateForm->setupUi(firmwareUpdateBox);
    centre(firmwareUpdateBox);
    aboutBox->hide();
    aboutForm->setupUi(aboutBox);
    centre(aboutBox);

    // Without a usable firmware file there is nothing to update from.
    firmwareOutOfDateForm->update->setEnabled(firmwareAvailable());

    for (QWidget *box : {saveAsBox, deleteBox, firmwareOutOfDateBox, firmwareProgressBox,
                         firmwareCompleteBox, firmwareUpdateBox, aboutBox}) {
        box->installEventFilter(&overlayFocusTrap);
        for (QWidget *widget : box->findChildren<QWidget *>())
            widget->installEventFilter(&overlayFocusTrap);
    }
}

void MainWindow::openOverlay(QWidget *box)
{
    // Raised as well as shown: the key boxes and the nav box are created
    // after the overlays and would otherwise cover them.
    dimOverlay->show();
    dimOverlay->raise();
    box->show();
    box->raise();
    // The keyboard follows: typing must not reach the form under the dimmer.
    box->setFocus(Qt::OtherFocusReason);
}

void MainWindow::closeOverlay(QWidget *box)
{
    box->close();
    dimOverlay->hide();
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

void MainWindow::slotConnectInterfaces()
{
    // Mode switch and raw MIDI input. The packet lives only as long as the
    // receive thread's callback: the parser runs right there.
    connect(ui->mode, &QCheckBox::clicked, this, &MainWindow::slotSetMode);
    connect(deviceManager, &MidiDeviceManager::hosted_signalParsePacket, sensorParser,
            &MidiParse::slotParsePacket, Qt::DirectConnection);
    connect(deviceManager, &MidiDeviceManager::hosted_signalPopulateDeviceMenus, this,
            &MainWindow::slotPopulateDeviceMenus);

    // Status, preset selection and recall.
    connect(deviceManager, &MidiDeviceManager::signalConnected, this, &MainWindow::slotConnected);
    connect(presetLibrary, &PresetInterface::signalPresetMenu, this,
            &MainWindow::slotSetPresetMenu);
    connect(clipboard, &CopyPasteHandler::signalPresetMenu, this, &MainWindow::slotSetPresetMenu);
    connect(presetLibrary, &PresetInterface::signalRecallPreset, this,
            &MainWindow::slotRecallPreset);
    connect(setlist, &Setlist::signalRecallPresetFromSetlist, this,
            &MainWindow::slotRecallPresetFromSetlist);

    // Storing edits, saving and the clipboard. Store before check, so the
    // dirty check sees the new value.
    connect(this, &MainWindow::signalStoreValue, presetLibrary, &PresetInterface::slotStoreValue);
    connect(this, &MainWindow::signalCheckSavedState, presetLibrary,
            &PresetInterface::slotCheckSaveState);
    connect(ui->save, &QToolButton::clicked, presetLibrary, &PresetInterface::slotSavePreset);
    connect(ui->revert, &QToolButton::clicked, presetLibrary, &PresetInterface::slotRevertPreset);
    connect(presetLibrary, &PresetInterface::signalPresetDirty, this,
            &MainWindow::slotDisplaySaveState);
    connect(clipboard, &CopyPasteHandler::signalUpdatePasteAvailability, this,
            &MainWindow::slotUpdatePasteAvailability);

    // Overlay boxes and the main form's buttons.
    connect(ui->saveas, &QToolButton::clicked, this, [this] { openOverlay(saveAsBox); });
    connect(saveAsForm->cancel, &QToolButton::clicked, this, [this] {
        saveAsBox->close();
        dimOverlay->close();
    });
    connect(saveAsForm->save, &QToolButton::clicked, this, &MainWindow::slotSaveAs);
    connect(this, &MainWindow::signalSaveAs, presetLibrary, &PresetInterface::slotSavePresetAs);
    connect(presetLibrary, &PresetInterface::signalAddRemovePreset, this,
            &MainWindow::slotPopulatePresetMenu);
    connect(clipboard, &CopyPasteHandler::signalAddRemovePreset, this,
            &MainWindow::slotPopulatePresetMenu);
    connect(ui->deletepreset, &QToolButton::clicked, this, [this] { openOverlay(deleteBox); });
    connect(deleteForm->cancel, &QToolButton::clicked, this, [this] {
        dimOverlay->close();
        deleteBox->close();
    });
    connect(deleteForm->delete_2, &QToolButton::clicked, presetLibrary,
            &PresetInterface::slotDeletePreset);
    connect(deleteForm->delete_2, &QToolButton::clicked, this, [this] {
        dimOverlay->close();
        deleteBox->close();
        slotPopulatePresetMenu();
    });
    connect(ui->opensetlist, &QPushButton::clicked, setlist, &Setlist::slotShowSetlist);
    connect(presetLibrary, &PresetInterface::signalPopulateSetlistMenus, setlist,
            &Setlist::slotPopulateSetlistMenus);
    connect(deviceManager, &MidiDeviceManager::signalProcessFwQueryReply, composer,
            &SysExComposer::slotGetConnectedVersion);
    connect(composer, &SysExComposer::signalSendBuildNums, this, &MainWindow::slotReceiveVersions);

    // Firmware boxes and the standalone send.
    connect(firmwareOutOfDateForm->cancel, &QPushButton::clicked, this,
            [this] { closeOverlay(firmwareOutOfDateBox); });
    connect(firmwareOutOfDateForm->update, &QPushButton::clicked, this,
            &MainWindow::slotUpdateFirmware);
    connect(firmwareUpdateForm->cancel, &QPushButton::clicked, this,
            [this] { closeOverlay(firmwareUpdateBox); });
    connect(firmwareUpdateForm->update, &QPushButton::clicked, this, [this] {
        firmwareUpdateBox->close();
        slotUpdateFirmware();
    });
    connect(deviceManager, &MidiDeviceManager::signalFwBytesLeft, this,
            &MainWindow::slotUpdateFwProgressBar);
    connect(deviceManager, &MidiDeviceManager::signalFwTransferFailed, this,
            &MainWindow::firmwareTransferFailed);
    connect(firmwareCompleteForm->ok, &QPushButton::clicked, this,
            [this] { closeOverlay(firmwareCompleteBox); });
    connect(aboutForm->ok, &QPushButton::clicked, this, [this] { closeOverlay(aboutBox); });
    connect(ui->update, &QToolButton::clicked, this, &MainWindow::slotUpdatePresets);
    // Same thread, so each emission returns once the message has been sent.
    connect(composer, &SysExComposer::signalSendSysEx, deviceManager,
            &MidiDeviceManager::slotSendSysEx);
}

void MainWindow::slotConnectElements()
{
    connect(ui->displayName, &QLineEdit::textEdited, this, &MainWindow::slotValueChanged);
}

void MainWindow::slotDisconnectElements()
{
    disconnect(ui->displayName, &QLineEdit::textEdited, this, &MainWindow::slotValueChanged);
}

void MainWindow::slotSetMode()
{
    mode = ui->mode->isChecked() ? QStringLiteral("hosted") : QStringLiteral("standalone");

    deviceManager->slotSetMode(mode);
    presetLibrary->slotSetMode(mode);
    setlist->slotSetMode(mode);
    clipboard->slotSetMode(mode);

    pasteKeyAction->setEnabled(false);

    presetLibrary->slotUpdateJSONPath();
    setlist->slotUpdateJSONPath();
    presetLibrary->slotReadJSON();
    setlist->slotReadSetlist();

    presetLibrary->slotPopulatePresetMenu(ui->presetmenu);
    setlist->slotRefreshSetlistMenus(ui->presetmenu);

    ui->update->setEnabled(mode != QLatin1String("hosted"));
}

void MainWindow::slotPopulateDeviceMenus(QMap<QString, MIDIEndpointRef> externalDevices)
{
    Q_UNUSED(externalDevices);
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
        qDebug().noquote()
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
    for (int key = 0; key < kKeyCount; ++key) {
        if (key != selectedKey)
            emit signalSelectedKeyOutline(selectedKey, false);
    }
    emit signalSelectedKeyOutline(selectedKey, true);
    copyKeyAction->setEnabled(true);
}

void MainWindow::slotInitMenuBar()
{
    // Attached to the window rather than a desktop-wide menu, so the form
    // keeps its pixel size just below it on every desktop.
    menuBar = new QMenuBar;
    menuBar->setNativeMenuBar(false);
    menuBar->setStyleSheet(AppStyle::menuBar());

    const auto addAction = [](QMenu *menu, const QString &text) {
        auto *action = new QAction(text, menu);
        menu->addAction(action);
        return action;
    };
    const auto setShortcut = [](QAction *action, const QKeySequence &keys) {
        action->setShortcut(keys);
        // The shortcuts work from the tool windows too.
        action->setShortcutContext(Qt::ApplicationShortcut);
    };

    auto *fileMenu = new QMenu(QStringLiteral("File"));
    fileMenu->setObjectName(QStringLiteral("FileMenu"));
    QAction *exportPreset = addAction(fileMenu, QStringLiteral("Export Preset"));
    exportPreset->setObjectName(QStringLiteral("exportPreset"));
    connect(exportPreset, &QAction::triggered, presetLibrary, &PresetInterface::slotExportPreset);
    QAction *importPreset = addAction(fileMenu, QStringLiteral("Import Preset"));
    importPreset->setObjectName(QStringLiteral("importPreset"));
    connect(importPreset, &QAction::triggered, presetLibrary, &PresetInterface::slotImportPreset);
    menuBar->addMenu(fileMenu);

    auto *editMenu = new QMenu(QStringLiteral("Edit "));
    editMenu->setObjectName(QStringLiteral("EditMenu"));
    menuBar->addMenu(editMenu);
    copyPresetAction = addAction(editMenu, QStringLiteral("Copy Preset"));
    setShortcut(copyPresetAction, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    connect(copyPresetAction, &QAction::triggered, clipboard, &CopyPasteHandler::slotCopyPreset);
    pastePresetAction = addAction(editMenu, QStringLiteral("Paste Preset"));
    setShortcut(pastePresetAction, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V));
    connect(pastePresetAction, &QAction::triggered, clipboard, &CopyPasteHandler::slotPastePreset);
    pastePresetAction->setEnabled(false);
    pasteNewPresetAction = addAction(editMenu, QStringLiteral("Paste Preset to New"));
    connect(pasteNewPresetAction, &QAction::triggered, clipboard,
            &CopyPasteHandler::slotPasteNewPreset);
    pasteNewPresetAction->setEnabled(false);
    copyKeyAction = addAction(editMenu, QStringLiteral("Copy Key #"));
    setShortcut(copyKeyAction, QKeySequence(Qt::CTRL | Qt::Key_C));
    connect(copyKeyAction, &QAction::triggered, clipboard, &CopyPasteHandler::slotCopyKey);
    copyKeyAction->setEnabled(false);
    pasteKeyAction = addAction(editMenu, QStringLiteral("Paste Key #"));
    setShortcut(pasteKeyAction, QKeySequence(Qt::CTRL | Qt::Key_V));
    connect(pasteKeyAction, &QAction::triggered, clipboard, &CopyPasteHandler::slotPasteKey);
    pasteKeyAction->setEnabled(false);

    auto *hardwareMenu = new QMenu(QStringLiteral("Hardware"));
    hardwareMenu->setObjectName(QStringLiteral("HardwareMenu"));
    firmwareAction = addAction(hardwareMenu, QStringLiteral("Update/Reload Firmware..."));
    connect(firmwareAction, &QAction::triggered, this, [this] { openOverlay(firmwareUpdateBox); });
    firmwareAction->setEnabled(firmwareAvailable());
    menuBar->addMenu(hardwareMenu);

    auto *helpMenu = new QMenu(QStringLiteral("Help"));
    helpMenu->setObjectName(QStringLiteral("HelpMenu"));
    QAction *about = addAction(helpMenu, QStringLiteral("About Trevasko Advanced Editor"));
    connect(about, &QAction::triggered, this, [this] { openOverlay(aboutBox); });
    QAction *documentation = addAction(helpMenu, QStringLiteral("Documentation..."));
    connect(documentation, &QAction::triggered, this, &MainWindow::slotOpenDoc);
    menuBar->addMenu(helpMenu);

    // Made without a parent widget; the menu bar takes them along.
    for (QMenu *menu : {fileMenu, editMenu, hardwareMenu, helpMenu})
        menu->setParent(menuBar, menu->windowFlags());

    setMenuBar(menuBar);
    setFixedSize(kFormWidth, kFormHeight + menuBar->sizeHint().height());
}

void MainWindow::slotUpdatePasteAvailability()
{
    if (!clipboard->getPresetClipboard().isEmpty()) {
        pastePresetAction->setEnabled(true);
        pasteNewPresetAction->setEnabled(true);
    }
    if (!clipboard->getKeyClipboard().isEmpty())
        pasteKeyAction->setEnabled(true);
}

void MainWindow::slotOpenDoc()
{
    QDesktopServices::openUrl(
        QUrl::fromLocalFile(ResourcePaths::contentsDir() + QLatin1String(kDocumentationFile)));
}

void MainWindow::slotConnected(bool connected)
{
    deviceConnected = connected;
    QLabel *label = ui->connectedLabel;
    if (connected) {
        label->setText(QStringLiteral("TREVASKO CONNECTED"));
        label->setFixedSize(138, 22);
        label->setToolTip(QStringLiteral("\\(^-^)/"));
        label->move(553, 81);
        aboutForm->found->setText(
            QStringLiteral("%1 %2").arg(connectedVersionText).arg(connectedBuild));
    } else {
        label->setText(QStringLiteral("TREVASKO NOT CONNECTED"));
        label->setFixedSize(162, 22);
        label->setToolTip(QStringLiteral("[ o_0 ]"));
        label->move(529, 81);
        aboutForm->found->setText(QStringLiteral("Not Connected"));
    }
    label->setStyleSheet(AppStyle::connectionStatus(connected));
    firmwareAction->setEnabled(connected && firmwareAvailable());
}

void MainWindow::slotReceiveVersions(int connected,
                                     QString connectedVersion,
                                     int embedded,
                                     QString embeddedVersion)
{
    connectedVersionText = connectedVersion;
    connectedBuild = connected;
    aboutForm->found->setText(
        QStringLiteral("%1 %2").arg(connectedVersionText).arg(connectedBuild));
    slotConnected(true);
    deviceManager->slotHostedOnOff(mode == QLatin1String("hosted"));
    if (connected == embedded)
        return;
    firmwareOutOfDateForm->expected->setText(
        QStringLiteral("%1 %2").arg(embeddedVersion).arg(embedded));
    firmwareOutOfDateForm->found->setText(
        QStringLiteral("%1 %2").arg(connectedVersion).arg(connected));
    openOverlay(firmwareOutOfDateBox);
}

bool MainWindow::firmwareAvailable() const
{
    return composer->hasFirmware();
}

int MainWindow::firmwareLength() const
{
    return composer->firmwareLength();
}

void MainWindow::slotUpdateFirmware()
{
    if (firmwareUpdating)
        return;
    if (!firmwareAvailable()) {
        qDebug().noquote() << "WARNING: no firmware file to update from";
        releaseDimmerAfterRefusedUpdate();
        return;
    }
    if (!deviceConnected) {
        qDebug().noquote() << "WARNING: firmware update refused: no Trevasko connected";
        releaseDimmerAfterRefusedUpdate();
        return;
    }
    firmwareUpdating = true;
    // Nothing else may reach the device while its firmware is replaced.
    menuBar->setEnabled(false);

    firmwareOutOfDateBox->hide();
    QApplication::processEvents();
    openOverlay(firmwareProgressBox);
    QApplication::processEvents();
    QProgressBar *bar = firmwareProgressForm->progressBar;
    bar->setMinimum(0);
    QApplication::processEvents();
    bar->setMaximum(firmwareLength());
    bar->setValue(0);
    QApplication::processEvents();

    composer->slotUpdateFirmware();

    // A transfer that ended without the completion box leaves no progress
    // box behind.
    if (firmwareProgressBox->isVisible()) {
        firmwareProgressBox->close();
        if (!firmwareCompleteBox->isVisible())
            dimOverlay->hide();
    }
    menuBar->setEnabled(true);
    firmwareUpdating = false;
}

void MainWindow::releaseDimmerAfterRefusedUpdate()
{
    // The update box has closed itself before asking; the out-of-date box
    // stays open for its CANCEL. Without a box the dimmer would cover the
    // form for good.
    if (!firmwareOutOfDateBox->isVisible())
        dimOverlay->hide();
}

void MainWindow::slotUpdateFwProgressBar(int bytesLeft)
{
    QProgressBar *bar = firmwareProgressForm->progressBar;
    if (bytesLeft != 0) {
        bar->setValue(firmwareLength() - bytesLeft);
        return;
    }
    bar->setValue(firmwareLength());
    firmwareProgressBox->close();
    openOverlay(firmwareCompleteBox);
    qDebug().noquote() << "fw update complete;";
}

void MainWindow::firmwareTransferFailed()
{
    qDebug().noquote() << "WARNING: firmware update failed: the Trevasko did not take the whole "
                          "file";
    firmwareProgressBox->close();
    dimOverlay->hide();
}

void MainWindow::slotSaveAs()
{
    const QString text = saveAsForm->name->text();
    const int count = presetLibrary->slotGetNumPresetsInJson();
    if (count == 0) {
        qDebug().noquote() << "WARNING: save as refused: the library holds no preset to copy";
        return;
    }
    if (count >= PresetInterface::maxPresets) {
        qDebug().noquote() << "WARNING: save as refused: the library already holds"
                           << PresetInterface::maxPresets << "presets";
        return;
    }
    bool taken = false;
    for (int n = 0; n < count && !taken; ++n) {
        const QVariantMap saved =
            presetLibrary->savedLibrary.value(presetLibrary->slotGetPresetStringFromInt(n)).toMap();
        taken = saved.value(QStringLiteral("preset_name")).toString() == text;
    }
    if (text.isEmpty() || text == QLatin1String("[EMPTY]") || taken)
        return;
    emit signalSaveAs(text);
    saveAsBox->close();
    dimOverlay->close();
}

void MainWindow::slotUpdatePresets()
{
    // The protocol module's state is shared by one composition at a time.
    if (sendingImages) {
        qDebug().noquote() << "WARNING: Send To Trevasko is still sending; click ignored";
        return;
    }
    sendingImages = true;
    QList<QVariantMap> presets;
    for (const QString &name : setlist->getSetlistMap()) {
        if (name == QLatin1String("[EMPTY]"))
            continue;
        const int number =
            ui->presetmenu->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
        presets.append(presetLibrary->getPresetMap(number));
    }
    // The settings image is built from the settings document; until the
    // settings object is part of the window its defaults stand.
    composer->slotComposeAttributeListFromSetlist(presets, QVariantMap());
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
