#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "opentype/Coverage.h"
#include "opentype/ValueRecord.h"
#include "serializer/TableBlock.h"
#include "util/CountedPointer.h"

// The adjustment of one glyph pair: value1 for the first glyph, value2 for
// the second.
struct PairAdjustment {
  std::uint16_t firstGlyph;
  std::uint16_t secondGlyph;
  ValueRecord value1;
  ValueRecord value2;
};

// PairPosFormat1: a PairSet for each first glyph. The pairs are sorted by
// first glyph, then second glyph, with no pair twice; their values are
// written with the two ValueFormats.
util::CountedPointer<TableBlock> writePairPosFormat1(std::span<const PairAdjustment> pairs,
                                                     std::uint16_t valueFormat1, std::uint16_t valueFormat2);

// The bytes of writePairPosFormat1's subtable with its Coverage, at most:
// pairPosFormat1HeaderSize, and for each first glyph the pairSetSize of its
// pairs, with its PairSet, the offset to it and its Coverage entry.
inline constexpr std::size_t pairPosFormat1HeaderSize = 10 + coverageHeaderSize;
std::size_t pairSetSize(std::size_t pairCount, std::uint16_t valueFormat1, std::uint16_t valueFormat2);
