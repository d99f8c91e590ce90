#include "opentype/ClassDef.h"

#include <vector>

#include "serializer/CountField.h"
#include "serializer/OffsetWriter.h"
#include "sfnt/Exception.h"

namespace {

struct ClassRange {
  std::uint16_t start, end, classValue;
};

}  // namespace

util::CountedPointer<TableBlock> writeClassDef(std::span<const std::uint16_t> classes) {
  // Glyph ids are 16-bit.
  if (classes.size() > 0x10000)
    throw OpenType::Exception("Too many glyphs for one ClassDef table: " + util::String::number(classes.size()) +
                              "; glyph ids go up to 65535");

  // Maximal runs of one non-zero class over consecutive glyphs.
  std::vector<ClassRange> runs;
  for (std::size_t glyph = 0; glyph < classes.size(); ++glyph) {
    std::uint16_t classValue = classes[glyph];
    if (classValue == 0) continue;
    if (!runs.empty() && runs.back().end + 1u == glyph && runs.back().classValue == classValue)
      runs.back().end = std::uint16_t(glyph);
    else
      runs.push_back({std::uint16_t(glyph), std::uint16_t(glyph), classValue});
  }

  auto block = util::makeCounted<TableBlock>();
  OffsetWriter writer(block);
  if (!runs.empty()) {
    std::size_t first = runs.front().start, last = runs.back().end;
    std::size_t glyphCount = last - first + 1;
    // A count of 65536 glyphs does not fit Format 1.
    if (glyphCount + 3 < 3 * runs.size() + 2 && glyphCount <= 0xFFFF) {
      block->reserve(std::uint32_t(6 + 2 * glyphCount));  // the whole table, allocated once
      writer.writeUInt16(1);  // ClassFormat
      writer.writeUInt16(std::uint16_t(first));  // StartGlyphID
      writer.writeUInt16(std::uint16_t(glyphCount));
      for (std::size_t glyph = first; glyph <= last; ++glyph) writer.writeUInt16(classes[glyph]);  // ClassValueArray
      return block;
    }
  }

  std::uint16_t rangeCount = countField(runs.size(), "class ranges in one ClassDef table");
  block->reserve(std::uint32_t(4 + 6 * runs.size()));
  writer.writeUInt16(2);  // ClassFormat
  writer.writeUInt16(rangeCount);  // ClassRangeCount
  for (const ClassRange &run : runs) {
    writer.writeUInt16(run.start);       // StartGlyphID
    writer.writeUInt16(run.end);         // EndGlyphID
    writer.writeUInt16(run.classValue);  // Class
  }
  return block;
}
