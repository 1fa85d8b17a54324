#include "editor/Key.h"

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
    : ModlineOwnerView(engine, parent)
    , m_engine(engine)
    , m_services(services)
    , m_keyIndex(engine.keyIndex())
    , m_keyBox(new QWidget(this))
{
    const int keyIndex = m_keyIndex;
    setObjectName(QStringLiteral("key%1").arg(keyIndex + 1));

    m_keyBoxUi.setupUi(m_keyBox);
    m_keyBox->setFixedSize(Ui_keyBoxForm::kWidth, Ui_keyBoxForm::kHeight);
    const QPoint box = boxPosition(keyIndex);
    setGeometry(box.x(), box.y(), Ui_keyBoxForm::kWidth, Ui_keyBoxForm::kHeight);

    connect(m_keyBoxUi.openWindow, &QToolButton::clicked, this, &Key::slotOpenWindow,
            Qt::UniqueConnection);
    connect(m_keyBoxUi.keyBackground, &QToolButton::clicked, this, &Key::slotBackgroundClicked,
            Qt::UniqueConnection);
    m_keyBoxUi.openWindow->setStyleSheet(StyleSheets::shared().openWindowSheets.value(keyIndex));
    setBoxName(m_keyBoxUi.keyName);
    connect(m_keyBoxUi.keyName, &QLineEdit::textEdited, this, &Key::slotBoxNameEdited);
}

Key::~Key()
{
    // The rows go with their window, before the key's other members.
    delete m_window;
    m_window = nullptr;
}

void Key::buildWindow()
{
    const int keyIndex = m_keyIndex;
    makeToolWindow();
    m_keyWindowUi.setupUi(m_window);
    m_window->setFixedSize(ModlineRowsLayout::kNarrowWidth, Ui_keyWindowForm::kHeight);
    m_keyWindowUi.frame->setFixedSize(ModlineRowsLayout::kNarrowWidth, Ui_keyWindowForm::kHeight);
    // The place is the available area's height only; where that area starts
    // is not added.
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QPoint window =
        windowPosition(keyIndex, screen ? screen->availableGeometry().height() : 0);
    m_window->setGeometry(window.x(), window.y(), ModlineRowsLayout::kNarrowWidth,
                             Ui_keyWindowForm::kHeight);
    m_window->setWindowTitle(QStringLiteral("Key %1 Modulation").arg(keyLabel(keyIndex)));
    new KeepOnScreen(m_window);

    // Each row shows its model as it is built; the rows the count hides
    // wait until shown.
    for (int m = 0; m < ModlineRowsLayout::kMinRows; ++m)
        builtRow(m);

    const Ui_keyWindowForm &w = m_keyWindowUi;
    connect(w.ledDisplayCheckBox, &QCheckBox::toggled, this, &Key::slotShowDisplaySettings,
            Qt::UniqueConnection);
    connect(w.addmodline, &QToolButton::clicked, this, &Key::slotAddSubtractModlines,
            Qt::UniqueConnection);
    connect(w.deletemodline, &QToolButton::clicked, this, &Key::slotAddSubtractModlines,
            Qt::UniqueConnection);
    w.keyWindowInstanceLabel->setText(QString::number(keyLabel(keyIndex)));

    // The header takes the box's name over, mirrors and all.
    disconnect(m_keyBoxUi.keyName, &QLineEdit::textEdited, this, &Key::slotBoxNameEdited);
    m_header = std::make_unique<EditorHeader>(
        EditorHeader::Widgets{m_keyBoxUi.keyName, w.keyname, w.displayprefix, w.leddisplaymode,
                              w.counterMin, w.counterMax, w.counterWrap},
        QStringLiteral("%1_key_").arg(keyIndex + 1));
    m_header->setCounterEnabled(isHosted());
    m_rowsLayout = std::make_unique<ModlineRowsLayout>(
        ModlineRowsLayout::Widgets{
            m_window, {w.frame}, w.label, w.addmodline, w.deletemodline,
            [this](int m, bool build) { return rowForLayout(m, build); }},
        ModlineRowsLayout::Geometry::keyWindow());
    showStateInNewWindow();
    emit signalWindowBuilt();
}

QList<QWidget *> Key::headerTabOrder() const
{
    // The counter at the top left, the display switch at the top right and
    // under it, once shown, the display's name, mode and prefix.
    const Ui_keyWindowForm &w = m_keyWindowUi;
    return {w.counterMin, w.counterMax, w.counterWrap, w.ledDisplayCheckBox,
            w.keyname, w.leddisplaymode, w.displayprefix};
}

ModlineRow *Key::makeRow(int modlineIndex)
{
    return new Modline(m_front->row(modlineIndex), m_services, m_window);
}

Modline *Key::modline(int modlineIndex)
{
    return static_cast<Modline *>(row(modlineIndex));
}

// ---- box and window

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

// ---- connections

void Key::slotConnectElements()
{
    if (m_header)
        m_header->connectEdits(this, &Key::slotValueChanged, isHosted());
}

void Key::slotDisconnectElements()
{
    if (m_header)
        m_header->disconnectEdits(this, &Key::slotValueChanged);
}

// ---- store and recall

void Key::slotValueChanged()
{
    const QObject *changed = sender();
    const QString field = m_header->fieldOf(changed);
    if (!field.isEmpty())
        m_front->editHeader(field, m_header->valueOf(changed));
}

void Key::slotBoxNameEdited(const QString &name)
{
    m_front->editHeader(QStringLiteral("name"), name);
}

void Key::slotSetAlphaNumSettings()
{
    m_front->reapplyDisplaySettings();
}
