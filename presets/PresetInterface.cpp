#include "presets/PresetInterface.h"

#include "core/GuardedJsonFile.h"
#include "core/JsonFile.h"
#include "core/ParallelParts.h"
#include "core/ResourcePaths.h"
#include "core/SystemNames.h"
#include "presets/FactoryPreset.h"
#include "presets/PresetValues.h"
#include "presets/PresetsLog.h"

#include <QDebug>

#include <algorithm>
#include <vector>

namespace {

// Libraries from this many members on are let go of by a few threads.
constexpr qsizetype kMembersForThreads = 64;
constexpr size_t kReleaseThreads = 4;

// Empties both libraries. A full library holds well over a million entries,
// and freeing them one after the other is a good part of reading the next,
// so a large one is freed by a few threads, each over a run of presets.
void releaseLibraries(PresetLibrary &saved, PresetLibrary &working)
{
    // The saved and working copies of a preset mostly share their entries:
    // side by side they fall into the same run, which then frees them.
    std::vector<QVariant> presets;
    presets.reserve(size_t(saved.size() + working.size()));
    for (auto it = saved.cbegin(); it != saved.cend(); ++it) {
        presets.push_back(it.value());
        const auto copy = working.constFind(it.key());
        if (copy != working.cend())
            presets.push_back(copy.value());
    }
    for (auto it = working.cbegin(); it != working.cend(); ++it) {
        if (!saved.contains(it.key()))
            presets.push_back(it.value());
    }
    saved = PresetLibrary();
    working = PresetLibrary();
    const size_t parts = qsizetype(presets.size()) >= kMembersForThreads
                             ? std::min(kReleaseThreads, presets.size())
                             : 1;
    ParallelParts::run(parts, [&presets, parts](size_t part) {
        const size_t end = (part + 1) * presets.size() / parts;
        for (size_t i = part * presets.size() / parts; i < end; ++i)
            presets[i] = QVariant();
    });
}

} // namespace

PresetInterface::PresetInterface(QWidget *parent)
    : QWidget(parent)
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
    PresetMap preset = stored.toMap();
    // Let go of the stored copy first so that the insert does not copy the
    // whole preset again.
    stored = QVariant();
    preset.insert(name, value);
    stored = QVariant(std::move(preset));
}

bool PresetInterface::isUnsaved(const QString &presetString) const
{
    const PresetMap working = workingLibrary.value(presetString).toMap();
    const PresetMap saved = savedLibrary.value(presetString).toMap();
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
    const PresetLibrary previous = savedLibrary;
    for (auto it = workingLibrary.cbegin(); it != workingLibrary.cend(); ++it)
        if (isPresetString(it.key()) && isUnsaved(it.key()))
            savedLibrary.insert(it.key(), it.value().toMap());
    const bool written = writeLibrary(savedLibrary);
    if (!written) {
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
    const PresetMap preset = workingLibrary.value(slotGetPresetStringFromInt(i)).toMap();
    emit signalRecallPreset(preset, libraryCopy);
    slotCheckSaveState();
}

QVariantMap PresetInterface::getPresetMap(int n)
{
    return workingLibrary.value(slotGetPresetStringFromInt(n)).toMap();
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
    // Whatever the file holds replaces both libraries once it is open;
    // letting go of the old ones before it is read keeps one library in
    // memory, not two. An empty file is an empty library, anything else
    // that is no library is kept aside.
    const GuardedJsonFile::Read file = GuardedJsonFile::read(
        libraryPath, jsonParser,
        [](const GuardedJsonFile::Read &read) { return read.size > 0 && !read.isObject(); },
        [this] { releaseLibraries(savedLibrary, workingLibrary); });
    if (!file.isOpen()) {
        qCDebug(lcPresets) << "WARNNG: Trevasko Advanced Editor JSON Not Found";
        if (file.protect)
            m_unreadableLibraryPath = libraryPath;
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
    bool serialized = false;
    QByteArray text = jsonSerializer.serialize(map, &serialized);
    if (!serialized) {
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

bool PresetInterface::writeLibrary(const QVariantMap &map, QString *failure)
{
    const bool protect = !m_unreadableLibraryPath.isEmpty() && libraryPath == m_unreadableLibraryPath;
    QString reason;
    const GuardedJsonFile::WriteResult result = GuardedJsonFile::write(
        libraryPath, protect, [this, &map] { return libraryText(libraryPath, map); }, &reason);
    if (result == GuardedJsonFile::WriteResult::OpenFailed)
        qCDebug(lcPresets) << "Trevasko Advanced Editor JSON Not Found";
    if (result == GuardedJsonFile::WriteResult::Written)
        return true;
    if (failure)
        *failure = reason;
    else
        emit signalWriteFailed(libraryPath, reason);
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
