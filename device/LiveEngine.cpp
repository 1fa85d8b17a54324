#include "device/LiveEngine.h"

#include "core/GuiThread.h"
#include "core/SystemNames.h"
#include "device/HostedOutput.h"
#include "device/MidiDeviceManager.h"
#include "device/MidiParse.h"
#include "hosted/AlphaNumManager.h"
#include "hosted/DataCooker.h"
#include "hosted/DisplaySink.h"
#include "hosted/HostedEngine.h"
#include "hosted/KeyEngine.h"
#include "hosted/LEDManager.h"
#include "hosted/LockoutRelay.h"
#include "hosted/ModlineChain.h"
#include "hosted/NavDataCooker.h"
#include "hosted/NavEngine.h"
#include "hosted/SensorHop.h"
#include "hosted/SensorRouter.h"

void connectNavCounterToKeys(const NavDataCooker *nav, const QList<DataCooker *> &keyCookers)
{
    for (DataCooker *key : keyCookers) {
        QObject::connect(nav, &NavDataCooker::signalNavDecade, key,
                         &DataCooker::slotReceiveNavDecade);
        QObject::connect(nav, &NavDataCooker::signalNavY, key, &DataCooker::slotReceiveNavY);
    }
}

LiveEngine::LiveEngine(MidiServices &midi, const EngineServices &services, QObject *parent)
    : QObject(parent)
{
    m_sensorParser = new MidiParse(this);
    m_sensorHop = new SensorHop(services, this);
    m_sensorRouter = new SensorRouter(this);
    m_displaySink = new DisplaySink(services, this);
    m_lockoutRelay = new LockoutRelay(this);
    m_engine = new HostedEngine(services, this);
    m_output = new HostedOutput(midi, this);

    connectSensorPath();
    connectKeyEngines();
    connectNavEngine();
    connectKeyPresses();
}

LiveEngine::~LiveEngine()
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    // A key held as the program ends leaves no note sounding and no
    // controller standing where the press moved it.
    m_engine->letGoAndStopRows();
}

void LiveEngine::connectDevice(MidiDeviceManager &device)
{
    // The packet lives only as long as the receive thread's callback: the
    // parser runs right there.
    connect(&device, &MidiDeviceManager::hosted_signalParsePacket, m_sensorParser,
            &MidiParse::slotParsePacket, Qt::DirectConnection);
    connectHostedOutput(device, *m_output);
}

void LiveEngine::connectSensorPath()
{
    // The parser runs on the receive thread; the hop carries its updates
    // to this thread in batches, where the cookers take them in the order
    // the device sent them.
    connect(m_sensorParser, &MidiParse::signalUpdateSensor, m_sensorHop,
            &SensorHop::slotQueueSensor, Qt::DirectConnection);
    connect(m_sensorHop, &SensorHop::signalUpdateSensor, m_sensorRouter,
            &SensorRouter::slotUpdateSensor);
    // What one drain makes the engine send leaves at its end, one packet
    // list per port.
    connect(m_sensorHop, &SensorHop::signalDrainBegins, m_output,
            &HostedOutput::hosted_slotHoldPackets, Qt::DirectConnection);
    connect(m_sensorHop, &SensorHop::signalDrainEnds, m_output,
            &HostedOutput::hosted_slotReleasePackets, Qt::DirectConnection);
    // Keys 0 to 9 hear each update before the nav pad does.
    for (DataCooker *cooker : m_engine->keyCookers())
        m_sensorRouter->addKeyCooker(cooker);
    // Direct: the packets pass by value within this thread.
    connect(m_displaySink, &DisplaySink::signalSendPacket, m_output,
            &HostedOutput::hosted_slotSendPacket, Qt::DirectConnection);
}

void LiveEngine::connectKeyEngines()
{
    for (int k = 0; k < trevasko::kKeyCount; ++k) {
        KeyEngine &key = m_engine->key(k);
        for (ModlineChain *chain : key.chains())
            connectModlineToFormatter(chain, m_output->formatter());
        connect(&key.alphaNumManager(), &AlphaNumManager::signalSendDisplayVals, m_displaySink,
                &DisplaySink::slotAddAlphaPacket, Qt::DirectConnection);
        connect(&key.ledManager(), &LEDManager::signalSendLEDControl, m_displaySink,
                &DisplaySink::slotAddLEDPacket, Qt::DirectConnection);
        // Every display manager hears every key's press and release, its own
        // key's included.
        const DataCooker *cooker = &key.dataCooker();
        for (int o = 0; o < trevasko::kKeyCount; ++o) {
            AlphaNumManager *display = &m_engine->key(o).alphaNumManager();
            connect(cooker, &DataCooker::signalThisKeyPressed, display,
                    &AlphaNumManager::slotDisplayKeyName);
            connect(cooker, &DataCooker::signalThisKeyOff, display, &AlphaNumManager::slotKeyOff);
        }
    }
}

void LiveEngine::connectNavEngine()
{
    NavEngine &nav = m_engine->nav();
    NavDataCooker *cooker = &nav.navCooker();
    AlphaNumManager *display = &nav.alphaNumManager();
    m_sensorRouter->setNavCooker(cooker);
    for (ModlineChain *chain : nav.chains())
        connectModlineToFormatter(chain, m_output->formatter());
    connect(display, &AlphaNumManager::signalSendDisplayVals, m_displaySink,
            &DisplaySink::slotAddAlphaPacket, Qt::DirectConnection);
    // North and south presses announce key index 0, which only the nav
    // pad's own display manager answers to.
    connect(cooker, &NavDataCooker::signalThisKeyPressed, display,
            &AlphaNumManager::slotDisplayKeyName);
    connectNavCounterToKeys(cooker, m_engine->keyCookers());
}

void LiveEngine::connectKeyPresses()
{
    // After the display managers: a press shows on the device before the
    // other keys' sources ("Key 3 Pressed", "Other Key Pressed") hear it.
    const QList<DataCooker *> cookers = m_engine->keyCookers();
    for (DataCooker *cooker : cookers) {
        for (DataCooker *other : cookers)
            connect(cooker, &DataCooker::signalThisKeyPressed, other,
                    &DataCooker::slotReceiveKeyPressed);
    }
    // In key order, so every press or release is applied to the lists in
    // key order.
    for (DataCooker *cooker : cookers)
        cooker->joinLockoutRelay(m_lockoutRelay);
}
