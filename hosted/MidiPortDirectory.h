#pragma once

#include "midi/MidiTypes.h"

#include <QString>

#include <functional>

// Where hosted packets for a port go: the system's virtual source, or a
// destination; an endpoint of 0 sends nothing.
struct MidiPortTarget
{
    bool virtualSource = false;
    MIDIEndpointRef endpoint = 0;
    bool operator==(const MidiPortTarget &) const = default;
};

// A port text resolved under one set of endpoints: the target, and the
// directory's generation it was resolved in (0: never resolved).
struct MidiPortId
{
    MidiPortTarget target;
    quint32 generation = 0;
};

// A port as a packet carries it to the sink: the text (what debug lines
// name, and what a port never resolved is resolved by) and its id.
struct MidiPortRef
{
    const QString &text;
    MidiPortId id;
};

// The port texts' targets under the current endpoints, owned by whoever
// knows the endpoints (the device manager), which starts a new generation
// whenever an endpoint a text may resolve to changes. A row resolves its
// port once, when its settings change, and again the first time it sends
// after the endpoints changed: an id of an older generation is never used.
class MidiPortDirectory
{
public:
    using Resolve = std::function<MidiPortTarget(const QString &port)>;

    // Without a resolve function every port resolves to no target.
    void setResolve(Resolve resolve)
    {
        m_resolve = std::move(resolve);
        endpointsChanged();
    }
    void endpointsChanged()
    {
        // 0 stays the mark of an id never resolved.
        if (++m_generation == 0)
            m_generation = 1;
    }
    quint32 generation() const { return m_generation; }
    bool isCurrent(const MidiPortId &id) const { return id.generation == m_generation; }

    MidiPortId resolve(const QString &port) const
    {
        return {m_resolve ? m_resolve(port) : MidiPortTarget{}, m_generation};
    }
    // Resolves id again when it is not of the current generation.
    void refresh(const QString &port, MidiPortId &id) const
    {
        if (id.generation != m_generation)
            id = resolve(port);
    }

private:
    Resolve m_resolve;
    quint32 m_generation = 1;
};
