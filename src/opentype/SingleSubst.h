#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "opentype/Coverage.h"
#include "serializer/TableBlock.h"
#include "sfnt/Block.h"
#include "util/CountedPointer.h"

// A glyph and the glyph that replaces it.
struct GlyphSubstitute {
  std::uint16_t glyph;
  std::uint16_t substitute;
};

// SingleSubstFormat1: each glyph, given in coverage order, is replaced by the
// glyph deltaGlyphID after it, modulo 65536.
util::CountedPointer<TableBlock> writeSingleSubstFormat1(std::span<const std::uint16_t> glyphs,
                                                         std::int16_t deltaGlyphID);

// SingleSubstFormat2: the glyphs in coverage order, each with its substitute.
util::CountedPointer<TableBlock> writeSingleSubstFormat2(std::span<const GlyphSubstitute> substitutions);

// The bytes of writeSingleSubstFormat2's subtable with its Coverage, at
// most: singleSubstFormat2HeaderSize, and for each glyph
// singleSubstFormat2GlyphSize, its Substitute and its Coverage entry.
inline constexpr std::size_t singleSubstFormat2HeaderSize = 6 + coverageHeaderSize;
inline constexpr std::size_t singleSubstFormat2GlyphSize = 2 + coverageEntrySize;

// The substitutions of a SingleSubst subtable of Format 1 or 2, in
// Coverage order.
std::vector<GlyphSubstitute> readSingleSubst(OpenType::BlockReader subtable);
