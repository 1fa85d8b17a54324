#pragma once

// What each of a cooker's six rows listens to, typed once when a row
// announces its source, so that a value is handed only to the rows that
// listen to it and no row compares a text per value.

#include "core/SystemNames.h"
#include "hosted/ModlineIds.h"

#include <QString>

#include <array>
#include <cstddef>

class ModlineSources
{
public:
    // A row index outside 0..5 sets nothing.
    void set(int row, const QString &text)
    {
        if (row < 0 || row >= trevasko::kModlineCount)
            return;
        m_texts[std::size_t(row)] = text;
        m_ids[std::size_t(row)] = ModlineIds::source(text);
    }
    ModlineSource operator[](int row) const { return m_ids[std::size_t(row)]; }
    QString text(int row) const
    {
        return row >= 0 && row < trevasko::kModlineCount ? m_texts[std::size_t(row)] : QString();
    }
    bool any(ModlineSource source) const
    {
        for (ModlineSource id : m_ids) {
            if (id == source)
                return true;
        }
        return false;
    }

    // Calls offer(row) for each row that listens to source, in row order.
    template <typename Offer>
    void offer(ModlineSource source, Offer offer) const
    {
        if (!ModlineIds::isServed(source))
            return;
        for (int row = 0; row < trevasko::kModlineCount; ++row) {
            if (m_ids[std::size_t(row)] == source)
                offer(row);
        }
    }

private:
    std::array<QString, trevasko::kModlineCount> m_texts;
    std::array<ModlineSource, trevasko::kModlineCount> m_ids{};
};
