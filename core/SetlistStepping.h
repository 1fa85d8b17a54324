#pragma once

#include "core/SystemNames.h"

#include <QMetaType>
#include <QString>

#include <array>

// What a step through the setlist reads of its sixteen slots, and the one
// rule a step follows, for the setlist's model and the engine alike: whether
// each slot is filled as chosen now, the preset name the last compile listed
// for it, and whether that compile listed any. A plain value, handed on by
// queued signal (each copy released as it is made and acquired before it is
// read or goes, as PublishedPresets' are, for the thread sanitizer).
struct SetlistStepping
{
    SetlistStepping() = default;
    SetlistStepping(const SetlistStepping &other);
    SetlistStepping &operator=(const SetlistStepping &other);
    ~SetlistStepping();

    std::array<bool, trevasko::kSetlistSlotCount> filled{};
    std::array<QString, trevasko::kSetlistSlotCount> listed;
    // False until a compile lists a filled slot.
    bool listedAny = false;

    // The slot a step from position reaches (next: forward), or -1 for
    // none. From none (-1) either direction starts at its own end; the
    // search wraps around and skips empty slots, at most one full turn.
    int step(int position, bool next) const;
};

Q_DECLARE_METATYPE(SetlistStepping)
