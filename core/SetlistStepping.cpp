/*
 * Copies a setlist snapshot with thread-sanitizer marks around each copy, and finds the filled
 * slot a step reaches from a position, wrapping past either end.
 */
#include "core/SetlistStepping.h"

#include "core/ThreadSanitizer.h"

SetlistStepping::SetlistStepping(const SetlistStepping &other)
{
    *this = other;
}

SetlistStepping &SetlistStepping::operator=(const SetlistStepping &other)
{
    // Acquiring the source first lets the sanitizer see what its writer did before releasing it;
    // releasing this afterwards lets whichever thread next acquires the copy read it.
    ThreadSanitizer::acquired(&other);
    ThreadSanitizer::acquired(this);
    filled = other.filled;
    listed = other.listed;
    listedAny = other.listedAny;
    ThreadSanitizer::released(this);
    return *this;
}

SetlistStepping::~SetlistStepping()
{
    ThreadSanitizer::acquired(this);
}

int SetlistStepping::step(int position, bool next) const
{
    ThreadSanitizer::acquired(this);
    if (!listedAny)
        return -1;
    const int last = trevasko::kSetlistSlotCount - 1;
    // At most one full turn: slots emptied since the last compile must not
    // make the search spin.
    for (int tries = 0; tries <= last; ++tries) {
        // Going forward from -1 gives 0; going back gives -2, which wraps to slot 15.
        position += next ? 1 : -1;
        if (position > last)
            position = 0;
        else if (position < 0)
            position = last;
        if (filled[size_t(position)])
            return position;
    }
    return -1;
}
