#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "opentype/Context.h"

// ChainContextSubstFormat3 and ChainContextPosFormat3, which share their
// layout. The backtrack lists are given in text order and written nearest to
// the input first; each list is sorted and free of duplicates.
ContextSubtable writeChainContextFormat3(std::span<const std::vector<std::uint16_t>> backtrack,
                                         std::span<const std::vector<std::uint16_t>> input,
                                         std::span<const std::vector<std::uint16_t>> lookahead);

// A ChainContextSubst or ChainContextPos subtable of Format 1, 2 or 3.
DecodedContext readChainContext(OpenType::BlockReader subtable);
