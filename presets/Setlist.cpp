#include "presets/Setlist.h"

#include "core/GuardedJsonFile.h"
#include "core/ResourcePaths.h"
#include "core/SystemNames.h"
#include "presets/PresetsLog.h"
#include "presets/SetlistForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QEvent>
#include <QKeyEvent>

#include <algorithm>

namespace {
const QString emptySlot = trevasko::kEmptySetlistSlot;

int findExactText(const QComboBox *menu, const QString &text)
{
    for (int i = 0; i < menu->count(); ++i) {
        if (menu->itemText(i) == text)
            return i;
    }
    return -1;
}

// A slot value as the refresh looks it up: texts, numbers and truth values
// by their text form; lists, objects and missing keys match no name.
QString slotText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QVariantList:
    case QMetaType::QVariantMap:
    case QMetaType::UnknownType:
        return QString();
    default:
        return value.toString();
    }
}
} // namespace

Setlist::Setlist(QWidget *parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui_setlistForm>())
{
    // The Setlist itself shows nothing; its window is a tool window of its own.
    setVisible(false);
    setlistWindow = new QWidget(this);
    setlistWindow->hide();
    setlistWindow->setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                                  Qt::WindowCloseButtonHint);
    ui->setupUi(setlistWindow);
    slotInitComponents();
    menusRefreshing = false;
    setlistPosition = -1;
}

Setlist::~Setlist() = default;

void Setlist::slotSetMode(QString m)
{
    mode = m;
}

void Setlist::slotUpdateJSONPath()
{
    const QString file = mode == trevasko::kHostedMode ? QStringLiteral("hosted_setlist.json")
                                                       : QStringLiteral("setlist.json");
    setlistPath = ResourcePaths::presetsDir() + file;
}

void Setlist::slotReadSetlist()
{
    holdReported = false;
    // The compile that follows a read rewrites the file from the menus; what
    // the user had is kept aside before that happens.
    const GuardedJsonFile::Read file =
        GuardedJsonFile::read(setlistPath, jsonParser, [](const GuardedJsonFile::Read &read) {
            return !read.blank && !read.isObject();
        });
    fileUnreadable = file.protect;
    // When even creating a missing file fails the previous slots stay.
    if (!file.isOpen())
        return;
    setlistMap = file.isObject() ? file.content.toMap() : QVariantMap();
}

void Setlist::slotWriteSetlist()
{
    // Every compile writes the file, so a held write is said once per read
    // (the library and the settings say it at every write). The setlist is
    // also held while the library of its presets could not be read.
    if (!fileUnreadable && !libraryReadable) {
        if (!holdReported)
            qCDebug(lcPresets).noquote()
                << QStringLiteral("WARNING: %1 is not written over while the "
                                  "library of its presets could not be read")
                       .arg(setlistPath);
        holdReported = true;
        return;
    }
    if (fileUnreadable) {
        if (holdReported)
            return;
        holdReported = true;
    }
    GuardedJsonFile::write(setlistPath, fileUnreadable, [this]() -> std::optional<QByteArray> {
        bool ok = false;
        QByteArray text = jsonSerializer.serialize(setlistMap, &ok);
        if (!ok)
            return std::nullopt;
        return text;
    });
}

void Setlist::slotPopulateSetlistMenus(QComboBox *presetMenu)
{
    menusRefreshing = true;
    QStringList names;
    names.reserve(presetMenu->count() + 1);
    names.append(emptySlot);
    for (int i = 0; i < presetMenu->count(); ++i)
        names.append(presetMenu->itemText(i));
    for (QComboBox *menu : std::as_const(setlistMenus)) {
        menu->clear();
        menu->addItems(names);
    }
    menusRefreshing = false;
}

void Setlist::slotRefreshSetlistMenus(QComboBox *presetMenu)
{
    // A library read without presets (its file was missing, or its last
    // preset deleted) names nothing the slots could show: following it
    // would rewrite the file with every slot empty and lose the user's
    // setlist. The slots show empty and the file keeps its names until the
    // library holds presets again. (A library that could not be read holds
    // the file back in slotWriteSetlist.)
    if (libraryReadable && presetMenu->count() == 0 && !setlistMap.isEmpty()) {
        const bool named = std::any_of(setlistMap.cbegin(), setlistMap.cend(),
                                       [](const QVariant &v) { return slotText(v) != emptySlot; });
        if (named) {
            qCDebug(lcPresets).noquote()
                << QStringLiteral("WARNING: %1 names presets of an empty library; it is kept as "
                                  "it is")
                       .arg(setlistPath);
            menusRefreshing = true;
            for (QComboBox *menu : std::as_const(setlistMenus))
                menu->setCurrentIndex(0);
            menusRefreshing = false;
            return;
        }
    }
    menusRefreshing = true;
    const int refreshed = qMin(int(setlistMap.size()), int(setlistMenus.size()));
    for (int n = 0; n < refreshed; ++n) {
        const QString name = slotText(setlistMap.value(QString::number(n)));
        const int presetIndex = findExactText(presetMenu, name);
        setlistMenus[n]->setCurrentIndex(presetIndex < 0 ? 0 : presetIndex + 1);
    }
    menusRefreshing = false;
    slotCompileSetlist();
}

