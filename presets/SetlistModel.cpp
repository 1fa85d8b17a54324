#include "presets/SetlistModel.h"

#include "core/EngineServices.h"
#include "core/FileWriteQueue.h"
#include "core/GuardedJsonFile.h"
#include "core/ResourcePaths.h"
#include "presets/PresetsLog.h"

#include <QDebug>

#include <algorithm>

namespace {
const QString kEmptySlot = trevasko::kEmptySetlistSlot;

// A slot value as the refresh looks it up: texts, numbers and truth values
// by their text form; lists, objects and missing keys match no name.
QString storedText(const QVariant &value)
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

SetlistModel::SetlistModel(QObject *parent)
    : QObject(parent)
    , m_ownWrites(std::make_unique<FileWriteQueue>(WorkerHosting::inlineHosting()))
    , m_writes(m_ownWrites.get())
{}

SetlistModel::~SetlistModel() = default;

void SetlistModel::setFileWriteQueue(FileWriteQueue *queue)
{
    m_writes->finish();
    m_writes = queue ? queue : m_ownWrites.get();
}

int SetlistModel::choice(int slot) const
{
    return slot >= 0 && slot < trevasko::kSetlistSlotCount ? m_choices[size_t(slot)] : 0;
}

QString SetlistModel::slotText(int slot) const
{
    // Before the first list of names every slot is empty.
    return m_names.value(choice(slot), kEmptySlot);
}

QStringList SetlistModel::getSetlistMap() const
{
    QStringList names;
    for (int slot = 0; slot < trevasko::kSetlistSlotCount; ++slot) {
        const QString text = slotText(slot);
        if (text != kEmptySlot)
            names.append(text);
    }
    return names;
}

SetlistStepping SetlistModel::stepping() const
{
    // A slot is looked at as it is chosen now; what it recalls is what the
    // last compile listed for it.
    SetlistStepping stepping;
    stepping.listedAny = !m_setlistEmpty;
    for (int slot = 0; slot < trevasko::kSetlistSlotCount; ++slot) {
        stepping.filled[size_t(slot)] = !slotText(slot).contains(kEmptySlot);
        stepping.listed[size_t(slot)] = m_setlistMap.value(QString::number(slot)).toString();
    }
    return stepping;
}

void SetlistModel::publishStepping()
{
    emit signalSteppingChanged(stepping());
}

void SetlistModel::choose(int slot, int index)
{
    if (m_choices[size_t(slot)] == index)
        return;
    m_choices[size_t(slot)] = index;
    emit signalChoiceChanged(slot);
    publishStepping();
}

void SetlistModel::setChoice(int slot, int index)
{
    if (slot < 0 || slot >= trevasko::kSetlistSlotCount || index < 0 || index >= m_names.size() ||
        m_choices[size_t(slot)] == index)
        return;
    choose(slot, index);
    compileList();
    writeFile(true);
}

void SetlistModel::slotSetMode(QString m)
{
    m_mode = m;
}

void SetlistModel::slotUpdateJSONPath()
{
    const QString file = m_mode == trevasko::kHostedMode ? QStringLiteral("hosted_setlist.json")
                                                         : QStringLiteral("setlist.json");
    m_path = ResourcePaths::presetsDir() + file;
}

void SetlistModel::slotReadSetlist()
{
    // A write under way is made before the file is read.
    m_writes->finish();
    m_holdReported = false;
    // The compile that follows a read rewrites the file from the slots; what
    // the user had is kept aside before that happens.
    const GuardedJsonFile::Read file =
        GuardedJsonFile::read(m_path, m_jsonParser, [](const GuardedJsonFile::Read &read) {
            return !read.blank && !read.isObject();
        });
    m_fileUnreadable = file.protect;
    // When even creating a missing file fails the previous slots stay.
    if (!file.isOpen())
        return;
    m_setlistMap = file.isObject() ? file.content.toMap() : QVariantMap();
}

void SetlistModel::slotWriteSetlist()
{
    writeFile();
}

void SetlistModel::writeFile(bool told)
{
    // Every compile writes the file, so a held write is said once per read
    // (the library and the settings say it at every write). The setlist is
    // also held while the library of its presets could not be read.
    if (!m_fileUnreadable && !m_libraryReadable) {
        if (!m_holdReported)
            qCWarning(lcPresets).noquote()
                << QStringLiteral("WARNING: %1 is not written over while the "
                                  "library of its presets could not be read")
                       .arg(m_path);
        m_holdReported = true;
        if (told)
            emit signalWriteFailed(m_path,
                                   QStringLiteral("it is not written over while the library of "
                                                  "its presets could not be read"));
        return;
    }
    if (m_fileUnreadable) {
        if (m_holdReported) {
            if (told)
                emit signalWriteFailed(m_path, GuardedJsonFile::failureReason(
                                                   GuardedJsonFile::WriteResult::Held, QString()));
            return;
        }
        m_holdReported = true;
    }
    const QString path = m_path;
    // Serialised and written from the copy on the queue's writer.
    m_writes->write(
        path, m_fileUnreadable,
        [list = m_setlistMap]() -> std::optional<QByteArray> {
            bool ok = false;
            QByteArray text = JsonWriter().serialize(list, &ok);
            if (!ok)
                return std::nullopt;
            return text;
        },
        [this, path, told](GuardedJsonFile::WriteResult result, const QString &reason) {
            if (told && result != GuardedJsonFile::WriteResult::Written)
                emit signalWriteFailed(path, reason);
        });
}

void SetlistModel::slotPopulateSetlistMenus(const QStringList &presetNames)
{
    m_names.clear();
    m_names.reserve(presetNames.size() + 1);
    m_names.append(kEmptySlot);
    m_names.append(presetNames);
    m_choices.fill(0);
    emit signalNamesChanged();
    publishStepping();
}

void SetlistModel::slotRefreshSetlistMenus(const QStringList &presetNames)
{
    // A library read without presets (its file was missing, or its last
    // preset deleted) names nothing the slots could show: following it
    // would rewrite the file with every slot empty and lose the user's
    // setlist. The slots show empty and the file keeps its names until the
    // library holds presets again. (A library that could not be read holds
    // the file back in slotWriteSetlist.)
    if (m_libraryReadable && presetNames.isEmpty() && !m_setlistMap.isEmpty()) {
        const bool named =
            std::any_of(m_setlistMap.cbegin(), m_setlistMap.cend(),
                        [](const QVariant &v) { return storedText(v) != kEmptySlot; });
        if (named) {
            qCWarning(lcPresets).noquote()
                << QStringLiteral("WARNING: %1 names presets of an empty library; it is kept as "
                                  "it is")
                       .arg(m_path);
            for (int slot = 0; slot < trevasko::kSetlistSlotCount; ++slot)
                choose(slot, 0);
            return;
        }
    }
    // Only as many slots as the compiled list has entries are looked at, by
    // their keys; the others keep their choice.
    const int refreshed = qMin(int(m_setlistMap.size()), int(trevasko::kSetlistSlotCount));
    for (int slot = 0; slot < refreshed; ++slot) {
        const QString name = storedText(m_setlistMap.value(QString::number(slot)));
        const int index = presetNames.indexOf(name) + 1;
        // A name beyond the names the slots were given is no choice.
        choose(slot, index < m_names.size() ? index : 0);
    }
    slotCompileSetlist();
}

void SetlistModel::slotCompileSetlist()
{
    compileList();
    writeFile();
}

void SetlistModel::compileList()
{
    m_setlistMap.clear();
    m_setlistEmpty = true;
    for (int slot = 0; slot < trevasko::kSetlistSlotCount; ++slot) {
        const QString text = slotText(slot);
        m_setlistMap.insert(QString::number(slot), text);
        if (!text.contains(kEmptySlot))
            m_setlistEmpty = false;
    }
    publishStepping();
}

void SetlistModel::slotChangePreset(bool prevOrNext)
{
    m_position = stepping().step(m_position, prevOrNext);
    if (m_position >= 0)
        emit signalRecallPresetFromSetlist(
            m_setlistMap.value(QString::number(m_position)).toString());
}

void SetlistModel::slotFollowStep(int position)
{
    m_position = position >= 0 && position < trevasko::kSetlistSlotCount ? position : -1;
}

void SetlistModel::slotSetLibraryReadable(bool readable)
{
    m_libraryReadable = readable;
    m_holdReported = false;
}
