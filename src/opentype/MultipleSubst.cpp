/*
 * Writes and reads MultipleSubstFormat1 subtables, which replace one glyph with a sequence of
 * glyphs. The writer builds the Coverage from the sequences' glyphs and then writes one Sequence
 * offset per sequence in the same order, so the i-th offset belongs to the i-th Coverage glyph.
 * The reader walks the decoded Coverage and follows one Sequence offset for each glyph.
 * sequenceSize gives each glyph's share of the bytes for size estimates.
 */
#include "opentype/MultipleSubst.h"

#include "opentype/Coverage.h"
#include "opentype/Decoding.h"
#include "serializer/CountField.h"
#include "serializer/OffsetWriter.h"

namespace {

util::CountedPointer<TableBlock> writeSequence(std::span<const std::uint16_t> substitutes) {
  auto table = util::makeCounted<TableBlock>();
  OffsetWriter writer(table);
  // An empty span gives a Sequence with GlyphCount 0 and no Substitute entries.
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

// Example: a glyph replaced by 3 glyphs counts 2 + 6 + 2 + coverageEntrySize bytes.
std::size_t sequenceSize(const GlyphSequence &sequence) {
  // GlyphCount and the substitutes, the offset, the Coverage entry.
  return 2 + 2 * sequence.substitutes.size() + 2 + coverageEntrySize;
}

std::vector<DecodedSequence> readMultipleSubst(OpenType::BlockReader subtable) {
  const OpenType::BlockReader start = subtable;
  std::uint16_t format = subtable.readUInt16();  // SubstFormat
  if (format != 1) throwUnknownFormat("MultipleSubst subtable", start, format);
  std::vector<std::uint16_t> glyphs = readCoverage(followOffset(start, subtable.readUInt16(), "Coverage table"));
  std::uint16_t sequenceCount = subtable.readUInt16();
  // The loop below reads one offset per Coverage glyph rather than sequenceCount offsets, so the
  // two counts are checked against each other first.
  checkCoveredRecords("MultipleSubst subtable", start, sequenceCount, glyphs.size(), "sequences");
  std::vector<DecodedSequence> sequences;
  reserveDecoded(sequences, glyphs.size());
  for (std::uint16_t glyph : glyphs) {
    OpenType::BlockReader sequence = followOffset(start, subtable.readUInt16(), "Sequence table");
    std::uint16_t glyphCount = sequence.readUInt16();
    // The glyphCount two-byte entries are checked against the Sequence's bytes before any space is
    // reserved or any entry is read.
    checkArray(sequence, glyphCount, 2);
    DecodedSequence &decoded = sequences.emplace_back(DecodedSequence{glyph, {}});
    reserveDecoded(decoded.substitutes, glyphCount);
    for (std::uint16_t i = 0; i < glyphCount; ++i) decoded.substitutes.push_back(sequence.readUInt16());  // Substitute
  }
  return sequences;
}
