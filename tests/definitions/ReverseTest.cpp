#include "definitions/ReverseBody.h"

#include <gtest/gtest.h>

#include "definitions/LookupFixture.h"

namespace {

struct ReverseCase {
  const char *name;
  const char *rules;  // the body of "lookup l { ... } next", on line 1
  const char *subtables;
  const char *diagnostics;
};

void PrintTo(const ReverseCase &c, std::ostream *os) { *os << c.name; }

class ReverseRules : public testing::TestWithParam<ReverseCase> {};

// A reverse lookup is a GSUB lookup of type 8 from its first rule, also when
// its rules are dropped or its body abandoned, which ends at its "}".
TEST_P(ReverseRules, CompileToSubtables) {
  const ReverseCase &c = GetParam();
  CompiledLookup compiled = compileLookup(std::string("lookup l { ") + c.rules + " } next");
  EXPECT_EQ(compiled.lookup->table, LayoutTable::GSUB);
  EXPECT_EQ(typeNumber(*compiled.lookup), 8);
  EXPECT_EQ(compiled.subtables, c.subtables);
  EXPECT_EQ(compiled.diagnostics, c.diagnostics);
  EXPECT_EQ(compiled.next, util::String("next"));
}

// ReverseChainSingleSubstFormat1: format, Coverage, the backtrack Coverages
// nearest to the input first and the lookahead Coverages, each with their
// count before them, then the substitutes in Coverage order with theirs.
INSTANTIATE_TEST_SUITE_P(
    Rules, ReverseRules,
    testing::Values(
        ReverseCase{"SubstitutesFollowTheCoverageOrderAndTheBacktrackIsStoredNearestFirst",
                    "reverse (g1 [g3 g2]) [g6 g5] (g9) -> [g21 g22] ;",
                    "0001 (0001 0002 0005 0006) 0002 (0001 0002 0002 0003) (0001 0001 0001) 0001 (0001 0001 0009) "
                    "0002 0016 0015",
                    ""},
        ReverseCase{"OneSubstituteForEveryGlyphAndAGlyphRepeatedWithItsSubstitute", "reverse [g3 g1 g3] -> g7 ;",
                    "0001 (0001 0002 0001 0003) 0000 0000 0002 0007 0007", ""},
        ReverseCase{"EachRuleIsASubtableInTheWrittenOrder", "reverse (g2) g1 -> g3 ;\nreverse g1 (g4 g5) -> g6 ;",
                    "0001 (0001 0001 0001) 0001 (0001 0001 0002) 0000 0001 0003 | "
                    "0001 (0001 0001 0001) 0000 0002 (0001 0001 0004) (0001 0001 0005) 0001 0006",
                    ""},
        // The rules of the right shape after a dropped one still compile.
        ReverseCase{"UnequalLengths", "reverse [g1 g2 g3] -> [g4 g5] ; reverse g1 -> [g4 g5] ; reverse g2 -> g8 ;",
                    "0001 (0001 0001 0002) 0000 0000 0001 0008",
                    "file.ot(l.1 c.35): error: Number of substitutes invalid: 2, should be 3 or 1.\n"
                    "file.ot(l.1 c.59): error: Number of substitutes invalid: 2, should be 1.\n"},
        ReverseCase{"AGlyphRepeatedWithAnotherSubstitute", "reverse [g1 g2 g1 g1] -> [g4 g5 g6 g7] ;", "",
                    "file.ot(l.1 c.21): error: Glyph \"g1\" is substituted by both \"g4\" and \"g6\".\n"},
        ReverseCase{"NoArrow", "reverse g1 ; reverse g1 (g2) g3 -> g4 ; reverse g2 -> g3 ;",
                    "0001 (0001 0001 0002) 0000 0000 0001 0003",
                    "file.ot(l.1 c.24): error: \"->\" expected instead of \";\".\n"
                    "file.ot(l.1 c.42): error: \"->\" expected instead of \"g3\".\n"},
        ReverseCase{"MoreThanOneInputOrSubstituteList", "reverse g1 [g2 g3] -> g4 ; reverse g1 -> g2 g3 ;", "",
                    "file.ot(l.1 c.24): error: Too many input glyph lists: a \"reverse\" rule has one.\n"
                    "file.ot(l.1 c.57): error: Too many substitute glyph lists: a \"reverse\" rule has one.\n"},
        ReverseCase{"NoInputOrNoSubstitutes", "reverse (g1) -> g2 ; reverse g1 -> ;", "",
                    "file.ot(l.1 c.26): error: Glyph names expected before \"->\".\n"
                    "file.ot(l.1 c.48): error: Glyph names expected after \"->\".\n"},
        // Only the unknown glyph is reported, not the counts it leaves unequal.
        ReverseCase{"AnUnknownGlyphDropsTheRule", "reverse [g1 nope] -> [g2 g3] ;", "",
                    "file.ot(l.1 c.25): error: Glyph \"nope\" not found.\n"},
        ReverseCase{"ARuleOfAnotherWordAbandonsTheBody", "reverse g1 -> g2 ; sub g3 -> g4 ; reverse g5 -> g6 ;",
                    "0001 (0001 0001 0001) 0000 0000 0001 0002",
                    "file.ot(l.1 c.32): error: \"reverse\" expected instead of \"sub\".\n"}),
    [](const testing::TestParamInfo<ReverseCase> &info) { return info.param.name; });

}  // namespace
