#pragma once

// An increment clock's interval value for an acceleration setting (0 to
// 127, faster as it grows): 50 for 0, 25 for 64, 0 for 127; the clock ticks
// every interval + 1 ms. The keys' X and Y clocks and the nav pad's Y clock
// share it.
inline int intervalForAcceleration(int accel)
{
    return int(float((127 - accel) + 1) / 127.0f * 50.0f);
}
