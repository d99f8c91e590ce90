#pragma once

#include <cstdint>
#include <vector>

#include "opentype/SingleSubst.h"
#include "sfnt/Block.h"

// A ReverseChainSingleSubstFormat1 subtable as read. The backtrack is kept
// as stored: the Coverage of the glyph just before the input comes first.
struct DecodedReverseChain {
  std::vector<std::vector<std::uint16_t>> backtrackCoverages;
  std::vector<std::vector<std::uint16_t>> lookaheadCoverages;
  std::vector<GlyphSubstitute> substitutions;  // in Coverage order
};

DecodedReverseChain readReverseChainSingleSubst(OpenType::BlockReader subtable);
