#include "hosted/ModlineRowModel.h"

#include "core/GuiThread.h"
#include "core/MenuVocabularies.h"
#include "core/SystemNames.h"
#include "hosted/EditGate.h"

ModlineRowModel::ModlineRowModel(ModlineChain &chain,
                                 const QString &entryPrefix,
                                 bool initAndDelayHostedOnly,
                                 const RowMenus &menus,
                                 LedSink leds,
                                 QObject *parent)
    : QObject(parent)
    , m_chain(chain)
    , m_entryPrefix(entryPrefix)
    , m_initAndDelayHostedOnly(initAndDelayHostedOnly)
    , m_leds(std::move(leds))
    , m_menus(menus)
    , m_sourcesFilled(!menus.sources.isEmpty())
    , m_tablesFilled(!menus.tables.isEmpty())
    , m_destinationsFilled(!menus.destinations.isEmpty())
{
    // A fresh row's menus, as any menu given items and no choice, show
    // their first items: the fixed menus' and the source, table and
    // destination menus it starts with. A recall or an edit chooses
    // anything else.
    ModlineTransformValues &t = m_chosen.settings.transform;
    t.source = m_menus.sources.value(0);
    t.table = m_menus.tables.value(0);
    t.destination = m_menus.destinations.value(0);
    m_chosen.settings.initMode = MenuVocabularies::initModes().value(0);
    ModlineMessageFields mmc = m_chosen.settings.messageFields(ModlineDestination::MMC);
    mmc.mmcFunction = MenuVocabularies::mmcFunctions().value(0);
    m_chosen.settings.setMessageFields(ModlineDestination::MMC, mmc);
    if (m_leds) {
        m_chosen.ledGreen = MenuVocabularies::ledModes().value(0);
        m_chosen.ledRed = m_chosen.ledGreen;
    }
    m_chain.setSettings(shownSettings());
}

ModlineRowModel::~ModlineRowModel() = default;

ModlineSettings ModlineRowModel::shownSettings() const
{
    return PresetSettingsReader::shownSettings(m_chosen.settings, m_menus);
}

void ModlineRowModel::setMode(const QString &mode)
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    const bool hosted = mode == trevasko::kHostedMode;
    if (m_hosted && !hosted)
        m_chain.endSoundingNotes();
    m_hosted = hosted;
    publish(Change::Mode);
    emit signalModeChanged();
}

void ModlineRowModel::setMenus(const QStringList &sources,
                               const QStringList &destinations,
                               const QStringList &tables)
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    using PresetSettingsReader::refilledChoice;
    ModlineTransformValues &t = m_chosen.settings.transform;
    t.source = refilledChoice(t.source, m_sourcesFilled, sources);
    t.table = refilledChoice(t.table, m_tablesFilled, tables);
    t.destination = refilledChoice(t.destination, m_destinationsFilled, destinations);
    m_menus.sources = sources;
    m_menus.tables = tables;
    m_menus.destinations = destinations;
    m_sourcesFilled = !sources.isEmpty();
    m_tablesFilled = !tables.isEmpty();
    m_destinationsFilled = !destinations.isEmpty();
    m_chain.setSettings(shownSettings());
    publish(Change::Shown);
    emit signalShownChanged();
}

void ModlineRowModel::setPorts(const QStringList &ports)
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    ModlineSettings &s = m_chosen.settings;
    for (int d = int(ModlineDestination::NoteSet); d <= int(ModlineDestination::PolyAftertouch);
         ++d) {
        const auto destination = ModlineDestination(d);
        ModlineMessageFields fields = s.messageFields(destination);
        fields.port = PresetSettingsReader::refilledChoice(fields.port, m_portsFilled, ports);
        s.setMessageFields(destination, fields);
    }
    m_menus.ports = ports;
    m_portsFilled = !ports.isEmpty();
    m_chain.setSettings(shownSettings());
    publish(Change::Shown);
    emit signalShownChanged();
}

void ModlineRowModel::recall(const QVariantMap &preset)
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    m_chosen = PresetSettingsReader::chosenRow(preset, m_entryPrefix, m_chosen,
                                               m_hosted || !m_initAndDelayHostedOnly);
    push();
    // The chain holds the init settings just pushed.
    if (m_hosted)
        m_chain.fireInitValue();
    publish(Change::Shown);
    emit signalShownChanged();
}

void ModlineRowModel::takeEdit(const QString &field, const QVariant &value)
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    const bool taken = !m_editGate || m_editGate->isOpen();
    if (taken && take(field, value))
        push();
    // Even when nothing changed: a view's front counts its edits taken in.
    publish(Change::Edit);
    // An edit left out: the view shows the row as it plays.
    if (!taken)
        publish(Change::Shown);
}

void ModlineRowModel::refresh()
{
    push();
}

void ModlineRowModel::publish(Change change)
{
    emit signalPublished(shown(), change);
}

bool ModlineRowModel::take(const QString &field, const QVariant &value)
{
    // Read as the recall of the entry just stored would read it, so the row
    // holds what the preset holds whoever edited it; a widget's value is
    // always one its field can take.
    return PresetSettingsReader::takeRowEntry(
        m_chosen, field,
        EntryReader(value, entryName(m_entryPrefix, field), EntryReader::presetEntryNoun()));
}

void ModlineRowModel::push()
{
    if (m_hosted)
        m_chain.refresh(shownSettings());
    else
        m_chain.setSettings(shownSettings());
    if (m_leds)
        m_leds(modlineIndex(), m_chosen.ledGreen, m_chosen.ledRed);
}
