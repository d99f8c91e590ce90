/*
 * Writes and reads a LigCaretList: a Coverage of ligature glyphs, a LigGlyph table for each
 * ligature and a CaretValue table for each caret. Writing builds each table as its own TableBlock
 * and links it with OffsetWriter. Reading follows the same offsets through followOffset, so each
 * one is bounds-checked and charged to the decoding budget, and each LigGlyph is paired with the
 * covered glyph at its index.
 */
#include "opentype/LigCaretList.h"

#include "opentype/Coverage.h"
#include "opentype/Decoding.h"
#include "serializer/OffsetWriter.h"

namespace {

// Format 2 writes the point index; any other format writes the coordinate in that place.
util::CountedPointer<TableBlock> writeCaretValue(const CaretValue &caret) {
  auto table = util::makeCounted<TableBlock>();
  OffsetWriter writer(table);
  writer.writeUInt16(caret.format);  // CaretValueFormat
  if (caret.format == 2)
    writer.writeUInt16(caret.pointIndex);  // CaretValuePointIndex
  else
    writer.writeInt16(caret.coordinate);  // Coordinate
  return table;
}

// The copy at the table's start is the position an unknown-format message names. Format 3 reads
// its DeviceOffset only to set hasDevice; the device table is not followed.
CaretValue readCaretValue(OpenType::BlockReader value) {
  const OpenType::BlockReader start = value;
  CaretValue caret;
  caret.format = value.readUInt16();  // CaretValueFormat
  if (caret.format < 1 || caret.format > 3) throwUnknownFormat("CaretValue table", start, caret.format);
  if (caret.format == 2)
    caret.pointIndex = value.readUInt16();  // CaretValuePointIndex
  else
    caret.coordinate = value.readInt16();  // Coordinate
  if (caret.format == 3) caret.hasDevice = value.readUInt16() != 0;  // DeviceOffset
  return caret;
}

// LigGlyph: CaretCount, then an offset to each CaretValue from the LigGlyph.
std::vector<CaretValue> readLigGlyph(OpenType::BlockReader ligGlyph) {
  // CaretValue offsets count from the LigGlyph, so its start is kept before CaretCount is read.
  // checkArray then bounds-checks and charges the whole offset array, at 2 bytes a caret (6 bytes
  // for 3 carets), before any offset is followed.
  const OpenType::BlockReader start = ligGlyph;
  std::uint16_t caretCount = ligGlyph.readUInt16();
  checkArray(ligGlyph, caretCount, 2);
  std::vector<CaretValue> carets;
  reserveDecoded(carets, caretCount);
  for (std::uint16_t i = 0; i < caretCount; ++i)
    carets.push_back(readCaretValue(followOffset(start, ligGlyph.readUInt16(), "CaretValue table")));
  return carets;
}

}  // namespace

util::CountedPointer<TableBlock> writeLigCaretList(std::span<const LigatureCarets> ligatures) {
  auto list = util::makeCounted<TableBlock>();
  OffsetWriter writer(list);
  writer.writeOffset(writeCoverage(ligatures, &LigatureCarets::glyph));  // Coverage
  writer.writeUInt16(std::uint16_t(ligatures.size()));                   // LigGlyphCount
  for (const LigatureCarets &ligature : ligatures) {
    auto ligGlyph = util::makeCounted<TableBlock>();
    OffsetWriter glyphWriter(ligGlyph);
    glyphWriter.writeUInt16(std::uint16_t(ligature.carets.size()));  // CaretCount
    for (const CaretValue &caret : ligature.carets) glyphWriter.writeOffset(writeCaretValue(caret));  // CaretValue
    writer.writeOffset(ligGlyph);  // LigGlyph
  }
  return list;
}

std::vector<LigatureCarets> readLigCaretList(OpenType::BlockReader list) {
  const OpenType::BlockReader start = list;
  std::vector<std::uint16_t> covered = readCoverage(followOffset(start, list.readUInt16(), "Coverage table"));
  std::uint16_t ligGlyphCount = list.readUInt16();
  // Only a count below the Coverage's size throws. LigGlyph offsets past the covered glyphs are
  // never read, so the array is checked for covered.size() entries rather than ligGlyphCount.
  checkCoveredRecords("LigCaretList table", start, ligGlyphCount, covered.size(), "LigGlyph tables");
  checkArray(list, std::uint32_t(covered.size()), 2);
  std::vector<LigatureCarets> ligatures;
  reserveDecoded(ligatures, covered.size());
  for (std::uint16_t glyph : covered)
    ligatures.push_back({glyph, readLigGlyph(followOffset(start, list.readUInt16(), "LigGlyph table"))});
  return ligatures;
}
