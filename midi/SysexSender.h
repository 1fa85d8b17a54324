#pragma once

// The background worker behind MidiServices::sendSysex, shared by the
// backends: one request at a time in the order given, cut into chunks of at
// most 256 bytes, paced to a byte rate, bytes left lowered per chunk. While
// a request is in flight to a destination, ordinary messages to it are held
// and delivered, in order, right after it ends. Completion is reported on
// the GUI thread (the thread that made the sender).

#include "midi/MidiServices.h"

#include <QList>
#include <QObject>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

class SysexSender
{
public:
    enum class ChunkResult { Written, Stalled, Failed };

    struct Hooks
    {
        // Worker thread.
        std::function<bool(MIDIEndpointRef destination)> destinationAlive;
        // Worker thread. Writes bytes [offset, offset + count) of the data;
        // on failure *written tells how many of them left.
        std::function<ChunkResult(
            MIDIEndpointRef destination, const quint8 *data, int offset, int count, int *written)>
            writeChunk;
        // Any thread, called with the sender's lock held so ordinary
        // messages keep their order.
        std::function<void(MIDIEndpointRef destination, const MIDIPacketList &packets)> deliver;
    };

    explicit SysexSender(Hooks hooks); // on the GUI thread
    ~SysexSender();

    void setChunkSize(int bytes);
    void setBytesPerSecond(int rate); // 0: no pacing of its own

    bool submit(MIDISysexSendRequest *request); // GUI thread
    void sendOrdinary(MIDIEndpointRef destination, const MIDIPacketList &packets);

    // Joins the worker; requests not complete end as Cancelled, and every
    // request not yet reported complete has its completion procedure run
    // now, in the order given, so that its owner can free it. GUI thread.
    void stop();

private:
    struct Job
    {
        MIDISysexSendRequest *request;
        quint32 length;
    };

    void run();
    MIDISysexStatus transfer(const Job &job);
    void post(std::function<void()> action);
    // Marks the request complete and runs its completion procedure; the
    // layer does not touch it afterwards. GUI thread.
    void complete(MIDISysexSendRequest *request);

    Hooks m_hooks;
    QObject *m_context; // lives on the GUI thread
    std::atomic<int> m_chunkSize{MidiServices::kMaxSysexChunk};
    std::atomic<int> m_bytesPerSecond{0};

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_queue;
    bool m_stopping = false;
    MIDIEndpointRef m_busyDestination = 0;
    MIDIPacketList m_held;
    std::thread m_thread;

    // GUI thread only.
    QList<MIDISysexSendRequest *> m_outstanding; // in the order given
    int m_callbackDepth = 0;
    bool m_stopped = false;
};
