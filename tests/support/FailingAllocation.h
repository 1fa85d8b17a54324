#pragma once

// Makes one chosen allocation fail as it does when memory runs out
// (std::bad_alloc from operator new), deep inside the code under test and on
// the thread chosen, without running out of memory.
//
// It replaces the global operator new and delete of the test program: include
// it in exactly one source file of a program. The nothrow forms never fail
// here, so a failure always takes the path of a thrown std::bad_alloc.

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <thread>

class FailingAllocation
{
public:
    // The first allocation after this one on any thread but the caller's
    // fails. Threads that start meanwhile allocate as they start: start the
    // threads the code under test uses first.
    static void failNextOnOtherThread() { arm(Mode::OtherThread, 0); }
    // The allocation on the caller's thread after `skipped` more fails.
    static void failOnThisThread(int skipped = 0) { arm(Mode::ThisThread, skipped); }
    static void disarm() { s_mode.store(Mode::Off); }
    // Whether the chosen allocation has failed since the last arming.
    static bool failed() { return s_failed.load(); }

    // Called by every throwing operator new.
    static void *allocate(std::size_t size, std::size_t alignment = 0)
    {
        if (s_mode.load(std::memory_order_relaxed) != Mode::Off && chosen())
            throw std::bad_alloc();
        void *block = allocateNoThrow(size, alignment);
        if (!block)
            throw std::bad_alloc();
        return block;
    }
    static void *allocateNoThrow(std::size_t size, std::size_t alignment = 0) noexcept
    {
        if (size == 0)
            size = 1;
        if (alignment <= alignof(std::max_align_t))
            return std::malloc(size);
        void *block = nullptr;
        return posix_memalign(&block, alignment, size) == 0 ? block : nullptr;
    }

private:
    enum class Mode { Off, OtherThread, ThisThread };

    static void arm(Mode mode, int skipped)
    {
        s_failed.store(false);
        s_armingThread.store(std::this_thread::get_id());
        s_skipped.store(skipped);
        s_mode.store(mode);
    }

    static bool chosen()
    {
        const Mode mode = s_mode.load();
        const bool armingThread = std::this_thread::get_id() == s_armingThread.load();
        if (mode == Mode::OtherThread ? armingThread : !armingThread)
            return false;
        if (mode == Mode::ThisThread && s_skipped.fetch_sub(1) > 0)
            return false;
        Mode expected = mode;
        if (!s_mode.compare_exchange_strong(expected, Mode::Off))
            return false;
        s_failed.store(true);
        return true;
    }

    static inline std::atomic<Mode> s_mode{Mode::Off};
    static inline std::atomic<bool> s_failed{false};
    static inline std::atomic<int> s_skipped{0};
    static inline std::atomic<std::thread::id> s_armingThread{};
};

void *operator new(std::size_t size)
{
    return FailingAllocation::allocate(size);
}
void *operator new[](std::size_t size)
{
    return FailingAllocation::allocate(size);
}
void *operator new(std::size_t size, std::align_val_t alignment)
{
    return FailingAllocation::allocate(size, std::size_t(alignment));
}
void *operator new[](std::size_t size, std::align_val_t alignment)
{
    return FailingAllocation::allocate(size, std::size_t(alignment));
}
void *operator new(std::size_t size, const std::nothrow_t &) noexcept
{
    return FailingAllocation::allocateNoThrow(size);
}
void *operator new[](std::size_t size, const std::nothrow_t &) noexcept
{
    return FailingAllocation::allocateNoThrow(size);
}
void *operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t &) noexcept
{
    return FailingAllocation::allocateNoThrow(size, std::size_t(alignment));
}
void *operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t &) noexcept
{
    return FailingAllocation::allocateNoThrow(size, std::size_t(alignment));
}
void operator delete(void *block) noexcept
{
    std::free(block);
}
void operator delete[](void *block) noexcept
{
    std::free(block);
}
void operator delete(void *block, std::size_t) noexcept
{
    std::free(block);
}
void operator delete[](void *block, std::size_t) noexcept
{
    std::free(block);
}
void operator delete(void *block, std::align_val_t) noexcept
{
    std::free(block);
}
void operator delete[](void *block, std::align_val_t) noexcept
{
    std::free(block);
}
void operator delete(void *block, std::size_t, std::align_val_t) noexcept
{
    std::free(block);
}
void operator delete[](void *block, std::size_t, std::align_val_t) noexcept
{
    std::free(block);
}
void operator delete(void *block, const std::nothrow_t &) noexcept
{
    std::free(block);
}
void operator delete[](void *block, const std::nothrow_t &) noexcept
{
    std::free(block);
}
void operator delete(void *block, std::align_val_t, const std::nothrow_t &) noexcept
{
    std::free(block);
}
void operator delete[](void *block, std::align_val_t, const std::nothrow_t &) noexcept
{
    std::free(block);
}
