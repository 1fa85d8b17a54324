#include "app/MainWindow.h"

#include "app/BoxForms.h"
#include "app/MainWindowForm.h"
#include "app/MenuVocabularies.h"
#include "app/StyleSheets.h"
#include "presets/ResourcePaths.h"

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

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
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

    QApplication::setApplicationName(QStringLiteral("TrevaskoAdvancedEditor"));
    QApplication::setOrganizationName(QStringLiteral("BrantwickInstruments"));
    QApplication::setOrganizationDomain(QStringLiteral("brantwick.invalid"));

    ui->setupUi(this);
    for (QWidget *overlay : {dimOverlay, saveAsBox, deleteBox, firmwareOutOfDateBox,
                             firmwareProgressBox, firmwareCompleteBox, firmwareUpdateBox,
                             aboutBox})
        overlay->setParent(ui->centralWidget);
    // Only printable ASCII reaches the device's display.
    ui->displayName->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[\\x20-\\x7E]{0,4}")), ui->displayName));

    setWindowTitle(QStringLiteral("Trevasko Advanced Editor"));
    setFixedSize(kFormWidth, kFormHeight);
    const QRect available = QApplication::primaryScreen()
        ? QApplication::primaryScreen()->availableGeometry()
        : QRect();
    setGeometry(available.width() / 4, 50, kFormWidth, kFormHeight);

    dimOverlay->setObjectName(QStringLiteral("dimOverlay"));
    dimOverlay->hide();
    dimOverlay->setGeometry(0, 0, kFormWidth, kFormHeight);
    dimOverlay->setAttribute(Qt::WA_StyledBackground, true);
    dimOverlay->setStyleSheet(AppStyle::dimOverlay());

    slotPopulateSourceDestLists();

    placeOverlayBoxes();
    aboutForm->expected->setText(QStringLiteral("%1 %2").arg(QStringLiteral("Not Found")).arg(-1));

    slotConnectInterfaces();
    slotInitMenuBar();

    takeAwayContextMenusAndFocusRects();
    installScrollFilter();
}

MainWindow::~MainWindow()
{
    delete ui;
    delete saveAsForm;
    delete deleteForm;
    delete firmwareOutOfDateForm;
    delete firmwareProgressForm;
    delete firmwareCompleteForm;
    delete firmwareUpdateForm;
    delete aboutForm;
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

    deleteBox->hide();
    deleteBox->setGeometry(W / 2 - deleteBox->width(), H / 2 - deleteBox->height(),
                           deleteBox->width(), deleteBox->height());
    deleteForm->setupUi(deleteBox);

    firmwareOutOfDateBox->hide();
    firmwareOutOfDateBox->setGeometry(W / 2 - firmwareOutOfDateBox->width(),
                                      H / 2 - firmwareOutOfDateBox->height(),
                                      firmwareOutOfDateBox->width(),
                                      firmwareOutOfDateBox->height());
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
}

void MainWindow::openOverlay(QWidget *box)
{
    // Raised as well as shown: the key boxes and the nav box are created
    // after the overlays and would otherwise cover them.
    dimOverlay->show();
    dimOverlay->raise();
    box->show();
    box->raise();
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
    // Overlay boxes and the main form's buttons.
    connect(ui->saveas, &QToolButton::clicked, this, [this] { openOverlay(saveAsBox); });
    connect(saveAsForm->cancel, &QToolButton::clicked, this, [this] {
        saveAsBox->close();
        dimOverlay->close();
    });
    connect(ui->deletepreset, &QToolButton::clicked, this, [this] { openOverlay(deleteBox); });
    connect(deleteForm->cancel, &QToolButton::clicked, this, [this] {
        dimOverlay->close();
        deleteBox->close();
    });

    // Firmware boxes.
    connect(firmwareOutOfDateForm->cancel, &QPushButton::clicked, this,
            [this] { closeOverlay(firmwareOutOfDateBox); });
    connect(firmwareUpdateForm->cancel, &QPushButton::clicked, this,
            [this] { closeOverlay(firmwareUpdateBox); });
    connect(firmwareCompleteForm->ok, &QPushButton::clicked, this,
            [this] { closeOverlay(firmwareCompleteBox); });
    connect(aboutForm->ok, &QPushButton::clicked, this, [this] { closeOverlay(aboutBox); });
}

void MainWindow::slotConnectElements()
{
    connect(ui->displayName, &QLineEdit::textEdited, this, &MainWindow::slotValueChanged);
}

