#include "opentype/ChainContext.h"

#include "opentype/Coverage.h"
#include "serializer/CountField.h"

ContextSubtable writeChainContextFormat3(std::span<const std::vector<std::uint16_t>> backtrack,
                                         std::span<const std::vector<std::uint16_t>> input,
                                         std::span<const std::vector<std::uint16_t>> lookahead) {
  ContextSubtable subtable{util::makeCounted<TableBlock>(), {}, {}};
  OffsetWriter writer(subtable.block);
  writer.writeUInt16(3);  // format
  writer.writeUInt16(countField(backtrack.size(), "backtrack glyph lists in one context"));  // BacktrackGlyphCount
  for (auto list = backtrack.rbegin(); list != backtrack.rend(); ++list) writer.writeOffset(writeCoverage(*list));
  writer.writeUInt16(countField(input.size(), "glyph lists in one context"));  // InputGlyphCount
  for (const auto &glyphs : input) writer.writeOffset(writeCoverage(glyphs));
  writer.writeUInt16(countField(lookahead.size(), "lookahead glyph lists in one context"));  // LookaheadGlyphCount
  for (const auto &glyphs : lookahead) writer.writeOffset(writeCoverage(glyphs));
  subtable.lookupCountField = writer;
  writer.writeUInt16(0);  // SubstCount or PosCount, written with the records
  subtable.lookupRecords = writer;
  return subtable;
}
