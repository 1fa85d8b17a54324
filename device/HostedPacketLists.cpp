#include "device/HostedPacketLists.h"

HostedPacketLists::HostedPacketLists(Send send)
    : m_send(std::move(send))
{}

void HostedPacketLists::hold()
{
    ++m_depth;
}

void HostedPacketLists::release()
{
    if (m_depth == 0)
        return;
    if (--m_depth == 0)
        sendHeld();
}

void HostedPacketLists::add(const Target &target, const MIDIPacket &packet)
{
    if (m_depth == 0) {
        m_send(target, MIDIPacketList{packet});
        return;
    }
    auto list = m_lists.begin();
    while (list != m_lists.end() && !(list->target == target))
        ++list;
    if (list == m_lists.end()) {
        m_lists.push_back({target, {}, {}});
        list = m_lists.end() - 1;
    }
    list->packets.append(packet);
    ++m_held;
    if (list->packets.size() >= kMaxPacketsPerList) {
        m_held -= int(list->packets.size());
        handOver(*list);
    }
}

namespace {

// Whether the list's buffer is ours alone again. A thread of the layer read
// its packets before it let its copy go, a release of the count; isDetached()
// reads the count relaxed, which orders none of those reads before our writes
// into the buffer. Once it reads 1, nobody else can change the count: taking
// it once more with a copy, a read-modify-write that reads the value the
// layer's release wrote, acquires, and so orders them.
bool heldHereOnly(const MIDIPacketList &list)
{
    if (!list.isDetached())
        return false;
    [[maybe_unused]] const MIDIPacketList acquire = list;
    return true;
}

} // namespace

void HostedPacketLists::handOver(Gathered &list)
{
    m_send(list.target, list.packets);
    // Emptying a list the layer still shares would give it a new buffer;
    // the spare is taken instead once the layer let it go. Judged once
    // here: clear() would judge again, relaxed.
    if (!heldHereOnly(list.packets)) {
        if (heldHereOnly(list.spare) || list.spare.capacity() == 0) {
            list.packets.swap(list.spare);
        } else {
            MIDIPacketList fresh;
            fresh.reserve(list.packets.capacity());
            list.packets.swap(fresh);
            return;
        }
    }
    list.packets.clear();
}

void HostedPacketLists::sendHeld()
{
    if (m_held == 0)
        return;
    m_held = 0;
    // A target's place is kept even when it got nothing this time: most
    // stretches send to the same few.
    for (Gathered &list : m_lists) {
        if (list.packets.isEmpty())
            continue;
        handOver(list);
    }
    if (m_lists.size() > kKeptTargets)
        m_lists.clear();
}
