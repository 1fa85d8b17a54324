/*
 * Steps and clamps the key counter; bound runs after every branch, so a counter left outside
 * edited limits comes back inside them.
 */
#include "hosted/KeyCounter.h"

#include <algorithm>

int KeyCounterLimits::bound(int value) const
{
    return std::max(std::min(value, max), min);
}

int KeyCounterLimits::step(int counter, const QString &whatToDo, int value) const
{
    if (whatToDo == QLatin1String("Inc")) {
        // At or past max, for example min 1, max 4 and counter 4: with wrap this gives 1, without
        // it 4.
        if (counter >= max)
            return wrap ? bound(min) : bound(max);
        return bound(counter + 1);
    }
    if (whatToDo == QLatin1String("Dec")) {
        if (counter <= min)
            return wrap ? bound(max) : bound(min);
        return bound(counter - 1);
    }
    if (whatToDo == QLatin1String("Set"))
        return bound(value);
    return counter;
}
