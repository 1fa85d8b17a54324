#pragma once

#include "core/EngineServices.h"

#include <QList>
#include <QObject>

class DataCooker;
class DisplaySink;
class HostedEngine;
class HostedOutput;
class LockoutRelay;
class MidiDeviceManager;
class MidiParse;
class MidiServices;
class NavDataCooker;
class SensorHop;
class SensorRouter;

// Every key cooker hears the nav pad's program counter (for "Nav Y") and ten
// times it (for "Nav Yx10 & Key").
void connectNavCounterToKeys(const NavDataCooker *nav, const QList<DataCooker *> &keyCookers);

// The live engine, free of widgets: the hosted engine (the ten keys' and the
// nav pad's engines) with what stands beside it, created, owned and wired
// here once: the sensor parser, the hop that carries its updates from the
// MIDI receive thread, the router to the eleven cookers, the lockout relay,
// the display sink and the hosted output (formatter and packet lists).
//
// A signal reaches its receivers in the order they were connected, so the
// families are made in the order the engine relies on: the hop's updates
// reach the router, which calls keys 0 to 9, then the nav cooker; a key's
// press reaches the ten display managers before the ten cookers; the
// lockout lists are joined in key order.
//
// Threads: it lives on the thread it is created on, where every part but
// the parser runs: the engine thread in the program (create it there,
// EngineThread::create, rather than moved, so that its timers start on
// that thread), the caller's in one-thread tests. The parser
// runs on the MIDI receive thread; the hop delivers to this object's
// thread. Its owner reaches it with automatic connections or queued calls.
//
// Lifetime: the device link stops listening (MidiDeviceManager::
// stopListening) before the live engine goes, since the receive thread
// calls the parser and the hop; the live engine's destruction lets every
// key go and its note-offs leave through the output, so the MIDI services
// and the link's output port must still be there. On the engine thread its
// owner destroys it there (EngineThread::destroy) and then joins the thread.
class LiveEngine : public QObject
{
    Q_OBJECT
public:
    // The MIDI services must outlive the live engine.
    LiveEngine(MidiServices &midi, const EngineServices &services, QObject *parent = nullptr);
    ~LiveEngine() override;

    HostedEngine &engine() const { return *m_engine; }
    MidiParse &sensorParser() const { return *m_sensorParser; }
    SensorHop &sensorHop() const { return *m_sensorHop; }
    SensorRouter &sensorRouter() const { return *m_sensorRouter; }
    LockoutRelay &lockoutRelay() const { return *m_lockoutRelay; }
    DisplaySink &displaySink() const { return *m_displaySink; }
    HostedOutput &output() const { return *m_output; }

    // The device link's side: its device stream to the parser (direct, on
    // the receive thread), its ports to the output and its system-exclusive
    // sends after what the output holds (automatic). On the link's thread.
    void connectDevice(MidiDeviceManager &device);

private:
    void connectSensorPath();
    void connectKeyEngines();
    void connectNavEngine();
    void connectKeyPresses();

    MidiParse *m_sensorParser = nullptr;
    SensorHop *m_sensorHop = nullptr;
    SensorRouter *m_sensorRouter = nullptr;
    DisplaySink *m_displaySink = nullptr;
    LockoutRelay *m_lockoutRelay = nullptr;
    HostedEngine *m_engine = nullptr;
    HostedOutput *m_output = nullptr;
};
