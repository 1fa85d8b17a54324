#pragma once

// A Trevasko plugged into the in-process MIDI world: sources and
// destinations "TRCOM Port 1" and "TRCOM Port 2". It answers the firmware
// query with the reply a test gives it (or misbehaves on request), records
// what reaches it and plays the sensor stream.

#include "midi/InProcessMidiServices.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QObject>

#include <functional>

class SimulatedDevice : public QObject
{
    Q_OBJECT
public:
    static constexpr int kQueryLength = 67;
    static constexpr int kReplyLength = 91;

    struct Message
    {
        int port = 0;      // 1 or 2
        qint64 timeMs = 0; // by the device's clock when the message ended
        QByteArray bytes;  // a whole system-exclusive message or one channel message
    };

    explicit SimulatedDevice(InProcessMidiServices &services, QObject *parent = nullptr);
    ~SimulatedDevice() override; // unplugs

    // Plugging adds the two sources and two destinations in one burst
    // (new endpoint references each time); unplugging removes them, also in
    // the middle of a system-exclusive send.
    void plug();
    void unplug();
    bool isPlugged() const;
    MIDIEndpointRef sourceRef(int port) const;
    MIDIEndpointRef destinationRef(int port) const;

    // The query is a system-exclusive message on port 1 equal to these
    // bytes; while none are set, any 67-byte message that begins
    // F0 00 1B 48 7A 01 counts.
    void setQueryBytes(const QByteArray &query);
    // What the device answers on its port-1 source; nothing while empty.
    void setQueryReply(const QByteArray &reply);
    // Faults of the answer, cleared by clearReplyFaults().
    void setReplyDelayMs(int ms);
    void setReplySplit(const QList<int> &fragmentSizes); // injected fragment by fragment
    void setReplyCopies(int copies);                     // 0 withholds it, 2 duplicates it
    void setReplyCorruption(int byteIndex, quint8 value);
    void clearReplyFaults();

    // Time stamps of the records; a QElapsedTimer started at construction
    // unless a test gives its own clock.
    void setClock(std::function<qint64()> clock);

    // Records, copied out under a lock (the device hears on the receive thread).
    QList<Message> sysexMessages() const;
    QList<Message> queries() const;
    QList<Message> commands() const; // the 35- and 43-byte fixed commands
    QList<Message> images() const;   // any other system-exclusive message
    QList<Message> channelMessages() const;
    // The channel messages from the one numbered first (0 for the oldest)
    // on: a listener that keeps its place reads each message once.
    QList<Message> channelMessagesFrom(qsizetype first) const;
    // (controller, value) of the channel-1 control changes on the port.
    QList<QPair<int, int>> controlChanges(int port = 1) const;
    int repliesSent() const;
    void clearRecords();

    // The sensor stream: a channel-1 control change on the port's source.
    void sendControlChange(int controller, int value, int port = 1);
    void sendBytes(const QByteArray &bytes, int port = 1);

signals:
    // Queued to the thread the device lives in.
    void sysexReceived(int port, const QByteArray &bytes);
    void channelMessageReceived(int port, const QByteArray &bytes);
    void queryReceived();

private:
    void receive(int port, const MIDIPacket &packet);
    void finishMessage(int port, const QByteArray &bytes);
    void answerQuery();
    void injectReply(const QByteArray &reply, const QList<int> &fragments, int copies);

    InProcessMidiServices &m_services;
    mutable QMutex m_mutex;
    std::function<qint64()> m_clock;
    MIDIEndpointRef m_sources[2] = {0, 0};
    MIDIEndpointRef m_destinations[2] = {0, 0};
    QByteArray m_assembly[2];
    bool m_inSysex[2] = {false, false};

    QByteArray m_queryBytes;
    QByteArray m_reply;
    int m_replyDelayMs = 0;
    QList<int> m_replySplit;
    int m_replyCopies = 1;
    int m_corruptIndex = -1;
    quint8 m_corruptValue = 0;

    QList<Message> m_sysex;
    QList<Message> m_channel;
    int m_repliesSent = 0;
};
