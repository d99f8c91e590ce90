#include "opentype/LigatureSubst.h"

#include <vector>

#include "opentype/Coverage.h"
#include "serializer/CountField.h"
#include "serializer/OffsetWriter.h"

namespace {

util::CountedPointer<TableBlock> writeLigature(const Ligature &ligature) {
  auto table = util::makeCounted<TableBlock>();
  OffsetWriter writer(table);
  writer.writeUInt16(ligature.ligatureGlyph);  // LigatureGlyph
  // ComponentCount counts the first glyph too.
  writer.writeUInt16(countField(ligature.remainingComponents.size() + 1, "components in one ligature"));
  for (std::uint16_t glyph : ligature.remainingComponents) writer.writeUInt16(glyph);  // Component
  return table;
}

// The ligatures of one first glyph.
util::CountedPointer<TableBlock> writeLigatureSet(std::span<const Ligature> ligatures) {
  auto table = util::makeCounted<TableBlock>();
  OffsetWriter writer(table);
  writer.writeUInt16(countField(ligatures.size(), "ligatures with one first glyph"));  // LigatureCount
  for (const Ligature &ligature : ligatures) writer.writeOffset(writeLigature(ligature));
  return table;
}

}  // namespace

util::CountedPointer<TableBlock> writeLigatureSubst(std::span<const Ligature> ligatures) {
  std::vector<std::uint16_t> firstGlyphs;  // one for each LigatureSet
  for (const Ligature &ligature : ligatures)
    if (firstGlyphs.empty() || firstGlyphs.back() != ligature.firstGlyph) firstGlyphs.push_back(ligature.firstGlyph);

  auto subtable = util::makeCounted<TableBlock>();
  OffsetWriter writer(subtable);
  writer.writeUInt16(1);  // SubstFormat
  // The Coverage offset comes first in the subtable but is linked last, after
  // the LigatureSets.
  OffsetWriter coverageField = writer;
  writer.advance(2);
  writer.writeUInt16(countField(firstGlyphs.size(), "glyphs covered by one substitution"));  // LigatureSetCount
  for (std::size_t start = 0; start < ligatures.size();) {
    std::size_t end = start + 1;
    while (end < ligatures.size() && ligatures[end].firstGlyph == ligatures[start].firstGlyph) ++end;
    writer.writeOffset(writeLigatureSet(ligatures.subspan(start, end - start)));
    start = end;
  }
  coverageField.writeOffset(writeCoverage(std::span<const std::uint16_t>(firstGlyphs)));
  return subtable;
}

std::size_t ligatureSetSize(std::span<const Ligature> ligatures) {
  // LigatureCount, the offset, the Coverage entry.
  std::size_t size = 2 + 2 + coverageEntrySize;
  // Each Ligature's offset, LigatureGlyph, ComponentCount and components
  // after the first.
  for (const Ligature &ligature : ligatures) size += 2 + 4 + 2 * ligature.remainingComponents.size();
  return size;
}