void Setlist::slotCompileSetlist()
{
    setlistMap.clear();
    setlistEmpty = true;
    for (int n = 0; n < setlistMenus.size(); ++n) {
        const QString text = setlistMenus[n]->currentText();
        setlistMap.insert(QString::number(n), text);
        if (!text.contains(emptySlot))
            setlistEmpty = false;
    }
    slotWriteSetlist();
}

void Setlist::slotMenuChanged(int menuNum)
{
    Q_UNUSED(menuNum);
    const int row = setlistMenus.indexOf(qobject_cast<QComboBox *>(sender()));
    if (row < 0)
        return;
    enableBoxes[row]->setChecked(setlistMenus[row]->currentIndex() != 0);
    if (!menusRefreshing)
        slotCompileSetlist();
}

bool Setlist::emptyEnabledSlot(QCheckBox *box)
{
    const int row = enableBoxes.indexOf(box);
    if (box->isChecked()) {
        setlistMenus[row]->setCurrentIndex(0);
        box->setChecked(false);
    }
    return true;
}

bool Setlist::eventFilter(QObject *watched, QEvent *event)
{
    auto *box = qobject_cast<QCheckBox *>(watched);
    if (!box || !enableBoxes.contains(box))
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        return emptyEnabledSlot(box);
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        // The keyboard toggles a check box too; it gets the mouse's rule so
        // a box is checked exactly while its slot is filled.
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Space && key != Qt::Key_Select)
            return false;
        if (event->type() == QEvent::KeyPress && !static_cast<QKeyEvent *>(event)->isAutoRepeat())
            emptyEnabledSlot(box);
        return true;
    }
    default:
        return false;
    }
}

void Setlist::slotChangePreset(bool prevOrNext)
{
    if (setlistEmpty || setlistMenus.isEmpty()) {
        setlistPosition = -1;
        return;
    }
    const int last = setlistMenus.size() - 1;
    int position = setlistPosition;
    // At most one full turn: a slot list that changed since the last compile
    // must not make the search spin. From "none" (-1) either direction
    // starts at its own end.
    for (int tries = 0; tries <= last; ++tries) {
        position += prevOrNext ? 1 : -1;
        if (position > last)
            position = 0;
        else if (position < 0)
            position = last;
        if (!setlistMenus[position]->currentText().contains(emptySlot)) {
            setlistPosition = position;
            emit signalRecallPresetFromSetlist(
                setlistMap.value(QString::number(setlistPosition)).toString());
            return;
        }
    }
    setlistPosition = -1;
}

QStringList Setlist::getSetlistMap() const
{
    QStringList names;
    for (const QComboBox *menu : setlistMenus) {
        const QString text = menu->currentText();
        if (text != emptySlot)
            names.append(text);
    }
    return names;
}

void Setlist::slotShowSetlist()
{
    setlistWindow->setVisible(true);
    setlistWindow->raise();
}

void Setlist::slotInitComponents()
{
    // Rows are found by their exact names: a combo box has inner children
    // whose names would match a looser test.
    setlistMenus.clear();
    enableBoxes.clear();
    for (int row = 1; row <= slotCount; ++row) {
        auto *box = setlistWindow->findChild<QCheckBox *>(QStringLiteral("enable%1").arg(row),
                                                          Qt::FindDirectChildrenOnly);
        auto *menu = setlistWindow->findChild<QComboBox *>(QStringLiteral("setlistmenu%1").arg(row),
                                                           Qt::FindDirectChildrenOnly);
        if (!box || !menu)
            continue;
        enableBoxes.append(box);
        box->installEventFilter(this);
        setlistMenus.append(menu);
        connect(menu, &QComboBox::currentIndexChanged, this, &Setlist::slotMenuChanged,
                Qt::UniqueConnection);
    }
}

void Setlist::slotSetLibraryReadable(bool readable)
{
    libraryReadable = readable;
    holdReported = false;
}
