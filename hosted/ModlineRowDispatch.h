#pragma once

#include "core/SystemNames.h"
#include "hosted/ModlineChain.h"
#include "hosted/ModlineIds.h"

#include <array>
#include <cstddef>

// The six rows a cooker serves, by row index. A value the cooker serves a
// row goes to that row's chain alone, as a plain call with its typed source:
// the other five never see it, and no value pays a signal's dispatch to six
// receivers or a comparison of texts. The chain's entry still keeps only
// what its source is, so a row whose settings moved on since its cooker last
// heard of them drops what it no longer listens to.
//
// The engine that owns a cooker and its rows attaches them once; the chains
// outlive the cooker (they belong to the engine's base, the cooker to the
// engine itself).
class ModlineRowDispatch
{
public:
    // A row index outside 0..5 attaches nothing.
    void attach(int row, ModlineChain *chain)
    {
        if (row >= 0 && row < trevasko::kModlineCount)
            m_chains[std::size_t(row)] = chain;
    }

    ModlineChain *chain(int row) const
    {
        return row >= 0 && row < trevasko::kModlineCount ? m_chains[std::size_t(row)] : nullptr;
    }

    void deliver(int value, int row, ModlineSource source) const
    {
        if (ModlineChain *rowChain = chain(row))
            rowChain->takeSource(value, source);
    }

private:
    std::array<ModlineChain *, trevasko::kModlineCount> m_chains{};
};
