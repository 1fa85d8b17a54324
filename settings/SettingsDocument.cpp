/*
 * Keeps the settings file and its parsed content in memory, and sends every setting from it.
 * Reading fills m_root; recall passes its "Global" member to m_values, shows it and sends every
 * setting. Each store updates both m_root and m_values, but it starts no save itself: the caller
 * restarts the single-shot countdown, and when that fires the file is written and every setting is
 * sent again. The flag for an unreadable file is set while reading and passed to every write.
 */
#include "settings/SettingsDocument.h"

#include "core/GuardedJsonFile.h"
#include "core/ResourcePaths.h"
#include "core/SystemNames.h"
#include "core/TimerService.h"
#include "settings/FactorySettings.h"
#include "settings/SettingsLog.h"


namespace {

const QString kGlobalMember = QStringLiteral("Global");

} // namespace

SettingsDocument::SettingsDocument(const EngineServices &services, QObject *parent)
    : QObject(parent)
    , m_path(ResourcePaths::presetsDir() + QStringLiteral("settings.json"))
{
    m_saveTimer = services.time->createTimer(this);
    m_saveTimer->setSingleShot(true);
    connect(m_saveTimer, &EngineTimer::timeout, this, &SettingsDocument::saveTimeout);
    // What an empty document shows, until the file is read and recalled.
    m_values.recall({});
}

SettingsDocument::~SettingsDocument()
{
    flushPendingSave();
}

QVariantMap SettingsDocument::global() const
{
    const QVariant member = m_root.value(kGlobalMember);
    // toMap() is used only after the type check, so a string or list under "Global" gives an empty
    // map rather than a converted value.
    return member.typeId() == QMetaType::QVariantMap ? member.toMap() : QVariantMap();
}

bool SettingsDocument::isSavePending() const
{
    return m_saveTimer->isActive();
}

void SettingsDocument::flushPendingSave()
{
    // The timer is stopped before the write so it cannot fire later and write again; unlike
    // saveTimeout, a flush sends nothing and emits no signalSaved.
    if (!m_saveTimer->isActive())
        return;
    m_saveTimer->stop();
    slotWriteSettings();
}

void SettingsDocument::restartSaveCountdown()
{
    // Each call restarts the single countdown. For example, edits at 0 ms and 300 ms give one
    // write at 801 ms.
    m_saveTimer->start(kSaveDelayMs);
}

void SettingsDocument::saveTimeout()
{
    slotWriteSettings();
    // Sending after the write means the engine and the device follow what was just saved.
    slotEmitAllSettings();
    emit signalSaved();
}

// ---- the file

void SettingsDocument::slotReadSettings()
{
    // A "Global" member that is not an object would be replaced by the
    // first edit: the file is kept aside as it is before that can happen.
    const auto globalUnusable = [](const QVariantMap &document) {
        return document.contains(kGlobalMember) &&
               document.value(kGlobalMember).typeId() != QMetaType::QVariantMap;
    };
    const GuardedJsonFile::Read file = GuardedJsonFile::read(
        m_path, m_reader, [&globalUnusable](const GuardedJsonFile::Read &read) {
            // The predicate flags content that is not blank and is either not an object or has a
            // "Global" member that is not an object.
            return !read.blank && (!read.isObject() || globalUnusable(read.content.toMap()));
        });
    if (!file.isOpen()) {
        qCDebug(lcSettings) << "WARNING: Settings JSON not found";
        // A failed open can only raise the flag, so it stays set until a later read opens the
        // file.
        if (file.protect)
            m_protectUnreadableFile = true;
        return;
    }
    // A successful open replaces the flag with the read's verdict, which can clear it.
    m_protectUnreadableFile = file.protect;
    // Content that is not an object leaves m_root empty.
    m_root = file.isObject() ? file.content.toMap() : QVariantMap();
    // After this, "Global" is either missing or an object, so global() and store start from a map.
    if (globalUnusable(m_root))
        m_root.remove(kGlobalMember);
}

