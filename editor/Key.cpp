#include "editor/Key.h"

#include "core/SystemNames.h"
#include "widgets/KeepOnScreen.h"
#include "editor/KeyCounter.h"
#include "editor/Modline.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

QPoint Key::boxPosition(int keyIndex)
{
    return {10 + 111 * (keyIndex % 5), keyIndex < 5 ? 204 : 130};
}

QPoint Key::windowPosition(int keyIndex, int availableHeight)
{
    return {20 + 15 * keyIndex, availableHeight / 2 + 15 * keyIndex};
}

Key::Key(int keyIndex, const EngineServices &services, QWidget *parent)
    : QWidget(parent)
    , m_keyIndex(keyIndex)
    , m_keyBox(new QWidget(this))
    // A tool window from the start: made one after its form is built, the
    // whole form would be restyled for the new window.
    , m_keyWindow(new QWidget(this,
                              Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                                  Qt::WindowCloseButtonHint))
    , m_dataCooker(keyIndex, services, this)
    , m_alphaNumManager(services)
{
    setObjectName(QStringLiteral("key%1").arg(keyIndex + 1));
    m_alphaNumManager.setDisplayKeyIndex(keyIndex);
    m_ledManager.setLedKeyIndex(keyIndex);

    m_keyBoxUi.setupUi(m_keyBox);
    m_keyBox->setFixedSize(Ui_keyBoxForm::kWidth, Ui_keyBoxForm::kHeight);
    const QPoint box = boxPosition(keyIndex);
    setGeometry(box.x(), box.y(), Ui_keyBoxForm::kWidth, Ui_keyBoxForm::kHeight);

    m_keyWindowUi.setupUi(m_keyWindow);
    m_keyWindow->setFixedSize(ModlineRowsLayout::kNarrowWidth, Ui_keyWindowForm::kHeight);
    m_keyWindowUi.frame->setFixedSize(ModlineRowsLayout::kNarrowWidth, Ui_keyWindowForm::kHeight);
    // The place is the available area's height only; where that area starts
    // is not added.
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QPoint window =
        windowPosition(keyIndex, screen ? screen->availableGeometry().height() : 0);
    m_keyWindow->setGeometry(window.x(), window.y(), ModlineRowsLayout::kNarrowWidth,
                             Ui_keyWindowForm::kHeight);
    m_keyWindow->setWindowTitle(QStringLiteral("Key %1 Modulation").arg(keyLabel(keyIndex)));
    new KeepOnScreen(m_keyWindow);

    connect(m_keyBoxUi.openWindow, &QToolButton::clicked, this, &Key::slotOpenWindow,
            Qt::UniqueConnection);
    connect(m_keyBoxUi.keyBackground, &QToolButton::clicked, this, &Key::slotBackgroundClicked,
            Qt::UniqueConnection);

    QList<QWidget *> rows;
    QList<ModlineChain *> chains;
    for (int m = 0; m < kModlines; ++m) {
        auto *row = new Modline(keyIndex, m, services, m_keyWindow);
        m_modlines[m] = row;
        row->slotConnectElements();
        m_displayGroup.addButton(row->displayRadio(), m);
        rows << row;
        chains << &row->chain();
    }
    m_runtimeState = std::make_unique<PresetRuntimeState>(
        m_stateRecall, PresetRuntimeState::Pieces::key(keyIndex), chains);

    const Ui_keyWindowForm &w = m_keyWindowUi;
    connect(w.ledDisplayCheckBox, &QCheckBox::toggled, this, &Key::slotShowDisplaySettings,
            Qt::UniqueConnection);
    connect(w.addmodline, &QToolButton::clicked, this, &Key::slotAddSubtractModlines,
            Qt::UniqueConnection);
    connect(w.deletemodline, &QToolButton::clicked, this, &Key::slotAddSubtractModlines,
            Qt::UniqueConnection);

    w.keyWindowInstanceLabel->setText(QString::number(keyLabel(keyIndex)));
    m_keyBoxUi.openWindow->setStyleSheet(StyleSheets::shared().openWindowSheets.value(keyIndex));
    m_keyCounter = 0;

    m_header = std::make_unique<EditorHeader>(
        EditorHeader::Widgets{m_keyBoxUi.keyName, w.keyname, w.displayprefix, w.leddisplaymode,
                              w.counterMin, w.counterMax, w.counterWrap},
        QStringLiteral("%1_key_").arg(keyIndex + 1));
    m_rowsLayout = std::make_unique<ModlineRowsLayout>(
        ModlineRowsLayout::Widgets{
            m_keyWindow, {w.frame}, w.label, w.addmodline, w.deletemodline, rows},
        ModlineRowsLayout::Geometry::keyWindow());
}

