#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "opentype/Coverage.h"
#include "serializer/TableBlock.h"
#include "sfnt/Block.h"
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

// The bytes of writeLigatureSubst's subtable with its Coverage, at most:
// ligatureSubstHeaderSize, and for each first glyph the ligatureSetSize of
// its ligatures (all those of the first glyph), with its LigatureSet, the
// offset to it, its Coverage entry and its Ligatures.
inline constexpr std::size_t ligatureSubstHeaderSize = 6 + coverageHeaderSize;
std::size_t ligatureSetSize(std::span<const Ligature> ligatures);

// A ligature as read: all its components, the first included.
struct DecodedLigature {
  std::vector<std::uint16_t> components;
  std::uint16_t ligatureGlyph;
};

// The ligatures of a LigatureSubstFormat1 subtable in the order they are
// tried: by LigatureSet in Coverage order, then in the order of the set.
std::vector<DecodedLigature> readLigatureSubst(OpenType::BlockReader subtable);
