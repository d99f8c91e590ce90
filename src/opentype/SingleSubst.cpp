#include "opentype/SingleSubst.h"

#include "opentype/Coverage.h"
#include "serializer/CountField.h"
#include "serializer/OffsetWriter.h"

util::CountedPointer<TableBlock> writeSingleSubstFormat1(std::span<const std::uint16_t> glyphs,
                                                         std::int16_t deltaGlyphID) {
  auto subtable = util::makeCounted<TableBlock>();
  OffsetWriter writer(subtable);
  writer.writeUInt16(1);  // SubstFormat
  writer.writeOffset(writeCoverage(glyphs));
  writer.writeInt16(deltaGlyphID);  // DeltaGlyphID
  return subtable;
}

util::CountedPointer<TableBlock> writeSingleSubstFormat2(std::span<const GlyphSubstitute> substitutions) {
  auto subtable = util::makeCounted<TableBlock>();
  OffsetWriter writer(subtable);
  writer.writeUInt16(2);  // SubstFormat
  writer.writeOffset(writeCoverage(substitutions, &GlyphSubstitute::glyph));
  writer.writeUInt16(countField(substitutions.size(), "glyphs covered by one substitution"));  // GlyphCount
  for (const GlyphSubstitute &substitution : substitutions) writer.writeUInt16(substitution.substitute);  // Substitute
  return subtable;
}
