#include "presets/PresetInterface.h"

#include "core/EngineServices.h"
#include "core/FileWriteQueue.h"
#include "core/GuardedJsonFile.h"
#include "core/JsonFile.h"
#include "core/ResourcePaths.h"
#include "core/SystemNames.h"
#include "presets/FactoryPreset.h"
#include "presets/LibraryText.h"
#include "presets/PresetValues.h"
#include "presets/PresetsLog.h"

#include <QDebug>

#include <algorithm>

namespace {

// A saved preset as published: its text, shared read-only, expanded on the
// thread that asks.
class HeldSnapshot final : public PresetSnapshot
{
public:
    explicit HeldSnapshot(HeldPreset held)
        : m_held(std::move(held))
    {}
    QVariantMap entries() const override { return m_held.expanded(); }

private:
    const HeldPreset m_held;
};

// An edited preset as published: a copy of its entries.
class EntriesSnapshot final : public PresetSnapshot
{
public:
    explicit EntriesSnapshot(PresetMap entries)
        : m_entries(std::move(entries))
    {}
    QVariantMap entries() const override { return m_entries; }

private:
    const PresetMap m_entries;
};

// An edited preset as published after each store: what was published of it
// before its first store since (its saved text, or the entries it was
// published with), and the values stored since, which a store adds to a
// copy of this small map rather than copy the whole preset.
class EditedSnapshot final : public PresetSnapshot
{
public:
    EditedSnapshot(std::shared_ptr<const PresetSnapshot> base, QVariantMap stores)
        : m_base(std::move(base))
        , m_stores(std::move(stores))
    {}
    QVariantMap entries() const override
    {
        QVariantMap entries = m_base ? m_base->entries() : QVariantMap();
        for (auto it = m_stores.cbegin(); it != m_stores.cend(); ++it)
            entries.insert(it.key(), it.value());
        return entries;
    }
    // The same base with one store more.
    std::shared_ptr<const PresetSnapshot> withStore(const QString &name,
                                                    const QVariant &value) const
    {
        QVariantMap stores = m_stores;
        stores.insert(name, value);
        return std::make_shared<const EditedSnapshot>(m_base, std::move(stores));
    }

private:
    const std::shared_ptr<const PresetSnapshot> m_base;
    const QVariantMap m_stores;
};

std::shared_ptr<const PresetSnapshot> snapshotOf(const QVariant &stored)
{
    if (stored.metaType() == QMetaType::fromType<HeldPreset>())
        return std::make_shared<const HeldSnapshot>(stored.value<HeldPreset>());
    return std::make_shared<const EntriesSnapshot>(stored.toMap());
}

} // namespace

PresetInterface::PresetInterface(QWidget *parent)
    : QWidget(parent)
    , m_ownWrites(std::make_unique<FileWriteQueue>(WorkerHosting::inlineHosting()))
    , m_writes(m_ownWrites.get())
{
    // Explicitly hidden, so showing the parent never shows this child.
    hide();
}

PresetInterface::~PresetInterface() = default;

void PresetInterface::closeEvent(QCloseEvent *)
{}

QString PresetInterface::slotGetPresetStringFromInt(int n)
{
    if (n <= 9)
        return QStringLiteral("Preset_00%1").arg(n);
    if (n <= 99)
        return QStringLiteral("Preset_0%1").arg(n);
    if (n < trevasko::kMaxPresets)
        return QStringLiteral("Preset_%1").arg(n);
    return QString();
}

int PresetInterface::slotGetNumPresetsInJson()
{
    int count = 0;
    for (auto it = workingLibrary.keyBegin(); it != workingLibrary.keyEnd(); ++it) {
        if (isPresetString(*it))
            ++count;
    }
    return std::min(count, int(trevasko::kMaxPresets));
}

void PresetInterface::slotSetMode(QString newMode)
{
    mode = newMode;
}

void PresetInterface::slotStoreValue(QString name, QVariant value, int presetNum)
{
    const int number = presetNum == -1 ? currentPreset : presetNum;
    const QString presetString = slotGetPresetStringFromInt(number);
    // Storing into a preset that does not exist would create one holding a
    // single entry, which every list operation would then take for a preset.
    if (number < 0 || number >= trevasko::kMaxPresets || !workingLibrary.contains(presetString)) {
        qCWarning(lcPresets).noquote()
            << QStringLiteral(
                   "WARNING: there is no preset %1 to store \"%2\" in; nothing was stored")
                   .arg(number)
                   .arg(name);
        return;
    }
    QVariant &stored = workingLibrary[presetString];
    PresetMap preset = presetOf(stored);
    // Let go of the stored copy first so that the insert does not copy the
    // whole preset again.
    stored = QVariant();
    preset.insert(name, value);
    stored = QVariant(std::move(preset));
    publishStore(number, name, value);
}

