#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "opentype/AlternateSubst.h"
#include "opentype/LigatureSubst.h"
#include "opentype/MultipleSubst.h"
#include "opentype/ReverseChainSingleSubst.h"
#include "opentype/SingleSubst.h"
#include "serializer/BlockTree.h"

namespace {

using Glyphs = std::vector<std::uint16_t>;

// Each subtable as a block tree: an offset shows the table it points to in
// parentheses, so a field written out of order or a table linked from the
// wrong parent shows in the hex.
TEST(SubstitutionEncoders, WriteEveryFieldOfTheFormatInOrder) {
  Glyphs fiveAndNine = {5, 9};
  Glyphs sequenceOfFive = {7, 8}, sequenceOfNine = {10};
  Glyphs alternatesOfThree = {6, 4}, alternatesOfEight = {9};
  Glyphs twoComponents = {1, 2}, oneComponent = {2}, otherComponent = {5};
  std::vector<GlyphSubstitute> substitutes = {{2, 7}, {5, 3}};
  std::vector<GlyphSequence> sequences = {{5, sequenceOfFive}, {9, sequenceOfNine}};
  std::vector<GlyphAlternates> alternateSets = {{3, alternatesOfThree}, {8, alternatesOfEight}};
  // Glyph 1 starts two ligatures, glyph 4 one.
  std::vector<Ligature> ligatures = {{1, twoComponents, 30}, {1, oneComponent, 31}, {4, otherComponent, 32}};
  // Backtrack in text order: [1 2] then 3, the glyph just before the input.
  std::vector<Glyphs> backtrack = {{1, 2}, {3}}, lookahead = {{9}, {4, 6}};
  std::vector<GlyphSubstitute> reverseSubstitutes = {{5, 21}, {6, 22}};

  struct Case {
    const char *format;
    util::CountedPointer<TableBlock> subtable;
    const char *expected;
  } cases[] = {
      // SubstFormat, Coverage, DeltaGlyphID (signed)
      {"single, Format 1", writeSingleSubstFormat1(fiveAndNine, -3), "0001 (0001 0002 0005 0009) FFFD"},
      // SubstFormat, Coverage, GlyphCount, Substitute[GlyphCount]
      {"single, Format 2", writeSingleSubstFormat2(substitutes), "0002 (0001 0002 0002 0005) 0002 0007 0003"},
      // SubstFormat, Coverage, SequenceCount, Sequence[SequenceCount];
      // Sequence: GlyphCount, Substitute[GlyphCount]
      {"multiple", writeMultipleSubst(sequences), "0001 (0001 0002 0005 0009) 0002 (0002 0007 0008) (0001 000A)"},
      // SubstFormat, Coverage, AlternateSetCount, AlternateSet[AlternateSetCount];
      // AlternateSet: GlyphCount, Alternate[GlyphCount]
      {"alternate", writeAlternateSubst(alternateSets),
       "0001 (0001 0002 0003 0008) 0002 (0002 0006 0004) (0001 0009)"},
      // SubstFormat, Coverage, LigatureSetCount, LigatureSet[LigatureSetCount];
      // LigatureSet: LigatureCount, Ligature[LigatureCount];
      // Ligature: LigatureGlyph, ComponentCount, Component[ComponentCount - 1]
      {"ligature", writeLigatureSubst(ligatures),
       "0001 (0001 0002 0001 0004) 0002 (0002 (001E 0003 0001 0002) (001F 0002 0002)) (0001 (0020 0002 0005))"},
      // SubstFormat, Coverage, BacktrackGlyphCount, BacktrackCoverage[...] (the
      // glyph before the input first), LookaheadGlyphCount,
      // LookaheadCoverage[...], GlyphCount, Substitute[GlyphCount]
      {"reverse chaining", writeReverseChainSingleSubst(backtrack, reverseSubstitutes, lookahead),
       "0001 (0001 0002 0005 0006) 0002 (0001 0001 0003) (0001 0002 0001 0002) 0002 (0001 0001 0009) "
       "(0001 0002 0004 0006) 0002 0015 0016"},
  };
  for (const Case &test : cases) EXPECT_EQ(blockTree(*test.subtable), test.expected) << test.format;
}

}  // namespace
