#pragma once

// Another program on the in-process MIDI world that reads what the editor
// offers on its virtual source "Trevasko Share".

#include "core/SystemNames.h"
#include "midi/InProcessMidiServices.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QMutexLocker>

class ShareListener
{
public:
    explicit ShareListener(InProcessMidiServices &midi)
        : m_midi(midi)
    {
        m_client = midi.clientCreate(QStringLiteral("Listener"), {});
        m_port = midi.inputPortCreate(
            m_client, QStringLiteral("Listener In"),
            [this](const MIDIPacketList &packets, quintptr) {
                QMutexLocker lock(&m_mutex);
                for (const MIDIPacket &p : packets)
                    m_received.append(
                        QByteArray(reinterpret_cast<const char *>(p.data.data()), p.length));
            });
    }

    // Connects to the source named "Trevasko Share"; false while there is none.
    bool listen()
    {
        for (int i = 0; i < m_midi.numberOfSources(); ++i) {
            const MIDIEndpointRef source = m_midi.source(i);
            if (m_midi.displayName(source) == trevasko::kShareName)
                return m_midi.portConnectSource(m_port, source, 0);
        }
        return false;
    }

    // Every message received since the last call, oldest first.
    QList<QByteArray> take()
    {
        QMutexLocker lock(&m_mutex);
        return std::exchange(m_received, {});
    }

private:
    InProcessMidiServices &m_midi;
    MIDIClientRef m_client = 0;
    MIDIPortRef m_port = 0;
    QMutex m_mutex;
    QList<QByteArray> m_received;
};
