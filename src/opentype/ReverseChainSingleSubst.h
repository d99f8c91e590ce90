#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "opentype/Coverage.h"
#include "opentype/SingleSubst.h"
#include "serializer/TableBlock.h"
#include "sfnt/Block.h"
#include "util/CountedPointer.h"

// ReverseChainSingleSubstFormat1: the input glyphs in Coverage order, each
// with its substitute, and the backtrack and lookahead Coverages. The
// backtrack lists are given in text order and written nearest to the input
// first; each list is sorted and free of duplicates.
util::CountedPointer<TableBlock> writeReverseChainSingleSubst(std::span<const std::vector<std::uint16_t>> backtrack,
                                                              std::span<const GlyphSubstitute> substitutions,
                                                              std::span<const std::vector<std::uint16_t>> lookahead);

// The bytes of writeReverseChainSingleSubst's subtable with its Coverages,
// at most: reverseChainHeaderSize of its backtrack and lookahead, and for
// each input glyph reverseChainGlyphSize, its substitute and its Coverage
// entry.
std::size_t reverseChainHeaderSize(std::span<const std::vector<std::uint16_t>> backtrack,
                                   std::span<const std::vector<std::uint16_t>> lookahead);
inline constexpr std::size_t reverseChainGlyphSize = 2 + coverageEntrySize;

// A ReverseChainSingleSubstFormat1 subtable as read. The backtrack is kept
// as stored: the Coverage of the glyph just before the input comes first.
struct DecodedReverseChain {
  std::vector<std::vector<std::uint16_t>> backtrackCoverages;
  std::vector<std::vector<std::uint16_t>> lookaheadCoverages;
  std::vector<GlyphSubstitute> substitutions;  // in Coverage order
};

DecodedReverseChain readReverseChainSingleSubst(OpenType::BlockReader subtable);