Key::~Key()
{
    // The rows go first, while the cooker and managers they are tied to
    // still exist; the cooker then joins its worker threads.
    delete m_keyWindow;
    m_keyWindow = nullptr;
}

bool Key::isHosted() const
{
    return m_mode == trevasko::kHostedMode;
}

// ---- box and window

void Key::slotOpenWindow()
{
    m_keyWindow->show();
    m_keyWindow->raise();
}

void Key::slotBackgroundClicked()
{
    // A text field that keeps its focus takes the key shortcuts (copy,
    // paste) for itself; choosing a key moves the keyboard to the keys.
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    emit signalKeySelected(m_keyIndex);
}

void Key::slotSelectedKeyOutline(int selectedKey, bool outlined)
{
    const bool selected = outlined && selectedKey == m_keyIndex;
    const StyleSheets &sheets = StyleSheets::shared();
    const QString &sheet = selected ? sheets.boxSelectedSheet : sheets.boxNotSelectedSheet;
    // A click reaches every key ten times, and each sheet set repolishes the
    // whole box even when the sheet is the same: set it only when it differs.
    if (m_keyBoxUi.keyBoxFrame->styleSheet() != sheet)
        m_keyBoxUi.keyBoxFrame->setStyleSheet(sheet);
}

void Key::slotShowDisplaySettings(bool on)
{
    m_rowsLayout->showDisplaySettings(on);
}

void Key::slotAddSubtractModlines()
{
    const QObject *button = sender();
    if (button == m_keyWindowUi.addmodline) {
        m_rowsLayout->stepRows(+1);
    } else if (button == m_keyWindowUi.deletemodline) {
        emit signalDeleteModline(m_rowsLayout->shownRows(), false);
        m_rowsLayout->stepRows(-1);
    }
}

void Key::slotWindowHeight(int n)
{
    m_rowsLayout->showRows(n);
}

void Key::slotRecallShowModlines(const QVariantMap &preset, const QVariantMap &)
{
    m_rowsLayout->showRowsForPreset(
        preset,
        QStringLiteral("key%1_modline%2_enable").arg(m_keyIndex + 1).arg(QLatin1String("%1")));
}

// ---- connections

void Key::slotConnectElements()
{
    m_header->connectEdits(this, &Key::slotValueChanged, isHosted());
    for (Modline *row : m_modlines)
        connectRow(row);
}

void Key::slotDisconnectElements()
{
    m_header->disconnectEdits(this, &Key::slotValueChanged);
    for (Modline *row : m_modlines)
        disconnectRow(row);
}

void Key::connectRow(Modline *row)
{
    constexpr auto unique = Qt::UniqueConnection;
    ModlineChain *chain = &row->chain();
    DataCooker *cooker = &m_dataCooker;
    LEDManager *leds = &m_ledManager;
    connect(chain, &ModlineChain::signalSetSource, cooker, &DataCooker::slotSetSource, unique);
    connect(cooker, &DataCooker::signalTransformSource, chain, &ModlineChain::slotTransformSource,
            unique);
    connect(chain, &ModlineChain::hosted_signalSendModlineOutput, cooker,
            &DataCooker::slotReceiveModlineOutput, unique);
    connect(chain, &ModlineChain::hosted_signalYIncSet, cooker, &DataCooker::slotYIncSet, unique);
    connect(chain, &ModlineChain::hosted_signalXIncSet, cooker, &DataCooker::slotXIncSet, unique);
    connect(chain, &ModlineChain::hosted_signalSendModlineOutput, leds,
            &LEDManager::slotReceiveModlineOutput, unique);
    connect(row, &Modline::hosted_signalSetLEDMode, leds, &LEDManager::slotSetLedModes, unique);
    connect(chain, &ModlineChain::hosted_signalSendParamDisplayOutput, &m_alphaNumManager,
            &AlphaNumManager::slotDisplayParam, unique);
    connect(chain, &ModlineChain::hosted_signalCounter, this, &Key::slotCounter, unique);
    connect(this, &Key::signalCounterValue, chain, &ModlineChain::slotCounterReturn, unique);
    connect(&m_stateRecall, &StateRecall::signalStateRecallLedLastPacketList, leds,
            &LEDManager::slotStateRecallLedLastPacket, unique);
}

