#pragma once

#include <cstdint>
#include <span>

#include "layout/TableBlock.h"
#include "util/CountedPointer.h"

// A ligature glyph and the glyphs it replaces: the first, which the Coverage
// lists, and the others in order.
struct Ligature {
  std::uint16_t firstGlyph;
  std::span<const std::uint16_t> remainingComponents;
  std::uint16_t ligatureGlyph;
};

// LigatureSubstFormat1 for ligatures sorted by first glyph: one LigatureSet
// for each first glyph, holding its ligatures in the order given.
util::CountedPointer<TableBlock> writeLigatureSubst(std::span<const Ligature> ligatures);