void SettingsDocument::slotWriteSettings()
{
    const auto result = GuardedJsonFile::write(
        m_path, m_protectUnreadableFile, [this]() -> std::optional<QByteArray> {
            bool serialized = false;
            // The warning below shows serialization fails when a real is not finite; returning
            // nullopt then leaves the file untouched.
            QByteArray text = m_writer.serialize(m_root, &serialized);
            if (!serialized) {
                qCWarning(lcSettings).noquote()
                    << QStringLiteral("WARNING: %1 was not written: the settings hold a real that "
                                      "is not a finite number")
                           .arg(m_path);
                return std::nullopt;
            }
            return text;
        });
    // Only a failed open is logged; other write results pass silently.
    if (result == GuardedJsonFile::WriteResult::OpenFailed)
        qCDebug(lcSettings) << "Settings not found on write";
}

void SettingsDocument::slotWriteDefaultSettings()
{
    // The whole "Global" member is replaced, but m_values keep their old values until the next
    // recall.
    m_root.insert(kGlobalMember, FactorySettings::map());
    slotWriteSettings();
}

// ---- store and recall

void SettingsDocument::slotStoreSettings(QString name, QVariant value)
{
    // A missing "Global" gives an empty map here, so the first store creates it.
    QVariantMap members = m_root.value(kGlobalMember).toMap();
    // A name already present is overwritten.
    members.insert(name, value);
    m_root.insert(kGlobalMember, members);
    m_values.store(name, value);
}

void SettingsDocument::slotRecallSettings()
{
    const QVariantMap preset = global();
    // m_values are recalled before the signal, so a listener that reads values() sees the recalled
    // ones.
    m_values.recall(preset);
    emit signalRecallSettings(preset, m_root);
    slotEmitAllSettings();
}

void SettingsDocument::slotSetMode(QString mode)
{
    // m_mode decides whether scene changing is sent by the next slotEmitAllSettings.
    m_mode = mode;
    emit signalModeChanged(m_mode);
}

// ---- sending

void SettingsDocument::slotEmitAllSettings()
{
    using V = SettingsValues;
    for (int key = 0; key < trevasko::kKeyCount; ++key) {
        // Per key the order is on, off, Y dead, X dead, Y accel, X accel.
        emit signalSetKeyOnThresh(key, m_values.keyField(key, V::OnThresh));
        emit signalSetKeyOffThresh(key, m_values.keyField(key, V::OffThresh));
        emit signalSetKeyYDeadZone(key, m_values.keyField(key, V::YDead));
        emit signalSetKeyXDeadZone(key, m_values.keyField(key, V::XDead));
        emit signalSetKeyYAccel(key, m_values.keyField(key, V::YAccel));
        emit signalSetKeyXAccel(key, m_values.keyField(key, V::XAccel));
    }

    emit signalSetNavNorthOnThresh(m_values.navOnThreshold(V::North));
    emit signalSetNavNorthOffThresh(m_values.navOffThreshold(V::North));
    emit signalSetNavSouthOnThresh(m_values.navOnThreshold(V::South));
    emit signalSetNavSouthOffThresh(m_values.navOffThreshold(V::South));
    emit signalSetNavEastOnThresh(m_values.navOnThreshold(V::East));
    emit signalSetNavEastOffThresh(m_values.navOffThreshold(V::East));
    emit signalSetNavWestOnThresh(m_values.navOnThreshold(V::West));
    emit signalSetNavWestOffThresh(m_values.navOffThreshold(V::West));
    emit signalSetNavYIncAccel(m_values.navYAccel());

    emit signalSetGlobalGain(m_values.globalGain());
    emit signalSetKeySafetyMode(m_values.keySafety());

    // Scene changing is a standalone feature; in hosted mode the nav pad's
    // east and west step the setlist instead.
    if (m_mode == trevasko::kStandaloneMode)
        emit signalSetSceneChanging(m_values.sceneChanging());
    emit signalSetBacklight(m_values.backlight());
    emit signalSetSensorResponse(m_values.sensorResponse());
}