void PresetInterface::publishStore(int number, const QString &name, const QVariant &value)
{
    // Published as its last copy plus what was stored since: the copy
    // shares nothing the next store changes, so no store copies the preset.
    const std::shared_ptr<const PresetSnapshot> last = m_published.preset(number);
    if (!last) {
        publishPresets();
        return;
    }
    const auto *edited = dynamic_cast<const EditedSnapshot *>(last.get());
    m_published = m_published.withPreset(
        number, edited ? edited->withStore(name, value)
                       : std::make_shared<const EditedSnapshot>(last, QVariantMap{{name, value}}));
    emit signalPresetsPublished(m_published);
}

void PresetInterface::publishPresets()
{
    publishPresets(m_presetNames);
}

QStringList PresetInterface::workingPresetNames()
{
    const int count = slotGetNumPresetsInJson();
    QStringList names;
    names.reserve(count);
    for (int i = 0; i < count; ++i)
        names.append(presetNameOf(workingLibrary.value(slotGetPresetStringFromInt(i))));
    return names;
}

void PresetInterface::publishPresets(const QStringList &names)
{
    const int count = slotGetNumPresetsInJson();
    PublishedPresets::Presets presets;
    presets.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        presets.push_back(snapshotOf(workingLibrary.value(slotGetPresetStringFromInt(i))));
    m_published = PublishedPresets(names, std::move(presets));
    emit signalPresetsPublished(m_published);
}

void PresetInterface::publishPreset(int number)
{
    // The list is as long as the library's numbered presets, whatever
    // the menu names: a preset beyond it came with a change that
    // publishes them all.
    if (number < 0 || number >= m_published.count()) {
        publishPresets();
        return;
    }
    m_published = m_published.withPreset(
        number, snapshotOf(workingLibrary.value(slotGetPresetStringFromInt(number))));
    emit signalPresetsPublished(m_published);
}

bool PresetInterface::isUnsaved(const QString &presetString) const
{
    const QVariant workingStored = workingLibrary.value(presetString);
    const QVariant savedStored = savedLibrary.value(presetString);
    if (sameStored(workingStored, savedStored))
        return false;
    const PresetMap working = presetOf(workingStored);
    const PresetMap saved = presetOf(savedStored);
    // A copy made from a held preset's expansion shares it.
    if (working.isSharedWith(saved))
        return false;
    for (auto it = working.cbegin(); it != working.cend(); ++it) {
        const auto savedValue = saved.constFind(it.key());
        if (savedValue == saved.cend() || !PresetValues::equal(it.value(), savedValue.value()))
            return true;
    }
    return false;
}

void PresetInterface::slotCheckSaveState()
{
    emit signalPresetDirty(isUnsaved(slotGetPresetStringFromInt(currentPreset)));
}

bool PresetInterface::hasUnsavedPresets() const
{
    for (auto it = workingLibrary.cbegin(); it != workingLibrary.cend(); ++it)
        if (isPresetString(it.key()) && isUnsaved(it.key()))
            return true;
    return false;
}

bool PresetInterface::saveUnsavedPresets()
{
    // A save under way that fails makes its preset unsaved again: it is
    // done before the unsaved presets are gathered.
    finishWrites();
    const PresetLibrary previous = savedLibrary;
    for (auto it = workingLibrary.cbegin(); it != workingLibrary.cend(); ++it)
        if (isPresetString(it.key()) && isUnsaved(it.key()))
            savedLibrary.insert(it.key(), it.value());
    QString failure;
    const bool written = writeLibraryNow(savedLibrary, &failure);
    if (!written) {
        emit signalWriteFailed(libraryPath, failure);
        savedLibrary = previous;
        qCWarning(lcPresets).noquote()
            << "WARNING: Save: the unsaved presets were not saved; their edits "
               "stay unsaved";
    }
    slotCheckSaveState();
    return written;
}

void PresetInterface::slotRecallPreset(int i)
{
    currentPreset = i;
    const PresetLibrary libraryCopy = workingLibrary;
    const PresetMap preset = this->preset(slotGetPresetStringFromInt(i));
    emit signalRecallPreset(preset, libraryCopy);
    emit signalEngineRecall(i, preset, ++m_recallRequests);
    slotCheckSaveState();
}

bool PresetInterface::followRecall(int presetNum, quint64 request)
{
    // A recall asked for after the engine decided reaches it after its own:
    // the engine ends on that one, which the window already shows.
    if (request != m_recallRequests)
        return false;
    const QString presetString = slotGetPresetStringFromInt(presetNum);
    if (presetString.isNull() || !workingLibrary.contains(presetString))
        return false;
    currentPreset = presetNum;
    const PresetLibrary libraryCopy = workingLibrary;
    emit signalRecallPreset(preset(presetString), libraryCopy);
    slotCheckSaveState();
    return true;
}

