// Lookups over fixture fonts of many glyphs: a subtable that fits its 16-bit
// offsets stays whole, one that does not is split into subtables for ranges
// of glyphs or of mark classes. fontTools reads the written font back; every
// glyph must keep its rule, in one subtable only. Mark attachments split by
// bases are shaped by hb-shape besides.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "driver/DejaVuCompile.h"
#include "support/FontBuilder.h"
#include "support/Process.h"
#include "support/RealFonts.h"
#include "support/RequiredTools.h"
#include "support/TempDirectory.h"

namespace {

struct LargeCase {
  const char *name;
  bool positioning;    // single adjustments rather than single substitutions
  int rules;           // one per glyph, glyph1 to glyphN
  const char *lookup;  // the written lookup's LookupType and subtable count
};

void PrintTo(const LargeCase &c, std::ostream *os) { *os << c.name; }

// Glyph i gets a substitute or value of its own, so that no run of equal
// deltas or values makes a Format 1 subtable: substitute 1 + (7919 i mod N),
// values (i mod 97, i mod 89, i mod 83, i mod 79 - 40).
std::string source(const LargeCase &c) {
  std::string text = "#input \"in.ttf\"\n#output \"out.ttf\"\nlookup large {\n";
  for (int i = 1; i <= c.rules; ++i) {
    text += "  " + std::string(c.positioning ? "pos" : "sub") + " glyph" + std::to_string(i) + " -> ";
    if (c.positioning)
      text += std::to_string(i % 97) + "," + std::to_string(i % 89) + "," + std::to_string(i % 83) + "," +
              std::to_string(i % 79 - 40);
    else
      text += "glyph" + std::to_string(1 + 7919LL * i % c.rules);
    text += " ;\n";
  }
  return text + "}\nfeature test " + (c.positioning ? "kern" : "ss01") +
         " { lookup large ; }\nscript latn { feature test ; }\n";
}

// Prints the lookup's type and subtable count, then whether its subtables
// give exactly the rules of `source`, each glyph covered once.
const char *const checkRules = R"(
import sys
from fontTools.ttLib import TTFont
positioning, rules = sys.argv[1] == "pos", int(sys.argv[2])
font = TTFont("out.ttf")
lookup = font["GPOS" if positioning else "GSUB"].table.LookupList.Lookup[0]
found, covered = {}, 0
for subtable in lookup.SubTable:
    subtable = getattr(subtable, "ExtSubTable", subtable)
    if positioning:
        values = subtable.Value if subtable.Format == 2 else [subtable.Value] * len(subtable.Coverage.glyphs)
        entries = {glyph: (value.XPlacement, value.YPlacement, value.XAdvance, value.YAdvance)
                   for glyph, value in zip(subtable.Coverage.glyphs, values)}
    else:
        entries = subtable.mapping
    covered += len(entries)
    found.update(entries)
expected = {"glyph%d" % i: (i % 97, i % 89, i % 83, i % 79 - 40) if positioning
            else "glyph%d" % (1 + 7919 * i % rules) for i in range(1, rules + 1)}
print(lookup.LookupType, len(lookup.SubTable), found == expected and covered == rules)
)";

class LargeSubtables : public testing::TestWithParam<LargeCase> {};

TEST_P(LargeSubtables, FitOrSplitByGlyphRanges) {
  const LargeCase &c = GetParam();
  TempDirectory directory;
  fixture::sanitizableFont(fixture::triangleGlyphs(c.rules + 1)).write(directory.file("in.ttf").string());
  directory.write("s.ot", source(c));
  compileWrittenSourceCleanly(directory);
  if (HasFatalFailure()) return;
  LIGREX_REQUIRE_TOOL(realfonts::fontToolsAvailable(), "fontTools for " << realfonts::python);
  ProcessResult checked = runProcess(directory.path(), {realfonts::python, "-c", checkRules,
                                                        c.positioning ? "pos" : "sub", std::to_string(c.rules)});
  EXPECT_EQ(checked.standardOutput, std::string(c.lookup) + " True\n") << checked.standardError;
}

// A Format 2 single substitution reaches only its Coverage, which follows 2
// bytes per glyph; a Format 2 single adjustment of four values follows 8.
// The 80 KB of 40,000 substitutes reach past 64 KiB from the lookup, so it
// becomes an extension lookup (type 7).
INSTANTIATE_TEST_SUITE_P(
    Cases, LargeSubtables,
    testing::Values(LargeCase{"SubstitutionOf20000GlyphsFits", false, 20000, "1 1"},
                    LargeCase{"SubstitutionOf40000GlyphsIsSplit", false, 40000, "7 3"},
                    LargeCase{"AdjustmentOf8000GlyphsFits", true, 8000, "1 1"},
                    LargeCase{"AdjustmentOf9000GlyphsIsSplit", true, 9000, "1 2"}),
    [](const testing::TestParamInfo<LargeCase> &info) { return info.param.name; });

}  // namespace

