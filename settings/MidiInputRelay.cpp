#include "settings/MidiInputRelay.h"

#include "core/EngineServices.h"
#include "core/EngineThread.h"
#include "hosted/SensorHop.h"
#include "settings/MidiInput.h"

MidiInputRelay::MidiInputRelay(std::span<MidiInput> lines, const EngineServices &services,
                               QObject *parent)
    : MidiInputRelay(lines, kCapacity, services, parent)
{}

MidiInputRelay::MidiInputRelay(std::span<MidiInput> lines, int capacity,
                               const EngineServices &services, QObject *parent)
    : QObject(parent)
    , m_engineThread(services.engineThread)
    , m_hop(new SensorHop(capacity,
                          {QStringLiteral("MIDI input line values"), QStringLiteral("line")},
                          services))
{
    setObjectName(QStringLiteral("midiInputRelay"));
    m_hop->setObjectName(QStringLiteral("midiInputHop"));
    // Parentless, so that it may live where the cookers do.
    if (m_engineThread)
        m_hop->moveToThread(m_engineThread->thread());
    Q_ASSERT(lines.size() <= 256);
    for (size_t i = 0; i < lines.size(); ++i) {
        m_letters.append(lines[i].instance());
        // Direct: the line emits on the receive thread, where the hop takes
        // the value; the letter is the relay's to add on the hop's thread.
        SensorHop *hop = m_hop;
        const int line = int(i);
        connect(&lines[i], &MidiInput::signalSendInputToModlines, m_hop,
                [hop, line](int value, const QString &) { hop->slotQueueSensor(line, value); },
                Qt::DirectConnection);
    }
    // On the hop's thread, whatever thread the relay lives on.
    connect(m_hop, &SensorHop::signalUpdateSensor, m_hop,
            [this](int line, int value) { deliver(line, value); });
}

MidiInputRelay::~MidiInputRelay()
{
    if (m_engineThread)
        m_engineThread->destroy(m_hop);
    else
        delete m_hop;
}

void MidiInputRelay::deliver(int line, int value)
{
    emit signalSendInputToModlines(value, m_letters[line]);
    emit signalLineValue(line, value);
}
