#pragma once

// Hand-offs between threads that go through code ThreadSanitizer does not
// see (Qt's semaphores and thread pool are not built with it) are told to it
// here, so that what one thread wrote before the hand-off is not reported as
// racing with what the other reads after it. Outside a ThreadSanitizer
// build these do nothing.

#if defined(__SANITIZE_THREAD__)
#define TREVASKO_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TREVASKO_THREAD_SANITIZER 1
#endif
#endif

#if defined(TREVASKO_THREAD_SANITIZER)
#include <sanitizer/tsan_interface.h>
#endif

namespace ThreadSanitizer {

// What the calling thread did so far happens before whatever a thread does
// after a later acquired() on the same token.
inline void released([[maybe_unused]] const void *token)
{
#if defined(TREVASKO_THREAD_SANITIZER)
    __tsan_release(const_cast<void *>(token));
#endif
}

inline void acquired([[maybe_unused]] const void *token)
{
#if defined(TREVASKO_THREAD_SANITIZER)
    __tsan_acquire(const_cast<void *>(token));
#endif
}

// The last member of a value a queued signal carries to another thread:
// Qt copies the value and hands the copy over in code ThreadSanitizer does
// not see. The copy, complete once this member is copied, is released; the
// receiving thread calls received() before it reads the value.
class HandOff
{
public:
    HandOff() { released(this); }
    HandOff(const HandOff &) { released(this); }
    HandOff &operator=(const HandOff &)
    {
        released(this);
        return *this;
    }
    void received() const { acquired(this); }
};

} // namespace ThreadSanitizer
