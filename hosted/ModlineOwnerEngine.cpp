#include "hosted/ModlineOwnerEngine.h"

#include "core/GuiThread.h"
#include "hosted/EditGate.h"

ModlineOwnerEngine::ModlineOwnerEngine(const Kind &kind,
                                       const EngineServices &services,
                                       QObject *parent)
    : QObject(parent)
    , m_kind(kind)
    , m_stateRecall(this)
    , m_alphaNumManager(services, this)
{
    // Every QObject of the engine is its child, held by value or by pointer
    // as it may be, so that moving the engine to a thread moves them all.
    // North and south presses announce key index 0, which only the nav
    // pad's own display manager answers to.
    m_alphaNumManager.setDisplayKeyIndex(kind.keyIndex < 0 ? 0 : kind.keyIndex);
    for (int m = 0; m < trevasko::kModlineCount; ++m) {
        m_chains[m] =
            std::make_unique<ModlineChain>(kind.keyIndex, m, kind.rowOptions, services, this);
        m_chainList << m_chains[m].get();
        ModlineRowModel::LedSink leds;
        if (kind.keyIndex >= 0) {
            leds = [this](int modlineIndex, const QString &green, const QString &red) {
                setLedModes(modlineIndex, green, red);
            };
        }
        m_rowModels[m] = std::make_unique<ModlineRowModel>(
            *m_chains[m], rowPrefix(m), kind.initAndDelayHostedOnly, kind.rowMenus, leds, this);
    }
    m_runtimeState = std::make_unique<PresetRuntimeState>(m_stateRecall, kind.pieces, m_chainList);
}

ModlineOwnerEngine::~ModlineOwnerEngine() = default;

void ModlineOwnerEngine::endSoundingNotes()
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    // A pulse's end reaching a row after it stopped would move it again, or
    // never come at all as the program closes (a sustain left on).
    endPulses();
    ModlineChain::stopRows(m_chainList);
}

void ModlineOwnerEngine::leaveForRecall(const QVariantMap &preset)
{
    if (isHosted())
        leavePreset(preset.value(QStringLiteral("preset_name")).toString());
}

void ModlineOwnerEngine::setMode(const QString &mode)
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    // The rows stop together, under the settings they played with, before
    // each hears the mode.
    const bool hosted = mode == trevasko::kHostedMode;
    if (m_hosted && !hosted)
        endSoundingNotes();
    m_hosted = hosted;
    for (auto &row : m_rowModels)
        row->setMode(mode);
    publish(Change::Mode);
    emit signalModeChanged();
}

QString ModlineOwnerEngine::mode() const
{
    return m_hosted ? QString(trevasko::kHostedMode) : QString(trevasko::kStandaloneMode);
}

int ModlineOwnerEngine::rowsEnabled() const
{
    // Rows 1 and 2 are always shown.
    constexpr int kAlwaysShown = 2;
    int rows = kAlwaysShown;
    for (int m = kAlwaysShown; m < trevasko::kModlineCount; ++m) {
        if (m_rowModels[m]->chosen().settings.transform.enabled)
            rows = m + 1;
    }
    return rows;
}

void ModlineOwnerEngine::setRowMenus(const QStringList &sources,
                                     const QStringList &destinations,
                                     const QStringList &tables)
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    for (auto &row : m_rowModels)
        row->setMenus(sources, destinations, tables);
}

void ModlineOwnerEngine::setRowPorts(const QStringList &ports)
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    for (auto &row : m_rowModels)
        row->setPorts(ports);
}

void ModlineOwnerEngine::leavePreset(const QString &incomingName)
{
    // A key or pad held across a preset change would be released under the
    // new preset's rows, which may not end the notes the old ones started:
    // the rows stop. A recall of the same preset keeps its rows, and their
    // notes play on. The rows stop before the outgoing state is taken, since
    // what they let go (a LED, an increment) belongs to the preset left.
    if (incomingName != currentPresetName())
        endSoundingNotes();
    m_runtimeState->leave(snapshot(), incomingName);
}

void ModlineOwnerEngine::enterPreset()
{
    restore(m_runtimeState->restoreIncoming());
}

QString ModlineOwnerEngine::headerEntryName(int keyIndex, const QString &field)
{
    if (keyIndex < 0)
        return QStringLiteral("nav_") + field;
    return QStringLiteral("%1_key_").arg(keyIndex + 1) + field;
}

void ModlineOwnerEngine::takeHeaderEdit(const QString &field, const QVariant &value)
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    const bool taken = !m_editGate || m_editGate->isOpen();
    if (taken)
        takeHeaderField(field, value);
    // Even when nothing changed: a view's front counts its edits taken in.
    publish(Change::HeaderEdit);
    // An edit left out: the view shows the header as it plays.
    if (!taken)
        publish(Change::Recall);
}

void ModlineOwnerEngine::setEditGate(const EditGate *gate)
{
    m_editGate = gate;
    for (auto &row : m_rowModels)
        row->setEditGate(gate);
}

ModlineOwnerEngine::Shown ModlineOwnerEngine::shown() const
{
    Shown shown;
    shown.hosted = m_hosted;
    shown.recalled = m_recalled;
    shown.display = m_displaySettings;
    shown.rowsEnabled = rowsEnabled();
    addOwnShown(shown);
    return shown;
}

void ModlineOwnerEngine::publish(Change change)
{
    emit signalPublished(shown(), change);
}

std::optional<PresetSettingsReader::Header>
ModlineOwnerEngine::editedHeader(const QString &field,
                                 const QVariant &value,
                                 const KeyCounterLimits &limits,
                                 const PresetSettingsReader::HeaderRanges &ranges) const
{
    PresetSettingsReader::Header header;
    header.counter = limits;
    header.name = m_displaySettings.name;
    header.prefix = m_displaySettings.prefix;
    header.displayMode = m_displaySettings.mode;
    const EntryReader entry(value, headerEntryName(m_kind.keyIndex, field),
                            EntryReader::presetEntryNoun());
    if (!PresetSettingsReader::takeHeaderEntry(header, field, entry, ranges))
        return std::nullopt;
    return header;
}

QString ModlineOwnerEngine::rowPrefix(int modlineIndex) const
{
    if (m_kind.keyIndex < 0)
        return QStringLiteral("nav_modline%1_").arg(modlineIndex + 1);
    return QStringLiteral("key%1_modline%2_").arg(m_kind.keyIndex + 1).arg(modlineIndex + 1);
}

void ModlineOwnerEngine::recallRows(const QVariantMap &preset)
{
    for (auto &row : m_rowModels)
        row->recall(preset);
    m_recalled = true;
    publish(Change::Recall);
    emit signalRecalled();
}
