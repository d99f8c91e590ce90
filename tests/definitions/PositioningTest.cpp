#include "definitions/PositioningBody.h"

#include <gtest/gtest.h>

#include "definitions/LookupFixture.h"

namespace {

struct PositioningCase {
  const char *name;
  const char *rules;  // the body of "lookup l { ... } next", on line 1
  int type;
  const char *subtables;
  const char *diagnostics;
  const char *next = "next";  // the token left after the lookup
};

void PrintTo(const PositioningCase &c, std::ostream *os) { *os << c.name; }

class Positioning : public testing::TestWithParam<PositioningCase> {};

TEST_P(Positioning, CompilesToSubtables) {
  const PositioningCase &c = GetParam();
  CompiledLookup compiled = compileLookup(std::string("lookup l { ") + c.rules + " } next");
  EXPECT_EQ(compiled.lookup->table, LayoutTable::GPOS);
  EXPECT_EQ(typeNumber(*compiled.lookup), c.type);
  EXPECT_EQ(compiled.subtables, c.subtables);
  EXPECT_EQ(compiled.diagnostics, c.diagnostics);
  EXPECT_EQ(compiled.next, util::String(c.next));
}

// Single adjustment: format 1 is PosFormat, Coverage, ValueFormat, Value;
// format 2 is PosFormat, Coverage, ValueFormat, ValueCount, Values.
INSTANTIATE_TEST_SUITE_P(
    Single, Positioning,
    testing::Values(
        PositioningCase{"OneGlyphIsAllThatIsLeftSoFormat1", "pos g1 -> ,,50 ;", 1, "0001 (0001 0001 0001) 0004 0032",
                        ""},
        PositioningCase{"PlacementsOnly", "pos g1 -> 5,-10 ;", 1, "0001 (0001 0001 0001) 0003 0005 FFF6", ""},
        PositioningCase{"SevenGlyphsOfOneRuleAreFormat1AndTheOthersFormat2",
                        "pos [g1 - g7] -> ,,10 ; pos g10 -> ,,20 ; pos g11 -> ,,5 ;", 1,
                        "0001 (0002 0001 0001 0007 0000) 0004 000A | 0002 (0001 0002 000A 000B) 0004 0002 0014 0005",
                        ""},
        PositioningCase{"EqualValuesOfTwoRulesAreNotOneRun", "pos g1 -> ,,10 ; pos g2 -> ,,10 ;", 1,
                        "0002 (0001 0002 0001 0002) 0004 0002 000A 000A", ""},
        PositioningCase{"ARunOfOneThatIsAllThatIsLeftIsFormat1", "pos [g1 - g6] -> ,,10 ; pos g9 -> ,,20 ;", 1,
                        "0001 (0002 0001 0001 0006 0000) 0004 000A | 0001 (0001 0001 0009) 0004 0014", ""},
        PositioningCase{"RepeatedGlyphKeepsItsFirstValue", "pos [g1 g2] -> ,,5 ; pos g2 -> ,,7 ;", 1,
                        "0001 (0001 0002 0001 0002) 0004 0005",
                        "file.ot(l.1 c.50): error: Duplicate glyphs in input range: [ g2 ]\n"},
        PositioningCase{"ValueOutOfRange", "pos g1 -> ,,40000 ;", 1, "0001 (0001 0001 0001) 0004 7FFF",
                        "file.ot(l.1 c.25): error: Number 40000 is out of range -32768 to 32767.\n"}),
    [](const testing::TestParamInfo<PositioningCase> &info) { return info.param.name; });

// Pair adjustment: PosFormat, Coverage, ValueFormat1, ValueFormat2,
// PairSetCount, PairSets (PairValueCount, then SecondGlyph, Value1, Value2
// for each pair).
INSTANTIATE_TEST_SUITE_P(
    Pair, Positioning,
    testing::Values(
        PositioningCase{"OneValueAdjustsTheFirstGlyph", "pos g1 g2 -> ,,-80 ;", 2,
                        "0001 (0001 0001 0001) 0004 0000 0001 (0001 0002 FFB0)", ""},
        PositioningCase{"ASecondValueAdjustsTheSecondGlyph", "pos g1 g2 -> ,,-80 5 ;", 2,
                        "0001 (0001 0001 0001) 0004 0001 0001 (0001 0002 FFB0 0005)", ""},
        PositioningCase{"ListsGiveEveryPairAndAPairSetPerFirstGlyph", "pos [g3 g1] [g4 g2] -> ,,-50 ;", 2,
                        "0001 (0001 0002 0001 0003) 0004 0000 0002 (0002 0002 FFCE 0004 FFCE) "
                        "(0002 0002 FFCE 0004 FFCE)",
                        ""},
        PositioningCase{"RepeatedPairKeepsItsFirstValue", "pos g1 g2 -> ,,-80 ; pos [g1 g3] g2 -> ,,-60 ;", 2,
                        "0001 (0001 0002 0001 0003) 0004 0000 0002 (0001 0002 FFB0) (0001 0002 FFC4)",
                        "file.ot(l.1 c.60): error: Duplicate entry in input range: <g1 g2>.\n"},
        PositioningCase{"ASecondValueAfterAmbiguousCommasIsReportedAndKeptWhole", "pos g1 g2 -> ,,-80 ,,20 ;", 2,
                        "0001 (0001 0001 0001) 0004 0004 0001 (0001 0002 FFB0 0014)",
                        "file.ot(l.1 c.32): error: Ambiguous commas after a positioning value: write "
                        "\",,-80,0 ,,20\" to end the value before them.\n"},
        PositioningCase{"UnambiguousSpellingOfTwoValues", "pos g1 g2 -> ,,-80,0 ,,20 ;", 2,
                        "0001 (0001 0001 0001) 000C 0004 0001 (0001 0002 FFB0 0000 0014)", ""}),
    [](const testing::TestParamInfo<PositioningCase> &info) { return info.param.name; });

// Group rules, whose sides are a group (not in brackets), over two groups
// defined on line 1; a glyph rule written before one of their pairs takes
// it. Format 2 is PosFormat, Coverage, ValueFormat1, ValueFormat2,
// ClassDef1, ClassDef2, Class1Count, Class2Count, then for each first class
// the values of each second class, of which class 0 holds the glyphs of no
// pair. @O holds g5 alone.
class GroupPairs : public testing::TestWithParam<PositioningCase> {};

TEST_P(GroupPairs, CompileToClassesWithExceptions) {
  const PositioningCase &c = GetParam();
  CompiledLookup compiled = compileLookup(
      std::string("group @L [g1 - g4] ; group @R [g10 - g15] ; group @O [g5] ; lookup l { ") + c.rules + " } next");
  EXPECT_EQ(typeNumber(*compiled.lookup), c.type);
  EXPECT_EQ(compiled.subtables, c.subtables);
  EXPECT_EQ(compiled.diagnostics, c.diagnostics);
}

// g1 to g4, first class 0 of ClassDef1, which leaves them out, before every
// glyph of @R, second class 1.
#define GROUP_CLASSES "0002 (0002 0001 0001 0004 0000) 0004 0000 (0002 0000) (0002 0001 000A 000F 0001) 0001 0002"

INSTANTIATE_TEST_SUITE_P(
    Pair, GroupPairs,
    testing::Values(
        PositioningCase{"GroupKerningBecomesFormat2", "pos @L @R -> ,,-50 ;", 2, GROUP_CLASSES " 0000 FFCE", ""},
        PositioningCase{"AGlyphRuleBeforeIsAnExceptionInFormat1BeforeTheClasses",
                        "pos g2 g11 -> ,,-20 ; pos @L @R -> ,,-50 ;", 2,
                        "0001 (0001 0001 0002) 0004 0000 0001 (0001 000B FFEC) | " GROUP_CLASSES " 0000 FFCE", ""},
        // And is warned about, unless its value is the same.
        PositioningCase{"AGlyphRuleAfterLeavesThePairToTheGroupRule", "pos @L @R -> ,,-50 ; pos g2 g11 -> ,,-20 ;",
                        2, GROUP_CLASSES " 0000 FFCE",
                        "file.ot(l.1 c.97): warning: The pair \"g2 g11\" keeps the value of a group rule written "
                        "before this one: this rule's value is not used for it.\n"},
        PositioningCase{"AGlyphRuleAfterOfTheSameValueChangesNothing",
                        "pos @L @R -> ,,-50 ; pos [g2 g3] [g11 g20] -> ,,-50 ;", 2,
                        "0001 (0001 0002 0002 0003) 0004 0000 0002 (0001 0014 FFCE) (0001 0014 FFCE) | " GROUP_CLASSES
                        " 0000 FFCE",
                        ""},
        PositioningCase{"AGlyphRuleAfterOfAnotherPairComesBeforeTheClasses",
                        "pos @L @R -> ,,-50 ; pos g2 g20 -> ,,-20 ;", 2,
                        "0001 (0001 0001 0002) 0004 0000 0001 (0001 0014 FFEC) | " GROUP_CLASSES " 0000 FFCE", ""},
        // g1 before @R is a group rule: its row differs, so g1 is first
        // class 1 and the larger class of g2 to g4 is class 0.
        PositioningCase{"AGroupRuleBeforeMakesAClassOfItsFirstGlyphs", "pos g1 @R -> ,,-30 ; pos @L @R -> ,,-50 ;", 2,
                        "0002 (0002 0001 0001 0004 0000) 0004 0000 (0001 0001 0001 0001) "
                        "(0002 0001 000A 000F 0001) 0002 0002 0000 FFCE 0000 FFE2",
                        ""},
        PositioningCase{"AGroupRuleBeforeMakesAClassOfItsSecondGlyphs",
                        "pos @L [g10 g11] -> ,,-10 ; pos @L @R -> ,,-50 ;", 2,
                        "0002 (0002 0001 0001 0004 0000) 0004 0000 (0002 0000) "
                        "(0002 0002 000A 000B 0001 000C 000F 0002) 0001 0003 0000 FFF6 FFCE",
                        ""},
        PositioningCase{"TwoGlyphRulesOfAPairAreStillADuplicate",
                        "pos g1 g10 -> ,,-10 ; pos @L @R -> ,,-50 ; pos g1 g10 -> ,,-20 ;", 2,
                        "0001 (0001 0001 0001) 0004 0000 0001 (0001 000A FFF6) | " GROUP_CLASSES " 0000 FFCE",
                        "file.ot(l.1 c.138): error: Duplicate entry in input range: <g1 g10>.\n"},
        // g5 of @O kerns like g1 to g4 by another rule: one class.
        PositioningCase{"GroupsThatKernAlikeShareAClass", "pos @L @R -> ,,-50 ; pos @O @R -> ,,-50 ;", 2,
                        "0002 (0002 0001 0001 0005 0000) 0004 0000 (0002 0000) (0002 0001 000A 000F 0001) 0001 0002 "
                        "0000 FFCE",
                        ""},
        PositioningCase{"AGroupRuleNamingAGlyphTwiceIsReportedForEachPair", "pos @L [g10 g11 g10] -> ,,-5 ;", 2,
                        "0002 (0002 0001 0001 0004 0000) 0004 0000 (0002 0000) (0002 0001 000A 000B 0001) 0001 0002 "
                        "0000 FFFB",
                        "file.ot(l.1 c.104): error: Duplicate entry in input range: <g1 g10>.\n"
                        "file.ot(l.1 c.104): error: Duplicate entry in input range: <g2 g10>.\n"
                        "file.ot(l.1 c.104): error: Duplicate entry in input range: <g3 g10>.\n"
                        "file.ot(l.1 c.104): error: Duplicate entry in input range: <g4 g10>.\n"},
        // A group in brackets makes a glyph rule.
        PositioningCase{"ABracketedGroupIsAGlyphRule", "pos g1 [@R] -> ,,-5 ; pos g1 g10 -> ,,-7 ;", 2,
                        "0001 (0001 0001 0001) 0004 0000 0001 (0006 000A FFFB 000B FFFB 000C FFFB 000D FFFB 000E FFFB "
                        "000F FFFB)",
                        "file.ot(l.1 c.116): error: Duplicate entry in input range: <g1 g10>.\n"},
        // Format 1 takes fewer bytes for one pair: it is written as a glyph
        // rule's.
        PositioningCase{"ClassesThatSaveNothingStayFormat1", "pos @O g20 -> ,,-5 ;", 2,
                        "0001 (0001 0001 0005) 0004 0000 0001 (0001 0014 FFFB)", ""}),
    [](const testing::TestParamInfo<PositioningCase> &info) { return info.param.name; });

#undef GROUP_CLASSES

// A value for each glyph list at most: the first one more is reported at its
// place, and the rule is kept with the values before it.
INSTANTIATE_TEST_SUITE_P(
    TooManyValues, Positioning,
    testing::Values(
        PositioningCase{"ASecondValueForOneList", "pos g1 -> 5 6 ;", 1, "0001 (0001 0001 0001) 0001 0005",
                        "file.ot(l.1 c.25): error: Too many values: the rule has 1 glyph list.\n"},
        PositioningCase{"AThirdValueForTwoLists", "pos g1 g2 -> 1 2 3 ;", 2,
                        "0001 (0001 0001 0001) 0001 0001 0001 (0001 0002 0001 0002)",
                        "file.ot(l.1 c.30): error: Too many values: the rule has 2 glyph lists.\n"},
        PositioningCase{"OnlyTheFirstOfSeveralIsReportedOnItsLine", "pos g1 g2 -> ,,-80,0 ,,20\n  1,2 3 ;", 2,
                        "0001 (0001 0001 0001) 000C 0004 0001 (0001 0002 FFB0 0000 0014)",
                        "file.ot(l.2 c.4): error: Too many values: the rule has 2 glyph lists.\n"},
        PositioningCase{"TheRuleAfterKeepsTheFormatOfTheValuesKept",
                        "pos g1 g2 -> ,,-80 5 6 ; pos g3 g4 -> ,,-60 7 ;", 2,
                        "0001 (0001 0002 0001 0003) 0004 0001 0002 (0001 0002 FFB0 0005) (0001 0004 FFC4 0007)",
                        "file.ot(l.1 c.34): error: Too many values: the rule has 2 glyph lists.\n"}),
    [](const testing::TestParamInfo<PositioningCase> &info) { return info.param.name; });

// A rule that fits no type, of another type or with other value formats than
// the rule before abandons the body up to its "}"; no subtable is kept.
INSTANTIATE_TEST_SUITE_P(
    Recovery, Positioning,
    testing::Values(
        PositioningCase{"ValueFormatDiffersFromTheRuleBefore",
                        "pos g1 g2 -> ,,-80 ; pos g1 g3 -> 0,0,-80,0 ; pos g4 g5 -> 1 ;", 2, "",
                        "file.ot(l.1 c.37): error: Positioning format should be the same within one lookup.\n"
                        "file.ot(l.1 c.37): error: Unknown positioning format.\n"},
        PositioningCase{"ValueCountDiffersFromTheRuleBefore", "pos g1 g2 -> ,,-80 0 ; pos g3 g4 -> ,,-80 ;", 2, "",
                        "file.ot(l.1 c.39): error: Positioning format should be the same within one lookup.\n"
                        "file.ot(l.1 c.39): error: Unknown positioning format.\n"},
        PositioningCase{"TypeDiffersFromTheRulesBefore", "pos g1 -> 5 ; pos g1 g2 -> 5 ;", 1, "",
                        "file.ot(l.1 c.30): error: Lookup types may not be mixed within lookup.\n"
                        "file.ot(l.1 c.30): error: Unknown positioning format.\n"},
        PositioningCase{"ThreeLists", "pos g1 g2 g3 -> 5 ; pos g1 -> 5 ;", 0, "",
                        "file.ot(l.1 c.16): error: Unknown positioning format.\n"},
        PositioningCase{"NoGlyphsEndTheBodyAndTheRulesBeforeAreCompiled", "pos g1 -> ,,5 ; pos -> 5 ;", 1,
                        "0001 (0001 0001 0001) 0004 0005",
                        "file.ot(l.1 c.32): error: Glyph names expected before \"->\".\n", "}"},
        PositioningCase{"NoValuesEndTheBody", "pos g1 g2 -> ; pos g1 g3 -> 5 ;", 0, "",
                        "file.ot(l.1 c.16): error: Positioning expected after \"->\".\n", "pos"}),
    [](const testing::TestParamInfo<PositioningCase> &info) { return info.param.name; });

}  // namespace
