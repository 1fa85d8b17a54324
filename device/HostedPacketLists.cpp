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

void HostedPacketLists::handOver(Gathered &list)
{
    m_send(list.target, list.packets);
    // Emptying a list the layer still shares would give it a new buffer.
    if (!list.packets.isDetached() && (list.spare.isDetached() || list.spare.capacity() == 0))
        list.packets.swap(list.spare);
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
