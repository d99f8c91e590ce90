/*
 * Writes and reads ReverseChainSingleSubstFormat1 subtables and bounds their size. The writer
 * emits the input Coverage, then the backtrack Coverages in reverse of the order given, then the
 * lookahead Coverages as given, then one substitute per input glyph in the order of the
 * substitutions. The reader keeps the stored order and pairs the substitutes with the Coverage
 * glyphs by position.
 */
#include "opentype/ReverseChainSingleSubst.h"

#include "opentype/Coverage.h"
#include "opentype/Decoding.h"
#include "serializer/CountField.h"
#include "serializer/OffsetWriter.h"

util::CountedPointer<TableBlock> writeReverseChainSingleSubst(std::span<const std::vector<std::uint16_t>> backtrack,
                                                              std::span<const GlyphSubstitute> substitutions,
                                                              std::span<const std::vector<std::uint16_t>> lookahead) {
  auto subtable = util::makeCounted<TableBlock>();
  OffsetWriter writer(subtable);
  writer.writeUInt16(1);  // substFormat
  writer.writeOffset(writeCoverage(substitutions, &GlyphSubstitute::glyph));
  writer.writeUInt16(countField(backtrack.size(), "backtrack glyph lists in one context"));  // backtrackGlyphCount
  // The lists are given in text order and written nearest-first. Example: backtrack {A},{B}, where
  // B's list is just before the input, is written as B's Coverage, then A's.
  for (auto list = backtrack.rbegin(); list != backtrack.rend(); ++list) writer.writeOffset(writeCoverage(*list));
  writer.writeUInt16(countField(lookahead.size(), "lookahead glyph lists in one context"));  // lookaheadGlyphCount
  for (const auto &glyphs : lookahead) writer.writeOffset(writeCoverage(glyphs));
  writer.writeUInt16(countField(substitutions.size(), "glyphs covered by one substitution"));  // glyphCount
  // The substitutes follow the order the Coverage was built from. The substitutions must be sorted
  // by glyph so that each substitute lines up with its Coverage glyph.
  for (const GlyphSubstitute &substitution : substitutions) writer.writeUInt16(substitution.substitute);
  return subtable;
}

std::size_t reverseChainHeaderSize(std::span<const std::vector<std::uint16_t>> backtrack,
                                   std::span<const std::vector<std::uint16_t>> lookahead) {
  // substFormat, coverageOffset, the three counts, and the input Coverage's
  // header; then each context Coverage with its offset.
  std::size_t size = 10 + coverageHeaderSize;
  // The braces make a list of the two spans, so backtrack and lookahead are summed by the same
  // inner loop.
  for (auto lists : {backtrack, lookahead})
    for (const auto &glyphs : lists) size += 2 + coverageHeaderSize + glyphs.size() * coverageEntrySize;
  return size;
}

DecodedReverseChain readReverseChainSingleSubst(OpenType::BlockReader subtable) {
  const OpenType::BlockReader start = subtable;
  std::uint16_t format = subtable.readUInt16();  // substFormat
  if (format != 1) throwUnknownFormat("ReverseChainSingleSubst subtable", start, format);
  std::vector<std::uint16_t> glyphs = readCoverage(followOffset(start, subtable.readUInt16(), "Coverage table"));
  DecodedReverseChain decoded;
  // backtrackGlyphCount and lookaheadGlyphCount, each followed by its
  // Coverage offsets
  decoded.backtrackCoverages = readCoverages(subtable, start, subtable.readUInt16());
  decoded.lookaheadCoverages = readCoverages(subtable, start, subtable.readUInt16());
  std::uint16_t glyphCount = subtable.readUInt16();
  checkCoveredRecords("ReverseChainSingleSubst subtable", start, glyphCount, glyphs.size(), "substitutes");
  reserveDecoded(decoded.substitutions, glyphs.size());
  // Substitutes are taken one per Coverage glyph after the stored glyphCount has been checked
  // against the Coverage.
  for (std::uint16_t glyph : glyphs)
    decoded.substitutions.push_back({glyph, subtable.readUInt16()});  // substituteGlyphIDs
  return decoded;
}
