#include "opentype/MultipleSubst.h"

#include "opentype/Coverage.h"
#include "serializer/CountField.h"
#include "serializer/OffsetWriter.h"

namespace {

util::CountedPointer<TableBlock> writeSequence(std::span<const std::uint16_t> substitutes) {
  auto table = util::makeCounted<TableBlock>();
  OffsetWriter writer(table);
  writer.writeUInt16(countField(substitutes.size(), "glyphs in one Sequence"));  // GlyphCount
  for (std::uint16_t glyph : substitutes) writer.writeUInt16(glyph);  // Substitute
  return table;
}

}  // namespace

util::CountedPointer<TableBlock> writeMultipleSubst(std::span<const GlyphSequence> sequences) {
  auto subtable = util::makeCounted<TableBlock>();
  OffsetWriter writer(subtable);
  writer.writeUInt16(1);  // SubstFormat
  writer.writeOffset(writeCoverage(sequences, &GlyphSequence::glyph));
  writer.writeUInt16(countField(sequences.size(), "glyphs covered by one substitution"));  // SequenceCount
  for (const GlyphSequence &sequence : sequences) writer.writeOffset(writeSequence(sequence.substitutes));
  return subtable;
}

std::size_t sequenceSize(const GlyphSequence &sequence) {
  // GlyphCount and the substitutes, the offset, the Coverage entry.
  return 2 + 2 * sequence.substitutes.size() + 2 + coverageEntrySize;
}