void MainWindow::slotDisconnectElements()
{
    disconnect(ui->displayName, &QLineEdit::textEdited, this, &MainWindow::slotValueChanged);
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

void MainWindow::slotDisplaySaveState(bool dirty)
{
    ui->save->setStyleSheet(dirty ? AppStyle::saveDirty() : AppStyle::saveClean());
}

void MainWindow::slotSelectedKey(int selectedKey)
{
    for (int key = 0; key < 10; ++key) {
        if (key != selectedKey)
            emit signalSelectedKeyOutline(selectedKey, false);
    }
    emit signalSelectedKeyOutline(selectedKey, true);
    copyKeyAction->setEnabled(true);
}

void MainWindow::slotInitMenuBar()
{
    // Attached to the window rather than the desktop's global menu, so the
    // form keeps its pixel size below it on every desktop.
    menuBar = new QMenuBar;
    menuBar->setNativeMenuBar(false);

    const auto addAction = [](QMenu *menu, const QString &text) {
        auto *action = new QAction(text, menu);
        menu->addAction(action);
        return action;
    };
    const auto setShortcut = [](QAction *action, const QKeySequence &keys) {
        action->setShortcut(keys);
        // Tool windows of the program stay covered by the shortcuts.
        action->setShortcutContext(Qt::ApplicationShortcut);
    };

    auto *fileMenu = new QMenu(QStringLiteral("File"));
    fileMenu->setObjectName(QStringLiteral("FileMenu"));
    QAction *exportPreset = addAction(fileMenu, QStringLiteral("Export Preset"));
    exportPreset->setObjectName(QStringLiteral("exportPreset"));
    QAction *importPreset = addAction(fileMenu, QStringLiteral("Import Preset"));
    importPreset->setObjectName(QStringLiteral("importPreset"));
    menuBar->addMenu(fileMenu);

    auto *editMenu = new QMenu(QStringLiteral("Edit "));
    editMenu->setObjectName(QStringLiteral("EditMenu"));
    menuBar->addMenu(editMenu);
    copyPresetAction = addAction(editMenu, QStringLiteral("Copy Preset"));
    setShortcut(copyPresetAction, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    pastePresetAction = addAction(editMenu, QStringLiteral("Paste Preset"));
    setShortcut(pastePresetAction, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V));
    pastePresetAction->setEnabled(false);
    pasteNewPresetAction = addAction(editMenu, QStringLiteral("Paste Preset to New"));
    pasteNewPresetAction->setEnabled(false);
    copyKeyAction = addAction(editMenu, QStringLiteral("Copy Key #"));
    setShortcut(copyKeyAction, QKeySequence(Qt::CTRL | Qt::Key_C));
    copyKeyAction->setEnabled(false);
    pasteKeyAction = addAction(editMenu, QStringLiteral("Paste Key #"));
    setShortcut(pasteKeyAction, QKeySequence(Qt::CTRL | Qt::Key_V));
    pasteKeyAction->setEnabled(false);

    auto *hardwareMenu = new QMenu(QStringLiteral("Hardware"));
    hardwareMenu->setObjectName(QStringLiteral("HardwareMenu"));
    firmwareAction = addAction(hardwareMenu, QStringLiteral("Update/Reload Firmware..."));
    connect(firmwareAction, &QAction::triggered, this, [this] { openOverlay(firmwareUpdateBox); });
    menuBar->addMenu(hardwareMenu);

    auto *helpMenu = new QMenu(QStringLiteral("Help"));
    helpMenu->setObjectName(QStringLiteral("HelpMenu"));
    QAction *about = addAction(helpMenu, QStringLiteral("About Trevasko Advanced Editor"));
    connect(about, &QAction::triggered, this, [this] { openOverlay(aboutBox); });
    QAction *documentation = addAction(helpMenu, QStringLiteral("Documentation..."));
    connect(documentation, &QAction::triggered, this, &MainWindow::slotOpenDoc);
    menuBar->addMenu(helpMenu);

    // The menus have no parent widget; the menu bar owns them from here on.
    for (QMenu *menu : {fileMenu, editMenu, hardwareMenu, helpMenu})
        menu->setParent(menuBar, menu->windowFlags());

    setMenuBar(menuBar);
    setFixedSize(kFormWidth, kFormHeight + menuBar->sizeHint().height());
}

void MainWindow::slotOpenDoc()
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(ResourcePaths::contentsDir()
                                                  + QLatin1String(kDocumentationFile)));
}

void MainWindow::slotConnected(bool connected)
{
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
    firmwareAction->setEnabled(connected);
}

void MainWindow::slotReceiveVersions(int connected, QString connectedVersion, int embedded,
                                     QString embeddedVersion)
{
    connectedVersionText = connectedVersion;
    connectedBuild = connected;
    aboutForm->found->setText(
        QStringLiteral("%1 %2").arg(connectedVersionText).arg(connectedBuild));
    slotConnected(true);
    if (connected == embedded)
        return;
    firmwareOutOfDateForm->expected->setText(
        QStringLiteral("%1 %2").arg(embeddedVersion).arg(embedded));
    firmwareOutOfDateForm->found->setText(
        QStringLiteral("%1 %2").arg(connectedVersion).arg(connected));
    openOverlay(firmwareOutOfDateBox);
}

int MainWindow::firmwareLength() const
{
    return 0;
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
    firmwareCompleteBox->show();
    firmwareCompleteBox->raise();
    qDebug() << "fw update complete;";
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
