#include "settings/MidiInputRelay.h"

#include "hosted/SensorHop.h"
#include "settings/MidiInput.h"

MidiInputRelay::MidiInputRelay(std::span<MidiInput> lines, const EngineServices &services,
                               QObject *parent)
    : MidiInputRelay(lines, kCapacity, services, parent)
{}

MidiInputRelay::MidiInputRelay(std::span<MidiInput> lines, int capacity,
                               const EngineServices &services, QObject *parent)
    : QObject(parent)
    , m_hop(new SensorHop(capacity,
                          {QStringLiteral("MIDI input line values"), QStringLiteral("line")},
                          services, this))
{
    setObjectName(QStringLiteral("midiInputRelay"));
    m_hop->setObjectName(QStringLiteral("midiInputHop"));
    Q_ASSERT(lines.size() <= 256);
    for (size_t i = 0; i < lines.size(); ++i) {
        m_letters.append(lines[i].instance());
        // Direct: the line emits on the receive thread, where the hop takes
        // the value; the letter is the relay's to add on the GUI thread.
        SensorHop *hop = m_hop;
        const int line = int(i);
        connect(&lines[i], &MidiInput::signalSendInputToModlines, m_hop,
                [hop, line](int value, const QString &) { hop->slotQueueSensor(line, value); },
                Qt::DirectConnection);
    }
    connect(m_hop, &SensorHop::signalUpdateSensor, this, &MidiInputRelay::deliver);
}

void MidiInputRelay::deliver(int line, int value)
{
    emit signalSendInputToModlines(value, m_letters[line]);
    emit signalLineValue(line, value);
}
