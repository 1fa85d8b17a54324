#pragma once

#include <QtGlobal>

#include <cmath>

// A gained sensor value (or a value scaled from one) as an int. The gain is
// a user setting, so the product can be anything a float holds; holding it
// far inside the int range keeps the conversion defined and the sums of four
// sensors, times 128 for the position, from overflowing.
inline int saturatedInt(double value)
{
    constexpr double limit = 1000000.0;
    if (std::isnan(value))
        return 0;
    return int(qBound(-limit, value, limit));
}
