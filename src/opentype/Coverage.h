#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <ranges>
#include <span>
#include <vector>

#include "serializer/TableBlock.h"
#include "sfnt/Block.h"
#include "util/CountedPointer.h"

// A Coverage table of the glyphs in the given order, which the caller has
// sorted; a glyph's position is its Coverage Index. Format 2 unless Format 1
// is strictly smaller. A repeated glyph is listed again (Format 1) or starts a
// range of its own (Format 2).
util::CountedPointer<TableBlock> writeCoverage(std::span<const std::uint16_t> glyphs);

// The bytes writeCoverage writes for the glyphs.
std::size_t coverageSize(std::span<const std::uint16_t> glyphs);

// The same for the caller's records, given the glyph of a record (a function
// or a member pointer).
template <class Records, class GlyphOf>
util::CountedPointer<TableBlock> writeCoverage(const Records &records, GlyphOf &&glyphOf) {
  std::vector<std::uint16_t> glyphs;
  if constexpr (std::ranges::sized_range<const Records>) glyphs.reserve(std::ranges::size(records));
  for (const auto &record : records) glyphs.push_back(std::invoke(glyphOf, record));
  return writeCoverage(std::span<const std::uint16_t>(glyphs));
}

// A Coverage table of n glyphs takes at most coverageHeaderSize +
// n * coverageEntrySize bytes, those of Format 1: Format 2 is written only
// when it takes no more.
inline constexpr std::size_t coverageHeaderSize = 4;  // CoverageFormat, GlyphCount
inline constexpr std::size_t coverageEntrySize = 2;

// The glyphs of the Coverage table the reader stands at, in Coverage Index
// order, as the table lists them (Format 1) or as its ranges give them
// (Format 2). A range must run forwards and start at the Coverage Index
// after the glyphs of the ranges before it, so there are at most 65536.
std::vector<std::uint16_t> readCoverage(OpenType::BlockReader coverage);

// The Coverage tables of count offsets at the reader, which moves past them,
// each offset from the start of the structure at from.
std::vector<std::vector<std::uint16_t>> readCoverages(OpenType::BlockReader &offsets, const OpenType::BlockReader &from,
                                                      std::uint16_t count);
