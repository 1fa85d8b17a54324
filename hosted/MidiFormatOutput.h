#pragma once

#include "midi/MidiTypes.h"
#include "hosted/MidiPortDirectory.h"

#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>

#include <functional>

// Turns each MIDI output request of a modline into one finished packet for
// the port the modline names. It keeps nothing between requests.
//
// It never sends malformed MIDI: data bytes are held to 0..127, since
// counters and reversed ranges can carry values outside it this far, and a
// channel outside 1..16 sends nothing, since channel 0 would turn the status
// byte into another message type.
//
// Each packet goes to the packet sink, when one is set, and then to the
// signal's receivers. The sink is a plain call: the one owner that takes
// every packet (the device manager) pays no signal dispatch per packet.
//
// A row sends with its port resolved (MidiPortRef: the text and its id in
// the port directory); the slots take a port by its text alone, which the
// sink resolves as it comes.
class MidiFormatOutput : public QObject
{
    Q_OBJECT
public:
    using PacketSink = std::function<void(const MidiPortRef &port, const MIDIPacket &packet)>;

    explicit MidiFormatOutput(QObject *parent = nullptr);

    // The sink must outlive the formatter's use, or be cleared first.
    void setPacketSink(PacketSink sink) { m_sink = std::move(sink); }
    // Where the rows that send here resolve their ports: the sink's owner
    // sets its resolve function and starts a generation whenever the
    // endpoints change.
    MidiPortDirectory &ports() { return m_ports; }
    const MidiPortDirectory &ports() const { return m_ports; }

    // The slots' work, for a resolved port.
    void noteSet(const MidiPortRef &port, int channel, int note, int velocity);
    void noteLive(const MidiPortRef &port, int channel, int oldNote, int newNote, int velocity);
    void cc(const MidiPortRef &port, int channel, int ccNum, int ccVal);
    void bank(const MidiPortRef &port, int channel, int msb, int lsb);
    void program(const MidiPortRef &port, int channel, int program);
    void pitchBend(const MidiPortRef &port, int channel, int lsb, int msb);
    void aftertouch(const MidiPortRef &port, int channel, int val);
    void polyAftertouch(const MidiPortRef &port, int channel, int note, int val);
    void mmc(const MidiPortRef &port, int id, const QString &function);

public slots:
    void slotNoteSet(const QString &port, int channel, int note, int velocity);
    // Ends oldNote (none when negative) before starting newNote.
    void slotNoteLive(const QString &port, int channel, int oldNote, int newNote, int velocity);
    void slotCC(const QString &port, int channel, int ccNum, int ccVal);
    // Bank select MSB and LSB travel as one packet.
    void slotBank(const QString &port, int channel, int msb, int lsb);
    void slotProgram(const QString &port, int channel, int program);
    void slotPitchBend(const QString &port, int channel, int lsb, int msb);
    void slotAftertouch(const QString &port, int channel, int val);
    void slotPolyAftertouch(const QString &port, int channel, int note, int val);
    // A MIDI Machine Control command; a function text outside the eight
    // known ones sends nothing.
    void slotMMC(const QString &port, int id, const QString &function);

signals:
    void signalSendMidiPacketList(const QString &port, const MIDIPacket &packet);

private:
    // The status byte for a channel message, or -1 for a channel outside
    // 1..16, reported the first time for each port and channel.
    int statusByte(int base, const QString &port, int channel);
    void send(const MidiPortRef &port, const MIDIPacket &packet);

    PacketSink m_sink;
    MidiPortDirectory m_ports;

    QSet<QPair<QString, int>> m_reportedChannels;
};
