#pragma once

#include <QString>

// The key counter that the rows' counter tables drive: "Inc" and "Dec" step
// it, wrapping past max to min (and past min to max) when wrap is on and
// stopping at the limit otherwise; "Set" puts a value in. The result always
// lies within min..max, also when the counter was outside (it starts at 0,
// and min and max may be edited), so the rows never get a value the key's
// limits exclude; when min exceeds max the result is min. Any other request
// leaves the counter as it is.
struct KeyCounterLimits
{
    int min = 0;
    int max = 0;
    bool wrap = false;

    // max(min(v, max), min): min wins when the limits cross.
    int bound(int value) const;
    int step(int counter, const QString &whatToDo, int value) const;
};
