#include "editor/NavKey.h"

#include "core/SystemNames.h"
#include "editor/EditorLog.h"
#include "widgets/KeepOnScreen.h"
#include "editor/NavModline.h"

#include <QDebug>
#include <QGuiApplication>
#include <QScreen>

namespace {

const QString kModlineModeText = QStringLiteral("modline");
const QString kProgramModeText = QStringLiteral("program");
const QString kProgramDisplayMode = QStringLiteral("Immed Param");
// What the display shows after the counter's digits.
const QString kProgramFill = QStringLiteral("_");

} // namespace

QPoint NavKey::windowPosition(int availableHeight)
{
    return {kWindowX, availableHeight / 2 + 150};
}

QString NavKey::programCounterText(int counter)
{
    // Counters past 99 (a minimum set above the maximum) would not fit: the
    // display has four characters, so the text is cut to them.
    const QString text =
        counter > 9 ? QStringLiteral("%1_ ").arg(counter) : QStringLiteral("%1_  ").arg(counter);
    return text.left(trevasko::kDisplayChars);
}

NavKey::NavKey(const EngineServices &services, QWidget *parent)
    : QWidget(parent)
    // A tool window from the start, as a key's window is.
    , m_navWindow(new QWidget(this,
                              Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                                  Qt::WindowCloseButtonHint))
    , m_navBox(new QWidget(this))
    , m_navCooker(services, this)
    , m_alphaNumManager(services)
{
    setObjectName(QStringLiteral("navKey"));
    m_alphaNumManager.setDisplayKeyIndex(0);

    m_boxUi.setupUi(m_navBox);
    m_navBox->setFixedSize(Ui_navBoxForm::kWidth, Ui_navBoxForm::kHeight);
    setGeometry(kBoxPosition.x(), kBoxPosition.y(), Ui_navBoxForm::kWidth, Ui_navBoxForm::kHeight);

    m_windowUi.setupUi(m_navWindow);
    m_navWindow->setFixedSize(ModlineRowsLayout::kNarrowWidth, Ui_navKeyWindowForm::kDesignHeight);
    // The place is the available area's height only; where that area starts
    // is not added.
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QPoint window = windowPosition(screen ? screen->availableGeometry().height() : 0);
    m_navWindow->setGeometry(window.x(), window.y(), ModlineRowsLayout::kNarrowWidth,
                             Ui_navKeyWindowForm::kDesignHeight);
    m_navWindow->setWindowTitle(QStringLiteral("Nav Pad Modulation"));
    new KeepOnScreen(m_navWindow);
    m_navWindow->hide();

    connect(m_boxUi.openNavWindow, &QPushButton::clicked, this, &NavKey::slotOpenWindow,
            Qt::UniqueConnection);

    QList<QWidget *> rows;
    QList<ModlineChain *> chains;
    for (int m = 0; m < kModlines; ++m) {
        auto *row = new NavModline(m, services, m_navWindow);
        m_modlines[m] = row;
        row->slotConnectElements();
        m_displayRadioGroup.addButton(row->displayRadio(), m);
        rows << row;
        chains << &row->chain();
    }
    m_runtimeState = std::make_unique<PresetRuntimeState>(
        m_stateRecall, PresetRuntimeState::Pieces::nav(), chains);

    const Ui_navKeyWindowForm &w = m_windowUi;
    connect(w.showLEDSettings, &QCheckBox::toggled, this, &NavKey::slotShowDisplaySettings,
            Qt::UniqueConnection);
    connect(w.addmodline, &QToolButton::clicked, this, &NavKey::slotAddSubtractModlines,
            Qt::UniqueConnection);
    connect(w.deletemodline, &QToolButton::clicked, this, &NavKey::slotAddSubtractModlines,
            Qt::UniqueConnection);

    m_keyCounter = 0;
    m_modlineCover = new QWidget(m_navWindow);
    m_modlineCover->setObjectName(QStringLiteral("modlineCover"));
    // Its look never changes; only its place follows the window.
    m_modlineCover->setStyleSheet(QStringLiteral("background: rgba(0,0,0,100); border: none;"));
    m_modlineCover->hide();

    m_header = std::make_unique<EditorHeader>(
        EditorHeader::Widgets{m_boxUi.keyName, w.keyname, w.displayprefix, w.leddisplaymode,
                              w.counterMin, w.counterMax, w.counterWrap},
        QStringLiteral("nav_"));
    // The count starts with the six rows the fresh window shows, so an add
    // before the first recall keeps them rather than shrinking the window
    // to three.
    m_rowsLayout = std::make_unique<ModlineRowsLayout>(
        ModlineRowsLayout::Widgets{m_navWindow, {}, w.label, w.addmodline, w.deletemodline, rows},
        ModlineRowsLayout::Geometry::navWindow(), ModlineRowsLayout::kMaxRows);
}

