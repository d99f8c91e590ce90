#include "definitions/LigatureCaretDefinition.h"

#include <gtest/gtest.h>

#include "definitions/LookupFixture.h"

namespace {

struct CaretCase {
  const char *name;
  const char *source;
  const char *ligCaretList;  // as a block tree, empty for no carets
  const char *diagnostics;
};

void PrintTo(const CaretCase &c, std::ostream *os) { *os << c.name; }

class LigatureCaretDefinitions : public testing::TestWithParam<CaretCase> {};

// Every definition of the source, then the LigCaretList of what they give,
// over the numbered glyphs: gN is a triangle whose points 0 to 2 lie at x =
// 20, 120 + 10 N and 20.
TEST_P(LigatureCaretDefinitions, WriteTheLigCaretList) {
  const CaretCase &c = GetParam();
  GlyphSetFixture fixture(c.source, numberedGlyphs());
  CaretTable carets;
  while (!fixture.preprocessor().atEnd()) {
    ASSERT_EQ(fixture.preprocessor().peek(0), util::String("carets")) << fixture.diagnostics();
    parseLigatureCarets(fixture.preprocessor(), fixture.font, fixture.groups, carets);
  }
  std::vector<LigatureCarets> ligatures = sortedLigatureCarets(carets);
  EXPECT_EQ(ligatures.empty() ? std::string() : blockTree(*writeLigCaretList(ligatures)), c.ligCaretList);
  EXPECT_EQ(fixture.diagnostics(), c.diagnostics);
}

// LigCaretList: Coverage, LigGlyphCount, a LigGlyph for each covered glyph.
// LigGlyph: CaretCount, a CaretValue for each caret. CaretValue: Format 1
// and a coordinate, or Format 2 and a contour point index.
INSTANTIATE_TEST_SUITE_P(
    Sources, LigatureCaretDefinitions,
    testing::Values(
        CaretCase{"OneCaretAtACoordinate", "carets g2 300 ;", "(0001 0001 0002) 0001 (0001 (0001 012C))", ""},
        // g1's point 1 lies at 130, g9's at 210: the point caret comes
        // before 150 in one and after it in the other. Glyphs in id order.
        CaretCase{"CaretsInOrderOfTheirCoordinatesGlyphsByTheirIds", "carets [g9 g1] 150 <: 1> -5 ;",
                  "(0001 0002 0001 0009) 0002 (0003 (0001 FFFB) (0002 0001) (0001 0096)) "
                  "(0003 (0001 FFFB) (0001 0096) (0002 0001))",
                  ""},
        // Equal coordinates keep their written order; a glyph listed twice
        // in one definition is given its carets once.
        CaretCase{"EqualCoordinatesAsWritten", "carets [g1 g1] 20 <: 2> <: 0> 20 ;",
                  "(0001 0001 0001) 0001 (0004 (0001 0014) (0002 0002) (0002 0000) (0001 0014))", ""},
        CaretCase{"APointPastTheGlyphsPoints", "carets [g1 g2] 10 <: 3> ;",
                  "(0001 0002 0001 0002) 0002 (0002 (0002 0003) (0001 000A)) (0002 (0002 0003) (0001 000A))",
                  "file.ot(l.1 c.19): error: Glyph \"g1\" has no point 3: it has 3 points.\n"
                  "file.ot(l.1 c.19): error: Glyph \"g2\" has no point 3: it has 3 points.\n"},
        CaretCase{"AGlyphGivenCaretsTwice", "carets g1 100 ;\ncarets [g2 g1] 50 ;",
                  "(0001 0002 0001 0002) 0002 (0001 (0001 0064)) (0001 (0001 0032))",
                  "file.ot(l.2 c.8): error: Glyph \"g1\" already has carets.\n"},
        CaretCase{"NoCarets", "carets g1 ;", "", "file.ot(l.1 c.11): error: Caret value expected instead of \";\".\n"},
        CaretCase{"NoCaretsBeforeTheNextDefinition", "carets g1\ncarets g2 5 ;",
                  "(0001 0001 0002) 0001 (0001 (0001 0005))",
                  "file.ot(l.2 c.1): error: Caret value expected instead of \"carets\".\n"},
        CaretCase{"ATokenThatIsNoCaretIsPassedOver", "carets g1 100 x 200 ;",
                  "(0001 0001 0001) 0001 (0002 (0001 0064) (0001 00C8))",
                  "file.ot(l.1 c.15): error: Caret value expected instead of \"x\".\n"},
        CaretCase{"ACoordinateOutOfRange", "carets g1 5 -40000 ;",
                  "(0001 0001 0001) 0001 (0002 (0001 8000) (0001 0005))",
                  "file.ot(l.1 c.14): error: Number -40000 is out of range -32768 to 32767.\n"},
        // The next definition's keyword ends one without its ";".
        CaretCase{"AMissingSemicolon", "carets g1 100\ncarets g2 <: 1 > ;",
                  "(0001 0002 0001 0002) 0002 (0001 (0001 0064)) (0001 (0002 0001))",
                  "file.ot(l.2 c.1): error: \";\" expected instead of \"carets\".\n"}),
    [](const testing::TestParamInfo<CaretCase> &info) { return info.param.name; });

}  // namespace
