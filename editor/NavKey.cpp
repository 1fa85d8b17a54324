#include "editor/NavKey.h"

#include "widgets/KeepOnScreen.h"
#include "editor/NavModline.h"

#include <QDebug>
#include <QGuiApplication>
#include <QScreen>

QPoint NavKey::windowPosition(int availableHeight)
{
    return {kWindowX, availableHeight / 2 + 150};
}

NavKey::NavKey(NavEngine &engine, const EngineServices &services, QWidget *parent)
    : ModlineOwnerView(engine, parent)
    , m_engine(engine)
    , m_services(services)
    , m_navBox(new QWidget(this))
{
    setObjectName(QStringLiteral("navKey"));

    m_boxUi.setupUi(m_navBox);
    m_navBox->setFixedSize(Ui_navBoxForm::kWidth, Ui_navBoxForm::kHeight);
    setGeometry(kBoxPosition.x(), kBoxPosition.y(), Ui_navBoxForm::kWidth, Ui_navBoxForm::kHeight);

    connect(m_boxUi.openNavWindow, &QPushButton::clicked, this, &NavKey::slotOpenWindow,
            Qt::UniqueConnection);
    setBoxName(m_boxUi.keyName);
    connect(m_boxUi.keyName, &QLineEdit::textEdited, this, &NavKey::slotBoxNameEdited);
    // The cover follows the mode as the engine takes the radios' edit in,
    // wherever it runs.
    connect(m_front, &ModlineOwnerFront::signalHeaderTaken, this, &NavKey::slotUpdateModlineMode);
}

NavKey::~NavKey()
{
    // The rows go with their window, before the pad's other members.
    delete m_window;
    m_window = nullptr;
}

void NavKey::buildWindow()
{
    makeToolWindow();
    m_windowUi.setupUi(m_window);
    m_window->setFixedSize(ModlineRowsLayout::kNarrowWidth, Ui_navKeyWindowForm::kDesignHeight);
    // The place is the available area's height only; where that area starts
    // is not added.
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QPoint window = windowPosition(screen ? screen->availableGeometry().height() : 0);
    m_window->setGeometry(window.x(), window.y(), ModlineRowsLayout::kNarrowWidth,
                             Ui_navKeyWindowForm::kDesignHeight);
    m_window->setWindowTitle(QStringLiteral("Nav Pad Modulation"));
    new KeepOnScreen(m_window);
    m_window->hide();

    // Each row shows its model as it is built; the rows the count hides
    // wait until shown.
    for (int m = 0; m < ModlineRowsLayout::kMinRows; ++m)
        builtRow(m);

    const Ui_navKeyWindowForm &w = m_windowUi;
    connect(w.showLEDSettings, &QCheckBox::toggled, this, &NavKey::slotShowDisplaySettings,
            Qt::UniqueConnection);
    connect(w.addmodline, &QToolButton::clicked, this, &NavKey::slotAddSubtractModlines,
            Qt::UniqueConnection);
    connect(w.deletemodline, &QToolButton::clicked, this, &NavKey::slotAddSubtractModlines,
            Qt::UniqueConnection);

    m_modlineCover = new QWidget(m_window);
    m_modlineCover->setObjectName(QStringLiteral("modlineCover"));
    // Its look never changes; only its place follows the window.
    m_modlineCover->setStyleSheet(QStringLiteral("background: rgba(0,0,0,100); border: none;"));
    m_modlineCover->hide();

    // The header takes the box's name over, mirrors and all.
    disconnect(m_boxUi.keyName, &QLineEdit::textEdited, this, &NavKey::slotBoxNameEdited);
    m_header = std::make_unique<EditorHeader>(
        EditorHeader::Widgets{m_boxUi.keyName, w.keyname, w.displayprefix, w.leddisplaymode,
                              w.counterMin, w.counterMax, w.counterWrap},
        QStringLiteral("nav_"));
    m_header->setCounterEnabled(isHosted());
    // The count starts with the six rows the fresh window shows, so an add
    // before the first recall keeps them rather than shrinking the window
    // to three.
    m_rowsLayout = std::make_unique<ModlineRowsLayout>(
        ModlineRowsLayout::Widgets{m_window, {}, w.label, w.addmodline, w.deletemodline,
            [this](int m, bool build) { return rowForLayout(m, build); }},
        ModlineRowsLayout::Geometry::navWindow(), trevasko::kModlineCount);
    m_rowsLayout->setCover(m_modlineCover);
    showStateInNewWindow();
    emit signalWindowBuilt();
}

