#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "opentype/Coverage.h"
#include "serializer/TableBlock.h"
#include "sfnt/Block.h"
#include "util/CountedPointer.h"

// A glyph and the glyphs that replace it, in order.
struct GlyphSequence {
  std::uint16_t glyph;
  std::span<const std::uint16_t> substitutes;
};

// MultipleSubstFormat1 with one Sequence table for each glyph, given in
// coverage order.
util::CountedPointer<TableBlock> writeMultipleSubst(std::span<const GlyphSequence> sequences);

// The bytes of writeMultipleSubst's subtable with its Coverage, at most:
// multipleSubstHeaderSize, and for each glyph the sequenceSize of its
// sequence, with its Sequence, the offset to it and its Coverage entry.
inline constexpr std::size_t multipleSubstHeaderSize = 6 + coverageHeaderSize;
std::size_t sequenceSize(const GlyphSequence &sequence);

// A glyph and the sequence that replaces it, as read.
struct DecodedSequence {
  std::uint16_t glyph;
  std::vector<std::uint16_t> substitutes;
};

// The sequences of a MultipleSubstFormat1 subtable, in Coverage order.
std::vector<DecodedSequence> readMultipleSubst(OpenType::BlockReader subtable);
