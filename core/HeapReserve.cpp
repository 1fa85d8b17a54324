#include "core/HeapReserve.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

// A build may set it to 0 to measure loads without reservations.
#if !defined(TREVASKO_HEAP_RESERVE)
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizer's heap stands in for the C library's and keeps freed blocks
// aside: advice on them would only split its mappings.
#define TREVASKO_HEAP_RESERVE 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
#define TREVASKO_HEAP_RESERVE 0
#endif
#endif
#endif
#if !defined(TREVASKO_HEAP_RESERVE)
#if defined(__linux__) && defined(__GLIBC__)
#define TREVASKO_HEAP_RESERVE 1
#else
#define TREVASKO_HEAP_RESERVE 0
#endif
#endif

#if TREVASKO_HEAP_RESERVE
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

#if TREVASKO_HEAP_RESERVE

// The largest threshold glibc accepts for M_MMAP_THRESHOLD on a 64-bit
// system (half the size of a thread's heap); a 32-bit one refuses it and
// reservations do nothing there.
constexpr size_t kMappingThreshold = 32 * 1024 * 1024;
// Each block stays below the threshold, so that it comes from the heap.
constexpr size_t kLargestBlock = kMappingThreshold - HeapReserve::kHugePage;
// Room in the blocks beyond what is mapped ahead: a burst that takes a
// little more than expected still finds advised memory.
constexpr size_t kSpareShare = 4;

#if defined(MADV_POPULATE_WRITE)
constexpr int kMapAdvice = MADV_POPULATE_WRITE;
#else
// Linux 5.14 on; older kernels refuse it, and the memory comes on first touch.
constexpr int kMapAdvice = 23;
#endif

// glibc gives every block from M_MMAP_THRESHOLD on a mapping of its own
// (128 KiB at first, raised by itself up to 32 MiB as such blocks are
// freed). A block from a mapping of its own goes back to the system when it
// is freed, and its advice with it: the blocks must come from the heap.
// Raising the threshold for the whole process, once, also means that every
// block below 32 MiB the program allocates comes from a heap, where its
// memory is kept for the next allocations after it is freed, and that the
// C library no longer moves this threshold, nor the one for handing back
// the free memory at a heap's end: both stay where they are.
bool blocksFromHeap()
{
    static const bool raised = mallopt(M_MMAP_THRESHOLD, int(kMappingThreshold)) == 1;
    return raised;
}

struct Range
{
    uintptr_t begin = 0;
    uintptr_t end = 0;
};

// The whole pages of a block.
Range pagesOf(void *block, size_t bytes)
{
    static const uintptr_t pageSize = uintptr_t(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<uintptr_t>(block);
    const uintptr_t begin = (start + pageSize - 1) & ~(pageSize - 1);
    const uintptr_t end = (start + bytes) & ~(pageSize - 1);
    return end > begin ? Range{begin, end} : Range{};
}

// Maps the ranges a huge page at a time until enough says so.
void mapAhead(const std::vector<Range> &ranges, const std::function<bool()> &enough)
{
    for (const Range &range : ranges) {
        uintptr_t at = range.begin;
        while (at < range.end) {
            if (enough())
                return;
            const uintptr_t next =
                std::min((at + HeapReserve::kHugePage) & ~(HeapReserve::kHugePage - 1), range.end);
            if (madvise(reinterpret_cast<void *>(at), next - at, kMapAdvice) != 0)
                return;
            at = next;
        }
    }
}

#endif

} // namespace

HeapReserve::HeapReserve(size_t bytes)
{
    takeIn(bytes);
    handOver();
}

void HeapReserve::takeIn(size_t bytes, const std::function<bool()> &enough)
{
#if TREVASKO_HEAP_RESERVE
    // Less than a couple of huge pages' worth comes as fast page by page.
    if (m_fence || bytes < 2 * kHugePage || !blocksFromHeap())
        return;
    // A thread that took in as much before finds that memory in its heap,
    // advised, given back by what it held (the library read before, which a
    // new one replaces). Blocks taken there would seldom fit between what
    // stays of it (texts kept for the program's life) and would take in
    // fresh memory on every read.
    thread_local size_t takenBefore = 0;
    bytes = std::min(bytes, kMostTakenIn);
    if (bytes <= takenBefore)
        return;
    const size_t withSpare = bytes + bytes / kSpareShare;
    const size_t count = (withSpare + kLargestBlock - 1) / kLargestBlock;
    const size_t blockSize = (withSpare / count + kHugePage - 1) & ~(kHugePage - 1);
    m_blocks.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        void *block = std::malloc(blockSize);
        if (!block)
            break;
        m_blocks.push_back(block);
    }
    if (m_blocks.empty())
        return;
    takenBefore = bytes;
    // After the blocks, where a heap growing at its end puts it.
    m_fence = std::malloc(kHugePage);
    // Huge pages only where the burst is expected to fill them: the one its
    // end lands in would be taken in whole, most of it for nothing. The
    // blocks' spare room comes page by page, as needed.
    std::vector<Range> ranges;
    ranges.reserve(m_blocks.size());
    size_t left = bytes;
    for (void *block : m_blocks) {
        Range range = pagesOf(block, blockSize);
        if (range.end - range.begin > left)
            range.end = std::max(range.begin, (range.begin + left) & ~(kHugePage - 1));
        left -= std::min(left, blockSize);
        if (range.end == range.begin)
            break;
        // Only advice: without huge pages the memory is as good.
        madvise(reinterpret_cast<void *>(range.begin), range.end - range.begin, MADV_HUGEPAGE);
        ranges.push_back(range);
    }
    if (enough)
        mapAhead(ranges, enough);
#else
    (void)bytes;
    (void)enough;
#endif
}

void HeapReserve::handOver()
{
    for (void *block : m_blocks)
        std::free(block);
    m_blocks.clear();
}

HeapReserve::~HeapReserve()
{
    handOver();
    std::free(m_fence);
}

bool HeapReserve::active()
{
#if TREVASKO_HEAP_RESERVE
    return blocksFromHeap();
#else
    return false;
#endif
}