void Key::disconnectRow(Modline *row)
{
    ModlineChain *chain = &row->chain();
    DataCooker *cooker = &m_dataCooker;
    LEDManager *leds = &m_ledManager;
    disconnect(chain, &ModlineChain::signalSetSource, cooker, &DataCooker::slotSetSource);
    disconnect(cooker, &DataCooker::signalTransformSource, chain,
               &ModlineChain::slotTransformSource);
    disconnect(chain, &ModlineChain::hosted_signalSendModlineOutput, cooker,
               &DataCooker::slotReceiveModlineOutput);
    disconnect(chain, &ModlineChain::hosted_signalYIncSet, cooker, &DataCooker::slotYIncSet);
    disconnect(chain, &ModlineChain::hosted_signalXIncSet, cooker, &DataCooker::slotXIncSet);
    disconnect(chain, &ModlineChain::hosted_signalSendModlineOutput, leds,
               &LEDManager::slotReceiveModlineOutput);
    disconnect(row, &Modline::hosted_signalSetLEDMode, leds, &LEDManager::slotSetLedModes);
    disconnect(chain, &ModlineChain::hosted_signalSendParamDisplayOutput, &m_alphaNumManager,
               &AlphaNumManager::slotDisplayParam);
    disconnect(chain, &ModlineChain::hosted_signalCounter, this, &Key::slotCounter);
    disconnect(this, &Key::signalCounterValue, chain, &ModlineChain::slotCounterReturn);
    disconnect(&m_stateRecall, &StateRecall::signalStateRecallLedLastPacketList, leds,
               &LEDManager::slotStateRecallLedLastPacket);
}

// ---- store and recall

void Key::slotValueChanged()
{
    const QObject *changed = sender();
    const QString field = m_header->fieldOf(changed);
    if (field.isEmpty())
        return;
    emit signalStoreValue(m_header->entryName(field), m_header->valueOf(changed), -1);
    slotSetAlphaNumSettings();
    emit signalCheckSavedState();
}

void Key::slotRecallPreset(const QVariantMap &preset, const QVariantMap &)
{
    slotDisconnectElements();
    const bool hosted = isHosted();
    if (hosted) {
        m_runtimeState->leave(runtimeSnapshot(),
                              preset.value(QStringLiteral("preset_name")).toString());
    }
    m_header->recall(preset, hosted);
    slotConnectElements();
    m_alphaNumManager.setParamDisplayOpen(false);
    slotSetAlphaNumSettings();
    // The rows recall after the key, so an init of mode "Once" sees the
    // incoming preset's init-done flag.
    if (hosted)
        restoreRuntimeState(m_runtimeState->restoreIncoming());
}

RuntimeSnapshot Key::runtimeSnapshot() const
{
    RuntimeSnapshot state;
    state.counter = m_keyCounter;
    state.xIncrement = m_dataCooker.xIncrementValue();
    state.yIncrement = m_dataCooker.yIncrementValue();
    state.previousKeyValue = m_dataCooker.prevKeyValue();
    for (int m = 0; m < kModlines; ++m)
        state.led[m] = m_ledManager.modlineLedState(m);
    state.ledPackets = m_ledManager.lastLedPackets();
    return state;
}

void Key::restoreRuntimeState(const RuntimeSnapshot &state)
{
    // Nothing is emitted: the rows see the counter with their next request,
    // and the cooker's previous key value carries across presets.
    m_keyCounter = state.counter;
    m_dataCooker.slotStateRecallYIncDec(state.yIncrement);
    m_dataCooker.slotStateRecallXIncDec(state.xIncrement);
    for (int m = 0; m < kModlines; ++m)
        m_ledManager.setModlineLedState(m, state.led[m]);
    m_ledManager.slotStateRecallLedLastPacket(state.ledPackets);
}

void Key::slotSetMode(const QString &m)
{
    m_mode = m;
    m_header->setCounterEnabled(isHosted());
}

void Key::slotSetAlphaNumSettings()
{
    const Ui_keyWindowForm &w = m_keyWindowUi;
    m_alphaNumManager.setDisplayMode(w.leddisplaymode->currentText());
    m_alphaNumManager.setKeyName(w.keyname->text());
    m_alphaNumManager.setDisplayPrefix(w.displayprefix->text());
}

void Key::slotSetPresetName(const QString &presetDisplayName)
{
    m_alphaNumManager.setPresetDisplayName(presetDisplayName);
}

void Key::hosted_slotInitStateStore(const QList<QString> &presetNames)
{
    m_stateRecall.slotInit(presetNames, m_keyIndex);
}

// ---- counter

void Key::slotCounter(const QString &whatToDo, int val)
{
    const Ui_keyWindowForm &w = m_keyWindowUi;
    const KeyCounterLimits limits{w.counterMin->value(), w.counterMax->value(),
                                  w.counterWrap->isChecked()};
    m_keyCounter = limits.step(m_keyCounter, whatToDo, val);
    emit signalCounterValue(m_keyCounter);
}
