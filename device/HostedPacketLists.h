#pragma once

#include "midi/MidiTypes.h"
#include "hosted/MidiPortDirectory.h"

#include <functional>
#include <vector>

// The packets a stretch of engine work sends, gathered per target so that
// each target gets them as one packet list, in the order they were sent:
// one call into the MIDI layer per target instead of one per packet. While
// nothing holds them, packets go on at once, one list each.
class HostedPacketLists
{
public:
    // Where a list goes: the system's virtual source, or a destination.
    using Target = MidiPortTarget;
    using Send = std::function<void(const Target &target, const MIDIPacketList &packets)>;

    // A list this long goes on at once and the next one begins, so a
    // stretch of any length holds a bounded number of packets.
    static constexpr int kMaxPacketsPerList = 128;

    explicit HostedPacketLists(Send send);

    bool isHolding() const { return m_depth > 0; }
    // Holds what is added until the matching release(); holds nest.
    void hold();
    // The last release sends everything held.
    void release();
    void add(const Target &target, const MIDIPacket &packet);
    // Sends everything held now, each target's packets as one list in the
    // order they were added; still holding after.
    void sendHeld();
    int heldCount() const { return m_held; }

private:
    struct Gathered
    {
        Target target;
        MIDIPacketList packets;
        // The list handed over before this one: a MIDI layer that delivers
        // on a thread of its own still holds it for a while, and once it
        // lets it go the next packets are gathered there, in the room it
        // has, instead of in a new list.
        MIDIPacketList spare;
    };

    // Hands the target's packets on and leaves it an empty list with room.
    void handOver(Gathered &list);

    Send m_send;
    // Kept from one stretch to the next with their room, up to a few
    // targets (endpoints come and go with devices).
    static constexpr size_t kKeptTargets = 16;
    std::vector<Gathered> m_lists;
    int m_depth = 0;
    int m_held = 0;
};
