#pragma once

#include <QtGlobal>

#include <atomic>

// What a row's previews show, as its chain publishes it for a view on
// another thread: the last accepted source value and its result after gain
// and offset, the last output value, a serial for each of the two stages,
// and whether a preview waits to be told of the next change. The chain
// writes the values, then the stage's serial (release); a preview reads the
// serial (acquire), then the values. A preview that reads while the chain
// writes again may show one stage's values from two neighbouring entries;
// the serial moved, so its next refresh shows the last of them.
struct ModlinePreviewValues
{
    std::atomic<int> raw{0};
    std::atomic<int> result{0};
    std::atomic<int> output{0};
    std::atomic<quint64> entrySerial{0};
    std::atomic<quint64> outputSerial{0};
    // Set by the preview, cleared by the chain as it tells of a change.
    std::atomic<bool> asked{false};

    // The chain's side, on its own thread.
    void setEntry(int rawValue, int resultValue)
    {
        raw.store(rawValue, std::memory_order_relaxed);
        result.store(resultValue, std::memory_order_relaxed);
        entrySerial.fetch_add(1, std::memory_order_release);
    }
    void setOutput(int value)
    {
        output.store(value, std::memory_order_relaxed);
        outputSerial.fetch_add(1, std::memory_order_release);
    }
    // Whether the preview asked to be told: true once per ask. A row nothing
    // watches pays one load per value.
    bool takeAsk()
    {
        return asked.load(std::memory_order_relaxed) &&
               asked.exchange(false, std::memory_order_acq_rel);
    }
};
