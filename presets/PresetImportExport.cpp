// One preset to and from a single-preset file.
#include "presets/PresetInterface.h"

#include "core/FileWriteQueue.h"
#include "core/GuardedJsonFile.h"
#include "core/JsonFile.h"
#include "presets/PresetFileChooser.h"
#include "presets/PresetNormaliser.h"
#include "presets/PresetsLog.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
const QString presetFileFilter = QStringLiteral("Trevasko Preset Files (*.trevaskopreset)");
const QString presetFileExtension = QStringLiteral(".trevaskopreset");

// The chosen file with the preset files' extension, as Import lists only
// those: a dialog adds it only to a name without any (and not every
// chooser does), so a name with a dot of its own ("Lead 1.5") gets it too.
QString withPresetExtension(const QString &path)
{
    return path.endsWith(presetFileExtension) ? path : path + presetFileExtension;
}
} // namespace

QString PresetInterface::presetFileFolder() const
{
    // The user's files, not the folder the program was started from.
    if (!m_presetFileFolder.isEmpty() && QFileInfo(m_presetFileFolder).isDir())
        return m_presetFileFolder;
    return QDir::homePath();
}

void PresetInterface::notePresetFileFolder(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (QFileInfo(folder).isDir())
        m_presetFileFolder = folder;
}

void PresetInterface::setFileChooser(PresetFileChooser *chooser)
{
    m_fileChooser = chooser;
}

void PresetInterface::slotExportPreset()
{
    if (!hasCurrentPreset("Export"))
        return;
    PresetMap preset = this->preset(slotGetPresetStringFromInt(currentPreset));
    PresetFileChooser &chooser = m_fileChooser ? *m_fileChooser : PresetFileChooser::dialogs();
    const QString proposed = QDir(presetFileFolder())
                                 .filePath(preset.value(QStringLiteral("preset_name")).toString() +
                                           presetFileExtension);
    const QString chosen =
        chooser.saveFileName(this, QStringLiteral("Save Preset"), proposed, presetFileFilter);
    if (chosen.isEmpty())
        return;
    const QString path = withPresetExtension(chosen);
    notePresetFileFolder(path);
    // The preset in the file is named after the file.
    QString fileName = QFileInfo(path).fileName();
    fileName.chop(presetFileExtension.size());
    qCDebug(lcPresets).noquote() << QStringLiteral("filename: %1").arg(fileName);
    preset.insert(QStringLiteral("preset_name"), fileName);
    // An export cut short left its copy in the folder, which nothing else
    // of the program reads: it goes at the next export there.
    JsonFile::removeUnfinishedWritesIn(QFileInfo(path).absolutePath(), presetFileExtension);
    JsonFile::removeUnfinishedWrites(path);
    // Serialised and written from the copy on the queue's writer.
    m_writes->write(
        path, false,
        [preset = std::move(preset), path]() -> std::optional<QByteArray> {
            bool serialized = false;
            QByteArray text = JsonWriter().serialize(preset, &serialized);
            if (serialized)
                return text;
            qCWarning(lcPresets).noquote()
                << QStringLiteral("WARNING: %1 was not written: the preset holds a value "
                                  "no file can carry (a real that is not a finite "
                                  "number, or values nested too deep)")
                       .arg(path);
            return std::nullopt;
        },
        [this, path](GuardedJsonFile::WriteResult result, const QString &reason) {
            if (result != GuardedJsonFile::WriteResult::Written)
                emit signalWriteFailed(path, reason);
        });
}

void PresetInterface::slotImportPreset()
{
    // Both are checked before the dialog: an import that cannot be fitted or
    // numbered should not ask for a file first.
    if (!PresetNormaliser::isKnownMode(mode)) {
        qCWarning(lcPresets).noquote()
            << QStringLiteral("WARNING: Import: the mode \"%1\" is neither hosted "
                              "nor standalone; nothing was imported")
                   .arg(mode);
        return;
    }
    if (!hasRoomForPreset("Import"))
        return;
    PresetFileChooser &chooser = m_fileChooser ? *m_fileChooser : PresetFileChooser::dialogs();
    const QString path = chooser.openFileName(this, QStringLiteral("Import Preset"),
                                              presetFileFolder(), presetFileFilter);
    if (path.isEmpty()) {
        qCDebug(lcPresets) << "nothing selected";
        return;
    }
    notePresetFileFolder(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcPresets).noquote()
            << QStringLiteral("WARNING: Import: %1 could not be opened (%2); "
                              "nothing was imported")
                   .arg(path, file.errorString());
        return;
    }
    bool parsed = false;
    const QVariant content = jsonParser.read(file, &parsed);
    file.close();
    // Without this a broken file would silently become a factory preset
    // named "Default Preset".
    if (!parsed || content.typeId() != QMetaType::QVariantMap) {
        qCWarning(lcPresets).noquote()
            << QStringLiteral("WARNING: Import: %1 does not hold a preset as a JSON "
                              "object; nothing was imported")
                   .arg(path);
        return;
    }
    // The preset sits one level deeper in the library than in its own file;
    // a library that holds it could not be read back.
    if (!JsonWriter::fitsInFile(content, 1)) {
        qCWarning(lcPresets).noquote()
            << QStringLiteral("WARNING: Import: %1 nests its values deeper than a "
                              "library file can hold; nothing was imported")
                   .arg(path);
        return;
    }
    PresetMap preset = content.toMap();
    PresetNormaliser::buildFactoryPreset(*this, mode);
    PresetNormaliser::normalise(preset, defaultPresetMap, mode,
                                PresetNormaliser::Report::DebugLines);
    const int number = appendPreset(preset);
    emit signalAddRemovePreset();
    emit signalPresetMenu(number);
}
