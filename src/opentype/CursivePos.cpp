/*
 * Writes, sizes and reads a CursivePos Format 1 subtable: a Coverage of the attached glyphs and,
 * in the same order, one EntryExitRecord of entry and exit anchor offsets per glyph.
 * cursiveRecordSize gives one glyph's share of a size estimate, counting each anchor through the
 * shared DistinctAnchors.
 */
#include "opentype/CursivePos.h"

#include "opentype/Coverage.h"
#include "opentype/Decoding.h"
#include "serializer/CountField.h"
#include "serializer/OffsetWriter.h"

util::CountedPointer<TableBlock> writeCursivePos(std::span<const CursiveAttachment> glyphs) {
  auto subtable = util::makeCounted<TableBlock>();
  OffsetWriter writer(subtable);
  writer.writeUInt16(1);                                               // PosFormat
  writer.writeOffset(writeCoverage(glyphs, &CursiveAttachment::glyph));  // Coverage
  writer.writeUInt16(countField(glyphs.size(), "glyphs in one cursive attachment"));  // EntryExitCount
  for (const CursiveAttachment &glyph : glyphs) {
    writer.writeOffset(glyph.entry);  // EntryAnchor
    writer.writeOffset(glyph.exit);   // ExitAnchor
  }
  return subtable;
}

std::size_t cursiveRecordSize(const CursiveAttachment &glyph, DistinctAnchors &distinct) {
  // The Coverage entry and the EntryExitRecord.
  std::size_t size = coverageEntrySize + 4;
  // An absent anchor adds nothing; a present one adds what distinct.add returns, which depends on
  // the anchors already added to the same DistinctAnchors.
  if (glyph.entry) size += distinct.add(*glyph.entry);
  if (glyph.exit) size += distinct.add(*glyph.exit);
  return size;
}

std::vector<DecodedCursiveGlyph> readCursivePos(OpenType::BlockReader subtable) {
  const OpenType::BlockReader start = subtable;
  std::uint16_t format = subtable.readUInt16();  // PosFormat
  if (format != 1) throwUnknownFormat("CursivePos subtable", start, format);
  std::vector<std::uint16_t> glyphs = readCoverage(followOffset(start, subtable.readUInt16(), "Coverage table"));
  std::uint16_t entryExitCount = subtable.readUInt16();
  checkCoveredRecords("CursivePos subtable", start, entryExitCount, glyphs.size(), "entry and exit records");
  // Each record is 4 bytes, two offsets; with the count checked against the Coverage above, the
  // records pair with the glyphs by Coverage Index.
  checkArray(subtable, std::uint32_t(glyphs.size()), 4);
  std::vector<DecodedCursiveGlyph> decoded;
  reserveDecoded(decoded, glyphs.size());
  // EntryExitRecord: EntryAnchor, ExitAnchor, offsets from the subtable
  for (std::uint16_t glyph : glyphs) {
    std::optional<DecodedAnchor> entry = readAnchorAt(start, subtable.readUInt16());
    std::optional<DecodedAnchor> exit = readAnchorAt(start, subtable.readUInt16());
    decoded.push_back({glyph, entry, exit});
  }
  return decoded;
}
