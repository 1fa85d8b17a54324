#include "core/SetlistStepping.h"

int SetlistStepping::step(int position, bool next) const
{
    if (!listedAny)
        return -1;
    const int last = trevasko::kSetlistSlotCount - 1;
    // At most one full turn: slots emptied since the last compile must not
    // make the search spin.
    for (int tries = 0; tries <= last; ++tries) {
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
