/*
 * Holds put()'s reporting state across calls. dropped() writes one warning when a stall or another
 * error begins and only counts the drops while a stall lasts; taken() ends a stall and reports
 * that count.
 */
#include "midi/AlsaEventOutput.h"

#include "midi/MidiLog.h"

#include <QDebug>

AlsaEventOutput::AlsaEventOutput(QString what)
    : m_what(std::move(what))
{}

void AlsaEventOutput::taken()
{
    if (!m_stalled)
        return;
    m_stalled = false;
    flushReport();
}

void AlsaEventOutput::dropped(int count, int result)
{
    // Inside a stall, further -EAGAIN drops are only counted, to be told on the next taken() or
    // flushReport().
    if (result == -EAGAIN && m_stalled) {
        m_untold += count;
        return;
    }
    // Any other error ends the stall, so the next call pauses and retries again.
    m_stalled = result == -EAGAIN;
    if (m_stalled) {
        qCWarning(lcMidi).noquote()
            << QStringLiteral("WARNING: The ALSA sequencer had no room for %1 MIDI events to "
                              "\"%2\" within %3 ms; dropped, as are any more until it has room")
                   .arg(count)
                   .arg(m_what)
                   .arg(kMaxPauses * kPauseMs);
    } else {
        qCWarning(lcMidi).noquote()
            << QStringLiteral("WARNING: The ALSA sequencer refused %1 MIDI events to \"%2\" "
                              "(%3); dropped")
                   .arg(count)
                   .arg(m_what, QString::fromLocal8Bit(snd_strerror(result)));
    }
}

void AlsaEventOutput::flushReport()
{
    if (m_untold == 0)
        return;
    qCWarning(lcMidi).noquote()
        << QStringLiteral("WARNING: %1 more MIDI events to \"%2\" were dropped while the ALSA "
                          "sequencer had no room")
               .arg(m_untold)
               .arg(m_what);
    m_untold = 0;
}
