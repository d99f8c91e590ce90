/*
 * Checks how substitution rules inside one lookup body compile into GSUB subtables. Each case is
 * run through compileLookup, which returns four things: the lookup, its subtables as a hex dump,
 * the diagnostics text, and the token where reading stopped. The parameterized test compares all
 * four against a SubstitutionCase row. The three instantiations cover single, multiple and
 * alternate, and ligature rules. The standalone tests cover pairing of group lists, the order of
 * the offset links in a ligature subtable, and how a malformed rule ends the body.
 */
#include "definitions/SubstitutionBody.h"

#include <gtest/gtest.h>

#include "definitions/LookupFixture.h"

namespace {

// One table row: the rules to compile and everything the compiled lookup must show.
struct SubstitutionCase {
  const char *name;
  const char *rules;  // the body of "lookup l { ... }", on line 1
  // The lookup type the rules must produce: the rows use 1 for single, 2 for multiple, 3 for
  // alternate and 4 for ligature rules.
  int type;
  // Expected dump of the subtables as 16-bit hex words. Parentheses group a Coverage table, or one
  // Sequence, AlternateSet, LigatureSet or Ligature, and " | " separates subtables.
  const char *subtables;
  // Expected diagnostics, one line each, reported against "file.ot" with line and column; empty
  // when the rules compile without a message.
  const char *diagnostics;
};

// Lets gtest print the case by its name instead of dumping the struct's bytes.
void PrintTo(const SubstitutionCase &c, std::ostream *os) { *os << c.name; }

class Substitutions : public testing::TestWithParam<SubstitutionCase> {};

// Every row runs through this one body, so each case fixes the table, the type, the bytes, the
// messages and the leftover input at once.
TEST_P(Substitutions, CompileToSubtables) {
  const SubstitutionCase &c = GetParam();
  // The rules follow the 11-character prefix "lookup l { ", so a column in a diagnostic is 11 plus
  // the 1-based position in the rules. In RulesOfAnotherTypeAreDroppedAndTheRestCompiled, c.31 is
  // the 20th character, the g3 that starts the second rule.
  CompiledLookup compiled = compileLookup(std::string("lookup l { ") + c.rules + " }");
  // Substitution rules must always land in GSUB, whatever their type.
  EXPECT_EQ(compiled.lookup->table, LayoutTable::GSUB);
  EXPECT_EQ(typeNumber(*compiled.lookup), c.type);
  EXPECT_EQ(compiled.subtables, c.subtables);
  EXPECT_EQ(compiled.diagnostics, c.diagnostics);
  // An empty next token means the closing "}" was consumed and reading did not stop early inside
  // the body.
  EXPECT_EQ(compiled.next, util::String());
}

// Single substitution: format 1 is SubstFormat, Coverage, DeltaGlyphID;
// format 2 is SubstFormat, Coverage, GlyphCount, Substitutes.
INSTANTIATE_TEST_SUITE_P(
    Single, Substitutions,
    testing::Values(
        SubstitutionCase{"SixPairsOfOneDeltaFromSeveralRulesBecomeFormat1",
                         "sub g3 -> g13 ; sub g1 -> g11 ; sub [g2 g4 - g6] -> [g12 g14 - g16] ;", 1,
                         "0001 (0002 0001 0001 0006 0000) 000A", ""},
        SubstitutionCase{"FivePairsAndOneOfAnotherDeltaBecomeOneFormat2",
                         "sub [g1 - g5] -> [g11 - g15] ; sub g6 -> g26 ;", 1,
                         "0002 (0002 0001 0001 0006 0000) 0006 000B 000C 000D 000E 000F 001A", ""},
        SubstitutionCase{"ThreePairsThatAreAllBecomeFormat1", "sub [g4 g1 g2] -> [g5 g2 g3] ;", 1,
                         "0001 (0001 0003 0001 0002 0004) 0001", ""},
        SubstitutionCase{"TwoPairsBecomeFormat2", "sub [g2 g1] -> [g3 g2] ;", 1, "0002 (0001 0002 0001 0002) 0002 0002 0003",
                         ""},
        SubstitutionCase{"Format1SubtablesComeByIncreasingSignedDelta",
                         "sub [g1 - g6] -> [g6 - g11] ; sub [g20 - g27] -> [g17 - g24] ;", 1,
                         "0001 (0002 0001 0014 001B 0000) FFFD | 0001 (0002 0001 0001 0006 0000) 0005", ""},
        SubstitutionCase{"ShortLastRunAfterFormat1RunsBecomesFormat1",
                         "sub [g10 - g12] -> [g12 - g14] ; sub [g1 - g6] -> [g2 - g7] ;", 1,
                         "0001 (0002 0001 0001 0006 0000) 0001 | 0001 (0002 0001 000A 000C 0000) 0002", ""},
        SubstitutionCase{"ShortRunThatIsNotLastGoesToFormat2",
                         "sub [g1 - g6] -> [g2 - g7] ; sub [g10 - g12] -> [g12 - g14] ; sub g20 -> g23 ;", 1,
                         "0001 (0002 0001 0001 0006 0000) 0001 | "
                         "0002 (0001 0004 000A 000B 000C 0014) 0004 000C 000D 000E 0017",
                         ""},
        SubstitutionCase{"ShortLastRunAfterAFormat2RunGoesToFormat2",
                         "sub [g1 g2] -> [g2 g3] ; sub [g10 - g12] -> [g12 - g14] ;", 1,
                         "0002 (0001 0005 0001 0002 000A 000B 000C) 0005 0002 0003 000C 000D 000E", ""},
        SubstitutionCase{"RepeatedFromGlyphKeepsTheSmallestTarget",
                         "sub g3 -> g5 ; sub g3 -> g4 ; sub [g1 g3] -> [g2 g9] ;", 1,
                         "0002 (0001 0002 0001 0003) 0002 0002 0004",
                         "file.ot(l.1 c.68): error: Duplicate glyphs in input range: [ g3 g3 ]\n"},
        SubstitutionCase{"RulesOfAnotherTypeAreDroppedAndTheRestCompiled",
                         "sub g1 -> g2 ; sub g3 g4 -> g5 ; sub g6 -> g7 ;", 1,
                         "0002 (0001 0002 0001 0006) 0002 0002 0007",
                         "file.ot(l.1 c.31): error: Lookup types may not be mixed within lookup.\n"},
        SubstitutionCase{"UnknownFormatsAreDropped",
                         "sub [g1 g2] -> [g3 g4 g5] ; sub g1 g2 -> g3 g4 ; sub g1 -> g2 [g3 g4] ; sub g1 -> g2 ;",
                         1, "0002 (0001 0001 0001) 0001 0002",
                         "file.ot(l.1 c.16): error: Unknown substitution format: [2 glyphs] -> [3 glyphs].\n"
                         "file.ot(l.1 c.44): error: Unknown substitution format: g1 g2 -> g3 g4.\n"
                         "file.ot(l.1 c.65): error: Unknown substitution format: g1 -> g2 [2 glyphs].\n"}),
    [](const testing::TestParamInfo<SubstitutionCase> &info) { return info.param.name; });

// Multiple and alternate substitution: SubstFormat, Coverage, the count, one
// Sequence or AlternateSet per covered glyph (GlyphCount, glyphs).
INSTANTIATE_TEST_SUITE_P(
    MultipleAndAlternate, Substitutions,
    testing::Values(
        SubstitutionCase{"SequencesFollowTheCoverageOrder",
                         "sub g30 -> g1 g2 g3 ; sub g10 -> g4 g5 ; sub g20 -> g6 g7 ;", 2,
                         "0001 (0001 0003 000A 0014 001E) 0003 (0002 0004 0005) (0002 0006 0007) "
                         "(0003 0001 0002 0003)",
                         ""},
        // Single substitutions before or after a multiple one are sequences
        // of one glyph, pair by pair of their lists; an alternate rule still
        // is another type.
        SubstitutionCase{"SingleRulesAmongMultipleOnesAreSequencesOfOneGlyph",
                         "sub [g4 g2] -> [g14 g12] ; sub g3 -> g1 g2 ; sub g5 -> g15 ; sub g6 -> [g6 g7] ;", 2,
                         "0001 (0002 0001 0002 0005 0000) 0004 (0001 000C) (0002 0001 0002) (0001 000E) "
                         "(0001 000F)",
                         "file.ot(l.1 c.77): error: Lookup types may not be mixed within lookup.\n"},
        SubstitutionCase{"OneGlyphListsMakeASequence", "sub g5 -> [g1] [g2 - g2] g3 ;", 2,
                         "0001 (0001 0001 0005) 0001 (0003 0001 0002 0003)", ""},
        SubstitutionCase{"RepeatedSourceGlyphKeepsTheFirstSequence", "sub g10 -> g1 g2 ; sub g10 -> g3 g4 ;", 2,
                         "0001 (0001 0001 000A) 0001 (0002 0001 0002)",
                         "file.ot(l.1 c.51): error: Duplicate glyphs in input range: [ g10 ]\n"},
        SubstitutionCase{"AlternatesLoseTheFirstOccurrenceOfTheSourceGlyph",
                         "sub g5 -> [g7 g5 g6] ; sub g1 -> [g3 g2 g1] ; sub g9 -> [g9 g8 g9] ;", 3,
                         "0001 (0001 0003 0001 0005 0009) 0003 (0002 0003 0002) (0002 0007 0006) (0002 0008 0009)",
                         ""},
        SubstitutionCase{"AlternatesWithoutTheSourceGlyphAreKeptAsWritten", "sub g1 -> [g2 g3] ;", 3,
                         "0001 (0001 0001 0001) 0001 (0002 0002 0003)",
                         "file.ot(l.1 c.16): error: Source glyph not found in alternate list.\n"},
        SubstitutionCase{"RepeatedAlternateSourceKeepsTheFirstSet", "sub g2 -> [g2 g3] ; sub g2 -> [g4 g2] ;", 3,
                         "0001 (0001 0001 0002) 0001 (0001 0003)",
                         "file.ot(l.1 c.53): error: Duplicate glyphs in input range: [ g2 ]\n"}),
    [](const testing::TestParamInfo<SubstitutionCase> &info) { return info.param.name; });

// Ligature substitution: SubstFormat, Coverage, LigatureSetCount, one
// LigatureSet (LigatureCount, Ligatures) per first glyph; a Ligature is
// LigatureGlyph, ComponentCount and the components after the first.
INSTANTIATE_TEST_SUITE_P(
    Ligature, Substitutions,
    testing::Values(
        SubstitutionCase{"LigatureSetsByFirstGlyphWithTheWrittenOrderInside",
                         "sub g6 g6 g9 -> g20 ; sub g6 g6 -> g21 ; sub g2 g3 -> g22 ; sub g6 g9 -> g23 ;", 4,
                         "0001 (0001 0002 0002 0006) 0002 (0001 (0016 0002 0003)) "
                         "(0003 (0014 0003 0006 0009) (0015 0002 0006) (0017 0002 0009))",
                         ""},
        SubstitutionCase{"OneGlyphListsAreComponents", "sub [g1] [g2 - g2] -> [g3] ;", 4,
                         "0001 (0001 0001 0001) 0001 (0001 (0003 0002 0002))", ""},
        // The second never applies, and is warned about.
        SubstitutionCase{"RepeatedLigaturesAreAllKept", "sub g1 g2 -> g3 ; sub g1 g2 -> g4 ;", 4,
                         "0001 (0001 0001 0001) 0001 (0002 (0003 0002 0002) (0004 0002 0002))",
                         "file.ot(l.1 c.34): warning: The ligature of \"g1 g2\" never applies: the ligature of "
                         "\"g1 g2\", written before it, takes its glyphs first.\n"}),
    [](const testing::TestParamInfo<SubstitutionCase> &info) { return info.param.name; });

// Groups are sorted into glyph id order before their glyphs are paired, so the order written in
// the group definitions is lost.
TEST(Substitutions, ListsOfGroupsArePairedInGlyphOrder) {
  CompiledLookup compiled = compileLookup("group @lc [g3 g1 g2] ; group @sc [g13 g12 g11] ;\nlookup l { sub @lc -> @sc ; }");
  // Sorted, the pairs are g1->g11, g2->g12 and g3->g13, all with the same delta of 10, so one
  // format 1 subtable covers the range g1 to g3.
  EXPECT_EQ(compiled.subtables, "0001 (0002 0001 0001 0003 0000) 000A");
  // As written g3 becomes g13 either way, but g1 was to become g12.
  EXPECT_EQ(compiled.diagnostics,
            "file.ot(l.2 c.16): warning: \"@lc -> @sc\" pairs the glyphs of the groups in glyph id order, not as "
            "written: \"g1\" becomes \"g11\", not \"g12\".\n");
}

// The link of a subtable's Coverage offset is recorded after the links of its LigatureSet offsets,
// even though it comes first in the bytes.
TEST(Substitutions, LigatureCoverageIsLinkedAfterTheLigatureSets) {
  // Two different first glyphs, g2 and g1, give two LigatureSets in one subtable.
  CompiledLookup compiled = compileLookup("lookup l { sub g2 g1 -> g3 ; sub g1 g2 -> g4 ; }");
  ASSERT_EQ(compiled.lookup->subtables.size(), 1u);
  const auto &links = compiled.lookup->subtables[0]->links();
  std::vector<std::uint32_t> positions;
  for (const auto &link : links) positions.push_back(link.position);
  // The LigatureSet offsets follow SubstFormat, Coverage and LigatureSetCount, at bytes 6 and 8.
  // The Coverage offset sits at byte 2 but is linked last.
  EXPECT_EQ(positions, (std::vector<std::uint32_t>{6, 8, 2}));
}

// A rule with no glyphs on one side is an error that ends the lookup body, not just the rule. Only
// rules written before it are compiled.
TEST(Substitutions, ASideWithoutGlyphsEndsTheBodyAndKeepsTheRulesBefore) {
  // One rule has no "->" and no target. The other has an empty source. Both report at column 31,
  // where glyphs were expected after "sub ".
  for (const char *rule : {"sub g3 ;", "sub -> g3 ;"}) {
    CompiledLookup compiled = compileLookup(std::string("lookup l { sub g1 -> g2 ; ") + rule + " sub g4 -> g5 ; }");
    // Only "sub g1 -> g2" is compiled; "sub g4 -> g5", after the bad rule, never reaches the
    // subtables.
    EXPECT_EQ(compiled.subtables, "0002 (0001 0001 0001) 0001 0002");
    EXPECT_EQ(compiled.diagnostics, "file.ot(l.1 c.31): error: Glyph names expected before and after \"->\".\n");
    // Reading stops at the "sub" of the rule that follows the bad one, so that rule is left to the
    // caller.
    EXPECT_EQ(compiled.next, util::String("sub"));
  }
}

}  // namespace
