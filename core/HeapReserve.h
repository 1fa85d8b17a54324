#pragma once

#include <cstddef>

// Takes in memory for the calling thread's share of the C heap before a burst
// of many small allocations that stay (a large library's maps, a node per
// entry). When it goes out of scope, on the same thread, what the burst left
// unused at the heap's end goes back to the C library, which gives it back
// to the system as it does with any free memory at that end.
//
// Left to itself, the heap of a thread other than the main one grows a page
// at a time, with a system call for each page and a page fault after it:
// the first load of a large library in a process spends most of its time
// there, and its threads queue on the memory map's lock. Taken in here in
// pieces of a little over a hundred kilobytes, the memory is mapped in huge
// pages at once where the system gives them (Linux 6.1 on, transparent huge
// pages not off), and the burst finds it ready. Memory that a burst before
// gave back is taken as it is, already mapped.
//
// Only on Linux with glibc's C library; elsewhere it does nothing. Under a
// sanitizer's heap it still takes and gives back the pieces, which then
// only cost their time.
class HeapReserve
{
public:
    explicit HeapReserve(size_t bytes);
    ~HeapReserve();

    HeapReserve(const HeapReserve &) = delete;
    HeapReserve &operator=(const HeapReserve &) = delete;

private:
    // The last piece taken, held until the end so that the free memory
    // before it is not handed back to the system at once.
    void *m_fence = nullptr;
};
