#pragma once

// Where a key row's outputs go back into its key: the key's cooker (sources
// "Modline 1 Output".."Modline 6 Output") and its LED manager. The key engine
// that owns the row implements it; the row's chain calls it once per output
// value, a plain call, so the chain knows neither the cooker nor the LEDs.
class ModlineOutputSink
{
public:
    virtual void takeModlineOutput(int modlineIndex, int value) = 0;

protected:
    ~ModlineOutputSink() = default;
};
