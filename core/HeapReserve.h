#pragma once

#include <cstddef>
#include <functional>
#include <vector>

// Makes the calling thread's share of the C heap come in as huge pages for a
// burst of many small allocations that stay (a large library's maps, a node
// per entry).
//
// Left to itself, a heap takes in fresh memory a small page at a time, a
// page fault for each: the first load of a large library in a process would
// spend most of its time there. A reservation takes a few large blocks from
// the thread's heap and, while it holds them, advises the system to map them
// in huge pages, and may map them ahead at once; handed over, the blocks are
// free again and the burst's allocations fill them. The advice stays with
// the memory after the blocks are freed; unless mapped ahead, only the
// blocks' first and last pages have been written by then, so each huge page
// comes in whole, on its first touch. Blocks this large come from the heap only with the C
// library's threshold for giving large blocks mappings of their own raised
// (process-wide, once, by the first reservation; see HeapReserve.cpp).
//
// Memory a burst before gave back is taken as it is, already mapped. When
// the reservation goes, on the same thread, what the burst left unused at
// the heap's end goes back to the C library, which gives it back to the
// system as it does with any free memory at that end.
//
// Only on Linux with glibc's C library, and not under a sanitizer's heap;
// elsewhere it does nothing.
class HeapReserve
{
public:
    HeapReserve() = default;
    // Takes in bytes and hands them over at once.
    explicit HeapReserve(size_t bytes);
    ~HeapReserve();

    HeapReserve(const HeapReserve &) = delete;
    HeapReserve &operator=(const HeapReserve &) = delete;

    // Takes blocks of about bytes in all and holds them. With enough, maps
    // them ahead a huge page at a time until enough returns true (it is
    // asked before each) or bytes are mapped. Once per reservation; small
    // amounts, and no more than the thread took in before, take nothing.
    void takeIn(size_t bytes, const std::function<bool()> &enough = {});

    // Frees the blocks held for the burst. What is allocated between takeIn
    // and this lies beyond the blocks, so memory that goes before the burst
    // ends leaves no gap in what it made.
    void handOver();

    // Whether reservations take anything in this build; asking raises the
    // threshold as the first reservation does.
    static bool active();

    // What one reservation takes in at most, whatever it is asked: a little
    // above what the largest library takes (1000 full presets, about
    // 150 MB). A read that reserves on several threads shares it out.
    static constexpr size_t kMostTakenIn = 256 * 1024 * 1024;

    // The size of a huge page, which the system maps such memory in (and
    // the JSON reader its own large buffers).
    static constexpr size_t kHugePage = 2 * 1024 * 1024;

private:
    std::vector<void *> m_blocks;
    // Held until the end, beyond the blocks, so that the memory the burst
    // leaves unused is not handed back to the system while it runs.
    void *m_fence = nullptr;
};