NavKey::~NavKey()
{
    // The rows go first, while the cooker and display manager they are tied
    // to still exist.
    delete m_navWindow;
    m_navWindow = nullptr;
}

bool NavKey::isHosted() const
{
    return m_mode == trevasko::kHostedMode;
}

bool NavKey::isProgramChangeMode() const
{
    return !m_windowUi.navpadmode_modline->isChecked();
}

// ---- box, window and rows shown

void NavKey::slotOpenWindow()
{
    m_navWindow->show();
    m_navWindow->raise();
}

void NavKey::slotShowDisplaySettings(bool on)
{
    m_rowsLayout->showDisplaySettings(on);
    slotUpdateModlineMode();
}

void NavKey::slotAddSubtractModlines()
{
    const QObject *button = sender();
    if (button == m_windowUi.addmodline) {
        m_rowsLayout->stepRows(+1);
    } else if (button == m_windowUi.deletemodline) {
        emit signalDeleteModline(m_rowsLayout->shownRows(), false);
        m_rowsLayout->stepRows(-1);
    }
    slotUpdateModlineMode();
}

void NavKey::slotWindowHeight(int n)
{
    m_rowsLayout->showRows(n);
}

void NavKey::slotRecallShowModlines(const QVariantMap &preset, const QVariantMap &)
{
    m_rowsLayout->showRowsForPreset(preset, QStringLiteral("nav_modline%1_enable"));
    slotUpdateModlineMode();
}

// ---- mode and display

void NavKey::slotSetPresetName(const QString &presetDisplayName)
{
    m_alphaNumManager.setPresetDisplayName(presetDisplayName);
}

void NavKey::slotSetMode(const QString &m)
{
    m_mode = m;
    m_header->setCounterEnabled(isHosted());
}

void NavKey::slotSetAlphaNumSettings()
{
    const Ui_navKeyWindowForm &w = m_windowUi;
    m_alphaNumManager.setKeyName(w.keyname->text());
    if (isProgramChangeMode()) {
        // The counter shows at once whatever the display mode, and without
        // a prefix.
        m_alphaNumManager.setDisplayMode(kProgramDisplayMode);
        m_alphaNumManager.setDisplayPrefix(QString());
        m_alphaNumManager.setDisplayFill(kProgramFill);
    } else {
        m_alphaNumManager.setDisplayMode(w.leddisplaymode->currentText());
        m_alphaNumManager.setDisplayPrefix(w.displayprefix->text());
        m_alphaNumManager.setDisplayFill(QString());
    }
}

void NavKey::slotUpdateModlineMode()
{
    // The cover follows the window's size, so it spans every row shown, the
    // row buttons and the column captions, and leaves the header free.
    m_modlineCover->setGeometry(kCoverOrigin.x(), kCoverOrigin.y(),
                                m_navWindow->width() - 2 * kCoverOrigin.x(),
                                m_navWindow->height() - kCoverOrigin.y() - 4);
    m_modlineCover->raise();
    if (isProgramChangeMode()) {
        // The cooker serves the rows nothing in program change mode, so no
        // release would reach them: they stop as the pad leaves modline mode.
        if (m_navCooker.modlineMode() == kModlineModeText) {
            for (NavModline *row : m_modlines)
                row->chain().endSoundingNotes();
        }
        m_navCooker.setModlineMode(kProgramModeText);
        m_modlineCover->show();
    } else {
        m_navCooker.setModlineMode(kModlineModeText);
        m_modlineCover->hide();
    }
    for (NavModline *row : m_modlines)
        row->lower();
}

void NavKey::slotDisplayProgramChangeDecade(int d)
{
    qCDebug(lcEditor) << "decade" << d << m_navCooker.modlineMode();
    m_alphaNumManager.slotFormatAndOutputString(programCounterText(d));
}

// ---- header store and recall

void NavKey::handCounterLimitsToCooker()
{
    const Ui_navKeyWindowForm &w = m_windowUi;
    m_navCooker.slotSetCounterParams(w.counterMin->value(), w.counterMax->value(),
                                     w.counterWrap->isChecked());
}

