/*
 * Builds and parses SingleSubst subtables in two formats: format 1 gives every covered glyph one
 * signed delta, and format 2 gives each covered glyph its own substitute. Each writer emits the
 * format number, an offset to a Coverage table built from the glyphs, and then either the delta or
 * a count followed by the substitutes. The reader branches on the format, reads the Coverage table
 * through its offset, and pairs each covered glyph with its substitute in coverage order.
 */
#include "opentype/SingleSubst.h"

#include "opentype/Coverage.h"
#include "opentype/Decoding.h"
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
  // countField throws when there are more substitutions than maximumCount, so an oversized list
  // fails here instead of being written with a wrong count.
  writer.writeUInt16(countField(substitutions.size(), "glyphs covered by one substitution"));  // GlyphCount
  for (const GlyphSubstitute &substitution : substitutions) writer.writeUInt16(substitution.substitute);  // Substitute
  return subtable;
}

std::vector<GlyphSubstitute> readSingleSubst(OpenType::BlockReader subtable) {
  const OpenType::BlockReader start = subtable;
  std::uint16_t format = subtable.readUInt16();  // SubstFormat
  if (format != 1 && format != 2) throwUnknownFormat("SingleSubst subtable", start, format);
  // The offset is resolved against start, the subtable's first byte, not against the reader, which
  // has already moved past SubstFormat.
  std::vector<std::uint16_t> glyphs = readCoverage(followOffset(start, subtable.readUInt16(), "Coverage table"));
  std::vector<GlyphSubstitute> substitutions;
  reserveDecoded(substitutions, glyphs.size());
  if (format == 1) {
    // Glyph ids wrap around: modulo 65536.
    std::int16_t delta = subtable.readInt16();  // DeltaGlyphID
    // The sum is computed as int and then cast. For example, glyph 65535 with delta 3 gives 65538,
    // which becomes 2; glyph 5 with delta -7 gives 65534.
    for (std::uint16_t glyph : glyphs) substitutions.push_back({glyph, std::uint16_t(glyph + delta)});
    return substitutions;
  }
  std::uint16_t glyphCount = subtable.readUInt16();
  // One substitute is read for each covered glyph, not glyphCount of them, so glyphCount is
  // checked against the coverage size first.
  checkCoveredRecords("SingleSubst subtable", start, glyphCount, glyphs.size(), "substitutes");
  for (std::uint16_t glyph : glyphs) substitutions.push_back({glyph, subtable.readUInt16()});  // Substitute
  return substitutions;
}
