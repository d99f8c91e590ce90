#pragma once

#include <cstdint>
#include <span>

#include "layout/TableBlock.h"
#include "util/CountedPointer.h"

// A glyph and the glyphs that may replace it, in the order offered.
struct GlyphAlternates {
  std::uint16_t glyph;
  std::span<const std::uint16_t> alternates;
};

// AlternateSubstFormat1 with one AlternateSet table for each glyph, given in
// coverage order.
util::CountedPointer<TableBlock> writeAlternateSubst(std::span<const GlyphAlternates> alternateSets);
