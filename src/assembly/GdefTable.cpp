/*
 * Builds the GDEF table from glyph classes, mark groups and ligature carets, and reads one back
 * into DecodedGdef. Assembly writes a header block whose offsets carry the ClassDef, LigCaretList
 * and MarkGlyphSetsDef blocks into a BlockGraphTable. Reading follows the header's offsets from
 * the table's start, within a decoding budget sized by the table, and throws on an unknown version
 * or format.
 */
#include "assembly/GdefTable.h"

#include <algorithm>

#include "font/Font.h"
#include "glyphsets/GlyphClasses.h"
#include "opentype/ClassDef.h"
#include "opentype/Coverage.h"
#include "opentype/Decoding.h"
#include "serializer/OffsetWriter.h"
#include "sfnt/Exception.h"

util::CountedPointer<BlockGraphTable> assembleGdefTable(const std::vector<std::uint16_t> &glyphClasses,
                                                        const GroupTable &groups,
                                                        std::span<const LigatureCarets> ligatureCarets,
                                                        OpenType::Font &font) {
  // Sized by the glyph count now, which includes glyphs added since parsing.
  std::vector<std::uint16_t> markClasses = markAttachClasses(groups, font.glyphCount());
  // A class vector counts as classed only if some glyph has a nonzero class; an all-zero or empty
  // vector does not.
  auto classed = [](const std::vector<std::uint16_t> &classes) {
    return std::any_of(classes.begin(), classes.end(), [](std::uint16_t value) { return value != 0; });
  };
  if (!classed(glyphClasses) && !classed(markClasses) && ligatureCarets.empty()) return {};

  util::CountedPointer<TableBlock> glyphClassDef;
  // Once the table is written at all, the GlyphClassDef is written whenever glyphClasses has
  // entries, even all zeros.
  if (!glyphClasses.empty()) glyphClassDef = writeClassDef(glyphClasses);
  // Without mark attachment classes the ClassDef is left out: a NULL offset gives every glyph class 0.
  util::CountedPointer<TableBlock> markAttachClassDef;
  if (classed(markClasses)) markAttachClassDef = writeClassDef(markClasses);

  // Mark filtering sets need version 1.2, which adds MarkGlyphSetsDef.
  const auto &markSets = groups.markSets();
  auto header = util::makeCounted<TableBlock>();
  OffsetWriter writer(header);
  // Major version 1 sits in the high 16 bits and the minor version, 0 or 2, in the low 16 bits.
  writer.writeUInt32(markSets.empty() ? 0x00010000 : 0x00010002);  // Version
  writer.writeOffset(glyphClassDef);
  // No attachment points are written, so this offset is always NULL.
  writer.writeOffset({});  // AttachList
  util::CountedPointer<TableBlock> ligCaretList;
  if (!ligatureCarets.empty()) ligCaretList = writeLigCaretList(ligatureCarets);
  writer.writeOffset(ligCaretList);  // LigCaretList
  writer.writeOffset(markAttachClassDef);
  if (!markSets.empty()) {
    auto markGlyphSetsDef = util::makeCounted<TableBlock>();
    OffsetWriter sets(markGlyphSetsDef);
    sets.writeUInt16(1);                                   // format
    sets.writeUInt16(std::uint16_t(markSets.size()));     // markGlyphSetCount
    // Each set's Coverage lies behind a 32-bit offset, and the sets keep the order of
    // groups.markSets().
    for (const auto &set : markSets) sets.writeOffset32(writeCoverage(set->glyphs->glyphs));  // coverageOffsets
    // This field follows MarkAttachClassDef only in a version 1.2 header, matching the version
    // written above.
    writer.writeOffset(markGlyphSetsDef);
  }

  auto table = util::makeCounted<BlockGraphTable>(&font, OpenType::Tag("GDEF"));
  // The header is the only block added; every other block is reached through its offsets.
  table->addBlock(header);
  return table;
}

namespace {

// A ClassDef that may be absent: no glyph has a class then.
std::vector<ClassedGlyph> readOptionalClassDef(const OpenType::BlockReader &table, std::uint16_t offset) {
  if (offset == 0) return {};
  return readClassDef(followOffset(table, offset, "ClassDef table"));
}

// MarkGlyphSetsDef: format 1, markGlyphSetCount, then a 32-bit offset to
// the Coverage of each set, from the MarkGlyphSetsDef.
std::vector<std::vector<std::uint16_t>> readMarkGlyphSets(OpenType::BlockReader sets) {
  // Coverage offsets are measured from the start of MarkGlyphSetsDef, so the start is kept while
  // sets advances.
  const OpenType::BlockReader start = sets;
  std::uint16_t format = sets.readUInt16();  // format
  if (format != 1) throwUnknownFormat("MarkGlyphSetsDef table", start, format);
  std::uint16_t markGlyphSetCount = sets.readUInt16();
  // Checks that all markGlyphSetCount 4-byte offsets lie in the block before any is read.
  checkArray(sets, markGlyphSetCount, 4);
  std::vector<std::vector<std::uint16_t>> coverages;
  reserveDecoded(coverages, markGlyphSetCount);
  for (std::uint16_t i = 0; i < markGlyphSetCount; ++i)
    coverages.push_back(readCoverage(followOffset(start, sets.readUInt32(), "Coverage table")));  // coverageOffsets
  return coverages;
}

}  // namespace

DecodedGdef readGdefTable(util::CountedPointer<OpenType::Block> table) {
  OpenType::ActivityGuard activity("reading the 'GDEF' table");
  DecodingBudget budget(table->size());
  const OpenType::BlockReader start(table);
  OpenType::BlockReader header = start;
  std::uint16_t majorVersion = header.readUInt16();
  std::uint16_t minorVersion = header.readUInt16();
  // Only versions 1.0, 1.2 and 1.3 are accepted; any other major or minor version throws.
  if (majorVersion != 1 || (minorVersion != 0 && minorVersion != 2 && minorVersion != 3))
    throw OpenType::Exception("Unknown version " + util::String::number(majorVersion) + "." +
                              util::String::number(minorVersion));
  DecodedGdef decoded;
  std::uint16_t glyphClassDef = header.readUInt16();       // GlyphClassDef
  // Only the presence of an AttachList is recorded; its contents are not read.
  decoded.hasAttachList = header.readUInt16() != 0;        // AttachList
  std::uint16_t ligCaretList = header.readUInt16();        // LigCaretList
  decoded.hasLigatureCarets = ligCaretList != 0;
  std::uint16_t markAttachClassDef = header.readUInt16();  // MarkAttachClassDef
  // MarkGlyphSetsDef exists only from version 1.2 on; before that, 0 stands for no sets.
  std::uint16_t markGlyphSetsDef = minorVersion >= 2 ? header.readUInt16() : 0;  // MarkGlyphSetsDef
  // Version 1.3 adds a 32-bit ItemVarStore offset, of which only its presence is kept.
  if (minorVersion >= 3) decoded.hasItemVariationStore = header.readUInt32() != 0;  // ItemVarStore

  decoded.glyphClasses = readOptionalClassDef(start, glyphClassDef);
  decoded.markAttachClasses = readOptionalClassDef(start, markAttachClassDef);
  if (ligCaretList != 0)
    decoded.ligatureCarets = readLigCaretList(followOffset(start, ligCaretList, "LigCaretList table"));
  if (markGlyphSetsDef != 0)
    decoded.markGlyphSets = readMarkGlyphSets(followOffset(start, markGlyphSetsDef, "MarkGlyphSetsDef table"));
  return decoded;
}