QVariantMap PresetInterface::getPresetMap(int n)
{
    return preset(slotGetPresetStringFromInt(n));
}

PresetMap PresetInterface::preset(const QString &presetString, Copy copy) const
{
    return presetOf((copy == Copy::Working ? workingLibrary : savedLibrary).value(presetString));
}

PresetMap PresetInterface::presetOf(const QVariant &stored) const
{
    if (stored.metaType() == QMetaType::fromType<HeldPreset>())
        return m_expanded.expand(stored.value<HeldPreset>());
    return stored.toMap();
}

QString PresetInterface::presetNameOf(const QVariant &stored)
{
    if (stored.metaType() == QMetaType::fromType<HeldPreset>())
        return stored.value<HeldPreset>().name();
    return stored.toMap().value(QStringLiteral("preset_name")).toString();
}

bool PresetInterface::sameStored(const QVariant &a, const QVariant &b)
{
    const auto heldType = QMetaType::fromType<HeldPreset>();
    if (a.metaType() == heldType && b.metaType() == heldType)
        return a.value<HeldPreset>().sharesTextWith(b.value<HeldPreset>());
    const auto mapType = QMetaType::fromType<QVariantMap>();
    return a.metaType() == mapType && b.metaType() == mapType && a.toMap().isSharedWith(b.toMap());
}

void PresetInterface::holdSaved(const QString &presetString, const QVariant &saving)
{
    if (saving.metaType() != QMetaType::fromType<QVariantMap>() ||
        !sameStored(savedLibrary.value(presetString), saving))
        return;
    // An edited preset is written as the writer writes it, which it is then
    // held as, like every preset the file held when it was read.
    std::optional<HeldPreset> held = HeldPreset::fromText(jsonSerializer.serialize(saving));
    if (!held)
        return;
    const QVariant compact = QVariant::fromValue(std::move(*held));
    savedLibrary.insert(presetString, compact);
    // An edit made while the save was under way stays in the working copy,
    // unsaved.
    if (sameStored(workingLibrary.value(presetString), saving)) {
        workingLibrary.insert(presetString, compact);
        // The copy shares the saved text too, rather than keep the entries.
        publishPreset(presetString.mid(QStringLiteral("Preset_").size()).toInt());
    }
}

QVariant PresetInterface::keepPreset(const QString &, QByteArrayView text)
{
    // A member that is not a preset is carried along untouched, and is
    // as large as a preset when a tool put one there: held the same way.
    std::optional<HeldPreset> held = HeldPreset::fromText(text);
    return held ? QVariant::fromValue(std::move(*held)) : QVariant();
}

void PresetInterface::slotPopulateSetlistMenus()
{}

void PresetInterface::slotUpdateJSONPath()
{
    libraryPath = ResourcePaths::presetsDir() +
                  (mode == trevasko::kHostedMode ? QStringLiteral("hosted_trevaskoadvanced.json")
                                                 : QStringLiteral("trevaskoadvanced.json"));
}

void PresetInterface::slotReadJSON()
{
    // What a write under way leaves in the file, and what its outcome does
    // to the libraries, comes before the read.
    finishWrites();
    // Whatever the file holds replaces both libraries once it is open;
    // letting go of the old ones before it is read keeps one library in
    // memory, not two. An empty file is an empty library, anything else
    // that is no library is kept aside.
    // The presets in the writer's layout are kept as their text.
    JsonReader reader;
    reader.setMemberKeeper(&PresetInterface::keepPreset);
    const GuardedJsonFile::Read file = GuardedJsonFile::read(
        libraryPath, reader,
        [](const GuardedJsonFile::Read &read) { return read.size > 0 && !read.isObject(); },
        [this] {
            savedLibrary = PresetLibrary();
            workingLibrary = PresetLibrary();
            m_expanded.clear();
        });
    if (!file.isOpen()) {
        qCDebug(lcPresets) << "WARNNG: Trevasko Advanced Editor JSON Not Found";
        if (file.protect)
            m_unreadableLibraryPath = libraryPath;
        publishPresets(workingPresetNames());
        emit signalLibraryReadable(!file.protect);
        return;
    }
    m_unreadableLibraryPath = file.protect ? libraryPath : QString();
    if (file.isObject()) {
        savedLibrary = file.content.toMap();
        closeNumberingGaps();
        reportMembersNotPresets();
    }
    workingLibrary = savedLibrary;
    // Named as the refill that follows will name them in the menu.
    publishPresets(workingPresetNames());
    emit signalLibraryReadable(!file.protect && (file.isObject() || file.size == 0));
}

