#include "hosted/NavEngine.h"

#include "core/GuiThread.h"
#include "hosted/HostedLog.h"


namespace {

const QString kModlineModeText = QStringLiteral("modline");
const QString kProgramModeText = QStringLiteral("program");
const QString kProgramDisplayMode = QStringLiteral("Immed Param");
// What the display shows after the counter's digits.
const QString kProgramFill = QStringLiteral("_");

} // namespace

QString NavEngine::programCounterText(int counter)
{
    // Counters past 99 (a minimum set above the maximum) would not fit: the
    // display has four characters, so the text is cut to them.
    const QString text =
        counter > 9 ? QStringLiteral("%1_ ").arg(counter) : QStringLiteral("%1_  ").arg(counter);
    return text.left(trevasko::kDisplayChars);
}

NavEngine::NavEngine(const EngineServices &services, QObject *parent)
    : ModlineOwnerEngine(Kind::nav(), services, parent)
    , m_navCooker(services, this)
{
    NavDataCooker *cooker = &m_navCooker;
    AlphaNumManager *display = &alphaNumManager();
    for (ModlineChain *chain : chains()) {
        connect(chain, &ModlineChain::signalSetSource, cooker, &NavDataCooker::slotSetSource);
        cooker->attachRow(chain->modlineIndex(), chain);
        connect(chain, &ModlineChain::hosted_signalSendParamDisplayOutput, display,
                &AlphaNumManager::slotDisplayParam);
    }
    connect(cooker, &NavDataCooker::signalDisplayProgramChangeDecade, this,
            &NavEngine::slotDisplayProgramChangeDecade);
}

NavEngine::~NavEngine() = default;

void NavEngine::setCounterLimits(int min, int max, bool wrap)
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    m_counterLimits = {min, max, wrap};
    m_navCooker.slotSetCounterParams(min, max, wrap);
}

void NavEngine::setProgramChangeMode(bool programChange)
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    m_programChangeMode = programChange;
    if (programChange) {
        // The cooker serves the rows nothing in program change mode, so no
        // release would reach them: a direction held is let go for them,
        // and they stop as the pad leaves modline mode.
        if (m_navCooker.modlineMode() == kModlineModeText) {
            if (isHosted())
                m_navCooker.releaseToRows();
            endSoundingNotes();
        }
        m_navCooker.setModlineMode(kProgramModeText);
    } else {
        m_navCooker.setModlineMode(kModlineModeText);
    }
}

void NavEngine::setDisplaySettings(const DisplaySettings &settings, bool programCounter)
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    m_displaySettings = settings;
    AlphaNumManager &display = alphaNumManager();
    display.setKeyName(settings.name);
    if (programCounter) {
        display.setDisplayMode(kProgramDisplayMode);
        display.setDisplayPrefix(QString());
        display.setDisplayFill(kProgramFill);
    } else {
        display.setDisplayMode(settings.mode);
        display.setDisplayPrefix(settings.prefix);
        display.setDisplayFill(QString());
    }
}

void NavEngine::leaveForRecall(const QVariantMap &preset)
{
    if (!isHosted())
        return;
    // A direction held into a preset in program change mode is let go for
    // the rows before they stop for the preset left, so its release leaves
    // with them. The mode is read here by the header's rule, quietly: its
    // warning comes once, as the header is taken in.
    using namespace PresetSettingsReader;
    Header incoming;
    takeHeaderEntry(incoming, QStringLiteral("modlinemode"),
                    EntryReader::quiet(preset.value(QStringLiteral("nav_modlinemode"))),
                    HeaderRanges::nav());
    if (programChangeModeFor(incoming.padMode.value_or(0.0)) &&
        m_navCooker.modlineMode() == kModlineModeText)
        m_navCooker.releaseToRows();
    ModlineOwnerEngine::leaveForRecall(preset);
}

void NavEngine::takeRecall(const QVariantMap &preset)
{
    using namespace PresetSettingsReader;
    const bool hosted = isHosted();
    const Header h = header(preset, QStringLiteral("nav_"), HeaderRanges::nav());
    const bool programChange = programChangeModeFor(h.padMode.value_or(0.0));
    AlphaNumManager &display = alphaNumManager();
    display.setParamDisplayOpen(false);
    setDisplaySettings({h.displayMode, h.name, h.prefix}, programChange);
    display.slotPresetChangeDisplayPresetName();
    const KeyCounterLimits limits = hosted ? h.counter : m_counterLimits;
    setCounterLimits(limits.min, limits.max, limits.wrap);
    if (hosted)
        enterPreset();
    setProgramChangeMode(programChange);
    recallRows(preset);
}

bool NavEngine::programChangeModeFor(double padMode) const
{
    if (padMode == 0.0)
        return false;
    if (padMode == 1.0)
        return true;
    return m_programChangeMode;
}

bool NavEngine::takeHeaderField(const QString &field, const QVariant &value)
{
    const auto header =
        editedHeader(field, value, m_counterLimits, PresetSettingsReader::HeaderRanges::nav());
    if (!header)
        return false;
    const bool programChange =
        header->padMode ? programChangeModeFor(*header->padMode) : m_programChangeMode;
    setDisplaySettings({header->displayMode, header->name, header->prefix}, programChange);
    setCounterLimits(header->counter.min, header->counter.max, header->counter.wrap);
    if (header->padMode)
        setProgramChangeMode(programChange);
    return true;
}

void NavEngine::slotDisplayProgramChangeDecade(int d)
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    qCDebug(lcHosted) << "decade" << d << m_navCooker.modlineMode();
    alphaNumManager().slotFormatAndOutputString(programCounterText(d));
}

RuntimeSnapshot NavEngine::snapshot() const
{
    RuntimeSnapshot state;
    state.counter = m_counter;
    state.xIncrement = -1;
    state.yIncrement = m_navCooker.incrementValue();
    return state;
}

void NavEngine::restore(const RuntimeSnapshot &state)
{
    m_counter = state.counter;
    m_navCooker.setIncrementValue(state.yIncrement);
}
