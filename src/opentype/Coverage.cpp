/*
 * Writes glyph lists as Coverage tables, taking the smaller of Format 1 (a glyph array) and Format
 * 2 (ranges of consecutive glyphs), gives that size without writing, and reads both formats back
 * into glyph lists. coverageSize and writeCoverage share coverageRangeCount and the same choice,
 * so a size computed beforehand matches the bytes written.
 */
#include "opentype/Coverage.h"

#include "opentype/Decoding.h"
#include "serializer/CountField.h"
#include "serializer/OffsetWriter.h"

namespace {

// The ranges of consecutive glyphs a Format 2 Coverage table of the glyphs
// would list.
std::size_t coverageRangeCount(std::span<const std::uint16_t> glyphs) {
  // Starts at one, so an empty list counts one range; both callers then pick Format 1 for it, 4
  // bytes, and the range loop never sees an empty list.
  std::size_t rangeCount = 1;
  for (std::size_t i = 1; i < glyphs.size(); ++i)
    if (glyphs[i] != glyphs[i - 1] + 1) ++rangeCount;
  return rangeCount;
}

}  // namespace

std::size_t coverageSize(std::span<const std::uint16_t> glyphs) {
  std::size_t rangeCount = coverageRangeCount(glyphs);
  // Format 1 takes 2 bytes a glyph and Format 2 six a range, so Format 1 wins when n < 3r. Glyphs
  // 5, 6, 7, 9 give r = 2: 12 bytes against 16. Glyphs 1 to 10 give r = 1: 10 bytes against 24. At
  // n = 3r both sizes are equal and Format 2 is chosen.
  return glyphs.size() < 3 * rangeCount ? 4 + 2 * glyphs.size() : 4 + 6 * rangeCount;
}

util::CountedPointer<TableBlock> writeCoverage(std::span<const std::uint16_t> glyphs) {
  // Coverage Indices are 16-bit; there are no more ranges than glyphs.
  std::uint16_t glyphCount = countField(glyphs.size(), "glyphs in one Coverage table");
  auto rangeCount = std::uint16_t(coverageRangeCount(glyphs));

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
  // Running i one past the end flushes the last range. For glyphs 3, 4, 5, 8, i = 3 writes the
  // range 3 to 5 at index 0, and i = 4 writes the range 8 to 8 at index 3.
  for (std::size_t i = 1; i <= glyphs.size(); ++i) {
    if (i < glyphs.size() && glyphs[i] == glyphs[i - 1] + 1) continue;
    writer.writeUInt16(glyphs[rangeStart]);         // startGlyphID
    writer.writeUInt16(glyphs[i - 1]);              // endGlyphID
    writer.writeUInt16(std::uint16_t(rangeStart));  // startCoverageIndex
    rangeStart = i;
  }
  return block;
}

std::vector<std::uint16_t> readCoverage(OpenType::BlockReader coverage) {
  const OpenType::BlockReader start = coverage;
  std::uint16_t format = coverage.readUInt16();  // CoverageFormat
  std::vector<std::uint16_t> glyphs;
  if (format == 1) {
    std::uint16_t glyphCount = coverage.readUInt16();
    checkArray(coverage, glyphCount, 2);
    reserveDecoded(glyphs, glyphCount);
    for (std::uint16_t i = 0; i < glyphCount; ++i) glyphs.push_back(coverage.readUInt16());  // glyphArray
    return glyphs;
  }
  if (format != 2) throwUnknownFormat("Coverage table", start, format);

  // Each range must continue the Coverage Indices of the ones before it, so
  // the glyphs are the ranges' glyphs in the order of the ranges, and there
  // are no more than Coverage Indices: 65536.
  std::uint16_t rangeCount = coverage.readUInt16();
  checkArray(coverage, rangeCount, 6);
  for (std::uint16_t i = 0; i < rangeCount; ++i) {
    std::uint16_t startGlyph = coverage.readUInt16();          // startGlyphID
    std::uint16_t endGlyph = coverage.readUInt16();            // endGlyphID
    std::uint16_t startCoverageIndex = coverage.readUInt16();  // startCoverageIndex
    auto range = [&] { return "range " + util::String::number(i); };
    if (startGlyph > endGlyph)
      throwMalformed("Coverage table", start,
                     range() + " runs backwards, from glyph " + util::String::number(startGlyph) + " to glyph " +
                         util::String::number(endGlyph));
    if (startCoverageIndex != glyphs.size())
      throwMalformed("Coverage table", start,
                     range() + " starts at Coverage Index " + util::String::number(startCoverageIndex) +
                         " instead of " + util::String::number(glyphs.size()));
    // Counted in size_t: the range 0 to 65535 holds 65536 glyphs, more than a uint16_t can hold.
    std::size_t count = std::size_t(endGlyph) - startGlyph + 1;
    if (glyphs.size() + count > 0x10000)
      throwMalformed("Coverage table", start, range() + " goes past the last Coverage Index, 65535");
    reserveDecoded(glyphs, count);
    // A size_t loop variable lets a range ending at glyph 65535 stop instead of wrapping.
    for (std::size_t glyph = startGlyph; glyph <= endGlyph; ++glyph) glyphs.push_back(std::uint16_t(glyph));
  }
  return glyphs;
}

std::vector<std::vector<std::uint16_t>> readCoverages(OpenType::BlockReader &offsets, const OpenType::BlockReader &from,
                                                      std::uint16_t count) {
  checkArray(offsets, count, 2);
  std::vector<std::vector<std::uint16_t>> coverages;
  reserveDecoded(coverages, count);
  for (std::uint16_t i = 0; i < count; ++i)
    coverages.push_back(readCoverage(followOffset(from, offsets.readUInt16(), "Coverage table")));
  return coverages;
}