// 7,000 marks, each with an anchor of its own, in ten classes: the mark
// anchors alone need more than 64 KiB, so the classes are split between
// subtables, each with the marks of its classes. Every mark still attaches
// to the base by its own anchor and its class's.
TEST(LargeSubtables, MarkClassesTooManyForOneSubtableAreSplit) {
  constexpr int markCount = 7000;
  TempDirectory directory;
  fixture::sanitizableFont(fixture::triangleGlyphs(markCount + 2)).write(directory.file("in.ttf").string());
  const std::string base = "glyph" + std::to_string(markCount + 1);
  std::string text = "#input \"in.ttf\"\n#output \"out.ttf\"\ngroup @marks [glyph1 - glyph" +
                     std::to_string(markCount) + "] mark ;\nlookup attach {\n";
  for (int i = 1; i <= markCount; ++i) {
    std::string mark = "glyph" + std::to_string(i);
    text += "  mark " + mark + " <" + std::to_string(i) + ", -100> ;\n";
    text += "  base " + base + " " + mark + " <" + std::to_string(i % 10 * 10) + ", 1000> ;\n";
  }
  directory.write("s.ot", text + "}\nfeature mark mark { lookup attach ; }\nscript latn { feature mark ; }\n");
  compileWrittenSourceCleanly(directory);
  if (HasFatalFailure()) return;
  // The lookup's type and subtable count, then whether every mark is
  // covered once and attaches with the anchors of the source.
  LIGREX_REQUIRE_TOOL(realfonts::fontToolsAvailable(), "fontTools for " << realfonts::python);
  ProcessResult checked = runProcess(
      directory.path(),
      {realfonts::python, "-c",
       "import sys\nfrom fontTools.ttLib import TTFont\n"
       "count = int(sys.argv[1])\n"
       "lookup = TTFont('out.ttf')['GPOS'].table.LookupList.Lookup[0]\n"
       "found, covered = set(), 0\n"
       "for subtable in lookup.SubTable:\n"
       "    subtable = getattr(subtable, 'ExtSubTable', subtable)\n"
       "    [record] = subtable.BaseArray.BaseRecord\n"
       "    for mark, markRecord in zip(subtable.MarkCoverage.glyphs, subtable.MarkArray.MarkRecord):\n"
       "        covered += 1\n"
       "        a, b = markRecord.MarkAnchor, record.BaseAnchor[markRecord.Class]\n"
       "        found.add((mark, a.XCoordinate, a.YCoordinate, b.XCoordinate, b.YCoordinate))\n"
       "expected = {('glyph%d' % i, i, -100, i % 10 * 10, 1000) for i in range(1, count + 1)}\n"
       "print(lookup.LookupType, len(lookup.SubTable), found == expected and covered == count)\n",
       std::to_string(markCount)});
  EXPECT_EQ(checked.standardOutput, "4 2 True\n") << checked.standardError;
}

namespace {

// Mark attachment lookups over a fixture font of triangles 500 units wide
// whose glyph i is the character U+E000 + i. The marks glyph1 to glyphM
// attach by the anchor <0, 0>; every base gives mark K (glyph K + 1) the
// anchor <10 K, 1500>, or <: 100 + 7 K, 1500> tied to a contour point (which
// each base gets, as a contour of its own). Each lookup has bases of its own,
// the glyphs after the marks in turn.
struct AttachmentCase {
  const char *name;
  int lookups;
  int bases;  // in each lookup
  int marks;
  bool contourPoints;
  const char *lookupShapes;  // each lookup's LookupType and subtable count
};

void PrintTo(const AttachmentCase &c, std::ostream *os) { *os << c.name; }

int baseAnchorX(const AttachmentCase &c, int mark) { return c.contourPoints ? 100 + 7 * mark : 10 * mark; }

std::string attachmentSource(const AttachmentCase &c) {
  std::string text = "#input \"in.ttf\"\n#output \"out.ttf\"\ngroup @marks [glyph1 - glyph" +
                     std::to_string(c.marks) + "] mark ;\n";
  std::string feature;
  for (int lookup = 0; lookup < c.lookups; ++lookup) {
    int first = c.marks + 1 + lookup * c.bases;
    std::string bases = "[glyph" + std::to_string(first) + " - glyph" + std::to_string(first + c.bases - 1) + "]";
    std::string name = "attach" + std::to_string(lookup);
    text += "lookup " + name + " {\n  mark @marks <0, 0> ;\n";
    for (int mark = 0; mark < c.marks; ++mark)
      text += "  base " + bases + " glyph" + std::to_string(mark + 1) + " <" + (c.contourPoints ? ": " : "") +
              std::to_string(baseAnchorX(c, mark)) + ", 1500> ;\n";
    text += "}\n";
    feature += " lookup " + name + " ;";
  }
  return text + "feature mark mark {" + feature + " }\nscript latn { feature mark ; }\n";
}

// Prints each lookup's type and subtable count, then how many contour-point
// anchors of the bases name a point that does not lie at their coordinates.
const char *const checkAttachments = R"(
from fontTools.ttLib import TTFont
font = TTFont("out.ttf")
glyf = font["glyf"]
lookups = font["GPOS"].table.LookupList.Lookup
misplaced = 0
for lookup in lookups:
    for subtable in lookup.SubTable:
        subtable = getattr(subtable, "ExtSubTable", subtable)
        for base, record in zip(subtable.BaseCoverage.glyphs, subtable.BaseArray.BaseRecord):
            points = glyf[base].getCoordinates(glyf)[0]
            for anchor in record.BaseAnchor:
                if anchor.Format == 2 and (anchor.AnchorPoint >= len(points) or
                        tuple(points[anchor.AnchorPoint]) != (anchor.XCoordinate, anchor.YCoordinate)):
                    misplaced += 1
print(" ".join("%d %d" % (lookup.LookupType, len(lookup.SubTable)) for lookup in lookups), misplaced)
)";

