#include "app/MainWindow.h"

#include "app/AppStyle.h"
#include "app/BoxForms.h"
#include "app/MainMenuBar.h"
#include "app/MainWindowForm.h"
#include "app/OverlayBoxes.h"
#include "app/SaveFailedMessage.h"
#include "app/UnsavedWorkQuestion.h"
#include "core/FileWriteQueue.h"
#include "core/ResourcePaths.h"
#include "core/SystemNames.h"
#include "core/TimerService.h"
#include "presets/PresetInterface.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QSignalBlocker>
#include <QUrl>

const char *const MainWindow::kDocumentationFile = "Resources/README.md";

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    m_overlays = new OverlayBoxes(this);
    m_ui = new Ui_MainWindow;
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

    connectForm();
    initMenuBar();
}

MainWindow::~MainWindow()
{
    delete m_ui;
}

QWidget *MainWindow::form() const
{
    return m_ui->centralWidget;
}

int MainWindow::presetIndex() const
{
    return m_ui->presetmenu->currentIndex();
}

void MainWindow::setUnsavedWork(FileWriteQueue *writes, PresetInterface *library)
{
    m_fileWrites = writes;
    m_presetLibrary = library;
}

void MainWindow::connectForm()
{
    connect(m_ui->mode, &QCheckBox::clicked, this, [this](bool checked) {
        emit signalModeChosen(checked ? QString(trevasko::kHostedMode)
                                      : QString(trevasko::kStandaloneMode));
    });
    // The menu's refills are blocked (slotShowPresetNames): what it reports
    // is a choice.
    connect(m_ui->presetmenu, &QComboBox::currentIndexChanged, this,
            &MainWindow::signalPresetChosen);
    // Typed only: a recall sets the field without an edit.
    connect(m_ui->displayName, &QLineEdit::textEdited, this, &MainWindow::signalDisplayNameEdited);
    connect(m_ui->save, &QToolButton::clicked, this, &MainWindow::signalSave);
    connect(m_ui->revert, &QToolButton::clicked, this, &MainWindow::signalRevert);
    connect(m_ui->update, &QToolButton::clicked, this, &MainWindow::signalSendToDevice);
    connect(m_ui->opensetlist, &QPushButton::clicked, this, &MainWindow::signalOpenSetlist);
    connect(m_ui->opensettings, &QPushButton::clicked, this, &MainWindow::signalOpenSettings);

    // The boxes open and close here; what their buttons ask for goes on.
    Ui_saveAsDialogForm &saveAs = m_overlays->saveAsForm();
    connect(m_ui->saveas, &QToolButton::clicked, this,
            [this] { m_overlays->open(m_overlays->saveAsBox()); });
    connect(saveAs.cancel, &QToolButton::clicked, this,
            [this] { m_overlays->close(m_overlays->saveAsBox()); });
    // The application refuses a name in use and closes the box otherwise.
    connect(saveAs.save, &QToolButton::clicked, this,
            [this] { emit signalSaveAs(m_overlays->saveAsForm().name->text()); });

    Ui_deleteDialogForm &deleteForm = m_overlays->deleteForm();
    connect(m_ui->deletepreset, &QToolButton::clicked, this,
            [this] { m_overlays->open(m_overlays->deleteBox()); });
    connect(deleteForm.cancel, &QToolButton::clicked, this,
            [this] { m_overlays->close(m_overlays->deleteBox()); });
    connect(deleteForm.delete_2, &QToolButton::clicked, this, [this] {
        emit signalDeletePreset();
        m_overlays->close(m_overlays->deleteBox());
    });

    connect(m_overlays->aboutForm().ok, &QPushButton::clicked, this,
            [this] { m_overlays->close(m_overlays->aboutBox()); });
}

void MainWindow::initMenuBar()
{
    m_mainMenuBar = new MainMenuBar;
    connect(m_mainMenuBar->quit(), &QAction::triggered, this, &QWidget::close);
    connect(m_mainMenuBar->updateFirmware(), &QAction::triggered, this,
            [this] { m_overlays->open(m_overlays->firmwareUpdateBox()); });
    connect(m_overlays, &OverlayBoxes::signalAnyOpen, m_mainMenuBar, &MainMenuBar::slotBoxOpen);
    connect(m_mainMenuBar->about(), &QAction::triggered, this,
            [this] { m_overlays->open(m_overlays->aboutBox()); });
    connect(m_mainMenuBar->documentation(), &QAction::triggered, this, &MainWindow::slotOpenDoc);
    setMenuBar(m_mainMenuBar);
    setFixedSize(Ui_MainWindow::kFormWidth,
                 Ui_MainWindow::kFormHeight + m_mainMenuBar->sizeHint().height());
}

void MainWindow::waitForFirstShow(TimerService &time)
{
    m_awaitingFirstPaint = true;
    // A window shown but never painted (started minimised, or on a
    // workspace not in view) goes on all the same: a rig started
    // unattended must play.
    m_startUpWithoutPaint = time.createTimer(this);
    m_startUpWithoutPaint->setSingleShot(true);
    connect(m_startUpWithoutPaint, &EngineTimer::timeout, this, &MainWindow::continueStartUp);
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
    emit signalFirstShown();
}

void MainWindow::setStartingUp(bool starting)
{
    // Disabled, the form lies under a veil that dims it, since its sheets
    // give most of its parts one look whether enabled or not.
    m_ui->centralWidget->setEnabled(!starting);
    m_disabledFormVeil->setVisible(starting);
    // Over the key and nav boxes, which are made after it.
    if (starting)
        m_disabledFormVeil->raise();
    m_mainMenuBar->slotStartingUp(starting);
}

void MainWindow::slotShowPresetNames(QStringList presetNames)
{
    // Refilling changes the menu's index; none of those changes is a choice.
    const QSignalBlocker blocker(m_ui->presetmenu);
    m_ui->presetmenu->clear();
    m_ui->presetmenu->addItems(presetNames);
}

void MainWindow::slotShowPreset(int presetNum)
{
    m_ui->presetmenu->setCurrentIndex(presetNum);
}

void MainWindow::slotFollowPreset(int presetNum)
{
    const QSignalBlocker blocker(m_ui->presetmenu);
    m_ui->presetmenu->setCurrentIndex(presetNum);
}

void MainWindow::slotShowDisplayName(QString text)
{
    m_ui->displayName->setText(text);
}

void MainWindow::slotShowMode(QString mode)
{
    const bool hosted = mode == trevasko::kHostedMode;
    m_ui->mode->setChecked(hosted);
    m_ui->update->setEnabled(!hosted);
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

void MainWindow::slotCloseSaveAsBox()
{
    m_overlays->close(m_overlays->saveAsBox());
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // A write under way is waited for, and its outcome told, first: a save
    // that failed leaves its preset unsaved, which the question then asks
    // about.
    if (m_fileWrites)
        m_fileWrites->finish();
    if (m_presetLibrary && m_presetLibrary->hasUnsavedPresets()) {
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

void MainWindow::slotOpenDoc()
{
    QDesktopServices::openUrl(
        QUrl::fromLocalFile(ResourcePaths::contentsDir() + QLatin1String(kDocumentationFile)));
}

void MainWindow::slotShowConnected(bool connected)
{
    showConnectionState(connected);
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

void MainWindow::slotTreatAllWidgets()
{
    takeAwayContextMenusAndFocusRects(nullptr);
    installScrollFilter(nullptr);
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
