#include "opentype/ReverseChainSingleSubst.h"

#include "opentype/Coverage.h"
#include "opentype/Decoding.h"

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
  for (std::uint16_t glyph : glyphs)
    decoded.substitutions.push_back({glyph, subtable.readUInt16()});  // substituteGlyphIDs
  return decoded;
}
