#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <variant>
#include <vector>

#include "opentype/ClassDef.h"
#include "opentype/Coverage.h"
#include "opentype/ValueRecord.h"
#include "serializer/TableBlock.h"
#include "sfnt/Block.h"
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

// PairPosFormat2: the first glyphs, sorted, in Coverage; the class of each
// glyph by glyph id in classDef1 and classDef2 (0 for the glyphs they leave
// out), so that the class counts are one more than their highest class; and
// the values of each pair of classes (c1, c2) at c1 * class2Count + c2,
// written with the two ValueFormats.
util::CountedPointer<TableBlock> writePairPosFormat2(std::span<const std::uint16_t> firstGlyphs,
                                                     std::span<const std::uint16_t> classDef1,
                                                     std::span<const std::uint16_t> classDef2,
                                                     std::span<const ValueRecord> values1,
                                                     std::span<const ValueRecord> values2, std::uint16_t valueFormat1,
                                                     std::uint16_t valueFormat2);

// The bytes of writePairPosFormat2's subtable with its Coverage and ClassDefs
// for the same arguments, at most.
std::size_t pairPosFormat2Size(std::size_t firstGlyphCount, std::span<const std::uint16_t> classDef1,
                               std::span<const std::uint16_t> classDef2, std::uint16_t valueFormat1,
                               std::uint16_t valueFormat2);

// The same added up for a split by ranges of first classes, before the
// classes of a range are known: pairPosFormat2HeaderSize, for each first
// glyph pairPosFormat2FirstGlyphSize (its Coverage entry and ClassDef1
// range), for each second glyph pairPosFormat2SecondGlyphSize (its ClassDef2
// range), and for each first class its Class1Record, pairPosFormat2Class1Size,
// with no fewer second classes than the range will have.
// A ClassDef takes at most 4 bytes (ClassFormat, ClassRangeCount) and a
// ClassRangeRecord of 6 bytes for each glyph: Format 1 is written only when
// it takes fewer.
inline constexpr std::size_t pairPosFormat2HeaderSize = 16 + coverageHeaderSize + 2 * 4;
inline constexpr std::size_t pairPosFormat2FirstGlyphSize = coverageEntrySize + 6;
inline constexpr std::size_t pairPosFormat2SecondGlyphSize = 6;
std::size_t pairPosFormat2Class1Size(std::size_t class2Count, std::uint16_t valueFormat1, std::uint16_t valueFormat2);

// A PairPosFormat1 subtable as read: the pairs by PairSet in Coverage order,
// then in the order of the set.
struct DecodedPairPosFormat1 {
  std::uint16_t valueFormat1;
  std::uint16_t valueFormat2;
  std::vector<PairAdjustment> pairs;
};

// A PairPosFormat2 subtable as read. The values of the pair of classes
// (c1, c2) are at c1 * class2Count + c2; when both value formats are 0 the
// records hold nothing, and the value vectors are left empty.
struct DecodedPairPosFormat2 {
  std::uint16_t valueFormat1;
  std::uint16_t valueFormat2;
  std::vector<std::uint16_t> coverage;
  std::vector<ClassedGlyph> classDef1;
  std::vector<ClassedGlyph> classDef2;
  std::uint16_t class1Count;
  std::uint16_t class2Count;
  std::vector<ValueRecord> values1;
  std::vector<ValueRecord> values2;
};

std::variant<DecodedPairPosFormat1, DecodedPairPosFormat2> readPairPos(OpenType::BlockReader subtable);
