#pragma once

// How the key cookers and the nav cooker hand a value that does not come
// from their own sensors (another row's output, an external MIDI input
// line) to their modline rows: every row whose source holds the source's
// name gets it.

#include "core/MenuVocabularies.h"
#include "core/SystemNames.h"

#include <QString>

#include <array>
#include <cstddef>

using ModlineSources = std::array<QString, trevasko::kModlineCount>;

// Calls offer(row) for each row whose source holds name, in row order.
template <typename Offer>
void offerToModlines(const ModlineSources &sources, const QString &name, Offer offer)
{
    for (int row = 0; row < trevasko::kModlineCount; ++row) {
        if (sources[std::size_t(row)].contains(name))
            offer(row);
    }
}

// An external MIDI input line's value goes to the rows whose source is that
// line ("MIDI A" for line A): offer(row, source name). A letter of no line
// reaches none.
template <typename Offer>
void offerMidiInput(const ModlineSources &sources, const QString &letter, Offer offer)
{
    const QString &name = MenuVocabularies::midiInputSource(letter);
    if (name.isEmpty())
        return;
    offerToModlines(sources, name, [&](int row) { offer(row, name); });
}
