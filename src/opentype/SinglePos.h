#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "opentype/Coverage.h"
#include "opentype/ValueRecord.h"
#include "serializer/TableBlock.h"
#include "sfnt/Block.h"
#include "util/CountedPointer.h"

// SinglePosFormat1: one value for every glyph of the Coverage. The glyphs
// are sorted and free of duplicates.
util::CountedPointer<TableBlock> writeSinglePosFormat1(std::span<const std::uint16_t> glyphs,
                                                       std::uint16_t valueFormat, const ValueRecord &value);

// SinglePosFormat2: a value for each glyph, in the glyphs' order, which is
// sorted and free of duplicates.
util::CountedPointer<TableBlock> writeSinglePosFormat2(std::span<const std::uint16_t> glyphs,
                                                       std::uint16_t valueFormat,
                                                       std::span<const ValueRecord> values);

// The bytes of writeSinglePosFormat2's subtable with its Coverage, at most:
// singlePosFormat2HeaderSize, and for each glyph singlePosFormat2GlyphSize,
// its value and its Coverage entry.
inline constexpr std::size_t singlePosFormat2HeaderSize = 8 + coverageHeaderSize;
std::size_t singlePosFormat2GlyphSize(std::uint16_t valueFormat);

// A glyph and its value, as read.
struct GlyphValue {
  std::uint16_t glyph;
  ValueRecord value;
};

// A SinglePos subtable of Format 1 or 2, as read: the values in Coverage
// order.
struct DecodedSinglePos {
  std::uint16_t valueFormat;
  std::vector<GlyphValue> values;
};

DecodedSinglePos readSinglePos(OpenType::BlockReader subtable);
