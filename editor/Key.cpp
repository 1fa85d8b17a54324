#include "editor/Key.h"

#include "core/SystemNames.h"
#include "widgets/KeepOnScreen.h"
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

Key::Key(KeyEngine &engine, const EngineServices &services, QWidget *parent)
    : QWidget(parent)
    , m_engine(engine)
    , m_keyIndex(engine.keyIndex())
    , m_keyBox(new QWidget(this))
    // A tool window from the start: made one after its form is built, the
    // whole form would be restyled for the new window.
    , m_keyWindow(new QWidget(this,
                              Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                                  Qt::WindowCloseButtonHint))
{
    const int keyIndex = m_keyIndex;
    setObjectName(QStringLiteral("key%1").arg(keyIndex + 1));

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
    for (int m = 0; m < kModlines; ++m) {
        auto *row = new Modline(engine.chain(m), services, m_keyWindow);
        m_modlines[m] = row;
        row->slotConnectElements();
        m_displayGroup.addButton(row->displayRadio(), m);
        rows << row;
    }

    const Ui_keyWindowForm &w = m_keyWindowUi;
    connect(w.ledDisplayCheckBox, &QCheckBox::toggled, this, &Key::slotShowDisplaySettings,
            Qt::UniqueConnection);
    connect(w.addmodline, &QToolButton::clicked, this, &Key::slotAddSubtractModlines,
            Qt::UniqueConnection);
    connect(w.deletemodline, &QToolButton::clicked, this, &Key::slotAddSubtractModlines,
            Qt::UniqueConnection);

    w.keyWindowInstanceLabel->setText(QString::number(keyLabel(keyIndex)));
    m_keyBoxUi.openWindow->setStyleSheet(StyleSheets::shared().openWindowSheets.value(keyIndex));

    m_header = std::make_unique<EditorHeader>(
        EditorHeader::Widgets{m_keyBoxUi.keyName, w.keyname, w.displayprefix, w.leddisplaymode,
                              w.counterMin, w.counterMax, w.counterWrap},
        QStringLiteral("%1_key_").arg(keyIndex + 1));
    m_rowsLayout = std::make_unique<ModlineRowsLayout>(
        ModlineRowsLayout::Widgets{
            m_keyWindow, {w.frame}, w.label, w.addmodline, w.deletemodline, rows},
        ModlineRowsLayout::Geometry::keyWindow());
    pushCounterLimits();
}

Key::~Key()
{
    // The rows go with their window, before the key's other members.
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
    connect(row, &Modline::hosted_signalSetLEDMode, &m_engine.ledManager(),
            &LEDManager::slotSetLedModes, Qt::UniqueConnection);
}

void Key::disconnectRow(Modline *row)
{
    disconnect(row, &Modline::hosted_signalSetLEDMode, &m_engine.ledManager(),
               &LEDManager::slotSetLedModes);
}

// ---- store and recall

void Key::slotValueChanged()
{
    const QObject *changed = sender();
    const QString field = m_header->fieldOf(changed);
    if (field.isEmpty())
        return;
    pushCounterLimits();
    emit signalStoreValue(m_header->entryName(field), m_header->valueOf(changed), -1);
    slotSetAlphaNumSettings();
    emit signalCheckSavedState();
}

void Key::slotRecallPreset(const QVariantMap &preset, const QVariantMap &)
{
    slotDisconnectElements();
    const bool hosted = isHosted();
    if (hosted)
        m_engine.leavePreset(preset.value(QStringLiteral("preset_name")).toString());
    m_header->recall(preset, hosted);
    pushCounterLimits();
    slotConnectElements();
    m_engine.alphaNumManager().setParamDisplayOpen(false);
    slotSetAlphaNumSettings();
    // The rows recall after the key, so an init of mode "Once" sees the
    // incoming preset's init-done flag.
    if (hosted)
        m_engine.enterPreset();
}

void Key::slotSetMode(const QString &m)
{
    m_mode = m;
    m_header->setCounterEnabled(isHosted());
    pushCounterLimits();
}

void Key::slotSetAlphaNumSettings()
{
    const Ui_keyWindowForm &w = m_keyWindowUi;
    m_engine.setDisplaySettings(
        {w.leddisplaymode->currentText(), w.keyname->text(), w.displayprefix->text()});
}

void Key::slotSetPresetName(const QString &presetDisplayName)
{
    m_engine.alphaNumManager().setPresetDisplayName(presetDisplayName);
}

// ---- counter

void Key::pushCounterLimits()
{
    const Ui_keyWindowForm &w = m_keyWindowUi;
    m_engine.setCounterLimits(
        {w.counterMin->value(), w.counterMax->value(), w.counterWrap->isChecked()});
}
