#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "opentype/Coverage.h"
#include "serializer/TableBlock.h"
#include "sfnt/Block.h"
#include "util/CountedPointer.h"

// A glyph and the glyphs that may replace it, in the order offered.
struct GlyphAlternates {
  std::uint16_t glyph;
  std::span<const std::uint16_t> alternates;
};

// AlternateSubstFormat1 with one AlternateSet table for each glyph, given in
// coverage order.
util::CountedPointer<TableBlock> writeAlternateSubst(std::span<const GlyphAlternates> alternateSets);

// The bytes of writeAlternateSubst's subtable with its Coverage, at most:
// alternateSubstHeaderSize, and for each glyph the alternateSetSize of its
// alternates, with its AlternateSet, the offset to it and its Coverage
// entry.
inline constexpr std::size_t alternateSubstHeaderSize = 6 + coverageHeaderSize;
std::size_t alternateSetSize(const GlyphAlternates &set);

// A glyph and its alternates, as read.
struct DecodedAlternateSet {
  std::uint16_t glyph;
  std::vector<std::uint16_t> alternates;
};

// The alternate sets of an AlternateSubstFormat1 subtable, in Coverage
// order.
std::vector<DecodedAlternateSet> readAlternateSubst(OpenType::BlockReader subtable);
