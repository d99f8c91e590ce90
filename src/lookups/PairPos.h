#pragma once

#include <cstdint>
#include <span>

#include "layout/TableBlock.h"
#include "layout/ValueRecord.h"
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
