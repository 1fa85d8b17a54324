#pragma once

#include <QtGlobal>

// Whether the engine plays the window's edits. The window's fronts store an
// edit into the preset the library holds as current before the engine takes
// it in; after the engine recalls a preset by itself (a nav pad setlist
// step) the library still holds the one left until the window follows, so
// an edit made or queued meanwhile belongs to that preset and must not play
// in the one recalled. The gate closes at each such recall and opens when
// the window says it followed that very recall (queued behind every edit it
// made before), or when the window recalls a preset itself. The hosted
// engine owns the one gate; its row models, owner engines and display name
// consult it. Engine thread only.
class EditGate
{
public:
    bool isOpen() const { return m_open; }

    // The engine recalled a preset by itself; returns the recall's serial,
    // which the window hands back as it follows.
    quint64 closeForOwnRecall()
    {
        m_open = false;
        return ++m_ownRecalls;
    }
    // The window followed the engine's own recall ownRecall: only the last
    // one opens the gate (a later step is still to be followed).
    void followed(quint64 ownRecall)
    {
        if (ownRecall == m_ownRecalls)
            m_open = true;
    }
    // The window recalled a preset: the library and the engine agree again.
    void open() { m_open = true; }

private:
    bool m_open = true;
    quint64 m_ownRecalls = 0;
};
