#include "core/HeapReserve.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

// A build may set it to 0 to measure loads without reservations.
#if !defined(TREVASKO_HEAP_RESERVE)
#if defined(__linux__) && defined(__GLIBC__)
#define TREVASKO_HEAP_RESERVE 1
#else
#define TREVASKO_HEAP_RESERVE 0
#endif
#endif

#if TREVASKO_HEAP_RESERVE
#include <sys/mman.h>
#endif

namespace {

#if TREVASKO_HEAP_RESERVE

// Below the smallest size glibc serves from a mapping of its own (128 KiB),
// so that every piece comes from the thread's heap.
constexpr size_t pieceSize = 120 * 1024;
constexpr uintptr_t hugePage = 2 * 1024 * 1024;
constexpr uintptr_t smallPage = 4096;
// Room glibc keeps between two pieces it hands out one after the other.
constexpr uintptr_t mostBetween = 64;

// Linux's advice to put a range into huge pages at once (since 6.1); older
// headers lack the name, older kernels refuse the advice.
#if defined(MADV_COLLAPSE)
constexpr int collapseAdvice = MADV_COLLAPSE;
#else
constexpr int collapseAdvice = 25;
#endif

// Maps the huge pages that lie wholly in [begin, end) at once, where the
// system gives them. Only advice: without it the memory is as good, and
// comes page by page when first touched. Memory a load before gave back is
// mapped already and stays as it is: putting it into huge pages would only
// copy it. Each advice first drains the page lists of every core, which on
// a busy machine waits for all of them: consecutive blocks go in one advice.
void mapAtOnce(uintptr_t begin, uintptr_t end)
{
    constexpr size_t pagesPerBlock = hugePage / smallPage;
    uintptr_t runStart = 0;
    auto adviseRun = [&runStart](uintptr_t runEnd) {
        if (runStart != 0 && runEnd > runStart)
            madvise(reinterpret_cast<void *>(runStart), runEnd - runStart, collapseAdvice);
        runStart = 0;
    };
    uintptr_t block = (begin + hugePage - 1) & ~(hugePage - 1);
    for (; block + hugePage <= end; block += hugePage) {
        void *start = reinterpret_cast<void *>(block);
        unsigned char resident[pagesPerBlock];
        if (mincore(start, hugePage, resident) != 0)
            break;
        size_t mapped = 0;
        for (const unsigned char page : resident)
            mapped += page & 1;
        // A piece's start is written as it is handed out, a page in a
        // block of pieces: what was there is copied into the huge page.
        if (mapped < pagesPerBlock / 8) {
            if (runStart == 0)
                runStart = block;
        } else {
            adviseRun(block);
        }
    }
    adviseRun(block);
}

#endif

} // namespace

HeapReserve::HeapReserve(size_t bytes)
{
#if TREVASKO_HEAP_RESERVE
    // Less than a couple of huge pages' worth comes as fast page by page.
    if (bytes < 2 * hugePage)
        return;
    const size_t count = bytes / pieceSize;
    std::vector<void *> pieces;
    pieces.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        void *piece = std::malloc(pieceSize);
        if (!piece)
            break;
        pieces.push_back(piece);
    }
    // Runs of pieces that lie one after the other, as a heap growing at its
    // end hands them out, are mapped at once.
    size_t runStart = 0;
    for (size_t i = 1; i <= pieces.size(); ++i) {
        const auto previousEnd = reinterpret_cast<uintptr_t>(pieces[i - 1]) + pieceSize;
        const auto next = i < pieces.size() ? reinterpret_cast<uintptr_t>(pieces[i]) : 0;
        if (next >= previousEnd && next - previousEnd <= mostBetween)
            continue;
        mapAtOnce(reinterpret_cast<uintptr_t>(pieces[runStart]), previousEnd);
        runStart = i;
    }
    if (pieces.empty())
        return;
    m_fence = pieces.back();
    pieces.pop_back();
    for (void *piece : pieces)
        std::free(piece);
#else
    (void)bytes;
#endif
}

HeapReserve::~HeapReserve()
{
#if TREVASKO_HEAP_RESERVE
    std::free(m_fence);
#endif
}
