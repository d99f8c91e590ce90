#include "opentype/AlternateSubst.h"

#include "opentype/Coverage.h"
#include "serializer/CountField.h"
#include "serializer/OffsetWriter.h"

namespace {

util::CountedPointer<TableBlock> writeAlternateSet(std::span<const std::uint16_t> alternates) {
  auto table = util::makeCounted<TableBlock>();
  OffsetWriter writer(table);
  writer.writeUInt16(countField(alternates.size(), "glyphs in one AlternateSet"));  // GlyphCount
  for (std::uint16_t glyph : alternates) writer.writeUInt16(glyph);  // Alternate
  return table;
}

}  // namespace

util::CountedPointer<TableBlock> writeAlternateSubst(std::span<const GlyphAlternates> alternateSets) {
  auto subtable = util::makeCounted<TableBlock>();
  OffsetWriter writer(subtable);
  writer.writeUInt16(1);  // SubstFormat
  writer.writeOffset(writeCoverage(alternateSets, &GlyphAlternates::glyph));
  writer.writeUInt16(countField(alternateSets.size(), "glyphs covered by one substitution"));  // AlternateSetCount
  for (const GlyphAlternates &set : alternateSets) writer.writeOffset(writeAlternateSet(set.alternates));
  return subtable;
}

std::size_t alternateSetSize(const GlyphAlternates &set) {
  // GlyphCount and the alternates, the offset, the Coverage entry.
  return 2 + 2 * set.alternates.size() + 2 + coverageEntrySize;
}
