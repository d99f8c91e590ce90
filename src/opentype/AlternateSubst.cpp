/*
 * Builds and parses AlternateSubstFormat1 subtables. Writing makes one subtable block whose
 * Coverage is built from each entry's glyph, then links one AlternateSet block per entry through
 * offsets, in the same order. alternateSetSize gives one glyph's share of the bound declared in
 * the header. Reading follows the Coverage, checks that the set count fits it, then reads one
 * AlternateSet per covered glyph, pairing them by position.
 */
#include "opentype/AlternateSubst.h"

#include "opentype/Coverage.h"
#include "opentype/Decoding.h"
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
  // The Coverage takes the glyph member of each entry; the entries must already be in coverage
  // order, because the AlternateSet offsets below follow the same order.
  writer.writeOffset(writeCoverage(alternateSets, &GlyphAlternates::glyph));
  writer.writeUInt16(countField(alternateSets.size(), "glyphs covered by one substitution"));  // AlternateSetCount
  // AlternateSet i belongs to Coverage glyph i, so these offsets are written in the order of the
  // Coverage.
  for (const GlyphAlternates &set : alternateSets) writer.writeOffset(writeAlternateSet(set.alternates));
  return subtable;
}

std::size_t alternateSetSize(const GlyphAlternates &set) {
  // GlyphCount and the alternates, the offset, the Coverage entry.
  return 2 + 2 * set.alternates.size() + 2 + coverageEntrySize;
}

std::vector<DecodedAlternateSet> readAlternateSubst(OpenType::BlockReader subtable) {
  // Offsets in this subtable are from its start, so a copy of the reader is kept before fields are
  // read.
  const OpenType::BlockReader start = subtable;
  std::uint16_t format = subtable.readUInt16();  // SubstFormat
  if (format != 1) throwUnknownFormat("AlternateSubst subtable", start, format);
  std::vector<std::uint16_t> glyphs = readCoverage(followOffset(start, subtable.readUInt16(), "Coverage table"));
  std::uint16_t alternateSetCount = subtable.readUInt16();
  checkCoveredRecords("AlternateSubst subtable", start, alternateSetCount, glyphs.size(), "alternate sets");
  std::vector<DecodedAlternateSet> sets;
  reserveDecoded(sets, glyphs.size());
  // One AlternateSet offset is read per covered glyph, so the sets come out paired with the
  // Coverage by index.
  for (std::uint16_t glyph : glyphs) {
    OpenType::BlockReader set = followOffset(start, subtable.readUInt16(), "AlternateSet table");
    std::uint16_t glyphCount = set.readUInt16();
    // The alternates are checked against the set's bytes before the vector is reserved or filled.
    checkArray(set, glyphCount, 2);
    DecodedAlternateSet &decoded = sets.emplace_back(DecodedAlternateSet{glyph, {}});
    reserveDecoded(decoded.alternates, glyphCount);
    // Both i and glyphCount are 16-bit, and glyphCount is at most 65535, so the loop ends.
    for (std::uint16_t i = 0; i < glyphCount; ++i) decoded.alternates.push_back(set.readUInt16());  // Alternate
  }
  return sets;
}
