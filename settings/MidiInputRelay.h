#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <span>

struct EngineServices;
class MidiInput;
class SensorHop;

// Hands the values of the MIDI input lines from the MIDI receive thread to
// the GUI thread through one bounded hop (SensorHop, keyed by line), and
// there to every receiver: a matching message costs one queued entry, not
// one posted call per receiver. While the GUI thread is held up, the hop
// keeps the newest value of each line and says so in one "WARNING: " line
// per stretch of falling behind.
//
// Wiring: the lines are connected to the hop when the relay is made;
// signalSendInputToModlines reaches the cookers in the order they are
// connected (keys 1 to 10, then the nav pad), signalLineValue the lines
// (MidiInputLines), which keep it for the value boxes.
//
// Lifetime: the lines and their packets' senders stop before the relay
// goes, as the hop requires.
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

    SensorHop &hop() const { return *m_hop; }

signals:
    // GUI thread, once per value handed over, oldest first.
    void signalSendInputToModlines(int value, const QString &instance);
    // GUI thread, right after the cookers: the line's index, 0 for "A".
    void signalLineValue(int line, int value);

private:
    void deliver(int line, int value);

    SensorHop *m_hop = nullptr;
    QList<QString> m_letters;
};
