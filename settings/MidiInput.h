#pragma once

#include "midi/MidiTypes.h"

#include <QMutex>
#include <QObject>
#include <QString>

// One external MIDI input line: it listens to one source for one kind of
// message (a control change, a note or a program change) on one channel and,
// for control changes and notes, one number, and hands each matching
// message's value on with the line's letter, "A" to "H".
//
// Threads: packets are tested on the MIDI receive thread, the parameters are
// set on the GUI thread. They are replaced together under a lock and a
// packet is tested against one copy of them, taken before the test, so it
// meets either the old or the new set, never a mixture; nothing is emitted
// while the lock is held.
class MidiInput : public QObject
{
    Q_OBJECT
public:
    struct Params
    {
        bool enabled = false;
        // Menu name of the source; compared exactly, case included
        // (InputSourceNames::isOfferedAs).
        QString device;
        int channel = 1;
        // "Note", "CC" or "Program Change"; empty when none is chosen.
        QString messageType;
        int number = 0;

        bool operator==(const Params &) const = default;
    };

    explicit MidiInput(QObject *parent = nullptr);

    // The letter is given once, before any packet can arrive.
    void setInstance(const QString &instance) { m_instance = instance; }
    QString instance() const { return m_instance; }

    // The channel is bounded to 1..16 and the number to 0..127.
    void setParams(const Params &params);
    Params params() const;

public slots:
    // Tests one packet from the source named deviceName; the packet is only
    // read during the call. Only the packet's first message counts, and it
    // must be whole: three bytes for a control change or a note, two for a
    // program change.
    void slotReceiveInput(const MIDIPacket *packet, const QString &deviceName);

signals:
    void signalSendInputToModlines(int value, const QString &instance);

private:
    mutable QMutex m_lock;
    Params m_params;
    QString m_instance;
};
