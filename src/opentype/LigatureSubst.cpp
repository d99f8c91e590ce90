/*
 * Writes a LigatureSubstFormat1 subtable from ligatures sorted by first glyph, estimates its size,
 * and reads one back into flat ligatures that list every component. Writing groups each run of
 * equal first glyphs into one LigatureSet and fills the Coverage offset last. Reading pairs the
 * k-th LigatureSet offset with the k-th Coverage glyph, which becomes the first component of each
 * ligature in that set.
 */
#include "opentype/LigatureSubst.h"

#include <vector>

#include "opentype/Coverage.h"
#include "opentype/Decoding.h"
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
  // The ligatures are sorted by first glyph, so keeping a glyph only when it differs from the last
  // one kept gives a sorted list without duplicates: first glyphs 5, 5, 9 give [5, 9].
  std::vector<std::uint16_t> firstGlyphs;  // one for each LigatureSet
  for (const Ligature &ligature : ligatures)
    if (firstGlyphs.empty() || firstGlyphs.back() != ligature.firstGlyph) firstGlyphs.push_back(ligature.firstGlyph);

  auto subtable = util::makeCounted<TableBlock>();
  OffsetWriter writer(subtable);
  writer.writeUInt16(1);  // SubstFormat
  // The Coverage offset comes first in the subtable but is linked last, after
  // the LigatureSets.
  OffsetWriter coverageField = writer;
  // Skips the 2-byte Coverage slot; coverageField, the copy taken before, still stands at it.
  writer.advance(2);
  writer.writeUInt16(countField(firstGlyphs.size(), "glyphs covered by one substitution"));  // LigatureSetCount
  // Each pass takes the run [start, end) of one first glyph. With first glyphs 5, 5, 9 the passes
  // are [0, 2) and [2, 3), matching firstGlyphs one for one. An empty input writes a count of 0
  // and no sets.
  for (std::size_t start = 0; start < ligatures.size();) {
    std::size_t end = start + 1;
    while (end < ligatures.size() && ligatures[end].firstGlyph == ligatures[start].firstGlyph) ++end;
    writer.writeOffset(writeLigatureSet(ligatures.subspan(start, end - start)));
    start = end;
  }
  coverageField.writeOffset(writeCoverage(std::span<const std::uint16_t>(firstGlyphs)));
  return subtable;
}

// Example: one ligature with two components after the first gives 2 + 2 + coverageEntrySize + 2 +
// 4 + 4, which is 14 bytes plus the Coverage entry.
std::size_t ligatureSetSize(std::span<const Ligature> ligatures) {
  // LigatureCount, the offset, the Coverage entry.
  std::size_t size = 2 + 2 + coverageEntrySize;
  // Each Ligature's offset, LigatureGlyph, ComponentCount and components
  // after the first.
  for (const Ligature &ligature : ligatures) size += 2 + 4 + 2 * ligature.remainingComponents.size();
  return size;
}

std::vector<DecodedLigature> readLigatureSubst(OpenType::BlockReader subtable) {
  const OpenType::BlockReader start = subtable;
  std::uint16_t format = subtable.readUInt16();  // SubstFormat
  if (format != 1) throwUnknownFormat("LigatureSubst subtable", start, format);
  std::vector<std::uint16_t> firstGlyphs = readCoverage(followOffset(start, subtable.readUInt16(), "Coverage table"));
  std::uint16_t ligatureSetCount = subtable.readUInt16();
  checkCoveredRecords("LigatureSubst subtable", start, ligatureSetCount, firstGlyphs.size(), "ligature sets");
  std::vector<DecodedLigature> ligatures;
  for (std::uint16_t firstGlyph : firstGlyphs) {
    // LigatureSet offsets count from the subtable's start and Ligature offsets from the set's
    // start, so setStart is kept apart from the reader that moves.
    const OpenType::BlockReader setStart = followOffset(start, subtable.readUInt16(), "LigatureSet table");
    OpenType::BlockReader set = setStart;
    std::uint16_t ligatureCount = set.readUInt16();
    checkArray(set, ligatureCount, 2);
    reserveDecoded(ligatures, ligatureCount);
    for (std::uint16_t i = 0; i < ligatureCount; ++i) {
      const OpenType::BlockReader ligatureStart = followOffset(setStart, set.readUInt16(), "Ligature table");
      OpenType::BlockReader ligature = ligatureStart;
      DecodedLigature &decoded = ligatures.emplace_back();
      decoded.ligatureGlyph = ligature.readUInt16();  // LigatureGlyph
      // ComponentCount counts the first glyph too.
      std::uint16_t componentCount = ligature.readUInt16();
      // Rejecting 0 first keeps componentCount - 1 from turning into a huge record count in
      // checkArray.
      if (componentCount == 0)
        throwMalformed("Ligature table", ligatureStart, "ComponentCount 0, without even the first glyph");
      checkArray(ligature, componentCount - 1, 2);
      reserveDecoded(decoded.components, componentCount);
      // The first component is not stored in the Ligature table; it is the set's Coverage glyph,
      // so a componentCount of 3 reads two Component fields.
      decoded.components.push_back(firstGlyph);
      for (std::uint16_t k = 1; k < componentCount; ++k)
        decoded.components.push_back(ligature.readUInt16());  // Component
    }
  }
  return ligatures;
}