std::string codePoint(int glyph) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", 0xE000 + glyph);
  return text;
}

class LargeAttachments : public testing::TestWithParam<AttachmentCase> {};

// The first base of the first lookup and the last base of the last lookup
// take the first and the last mark, each at its own anchor: the mark moves
// back by the base's advance and on to the base's anchor.
TEST_P(LargeAttachments, SplitLookupsPlaceMarksOnTheFirstAndLastBase) {
  const AttachmentCase &c = GetParam();
  const int glyphCount = 1 + c.marks + c.lookups * c.bases;
  std::vector<fixture::FixtureGlyph> glyphs = fixture::triangleGlyphs(glyphCount);
  for (fixture::FixtureGlyph &glyph : glyphs) glyph.advanceWidth = 500;
  TempDirectory directory;
  fixture::sanitizableFont(glyphs, 0xE000).write(directory.file("in.ttf").string());
  directory.write("s.ot", attachmentSource(c));
  compileWrittenSourceCleanly(directory);
  if (HasFatalFailure()) return;

  LIGREX_REQUIRE_TOOL(commandAvailable("hb-shape"), "hb-shape");
  for (int base : {c.marks + 1, glyphCount - 1})
    for (int mark : {0, c.marks - 1}) {
      ProcessResult shaped = runProcess(
          directory.path(),
          {"hb-shape", "--script=latn", "--unicodes=" + codePoint(base) + "," + codePoint(mark + 1), "out.ttf"});
      EXPECT_EQ(shaped.standardOutput, "[glyph" + std::to_string(base) + "=0+500|glyph" + std::to_string(mark + 1) +
                                           "=1@" + std::to_string(baseAnchorX(c, mark) - 500) + ",1500+0]\n")
          << shaped.standardError;
    }

  LIGREX_REQUIRE_TOOL(realfonts::fontToolsAvailable(), "fontTools for " << realfonts::python);
  ProcessResult checked = runProcess(directory.path(), {realfonts::python, "-c", checkAttachments});
  EXPECT_EQ(checked.standardOutput, std::string(c.lookupShapes) + " 0\n") << checked.standardError;
}

// Each base offers 20 or 100 anchors, which fit 64 KiB only when shared
// within a subtable. 3,200 bases need three subtables, the first two of equal
// base arrays; 630 bases need two of equal base arrays; four lookups of 800
// bases have equal base arrays too, and only the last two become extension
// lookups. Shared, such an array would be checked by shaping engines once
// for each subtable. A base's 60 contour-point anchors are its own, so 400
// bases need four subtables.
INSTANTIATE_TEST_SUITE_P(
    Cases, LargeAttachments,
    testing::Values(AttachmentCase{"ThreeSubtablesOfTwentyMarks", 1, 3200, 20, false, "9 3"},
                    AttachmentCase{"TwoEqualSubtablesOfAHundredMarks", 1, 630, 100, false, "9 2"},
                    AttachmentCase{"FourLookupsOfEqualBaseArrays", 4, 800, 20, false, "4 1 4 1 9 1 9 1"},
                    AttachmentCase{"ContourPointAnchorsOfFourHundredBases", 1, 400, 60, true, "9 4"}),
    [](const testing::TestParamInfo<AttachmentCase> &info) { return info.param.name; });

}  // namespace
