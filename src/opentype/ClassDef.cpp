#include "opentype/ClassDef.h"

#include <algorithm>
#include <vector>

#include "opentype/Decoding.h"
#include "serializer/CountField.h"
#include "serializer/OffsetWriter.h"
#include "sfnt/Exception.h"

namespace {

struct ClassRange {
  std::uint16_t start, end, classValue;
};

}  // namespace

namespace {

// Maximal runs of one non-zero class over consecutive glyphs.
std::vector<ClassRange> classRuns(std::span<const std::uint16_t> classes) {
  std::vector<ClassRange> runs;
  for (std::size_t glyph = 0; glyph < classes.size(); ++glyph) {
    std::uint16_t classValue = classes[glyph];
    if (classValue == 0) continue;
    if (!runs.empty() && runs.back().end + 1u == glyph && runs.back().classValue == classValue)
      runs.back().end = std::uint16_t(glyph);
    else
      runs.push_back({std::uint16_t(glyph), std::uint16_t(glyph), classValue});
  }
  return runs;
}

// Format 1 lists every glyph from the first classed to the last; a count of
// 65536 glyphs does not fit it.
bool classDefFormat1IsSmaller(const std::vector<ClassRange> &runs) {
  if (runs.empty()) return false;
  std::size_t glyphCount = std::size_t(runs.back().end) - runs.front().start + 1;
  return glyphCount + 3 < 3 * runs.size() + 2 && glyphCount <= 0xFFFF;
}

}  // namespace

std::size_t classDefSize(std::span<const std::uint16_t> classes) {
  std::vector<ClassRange> runs = classRuns(classes);
  if (classDefFormat1IsSmaller(runs)) return 6 + 2 * (std::size_t(runs.back().end) - runs.front().start + 1);
  return 4 + 6 * runs.size();
}

util::CountedPointer<TableBlock> writeClassDef(std::span<const std::uint16_t> classes) {
  // Glyph ids are 16-bit.
  if (classes.size() > 0x10000)
    throw OpenType::Exception("Too many glyphs for one ClassDef table: " + util::String::number(classes.size()) +
                              "; glyph ids go up to 65535");
  std::vector<ClassRange> runs = classRuns(classes);

  auto block = util::makeCounted<TableBlock>();
  OffsetWriter writer(block);
  if (classDefFormat1IsSmaller(runs)) {
    std::size_t first = runs.front().start, last = runs.back().end;
    std::size_t glyphCount = last - first + 1;
    block->reserve(std::uint32_t(6 + 2 * glyphCount));  // the whole table, allocated once
    writer.writeUInt16(1);  // ClassFormat
    writer.writeUInt16(std::uint16_t(first));  // StartGlyphID
    writer.writeUInt16(std::uint16_t(glyphCount));
    for (std::size_t glyph = first; glyph <= last; ++glyph) writer.writeUInt16(classes[glyph]);  // ClassValueArray
    return block;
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

std::vector<ClassedGlyph> readClassDef(OpenType::BlockReader classDef) {
  const OpenType::BlockReader start = classDef;
  std::uint16_t format = classDef.readUInt16();  // ClassFormat
  std::vector<ClassedGlyph> classes;
  if (format == 1) {
    std::uint16_t startGlyph = classDef.readUInt16();  // StartGlyphID
    std::uint16_t glyphCount = classDef.readUInt16();
    if (std::size_t(startGlyph) + glyphCount > 0x10000)
      throwMalformed("ClassDef table", start,
                     util::String::number(glyphCount) + " classes from glyph " + util::String::number(startGlyph) +
                         " go past glyph 65535");
    checkArray(classDef, glyphCount, 2);
    reserveDecoded(classes, glyphCount);
    for (std::uint16_t i = 0; i < glyphCount; ++i) {
      std::uint16_t classValue = classDef.readUInt16();  // ClassValueArray
      if (classValue != 0) classes.push_back({std::uint16_t(startGlyph + i), classValue});
    }
    return classes;
  }
  if (format != 2) throwUnknownFormat("ClassDef table", start, format);

  std::uint16_t rangeCount = classDef.readUInt16();  // ClassRangeCount
  checkArray(classDef, rangeCount, 6);
  std::vector<ClassRange> ranges(rangeCount);
  bool ascending = true;  // each range after the end of the one before it
  std::size_t classed = 0;
  for (std::uint16_t i = 0; i < rangeCount; ++i) {
    ClassRange &range = ranges[i];
    range.start = classDef.readUInt16();       // StartGlyphID
    range.end = classDef.readUInt16();         // EndGlyphID
    range.classValue = classDef.readUInt16();  // Class
    if (range.start > range.end)
      throwMalformed("ClassDef table", start,
                     "range " + util::String::number(i) + " runs backwards, from glyph " +
                         util::String::number(range.start) + " to glyph " + util::String::number(range.end));
    if (i > 0 && range.start <= ranges[i - 1].end) ascending = false;
    if (range.classValue != 0) classed += std::size_t(range.end) - range.start + 1;
  }

  if (ascending) {
    reserveDecoded(classes, classed);
    for (const ClassRange &range : ranges)
      if (range.classValue != 0)
        for (std::size_t glyph = range.start; glyph <= range.end; ++glyph)
          classes.push_back({std::uint16_t(glyph), range.classValue});
    return classes;
  }
  // Ranges out of order or overlapping: the class of each glyph in a table
  // over the glyphs the ranges span, set by the first range that names it.
  // Each range visits only the glyphs no range before it named: unnamed
  // leads from a glyph to the first unnamed one at or after it, shortened as
  // it is followed, so that many ranges over the same glyphs take no longer
  // than one.
  std::uint16_t first = 0xFFFF, last = 0;
  for (const ClassRange &range : ranges) {
    first = std::min(first, range.start);
    last = std::max(last, range.end);
  }
  std::size_t span = std::size_t(last) - first + 1;
  std::vector<std::uint16_t> classOf;
  std::vector<std::uint32_t> unnamed;
  reserveDecoded(classOf, span);
  reserveDecoded(unnamed, span + 1);
  classOf.assign(span, 0);
  for (std::uint32_t i = 0; i <= span; ++i) unnamed.push_back(i);
  auto firstUnnamed = [&](std::uint32_t at) {
    while (unnamed[at] != at) {
      unnamed[at] = unnamed[unnamed[at]];
      at = unnamed[at];
    }
    return at;
  };
  for (const ClassRange &range : ranges) {
    std::uint32_t end = range.end - first;
    for (std::uint32_t at = firstUnnamed(range.start - first); at <= end; at = firstUnnamed(at + 1)) {
      classOf[at] = range.classValue;
      unnamed[at] = at + 1;
    }
  }
  auto hasClass = [](std::uint16_t value) { return value != 0; };
  reserveDecoded(classes, std::size_t(std::count_if(classOf.begin(), classOf.end(), hasClass)));
  for (std::size_t i = 0; i < span; ++i)
    if (classOf[i] != 0) classes.push_back({std::uint16_t(first + i), classOf[i]});
  return classes;
}
