#include "definitions/CursiveBody.h"

#include <gtest/gtest.h>

#include "definitions/LookupFixture.h"

namespace {

struct CursiveCase {
  const char *name;
  const char *lines;  // the body of "lookup l { ... } next", on line 1
  const char *subtables;
  const char *diagnostics;
};

void PrintTo(const CursiveCase &c, std::ostream *os) { *os << c.name; }

class CursiveAttachments : public testing::TestWithParam<CursiveCase> {};

// A cursive attachment lookup is a GPOS lookup of type 3 from its first
// line, also when its body is abandoned, which ends at its "}".
TEST_P(CursiveAttachments, CompileToSubtables) {
  const CursiveCase &c = GetParam();
  CompiledLookup compiled = compileLookup(std::string("lookup l { ") + c.lines + " } next");
  EXPECT_EQ(compiled.lookup->table, LayoutTable::GPOS);
  EXPECT_EQ(typeNumber(*compiled.lookup), 3);
  EXPECT_EQ(compiled.subtables, c.subtables);
  EXPECT_EQ(compiled.diagnostics, c.diagnostics);
  EXPECT_EQ(compiled.next, util::String("next"));
}

// CursivePosFormat1: PosFormat, Coverage, EntryExitCount, then EntryAnchor
// and ExitAnchor for each glyph in glyph order, 0000 for no anchor.
INSTANTIATE_TEST_SUITE_P(
    Lines, CursiveAttachments,
    testing::Values(
        CursiveCase{"EntriesAndExitsInAnyOrderMeetInOneRecordPerGlyph",
                    "exit [g2 g1] <600, 150> ; entry g3 <0, 0> ; entry g1 <10, 20> ;",
                    "0001 (0002 0001 0001 0003 0000) 0003 (0001 000A 0014) (0001 0258 0096) "
                    "0000 (0001 0258 0096) (0001 0000 0000) 0000",
                    ""},
        // The AnchorPoint holds the glyph (g1) until its point's number is
        // known; a numbered point is written at once.
        CursiveCase{"ContourPointAnchors", "entry g1 <: 0, 5> ; exit g1 <: 600, 5, 2> ;",
                    "0001 (0001 0001 0001) 0001 (0002 0000 0005 0001) (0002 0258 0005 0002)", ""},
        CursiveCase{"ANumberedPointPastTheGlyphsPoints", "exit g1 <: 600, 5, 3> ;",
                    "0001 (0001 0001 0001) 0001 0000 (0002 0258 0005 0003)",
                    "file.ot(l.1 c.20): error: Glyph \"g1\" has no point 3: it has 3 points.\n"},
        // The first anchor of a glyph's role is kept.
        CursiveCase{"ASecondEntryOrExitIsReportedAtTheGlyphsOfItsLine",
                    "entry [g1 g2] <0, 0> ; exit g1 <1, 1> ; entry g2 <2, 2> ; exit [g3 g1] <3, 3> ;",
                    "0001 (0002 0001 0001 0003 0000) 0003 (0001 0000 0000) (0001 0001 0001) "
                    "(0001 0000 0000) 0000 0000 (0001 0003 0003)",
                    "file.ot(l.1 c.59): error: Double entry anchor for glyph \"g2\".\n"
                    "file.ot(l.1 c.76): error: Double exit anchor for glyph \"g1\".\n"},
        CursiveCase{"AnchorsPastTheFirstOfALine", "entry g1 <0, 0> <1, 1> <2, 2> ; exit g2 <5, 5>\n  <6, 6> ;",
                    "0001 (0001 0002 0001 0002) 0002 (0001 0000 0000) 0000 0000 (0001 0005 0005)",
                    "file.ot(l.1 c.29): error: Too many anchors: an \"entry\" line has one.\n"
                    "file.ot(l.2 c.4): error: Too many anchors: an \"exit\" line has one.\n"},
        CursiveCase{"ALineOfAnotherWordAbandonsTheBody", "entry g1 <0, 0> ; base g1 g2 <0, 0> ; exit g2 <1, 1> ;", "",
                    "file.ot(l.1 c.31): error: \"entry\" or \"exit\" expected instead of \"base\".\n"}),
    [](const testing::TestParamInfo<CursiveCase> &info) { return info.param.name; });

}  // namespace
