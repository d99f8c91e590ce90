#pragma once

#include <cstdint>
#include <span>

#include "layout/TableBlock.h"
#include "util/CountedPointer.h"

// A glyph and the glyphs that replace it, in order.
struct GlyphSequence {
  std::uint16_t glyph;
  std::span<const std::uint16_t> substitutes;
};

// MultipleSubstFormat1 with one Sequence table for each glyph, given in
// coverage order.
util::CountedPointer<TableBlock> writeMultipleSubst(std::span<const GlyphSequence> sequences);
