#include "opentype/Coverage.h"

#include "serializer/CountField.h"
#include "serializer/OffsetWriter.h"

util::CountedPointer<TableBlock> writeCoverage(std::span<const std::uint16_t> glyphs) {
  // Coverage Indices are 16-bit; there are no more ranges than glyphs.
  std::uint16_t glyphCount = countField(glyphs.size(), "glyphs in one Coverage table");

  std::uint16_t rangeCount = 1;
  for (std::size_t i = 1; i < glyphs.size(); ++i)
    if (glyphs[i] != glyphs[i - 1] + 1) ++rangeCount;

  auto block = util::makeCounted<TableBlock>();
  OffsetWriter writer(block);
  if (glyphCount < 3 * rangeCount) {
    block->reserve(4 + 2 * std::uint32_t(glyphCount));  // the whole table, allocated once
    writer.writeUInt16(1);  // CoverageFormat
    writer.writeUInt16(glyphCount);
    for (std::uint16_t glyph : glyphs) writer.writeUInt16(glyph);  // glyphArray
    return block;
  }

  block->reserve(4 + 6 * std::uint32_t(rangeCount));
  writer.writeUInt16(2);  // CoverageFormat
  writer.writeUInt16(rangeCount);
  std::size_t rangeStart = 0;
  for (std::size_t i = 1; i <= glyphs.size(); ++i) {
    if (i < glyphs.size() && glyphs[i] == glyphs[i - 1] + 1) continue;
    writer.writeUInt16(glyphs[rangeStart]);         // startGlyphID
    writer.writeUInt16(glyphs[i - 1]);              // endGlyphID
    writer.writeUInt16(std::uint16_t(rangeStart));  // startCoverageIndex
    rangeStart = i;
  }
  return block;
}
