/*
 * Builds one key's engine by wiring each modline chain to the key's cooker, LED manager, display
 * manager and counter, then handles the key's part of recalls, header edits and runtime-state save
 * and restore. The chains hand their outputs to this engine as their sink, and the engine passes
 * each value to the cooker and then the LEDs. Counter requests from any chain step m_counter
 * within the limits and broadcast the result back to every chain. Snapshot and restore carry the
 * counter, the X and Y increments, the per-modline LED states and the last LED packets from one
 * preset to the next.
 */
#include "hosted/KeyEngine.h"

#include "core/GuiThread.h"

KeyEngine::KeyEngine(int keyIndex, const EngineServices &services, QObject *parent)
    : ModlineOwnerEngine(Kind::key(keyIndex), services, parent)
    , m_dataCooker(keyIndex, services, this)
    , m_ledManager(this)
{
    // LED updates carry this index as their key byte.
    m_ledManager.setLedKeyIndex(keyIndex);
    DataCooker *cooker = &m_dataCooker;
    LEDManager *leds = &m_ledManager;
    AlphaNumManager *display = &alphaNumManager();
    for (ModlineChain *chain : chains()) {
        connect(chain, &ModlineChain::signalSetSource, cooker, &DataCooker::slotSetSource);
        // Attaching gives the cooker its own route to this row, so a value cooked for the row
        // reaches this chain alone.
        cooker->attachRow(chain->modlineIndex(), chain);
        chain->setOutputSink(this);
        connect(chain, &ModlineChain::hosted_signalYIncSet, cooker, &DataCooker::slotYIncSet);
        connect(chain, &ModlineChain::hosted_signalXIncSet, cooker, &DataCooker::slotXIncSet);
        connect(chain, &ModlineChain::hosted_signalSendParamDisplayOutput, display,
                &AlphaNumManager::slotDisplayParam);
        connect(chain, &ModlineChain::hosted_signalCounter, this, &KeyEngine::slotCounter);
        // Every chain hears every counter value, so one row's request changes the counter all rows
        // see.
        connect(this, &KeyEngine::signalCounterValue, chain, &ModlineChain::slotCounterReturn);
    }
    connect(&stateRecall(), &StateRecall::signalStateRecallLedLastPacketList, leds,
            &LEDManager::slotStateRecallLedLastPacket);
}

// The cooker joins its worker threads as it goes, before the chains (the
// base's) that it feeds. The chains outlive the cooker and the LED manager,
// so they stop handing their outputs to this engine first.
KeyEngine::~KeyEngine()
{
    for (ModlineChain *chain : chains())
        chain->setOutputSink(nullptr);
}

void KeyEngine::takeModlineOutput(int modlineIndex, int value)
{
    m_dataCooker.slotReceiveModlineOutput(modlineIndex, value);
    m_ledManager.slotReceiveModlineOutput(modlineIndex, value);
}

void KeyEngine::setDisplaySettings(const DisplaySettings &settings)
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    m_displaySettings = settings;
    AlphaNumManager &display = alphaNumManager();
    display.setDisplayMode(settings.mode);
    display.setKeyName(settings.name);
    display.setDisplayPrefix(settings.prefix);
}

void KeyEngine::takeRecall(const QVariantMap &preset)
{
    using namespace PresetSettingsReader;
    const bool hosted = isHosted();
    const Header h =
        header(preset, QStringLiteral("%1_key_").arg(keyIndex() + 1), HeaderRanges::key());
    // Outside hosted mode the key keeps the counter limits it already had; the display settings
    // below are taken in either mode.
    if (hosted)
        setCounterLimits(h.counter);
    alphaNumManager().setParamDisplayOpen(false);
    setDisplaySettings({h.displayMode, h.name, h.prefix});
    if (hosted)
        enterPreset();
    recallRows(preset);
}

void KeyEngine::setLedModes(int modlineIndex, const QString &green, const QString &red)
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    m_ledManager.slotSetLedModes(modlineIndex, green, red);
}

bool KeyEngine::takeHeaderField(const QString &field, const QVariant &value)
{
    const auto header =
        editedHeader(field, value, m_counterLimits, PresetSettingsReader::HeaderRanges::key());
    // An empty result leaves the limits and display settings as they were and reports false.
    if (!header)
        return false;
    m_counterLimits = header->counter;
    setDisplaySettings({header->displayMode, header->name, header->prefix});
    return true;
}

void KeyEngine::initStateStore(const QList<QString> &presetNames)
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    stateRecall().slotInit(presetNames, keyIndex());
}

void KeyEngine::slotCounter(const QString &whatToDo, int val)
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    // For example, with limits 0..3, wrap on, counter 3 and "Inc", the result is 0, and every
    // chain then receives 0.
    m_counter = m_counterLimits.step(m_counter, whatToDo, val);
    emit signalCounterValue(m_counter);
}

RuntimeSnapshot KeyEngine::snapshot() const
{
    RuntimeSnapshot state;
    state.counter = m_counter;
    state.xIncrement = m_dataCooker.xIncrementValue();
    state.yIncrement = m_dataCooker.yIncrementValue();
    state.previousKeyValue = m_dataCooker.prevKeyValue();
    for (int m = 0; m < trevasko::kModlineCount; ++m)
        state.led[m] = m_ledManager.modlineLedState(m);
    state.ledPackets = m_ledManager.lastLedPackets();
    return state;
}

void KeyEngine::restore(const RuntimeSnapshot &state)
{
    // Nothing is emitted: the rows see the counter with their next request,
    // and the cooker's previous key value carries across presets.
    m_counter = state.counter;
    m_dataCooker.slotStateRecallYIncDec(state.yIncrement);
    m_dataCooker.slotStateRecallXIncDec(state.xIncrement);
    for (int m = 0; m < trevasko::kModlineCount; ++m)
        m_ledManager.setModlineLedState(m, state.led[m]);
    // Besides keeping the saved packets, this sends them to the device, so the LEDs show what the
    // preset was left with.
    m_ledManager.slotStateRecallLedLastPacket(state.ledPackets);
}
