#include "definitions/MarkAttachmentBody.h"

#include <gtest/gtest.h>

#include "definitions/LookupFixture.h"

namespace {

struct AttachmentCase {
  const char *name;
  const char *lines;  // the body of "lookup l { ... } next", on line 1
  int type;
  const char *subtables;
  const char *diagnostics;
  const char *next = "next";  // the token left after the lookup
};

void PrintTo(const AttachmentCase &c, std::ostream *os) { *os << c.name; }

class MarkAttachments : public testing::TestWithParam<AttachmentCase> {};

// A mark attachment lookup is a GPOS lookup from its first line, also when
// its body is abandoned.
TEST_P(MarkAttachments, CompileToSubtables) {
  const AttachmentCase &c = GetParam();
  CompiledLookup compiled = compileLookup(std::string("lookup l { ") + c.lines + " } next");
  EXPECT_EQ(compiled.lookup->table, LayoutTable::GPOS);
  EXPECT_EQ(typeNumber(*compiled.lookup), c.type);
  EXPECT_EQ(compiled.subtables, c.subtables);
  EXPECT_EQ(compiled.diagnostics, c.diagnostics);
  EXPECT_EQ(compiled.next, util::String(c.next));
}

// MarkBasePos, MarkLigPos and MarkMarkPos: PosFormat, the mark Coverage, the
// base Coverage, ClassCount, the MarkArray (MarkCount, then MarkClass and a
// MarkAnchor for each mark) and the base side: a BaseArray (BaseCount, an
// anchor per class for each base), or a LigatureArray (LigatureCount, a
// LigatureAttach for each ligature: ComponentCount, an anchor per class for
// each component). Anchors are AnchorFormat, XCoordinate, YCoordinate.
INSTANTIATE_TEST_SUITE_P(
    Subtables, MarkAttachments,
    testing::Values(
        AttachmentCase{"MarksOfEqualAnchorsShareAClass",
                       "mark [g10 g11] <0, 500> ; base [g2 g1] [g11 g10] <250, 480> ;", 4,
                       "0001 (0001 0002 000A 000B) (0001 0002 0001 0002) 0001 "
                       "(0002 0000 (0001 0000 01F4) 0000 (0001 0000 01F4)) "
                       "(0002 (0001 00FA 01E0) (0001 00FA 01E0))",
                       ""},
        AttachmentCase{"ABaseGivingMarksDifferentAnchorsSplitsTheirClass",
                       "mark [g10 g11 g12] <0, 500> ; base g1 [g10 g11 g12] <250, 480> ; "
                       "base g2 [g10 g12] <300, 700> ; base g2 g11 <310, 700> ;",
                       4,
                       "0001 (0002 0001 000A 000C 0000) (0001 0002 0001 0002) 0002 "
                       "(0003 0000 (0001 0000 01F4) 0001 (0001 0000 01F4) 0000 (0001 0000 01F4)) "
                       "(0002 (0001 00FA 01E0) (0001 00FA 01E0) (0001 012C 02BC) (0001 0136 02BC))",
                       ""},
        AttachmentCase{"AnAnchorPerComponentAttachesToALigature",
                       "mark g10 <0, 0> ; base g5 g10 <100, 0> <300, 0> ;", 5,
                       "0001 (0001 0001 000A) (0001 0001 0005) 0001 (0001 0000 (0001 0000 0000)) "
                       "(0001 (0002 (0001 0064 0000) (0001 012C 0000)))",
                       ""},
        // "<>" is a NULL LigatureAnchor: the component takes no mark of
        // the class, and marks differ by it as by any anchor.
        AttachmentCase{"LigatureComponentsWithoutAnAnchor",
                       "mark [g10 g11] <0, 0> ; base g5 g10 <> <300, 0> ; base g5 g11 <100, 0> <> ;", 5,
                       "0001 (0001 0002 000A 000B) (0001 0001 0005) 0002 "
                       "(0002 0000 (0001 0000 0000) 0001 (0001 0000 0000)) "
                       "(0001 (0002 0000 (0001 0064 0000) (0001 012C 0000) 0000))",
                       ""},
        AttachmentCase{"BaseLigatureAttachesToALigatureOfOneComponent",
                       "mark g10 <0, 0> ; base ligature g5 g10 <100, 0> ;", 5,
                       "0001 (0001 0001 000A) (0001 0001 0005) 0001 (0001 0000 (0001 0000 0000)) "
                       "(0001 (0001 (0001 0064 0000)))",
                       ""},
        AttachmentCase{"MarkToMark", "base mark [g10] [g11] <0, 700> ; mark g11 <0, 0> ;", 6,
                       "0001 (0001 0001 000B) (0001 0001 000A) 0001 (0001 0000 (0001 0000 0000)) "
                       "(0001 (0001 0000 02BC))",
                       ""},
        // The AnchorPoint holds the glyph (g10, g1) until its point's number is known.
        AttachmentCase{"ContourPointAnchorsAreFormat2", "mark g10 <: 0, 1> ; base g1 g10 <: 20, 30> ;", 4,
                       "0001 (0001 0001 000A) (0001 0001 0001) 0001 (0001 0000 (0002 0000 0001 000A)) "
                       "(0001 (0002 0014 001E 0001))",
                       ""},
        // A numbered point is written at once; one past the glyph's points is reported.
        AttachmentCase{"NumberedContourPoints", "mark g10 <: 0, 1, 2> ; base g1 g10 <: 20, 30, 3> ;", 4,
                       "0001 (0001 0001 000A) (0001 0001 0001) 0001 (0001 0000 (0002 0000 0001 0002)) "
                       "(0001 (0002 0014 001E 0003))",
                       "file.ot(l.1 c.47): error: Glyph \"g1\" has no point 3: it has 3 points.\n"},
        AttachmentCase{"CoordinatesOutOfRange", "mark g10 <40000, 0> ; base g1 g10 <0, -32769> ;", 4,
                       "0001 (0001 0001 000A) (0001 0001 0001) 0001 (0001 0000 (0001 7FFF 0000)) "
                       "(0001 (0001 0000 8000))",
                       "file.ot(l.1 c.23): error: Number 40000 is out of range -32768 to 32767.\n"
                       "file.ot(l.1 c.49): error: Number -32769 is out of range -32768 to 32767.\n"},
        AttachmentCase{"AnotherLineKeywordEndsTheLinesAndWhatWasReadIsCompiled",
                       "mark g10 <0, 0> ; base g1 g10 <1, 2> ; pos g1 g2 -> 5 ;", 4,
                       "0001 (0001 0001 000A) (0001 0001 0001) 0001 (0001 0000 (0001 0000 0000)) "
                       "(0001 (0001 0001 0002))",
                       "file.ot(l.1 c.55): error: \"base\" or \"mark\" expected instead of \"pos\".\n", "g1"}),
    [](const testing::TestParamInfo<AttachmentCase> &info) { return info.param.name; });

// A mark line and a "base mark" line give one anchor: the first one more is
// reported at its place, and the line is kept with its first anchor.
INSTANTIATE_TEST_SUITE_P(
    TooManyAnchors, MarkAttachments,
    testing::Values(
        AttachmentCase{"MarkLine", "mark g10 <0, 0> <1, 1> <2, 2> ; base g1 g10 <1, 2> ;", 4,
                       "0001 (0001 0001 000A) (0001 0001 0001) 0001 (0001 0000 (0001 0000 0000)) "
                       "(0001 (0001 0001 0002))",
                       "file.ot(l.1 c.29): error: Too many anchors: a \"mark\" line has one.\n"},
        AttachmentCase{"MarkToMarkLine", "base mark [g10] [g11] <0, 700>\n  <5, 5> ; mark g11 <0, 0> ;", 6,
                       "0001 (0001 0001 000B) (0001 0001 000A) 0001 (0001 0000 (0001 0000 0000)) "
                       "(0001 (0001 0000 02BC))",
                       "file.ot(l.2 c.4): error: Too many anchors: a \"base mark\" line has one.\n"},
        // Only the anchors kept count: g11 gets as many as g10.
        // Only a ligature component may go without an anchor; reported,
        // "<>" stands for <0, 0>.
        AttachmentCase{"EmptyAnchorsOutsideLigatures", "mark g10 <> ; base g1 g10 <> ;", 4,
                       "0001 (0001 0001 000A) (0001 0001 0001) 0001 (0001 0000 (0001 0000 0000)) "
                       "(0001 (0001 0000 0000))",
                       "file.ot(l.1 c.21): error: An anchor \"<>\" stands for a ligature component without an anchor "
                       "only.\n"
                       "file.ot(l.1 c.38): error: An anchor \"<>\" stands for a ligature component without an anchor "
                       "only.\n"},
        AttachmentCase{"MarkToMarkLinesOfOneBase",
                       "mark [g10 g11] <0, 0> ; base mark g12 g10 <0, 700> <: 1, 1> ; base mark g12 g11 <0, 700> ;",
                       6,
                       "0001 (0001 0002 000A 000B) (0001 0001 000C) 0001 "
                       "(0002 0000 (0001 0000 0000) 0000 (0001 0000 0000)) (0001 (0001 0000 02BC))",
                       "file.ot(l.1 c.64): error: Too many anchors: a \"base mark\" line has one.\n"}),
    [](const testing::TestParamInfo<AttachmentCase> &info) { return info.param.name; });

// Checks run at the token after the lookup; after any of them the lookup
// keeps no subtable.
INSTANTIATE_TEST_SUITE_P(
    Checks, MarkAttachments,
    testing::Values(
        AttachmentCase{"MarkGivenTwice", "mark g10 <0, 0> ; mark g10 <1, 1> ; base g1 g10 <0, 0> ;", 4, "",
                       "file.ot(l.1 c.70): error: Double attachment point for mark \"g10\".\n"},
        AttachmentCase{"BaseWithoutAnAnchorForTheLastMark", "mark [g10 g11] <0, 0> ; base g1 g10 <0, 0> ;", 4, "",
                       "file.ot(l.1 c.58): error: Missing attachment point for base \"g1\" to mark \"g11\".\n"},
        AttachmentCase{"MarksWithoutMarkLines", "mark g10 <0, 0> ; base g1 [g10 g11 g12] <0, 0> ;", 4, "",
                       "file.ot(l.1 c.62): error: Missing attachment point for mark \"g11\".\n"
                       "file.ot(l.1 c.62): error: Missing attachment point for mark \"g12\".\n"},
        AttachmentCase{"BaseAndMarkPairedTwice", "mark g10 <0, 0> ; base g1 g10 <0, 0> ; base g1 g10 <1, 1> ;", 4,
                       "", "file.ot(l.1 c.73): error: Double attachment point for base \"g1\" to mark \"g10\".\n"},
        AttachmentCase{"LigatureWithDifferentAnchorCounts",
                       "mark [g10 g11] <0, 0> ; base g5 g10 <1, 1> <2, 2> ; base g5 g11 <1, 1> <2, 2> <3, 3> ;", 5,
                       "",
                       "file.ot(l.1 c.100): error: Number of anchors for base \"g5\" to mark \"g11\" invalid: 3, "
                       "should be 2.\n"}),
    [](const testing::TestParamInfo<AttachmentCase> &info) { return info.param.name; });

// An abandoned body reports "Unknown attachment format." and skips up to its
// "}" unless it has read it.
INSTANTIATE_TEST_SUITE_P(
    Recovery, MarkAttachments,
    testing::Values(
        AttachmentCase{"NoMarkLines", "base g1 g10 <0, 0> ;", 4, "",
                       "file.ot(l.1 c.17): error: No mark anchors in mark attachment lookup.\n"
                       "file.ot(l.1 c.17): error: Unknown attachment format.\n"},
        AttachmentCase{"NoBaseLines", "mark g10 <0, 0> ;", 0, "",
                       "file.ot(l.1 c.17): error: No base glyph anchors in mark attachment lookup.\n"
                       "file.ot(l.1 c.17): error: Unknown attachment format.\n"},
        AttachmentCase{"BaseLinesOfDifferentTypes",
                       "mark g10 <0, 0> ; base g1 g10 <0, 0> ; base g2 g10 <0, 0> <1, 1> ; mark g11 <0, 0> ;", 4, "",
                       "file.ot(l.1 c.56): error: Lookup types may not be mixed within lookup.\n"
                       "file.ot(l.1 c.56): error: Unknown attachment format.\n"}),
    [](const testing::TestParamInfo<AttachmentCase> &info) { return info.param.name; });

std::string pendingPoints(const LookupCompilation &compilation) {
  std::string points;
  for (const PendingAnchorPoint &point : compilation.anchorPoints)
    points += std::to_string(point.glyph) + "@" + std::to_string(point.x) + "," + std::to_string(point.y) + " ";
  return points;
}

std::string markGlyphs(const LookupCompilation &compilation) {
  std::string marks;
  for (const MarkGlyphUse &use : compilation.markGlyphs) marks += std::to_string(use.glyph) + " ";
  return marks;
}

TEST(MarkAttachments, ContourPointAnchorsWaitForTheirPointsOneForEachUse) {
  CompiledLookup compiled = compileLookup("lookup l { mark g10 <: 0, 1> ; base [g1 g2] g10 <: 20, 30> ; }");
  EXPECT_EQ(pendingPoints(compiled.compilation), "10@0,1 1@20,30 2@20,30 ");
  EXPECT_EQ(compiled.diagnostics, "");
}

// An anchor reported as one too many is not written, so its glyph gets no
// point for it.
TEST(MarkAttachments, ContourPointAnchorsTooManyWaitForNoPoint) {
  CompiledLookup compiled =
      compileLookup("lookup l { mark g10 <0, 1> <: 5, 5> ; base mark g11 g10 <: 20, 30> <: 40, 50> ; }");
  EXPECT_EQ(pendingPoints(compiled.compilation), "11@20,30 ");
}

// Glyphs that attach as marks and glyphs that take marks in a mark-to-mark
// lookup must be classed as marks for shaping engines to attach them.
TEST(MarkAttachments, GlyphsUsedAsMarksAreNoted) {
  EXPECT_EQ(markGlyphs(compileLookup("lookup l { mark [g10 g11] <0, 0> ; base g1 [g10 g11] <0, 0> ; }").compilation),
            "10 11 ");
  EXPECT_EQ(markGlyphs(compileLookup("lookup l { base mark g3 g10 <5, 5> ; mark g10 <0, 0> ; }").compilation),
            "3 10 ");
}

}  // namespace
