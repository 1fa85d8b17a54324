#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <span>

struct EngineServices;
class EngineThread;
class MidiInput;
class SensorHop;

// Hands the values of the MIDI input lines from the MIDI receive thread to
// the cookers' thread, where the engine lives (the engine thread when the
// services have one, else the thread that makes the relay), through one
// bounded hop (SensorHop, keyed by line), and there to every receiver: a
// matching message costs one queued entry, not one posted call per
// receiver. While that thread is held up, the hop keeps the newest value of
// each line and says so in one "WARNING: " line per stretch of falling
// behind.
//
// The relay itself stays with the lines; its hop lives on the cookers'
// thread, and the relay's signals are emitted there: the cookers take each
// value by a direct call, while the lines (MidiInputLines), on another
// thread, take signalLineValue queued.
//
// Wiring: the lines are connected to the hop when the relay is made;
// signalSendInputToModlines reaches the cookers in the order they are
// connected (keys 1 to 10, then the nav pad), signalLineValue the lines,
// which keep it for the value boxes. Connect them automatically.
//
// Lifetime: the lines and their packets' senders stop before the relay
// goes, as the hop requires; the relay destroys its hop on the hop's
// thread, or here once that thread has stopped.
class MidiInputRelay : public QObject
{
    Q_OBJECT
public:
    // A dense stream of external messages for about a tenth of a second.
    static constexpr int kCapacity = 1024;

    // The lines keep their letters for as long as the relay lives.
    MidiInputRelay(std::span<MidiInput> lines, const EngineServices &services,
                   QObject *parent = nullptr);
    MidiInputRelay(std::span<MidiInput> lines, int capacity, const EngineServices &services,
                   QObject *parent = nullptr);
    ~MidiInputRelay() override;

    SensorHop &hop() const { return *m_hop; }

signals:
    // The cookers' thread, once per value handed over, oldest first.
    void signalSendInputToModlines(int value, const QString &instance);
    // The cookers' thread, right after the cookers: the line's index, 0 for
    // "A".
    void signalLineValue(int line, int value);

private:
    void deliver(int line, int value);

    // Where the hop lives; null: here.
    EngineThread *m_engineThread = nullptr;
    SensorHop *m_hop = nullptr;
    // Read on the hop's thread; set before it hears anything.
    QList<QString> m_letters;
};