void NavKey::slotValueChanged()
{
    const QObject *changed = sender();
    QString field = m_header->fieldOf(changed);
    QVariant value = m_header->valueOf(changed);
    if (changed == m_windowUi.navpadmode_modline) {
        field = QStringLiteral("modlinemode");
        value = 0;
    } else if (changed == m_windowUi.navpadmode_programchange) {
        field = QStringLiteral("modlinemode");
        value = 1;
    }
    if (!field.isEmpty()) {
        emit signalStoreValue(m_header->entryName(field), value, -1);
        slotSetAlphaNumSettings();
    }
    // The counter limits reach the cooker only from the widgets: after
    // every edit and at the end of every recall.
    handCounterLimitsToCooker();
    emit signalCheckSavedState();
    slotUpdateModlineMode();
}

void NavKey::connectRow(NavModline *row)
{
    constexpr auto unique = Qt::UniqueConnection;
    ModlineChain *chain = &row->chain();
    connect(chain, &ModlineChain::signalSetSource, &m_navCooker, &NavDataCooker::slotSetSource,
            unique);
    connect(&m_navCooker, &NavDataCooker::signalTransformSource, chain,
            &ModlineChain::slotTransformSource, unique);
    connect(chain, &ModlineChain::hosted_signalSendParamDisplayOutput, &m_alphaNumManager,
            &AlphaNumManager::slotDisplayParam, unique);
}

void NavKey::disconnectRow(NavModline *row)
{
    ModlineChain *chain = &row->chain();
    disconnect(chain, &ModlineChain::signalSetSource, &m_navCooker, &NavDataCooker::slotSetSource);
    disconnect(&m_navCooker, &NavDataCooker::signalTransformSource, chain,
               &ModlineChain::slotTransformSource);
    disconnect(chain, &ModlineChain::hosted_signalSendParamDisplayOutput, &m_alphaNumManager,
               &AlphaNumManager::slotDisplayParam);
}

void NavKey::slotConnectElements()
{
    constexpr auto unique = Qt::UniqueConnection;
    m_header->connectEdits(this, &NavKey::slotValueChanged, isHosted());
    connect(m_windowUi.navpadmode_modline, &QRadioButton::clicked, this, &NavKey::slotValueChanged,
            unique);
    connect(m_windowUi.navpadmode_programchange, &QRadioButton::clicked, this,
            &NavKey::slotValueChanged, unique);
    for (NavModline *row : m_modlines)
        connectRow(row);
    connect(&m_navCooker, &NavDataCooker::signalDisplayProgramChangeDecade, this,
            &NavKey::slotDisplayProgramChangeDecade, unique);
}

void NavKey::slotDisconnectElements()
{
    m_header->disconnectEdits(this, &NavKey::slotValueChanged);
    disconnect(m_windowUi.navpadmode_modline, &QRadioButton::clicked, this,
               &NavKey::slotValueChanged);
    disconnect(m_windowUi.navpadmode_programchange, &QRadioButton::clicked, this,
               &NavKey::slotValueChanged);
    for (NavModline *row : m_modlines)
        disconnectRow(row);
    disconnect(&m_navCooker, &NavDataCooker::signalDisplayProgramChangeDecade, this,
               &NavKey::slotDisplayProgramChangeDecade);
}

void NavKey::slotRecallPreset(const QVariantMap &preset, const QVariantMap &)
{
    slotDisconnectElements();

    if (isHosted()) {
        RuntimeSnapshot outgoing;
        outgoing.counter = m_keyCounter;
        outgoing.xIncrement = -1;
        outgoing.yIncrement = m_navCooker.incrementValue();
        m_runtimeState->leave(outgoing, preset.value(QStringLiteral("preset_name")).toString());
    }

    m_header->recall(preset, isHosted());
    // Neither radio changes for a value other than 0 and 1; a missing entry
    // reads 0.
    const double padMode = m_header->number(preset, QStringLiteral("modlinemode")).value_or(0.0);
    if (padMode == 0)
        m_windowUi.navpadmode_modline->setChecked(true);
    else if (padMode == 1)
        m_windowUi.navpadmode_programchange->setChecked(true);

    slotConnectElements();

    // The device shows the preset's display name at every recall; the main
    // window has handed it over before this runs.
    m_alphaNumManager.setParamDisplayOpen(false);
    slotSetAlphaNumSettings();
    m_alphaNumManager.slotPresetChangeDisplayPresetName();

    handCounterLimitsToCooker();

    if (isHosted()) {
        // Before the rows' own recall, which reads their init-done flags.
        const RuntimeSnapshot incoming = m_runtimeState->restoreIncoming();
        m_keyCounter = incoming.counter;
        m_navCooker.setIncrementValue(incoming.yIncrement);
    }

    slotUpdateModlineMode();
}