void PresetInterface::reportMembersNotPresets() const
{
    qsizetype others = 0;
    for (auto it = savedLibrary.keyBegin(); it != savedLibrary.keyEnd(); ++it)
        others += isPresetString(*it) ? 0 : 1;
    if (others == 0)
        return;
    qCWarning(lcPresets).noquote()
        << QStringLiteral("WARNING: %1 holds %2 members that are not presets; they are kept "
                          "and written back as they are")
               .arg(libraryPath)
               .arg(others);
}

std::optional<QByteArray> PresetInterface::libraryText(const QString &path, const QVariantMap &map)
{
    std::optional<QByteArray> text = LibraryText::compose(map);
    if (!text) {
        // Writing it anyway would leave a file that no reader accepts.
        qCWarning(lcPresets).noquote()
            << QStringLiteral("WARNING: %1 was not written: the library holds a value no "
                              "file can carry (a real that is not a finite number, or "
                              "values nested too deep)")
                   .arg(path);
        return std::nullopt;
    }
    return text;
}

JsonFile::WriteResult PresetInterface::writeLibraryFile(const QString &path, const QVariantMap &map)
{
    const std::optional<QByteArray> text = libraryText(path, map);
    return text ? JsonFile::writeAtomically(path, *text) : JsonFile::WriteResult::WriteFailed;
}

void PresetInterface::setFileWriteQueue(FileWriteQueue *queue)
{
    // What the old queue still owes is told before it is let go.
    m_writes->finish();
    m_writes = queue ? queue : m_ownWrites.get();
}

void PresetInterface::finishWrites()
{
    m_writes->finish();
}

bool PresetInterface::isLibraryProtected() const
{
    return !m_unreadableLibraryPath.isEmpty() && libraryPath == m_unreadableLibraryPath;
}

void PresetInterface::writeLibrary(const QVariantMap &map,
                                   std::function<void(bool written)> written)
{
    const QString path = libraryPath;
    // The copy is the writer's alone: the libraries here go on changing
    // (detaching from it) while it is written.
    m_writes->write(
        path, isLibraryProtected(), [path, map] { return libraryText(path, map); },
        [this, path, written = std::move(written)](GuardedJsonFile::WriteResult result,
                                                   const QString &reason) {
            if (result == GuardedJsonFile::WriteResult::OpenFailed)
                qCDebug(lcPresets) << "Trevasko Advanced Editor JSON Not Found";
            const bool done = result == GuardedJsonFile::WriteResult::Written;
            if (!done)
                emit signalWriteFailed(path, reason);
            if (written)
                written(done);
        });
}

bool PresetInterface::writeLibraryNow(const QVariantMap &map, QString *failure)
{
    finishWrites();
    QString reason;
    const GuardedJsonFile::WriteResult result = GuardedJsonFile::write(
        libraryPath, isLibraryProtected(), [this, &map] { return libraryText(libraryPath, map); },
        &reason);
    if (result == GuardedJsonFile::WriteResult::OpenFailed)
        qCDebug(lcPresets) << "Trevasko Advanced Editor JSON Not Found";
    if (result == GuardedJsonFile::WriteResult::Written)
        return true;
    *failure = reason;
    return false;
}

void PresetInterface::slotWriteJSON(QVariantMap jsonMap)
{
    writeLibrary(jsonMap);
}

void PresetInterface::slotConstructDefaultStandaloneMap()
{
    defaultPresetMap.clear();
    FactoryPreset::setEntries(defaultPresetMap, FactoryPreset::Mode::Standalone);
}

void PresetInterface::slotConstructDefaultHostedMap()
{
    FactoryPreset::setEntries(defaultPresetMap, FactoryPreset::Mode::Hosted);
}

void PresetInterface::writeDefualtJSON()
{
    const struct
    {
        void (PresetInterface::*build)();
        const char *path;
    } modes[] = {
        {&PresetInterface::slotConstructDefaultStandaloneMap, "./presets/trevaskoadvanced.json"},
        {&PresetInterface::slotConstructDefaultHostedMap, "./presets/hosted_trevaskoadvanced.json"},
    };
    for (const auto &m : modes) {
        (this->*m.build)();
        libraryPath = QString::fromLatin1(m.path);
        for (int n = 0; n < 10; ++n)
            savedLibrary.insert(slotGetPresetStringFromInt(n), defaultPresetMap);
        if (writeLibraryFile(libraryPath, savedLibrary) == JsonFile::WriteResult::OpenFailed)
            qCDebug(lcPresets)
                << QStringLiteral("Trevasko Advanced Editor JSON Not Found: %1").arg(libraryPath);
    }
}
