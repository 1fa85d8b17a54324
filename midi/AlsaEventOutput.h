#pragma once

// Puts events into the output buffer of a non-blocking sequencer client. A
// full buffer (-EAGAIN: the sequencer took nothing more just now) is drained
// and the event tried again, for a bounded number of short pauses; what is
// still not taken then, and everything after it in the call, is dropped and
// counted, with a "WARNING: " line. While the buffer stays full, later calls
// drop at once instead of pausing again, and their drops are told in one
// line when the sequencer takes events again (or at flushReport()).
//
// The sequencer calls are the template's: tests stand a fake in for a
// sequencer. A `Sequencer` has
//   int output(snd_seq_event_t *event); // snd_seq_event_output
//   int drain();                        // snd_seq_drain_output
//   void pause();                       // waits kPauseMs, the sequencer
//                                       // free for others meanwhile
// Not thread-safe: the caller holds its sequencer lock around put() except
// inside pause().

#include <QString>

#include <alsa/asoundlib.h>
#include <cerrno>

class AlsaEventOutput
{
public:
    static constexpr int kMaxPauses = 20;
    static constexpr int kPauseMs = 1; // what a Sequencer's pause() waits

    // `what` names where the events go, for the warnings.
    explicit AlsaEventOutput(QString what);

    // Puts count events out in order; returns how many were dropped.
    template<class Sequencer>
    int put(Sequencer &sequencer, snd_seq_event_t *events, int count);

    // Tells the drops not told yet (the port or the client is closing).
    void flushReport();

private:
    void taken();
    void dropped(int count, int result);

    QString m_what;
    bool m_stalled = false; // the last call gave up on a full buffer
    int m_untold = 0;       // dropped while stalled, not yet in a warning
};

template<class Sequencer>
int AlsaEventOutput::put(Sequencer &sequencer, snd_seq_event_t *events, int count)
{
    int pauses = 0;
    for (int i = 0; i < count; ++i) {
        int result = sequencer.output(&events[i]);
        // Each pause gives the programs that read the events time to read,
        // so that the sequencer has room again; none once a call has found
        // the buffer full for good.
        while (result == -EAGAIN && !m_stalled && pauses < kMaxPauses) {
            ++pauses;
            sequencer.pause();
            const int drained = sequencer.drain();
            if (drained < 0 && drained != -EAGAIN) {
                result = drained;
                break;
            }
            result = sequencer.output(&events[i]);
        }
        if (result < 0) {
            dropped(count - i, result);
            return count - i;
        }
        taken();
    }
    return 0;
}
