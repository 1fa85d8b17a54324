#include "hosted/ModlineRowModel.h"

#include "core/MenuVocabularies.h"
#include "core/SystemNames.h"

#include <cmath>

namespace {

// The gain box shows two decimals and keeps its value rounded to them, as
// a recall reads it.
constexpr double kGainSteps = 100.0;

using D = ModlineDestination;

// The destinations whose messages carry a field several of them share.
constexpr D kChannelDestinations[] = {D::NoteSet,   D::NoteLive,   D::CC,
                                      D::Bank,      D::Program,    D::PitchBend,
                                      D::Aftertouch, D::PolyAftertouch};

template <typename Change> void changeFields(ModlineSettings &s, D destination, Change change)
{
    ModlineMessageFields fields = s.messageFields(destination);
    change(fields);
    s.setMessageFields(destination, fields);
}

} // namespace

ModlineRowModel::ModlineRowModel(ModlineChain &chain,
                                 const QString &entryPrefix,
                                 bool initAndDelayHostedOnly,
                                 const RowMenus &menus,
                                 LedSink leds)
    : QObject(nullptr)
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
    const bool hosted = mode == trevasko::kHostedMode;
    if (m_hosted && !hosted)
        m_chain.endSoundingNotes();
    m_hosted = hosted;
    emit signalModeChanged();
}

void ModlineRowModel::setMenus(const QStringList &sources,
                               const QStringList &destinations,
                               const QStringList &tables)
{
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
    emit signalShownChanged();
}

void ModlineRowModel::setPorts(const QStringList &ports)
{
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
    emit signalShownChanged();
}

void ModlineRowModel::recall(const QVariantMap &preset)
{
    m_chosen = PresetSettingsReader::chosenRow(preset, m_entryPrefix, m_chosen,
                                               m_hosted || !m_initAndDelayHostedOnly);
    push();
    // The chain holds the init settings just pushed.
    if (m_hosted)
        m_chain.fireInitValue();
    emit signalShownChanged();
}

void ModlineRowModel::edit(const QString &field, const QVariant &value)
{
    emit signalStoreValue(m_entryPrefix + field, value, -1);
    if (take(field, value))
        push();
}

void ModlineRowModel::refresh()
{
    push();
}

bool ModlineRowModel::take(const QString &field, const QVariant &value)
{
    ModlineSettings &s = m_chosen.settings;
    ModlineTransformValues &t = s.transform;
    const QString text = value.toString();
    const int number = value.toInt();
    const auto is = [&field](const char *name) { return field == QLatin1String(name); };
    if (is("enable")) {
        t.enabled = value.toBool();
    } else if (is("initmode")) {
        s.initMode = text;
    } else if (is("initvalue")) {
        s.initValue = number;
    } else if (is("source")) {
        t.source = text;
    } else if (is("gain")) {
        t.gain = float(std::round(value.toDouble() * kGainSteps) / kGainSteps);
    } else if (is("offset")) {
        t.offset = number;
    } else if (is("table")) {
        t.table = text;
    } else if (is("min")) {
        t.min = number;
    } else if (is("max")) {
        t.max = number;
    } else if (is("slew")) {
        t.slew = number;
    } else if (is("delay")) {
        t.delay = number;
    } else if (is("destination")) {
        t.destination = text;
    } else if (is("note")) {
        for (const D d : {D::NoteSet, D::PolyAftertouch})
            changeFields(s, d, [number](ModlineMessageFields &f) { f.number = number; });
    } else if (is("velocity")) {
        for (const D d : {D::NoteSet, D::NoteLive})
            changeFields(s, d, [number](ModlineMessageFields &f) { f.velocity = number; });
    } else if (is("cc")) {
        changeFields(s, D::CC, [number](ModlineMessageFields &f) { f.number = number; });
    } else if (is("bankmsb")) {
        changeFields(s, D::Bank, [number](ModlineMessageFields &f) { f.number = number; });
    } else if (is("mmcid")) {
        changeFields(s, D::MMC, [number](ModlineMessageFields &f) { f.number = number; });
    } else if (is("mmcfunction")) {
        changeFields(s, D::MMC, [&text](ModlineMessageFields &f) { f.mmcFunction = text; });
    } else if (is("channel")) {
        for (const D d : kChannelDestinations)
            changeFields(s, d, [number](ModlineMessageFields &f) { f.channel = number; });
    } else if (is("device")) {
        for (const D d : kChannelDestinations)
            changeFields(s, d, [&text](ModlineMessageFields &f) { f.port = text; });
        changeFields(s, D::MMC, [&text](ModlineMessageFields &f) { f.port = text; });
    } else if (is("oscroute")) {
        m_chosen.oscRoute = text;
    } else if (is("ledgreen")) {
        m_chosen.ledGreen = text;
    } else if (is("ledred")) {
        m_chosen.ledRed = text;
    } else if (is("displaylinked")) {
        s.displayLinked = value.toBool();
    } else {
        return false;
    }
    return true;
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