QList<QWidget *> NavKey::headerTabOrder() const
{
    // The mode at the top left, the counter and the display switch at the
    // top right and under it, once shown, the display's prefix, mode and
    // name.
    const Ui_navKeyWindowForm &w = m_windowUi;
    return {w.navpadmode_modline, w.navpadmode_programchange, w.counterMin, w.counterMax,
            w.counterWrap, w.showLEDSettings, w.displayprefix, w.leddisplaymode, w.keyname};
}

ModlineRow *NavKey::makeRow(int modlineIndex)
{
    return new NavModline(m_front->row(modlineIndex), m_services, m_window);
}

NavModline *NavKey::modline(int modlineIndex)
{
    return static_cast<NavModline *>(row(modlineIndex));
}

bool NavKey::isProgramChangeMode() const
{
    return m_front->isProgramChangeMode();
}

// ---- box, window and rows shown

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

// ---- mode and display

void NavKey::slotSetAlphaNumSettings()
{
    m_front->reapplyDisplaySettings();
}

void NavKey::slotUpdateModlineMode()
{
    if (!m_window)
        return;
    // The cover follows the window's size, so it spans every row shown, the
    // row buttons and the column captions, and leaves the header free.
    m_modlineCover->setGeometry(kCoverOrigin.x(), kCoverOrigin.y(),
                                m_window->width() - 2 * kCoverOrigin.x(),
                                m_window->height() - kCoverOrigin.y() - 4);
    m_modlineCover->raise();
    m_modlineCover->setVisible(isProgramChangeMode());
    for (ModlineRow *row : m_rows) {
        if (row)
            row->lower();
    }
    // What the cover keeps from the mouse, it keeps from the keyboard.
    if (m_rowsLayout)
        m_rowsLayout->settleFocus(m_window);
}

// ---- header edits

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
    if (!field.isEmpty())
        m_front->editHeader(field, value);
    slotUpdateModlineMode();
}

void NavKey::slotConnectElements()
{
    if (!m_window)
        return;
    constexpr auto unique = Qt::UniqueConnection;
    m_header->connectEdits(this, &NavKey::slotValueChanged, isHosted());
    connect(m_windowUi.navpadmode_modline, &QRadioButton::clicked, this, &NavKey::slotValueChanged,
            unique);
    connect(m_windowUi.navpadmode_programchange, &QRadioButton::clicked, this,
            &NavKey::slotValueChanged, unique);
}

void NavKey::slotDisconnectElements()
{
    if (!m_window)
        return;
    m_header->disconnectEdits(this, &NavKey::slotValueChanged);
    disconnect(m_windowUi.navpadmode_modline, &QRadioButton::clicked, this,
               &NavKey::slotValueChanged);
    disconnect(m_windowUi.navpadmode_programchange, &QRadioButton::clicked, this,
               &NavKey::slotValueChanged);
}

void NavKey::slotBoxNameEdited(const QString &name)
{
    m_front->editHeader(QStringLiteral("name"), name);
}

void NavKey::showOwnHeaderParts()
{
    if (m_front->isProgramChangeMode())
        m_windowUi.navpadmode_programchange->setChecked(true);
    else
        m_windowUi.navpadmode_modline->setChecked(true);
}
