// Positioning and context lookups compiled over DejaVu Sans, with the written
// font checked by ots-sanitize, shaped by hb-shape with positions and decoded
// by fontTools; and kerning lookups up to and past what the 16-bit offsets
// of one pair adjustment subtable reach.

#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "driver/DejaVuCompile.h"

namespace {

struct PositionCase {
  const char *name;
  std::string definitions;
  const char *text;
  const char *options;  // for hb-shape, separated by spaces
  const char *glyphs;   // hb-shape's output with positions
  std::string warnings = "";  // the lines the compile prints before its summaries
};

void PrintTo(const PositionCase &c, std::ostream *os) { *os << c.name; }

class DejaVuPositioning : public testing::TestWithParam<PositionCase> {};

TEST_P(DejaVuPositioning, ShapesWithTheCompiledLookups) {
  LIGREX_REQUIRE_TOOL(std::filesystem::exists(realfonts::dejaVuSans), realfonts::dejaVuSans);
  const PositionCase &c = GetParam();
  TempDirectory directory;
  if (c.warnings.empty()) {
    compileCleanly(directory, c.definitions);
  } else {
    writeDejaVuSource(directory, c.definitions);
    ProcessResult result = runLigrex(directory.path(), {"s.ot"});
    std::string summary = "s.ot: 0 errors, " +
                          std::to_string(std::count(c.warnings.begin(), c.warnings.end(), '\n')) + " warnings.\n";
    EXPECT_EQ(result.standardOutput, c.warnings + summary + summary + "Wrote out.ttf.\n");
    EXPECT_EQ(result.exitStatus, 0);
  }
  if (HasFatalFailure()) return;
  LIGREX_REQUIRE_TOOL(commandAvailable("hb-shape"), "hb-shape");
  ProcessResult shaped = shapeText(directory, c.options, c.text);
  EXPECT_EQ(shaped.standardOutput, std::string(c.glyphs) + "\n") << shaped.standardError;
}

// DejaVu Sans advances, in its 2048 units: T 1251, o 1253, W 2025, e 1260,
// V 1401, P 1235, A 1401, a 1255, b 1300, g 1300, s 1067, f 721, and 569 for
// each of i, dotlessi, j and l; marks advance by 0.
const std::string kerning =
    "group @diagonals [V W Y] ;\n"
    "group @rounds [o e] ;\n"
    "lookup kerning { pos T o -> ,,-80 ; pos @diagonals @rounds -> ,,-50 ; }\n"
    "lookup shifted { pos P A -> ,,-60 30 ; }\n"
    "feature kern kern { lookup kerning ; lookup shifted ; }\n"
    "script latn { feature kern ; }\n";
// Six glyphs sharing one value make a Format 1 subtable, two glyphs of two
// values a Format 2 subtable (as the decoding test below shows).
const std::string singleAdjustments =
    "lookup raise { pos [a - f] -> ,100 ; }\n"
    "lookup widen { pos a -> ,,50 ; pos b -> ,,-30 ; }\n"
    "feature ss01 ss01 { lookup raise ; }\n"
    "feature ss02 ss02 { lookup widen ; }\n"
    "script latn { feature ss01 ; feature ss02 ; }\n";
const std::string markFlags =
    "group @marks [acutecomb gravecomb] mark ;\n"
    "lookup acrossMarks { ignore mark ; pos T o -> ,,-80 ; }\n"
    "lookup notAcrossMarks { pos V o -> ,,-80 ; }\n"
    "feature kern kern { lookup acrossMarks ; lookup notAcrossMarks ; }\n"
    "script latn { feature kern ; }\n";
// i after "s f" and before "l" and then l or j.
const std::string chainingSubstitution =
    "lookup dotless { sub i -> dotlessi ; }\n"
    "lookup betweenSfAndL { context (s f) i (l [l j]) ; sub 0 dotless ; }\n"
    "feature calt calt { lookup betweenSfAndL ; }\n"
    "script latn { feature calt ; }\n";
const std::string contextSubstitution =
    "lookup dotless { sub i -> dotlessi ; }\n"
    "lookup middle { context f i [l j] ; sub 1 dotless ; }\n"
    "feature calt calt { lookup middle ; }\n"
    "script latn { feature calt ; }\n";
// Written from the script down, so that the feature and the context rule
// each name a lookup defined after them.
const std::string chainingPositioning =
    "script latn { feature kern ; }\n"
    "feature kern kern { lookup betweenTAndO ; }\n"
    "lookup betweenTAndO { context (T) o (o) ; pos 0 tighten ; }\n"
    "lookup tighten { pos o -> ,,-100 ; }\n";

// Text is composed before it is shaped, and DejaVu Sans has precomposed
// letters for these marks: ccmp decomposes them again, so that the marks
// attach. The advance of fi is 1290.
const std::string markAttachment =
    "group @marks [acutecomb gravecomb uni0308 uni030A] mark ;\n"
    "lookup decompose { sub aacute -> a acutecomb ; sub egrave -> e gravecomb ; sub odieresis -> o uni0308 ;\n"
    "  sub Aacute -> A acutecomb ; }\n"
    "lookup ligatures { ignore mark ; sub f i -> fi ; }\n"
    "lookup above {\n"
    "  mark [acutecomb gravecomb] <-500, 1100> ;\n"
    "  mark uni0308 <-520, 1100> ;\n"
    "  base [a e o] [acutecomb gravecomb uni0308] <620, 1120> ;\n"
    "  base A [acutecomb gravecomb uni0308] <700, 1500> ;\n"
    "}\n"
    "lookup components { mark uni030A <-500, 1100> ; base fi uni030A <300, 1500> <900, 1500> ; }\n"
    "lookup stacked { mark gravecomb <-500, 1100> ; base mark acutecomb gravecomb <-500, 1500> ; }\n"
    "feature ccmp ccmp { lookup decompose ; }\n"
    "feature liga liga { lookup ligatures ; }\n"
    "feature mark mark { lookup above ; lookup components ; }\n"
    "feature mkmk mkmk { lookup stacked ; }\n"
    "script latn { feature ccmp ; feature liga ; feature mark ; feature mkmk ; }\n";
// The acute is attached to an x only after a T: the mark attachment lookup
// is applied by a context rule alone. x advances by 1212.
const std::string contextualMarkAttachment =
    "group @marks [acutecomb] mark ;\n"
    "lookup afterT { context (T) x acutecomb ; pos 1 acuteOnX ; }\n"
    "lookup acuteOnX { mark acutecomb <-500, 1100> ; base x acutecomb <620, 1120> ; }\n"
    "feature mark mark { lookup afterT ; }\n"
    "script latn { feature mark ; }\n";

// The circumflex finds no anchor on fl's first component ("<>") and stays
// where it is drawn; on the second it attaches at 960 - (-500) - 1290 = 170.
const std::string ligatureComponentWithoutAnchor =
    "group @marks [uni0302] mark ;\n"
    "group @ligatures [fl] ligature ;\n"
    "lookup ligatures { ignore mark ; sub f l -> fl ; }\n"
    "lookup onLigatures { mark uni0302 <-500, 1100> ; base fl uni0302 <> <960, 1600> ; }\n"
    "feature liga liga { lookup ligatures ; }\n"
    "feature mark mark { lookup onLigatures ; }\n"
    "script latn { feature liga ; feature mark ; }\n";

// Each glyph after a c is placed with its entry on the c's exit, at the c's
// advance (1126) and 300 units up; with RightToLeft the glyphs before move
// instead. n advances 1298, and its anchors are tied to contour points.
const std::string cursiveAttachment =
    "group @marks [uni0308] mark ;\n"
    "lookup stairs { entry [c o] <0, 0> ; exit c <1126, 300> ; }\n"
    "lookup stairsRightToLeft { right to left ; exit c <1126, 300> ; entry [c o] <0, 0> ; }\n"
    "lookup joined { ignore mark ; entry n <: 186, 0> ; exit n <: 1298, 500, 3> ; }\n"
    "feature curs curs { lookup stairs ; lookup joined ; }\n"
    "feature ss01 ss01 { lookup stairsRightToLeft ; }\n"
    "script latn { feature curs ; feature ss01 ; }\n";

// Group rules become class subtables; a pair of a glyph rule written before
// keeps its value, a glyph rule written after a group rule's pair changes
// nothing. Tcaron and Tcommaaccent advance like T; oacute advances like o.
const std::string groupKerning =
    "group @T [T Tcaron Tcommaaccent] ;\n"
    "group @o [o oacute ograve] ;\n"
    "lookup kerning {\n"
    "  pos T oacute -> ,,-10 ;\n"
    "  pos Tcaron @o -> ,,-20 ;\n"
    "  pos @T @o -> ,,-80 ;\n"
    "  pos Tcommaaccent o -> ,,-30 ;\n"
    "}\n"
    "feature kern kern { lookup kerning ; }\n"
    "script latn { feature kern ; }\n";
// With a second value a pair takes its second glyph out of the next pair,
// so group rules stay glyph pairs: classes would take the o after an A out
// of the pair o V with zero values.
const std::string groupKerningWithSecondValues =
    "group @caps [A - Z] ;\n"
    "group @diagonals [V W Y] ;\n"
    "lookup kerning { pos o V -> ,,-300,0 ,,0 ; pos @caps @diagonals -> ,,-100,0 ,,20 ; }\n"
    "feature kern kern { lookup kerning ; }\n"
    "script latn { feature kern ; }\n";

// A later definition of the lookup kerns T a and V period: the first
// definition's class subtable would decide every pair of T and V, so it is
// written as glyph pairs. Another lookup's classes stay: "kerning2" kerns Y
// by classes, and its later definition kerns other first glyphs only.
const std::string groupKerningInSeveralDefinitions =
    "group @caps [T V W Y] ;\n"
    "group @round [o e c] ;\n"
    "lookup kerning { pos @caps @round -> ,,-80 ; }\n"
    "lookup kerning { pos T a -> ,,-50 ; pos V period -> ,,-100 ; }\n"
    "lookup kerning2 { pos @caps @round -> ,,-10 ; }\n"
    "lookup kerning2 { pos A o -> ,,-20 ; }\n"
    "feature kern kern { lookup kerning ; lookup kerning2 ; }\n"
    "script latn { feature kern ; }\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, DejaVuPositioning,
    testing::Values(
        PositionCase{"KerningPairsAndGroupsOnBothSides", kerning, "ToWeVo", "",
                     "[T=0+1171|o=1+1253|W=2+1975|e=3+1260|V=4+1351|o=5+1253]"},
        PositionCase{"GroupKerningWithExceptionsWrittenBeforeIt", groupKerning,
                     "To T\xC3\xB3 \xC5\xA4o \xC5\xA4\xC3\xB3 \xC5\xA2o \xC5\xA2\xC3\xB2", "",
                     "[T=0+1171|o=1+1253|space=2+651|T=3+1241|oacute=4+1253|space=5+651|Tcaron=6+1231|o=7+1253|"
                     "space=8+651|Tcaron=9+1231|oacute=10+1253|space=11+651|Tcommaaccent=12+1171|o=13+1253|"
                     "space=14+651|Tcommaaccent=15+1171|ograve=16+1253]",
                     "s.ot(l.9 c.7): warning: The pair \"Tcommaaccent o\" keeps the value of a group rule written "
                     "before this one: this rule's value is not used for it.\n"},
        PositionCase{"LaterDefinitionsReachThePairsOfFirstGlyphsOfGroupRules", groupKerningInSeveralDefinitions,
                     "Ta V. To Ao", "",
                     "[T=0+1201|a=1+1255|space=2+651|V=3+1301|period=4+651|space=5+651|T=6+1161|o=7+1253|"
                     "space=8+651|A=9+1381|o=10+1253]"},
        PositionCase{"GroupRulesWithSecondValuesLeaveOtherPairsOfTheirFirstGlyphsAlone",
                     groupKerningWithSecondValues, "AoV AV", "",
                     "[A=0+1401|o=1+953|V=2+1401|space=3+651|A=4+1301|V=5+1421]"},
        PositionCase{"PairWithTwoValuesAlsoMovesTheSecondGlyph", kerning, "PA", "", "[P=0+1175|A=1@30,0+1401]"},
        PositionCase{"KerningFollowsItsFeature", kerning, "ToWeVoPA", "--features=-kern",
                     "[T=0+1251|o=1+1253|W=2+2025|e=3+1260|V=4+1401|o=5+1253|P=6+1235|A=7+1401]"},
        PositionCase{"SingleAdjustmentOfPlacementFormat1", singleAdjustments, "abg", "--features=ss01",
                     "[a=0@0,100+1255|b=1@0,100+1300|g=2+1300]"},
        PositionCase{"SingleAdjustmentOfAdvanceFormat2", singleAdjustments, "abg", "--features=ss02",
                     "[a=0+1305|b=1+1270|g=2+1300]"},
        PositionCase{"SingleAdjustmentsFollowTheirFeatures", singleAdjustments, "abg", "",
                     "[a=0+1255|b=1+1300|g=2+1300]"},
        PositionCase{"IgnoreMarksKernsAcrossAMark", markFlags, "T\xCC\x81o", "",
                     "[T=0+1171|acutecomb=0+0|o=2+1253]"},
        PositionCase{"WithoutIgnoreMarksAMarkStopsKerning", markFlags, "V\xCC\x81o", "",
                     "[V=0+1401|acutecomb=0+0|o=2+1253]"},
        PositionCase{"WithoutIgnoreMarksThePairAloneIsKerned", markFlags, "Vo", "", "[V=0+1321|o=1+1253]"},
        PositionCase{"ChainingContextSubstitutionInContext", chainingSubstitution, "sfilj", "",
                     "[s=0+1067|f=1+721|dotlessi=2+569|l=3+569|j=4+569]"},
        PositionCase{"ChainingContextSubstitutionReadsTheBacktrackInTextOrder", chainingSubstitution, "fsilj", "",
                     "[f=0+721|s=1+1067|i=2+569|l=3+569|j=4+569]"},
        PositionCase{"ChainingContextSubstitutionNeedsTheWholeLookahead", chainingSubstitution, "sfil", "",
                     "[s=0+1067|f=1+721|i=2+569|l=3+569]"},
        PositionCase{"ContextSubstitutionInContext", contextSubstitution, "fij", "",
                     "[f=0+721|dotlessi=1+569|j=2+569]"},
        PositionCase{"ContextSubstitutionNeedsTheWholeInput", contextSubstitution, "fig", "",
                     "[f=0+721|i=1+569|g=2+1300]"},
        // Only the second o has T before it and o after it.
        PositionCase{"ChainingContextPositioningOfLookupsDefinedAfterTheirUse", chainingPositioning, "ToToo", "",
                     "[T=0+1251|o=1+1253|T=2+1251|o=3+1153|o=4+1253]"},
        // a at 620 - (-500) - 1255 = -135 across and 1120 - 1100 = 20 up.
        PositionCase{"MarksOnBases", markAttachment, "\xC3\xA1\xC3\xA8\xC3\xB6\xC3\x81", "",
                     "[a=0+1255|acutecomb=0@-135,20+0|e=1+1260|gravecomb=1@-140,20+0|o=2+1253|uni0308=2@-113,20+0|"
                     "A=3+1401|acutecomb=3@-201,400+0]"},
        PositionCase{"MarksFollowTheirFeature", markAttachment, "\xC3\xA1\xC3\x81", "--features=-mark",
                     "[a=0+1255|acutecomb=0+0|A=1+1401|acutecomb=1+0]"},
        PositionCase{"AMarkOnEachComponentOfALigature", markAttachment, "f\xCC\x8Ai\xCC\x8A", "",
                     "[fi=0+1290|uni030A=0@-490,400+0|uni030A=0@110,400+0]"},
        PositionCase{"AMarkOnAMark", markAttachment, "\xC3\xA1\xCC\x80", "",
                     "[a=0+1255|acutecomb=0@-135,20+0|gravecomb=0@-135,420+0]"},
        PositionCase{"ALigatureComponentWithoutAnAnchorTakesNoMark", ligatureComponentWithoutAnchor,
                     "f\xCC\x82l", "", "[fl=0+1290|uni0302=0+0]"},
        PositionCase{"TheOtherComponentTakesIt", ligatureComponentWithoutAnchor, "fl\xCC\x82", "",
                     "[fl=0+1290|uni0302=0@170,500+0]"},
        // 620 - (-500) - 1212 = -92 across.
        PositionCase{"AContextRuleAttachesAMarkInItsContext", contextualMarkAttachment, "Tx\xCC\x81", "",
                     "[T=0+1251|x=1+1212|acutecomb=1@-92,20+0]"},
        PositionCase{"AContextRuleLeavesAMarkOutsideItsContext", contextualMarkAttachment, "ax\xCC\x81 x\xCC\x81",
                     "", "[a=0+1255|x=1+1212|acutecomb=1+0|space=3+651|x=4+1212|acutecomb=4+0]"},
        PositionCase{"CursiveAttachmentRaisesEachGlyphOnTheExitBeforeIt", cursiveAttachment, "ccoc", "",
                     "[c=0+1126|c=1@0,300+1126|o=2@0,600+1253|c=3+1126]"},
        PositionCase{"CursiveAttachmentRightToLeftLowersTheGlyphsBefore", cursiveAttachment, "ccoc",
                     "--features=-curs,ss01", "[c=0@0,-600+1126|c=1@0,-300+1126|o=2+1253|c=3+1126]"},
        // n's entry lies at 186 across: the n after another moves back by as much.
        PositionCase{"CursiveAttachmentAcrossAnIgnoredMark", cursiveAttachment, "nn\xCC\x88n", "",
                     "[n=0+1298|n=1@-186,500+1112|uni0308=1+0|n=3@-186,1000+1112]"}),
    [](const testing::TestParamInfo<PositionCase> &info) { return info.param.name; });

TEST(DejaVuPositioningTables, FontToolsDecodesTheValueRecordsAndContextSubtables) {
  LIGREX_REQUIRE_TOOL(std::filesystem::exists(realfonts::dejaVuSans), realfonts::dejaVuSans);
  LIGREX_REQUIRE_TOOL(realfonts::fontToolsAvailable(), "fontTools for " << realfonts::python);
  TempDirectory directory;
  compileCleanly(directory,
                 "group @marks [acutecomb gravecomb] mark ;\n"
                 "group @diagonals [V W] ;\n"
                 "lookup betweenSfAndL { context (s f) i (l [l j]) ; sub 0 dotless ; }\n"
                 "lookup middle { context f i [l j] ; sub 1 dotless ; }\n"
                 "lookup dotless { sub i -> dotlessi ; }\n"
                 "lookup raise { pos [a - f] -> ,100 ; pos g -> ,-50 ; pos [x y] -> ,30 ; }\n"
                 "lookup moveAll { pos [b c] -> 10,0,20,0 ; }\n"
                 "lookup widen { pos a -> ,,50 ; pos b -> ,,-30 ; }\n"
                 "lookup kerning { ignore mark ; pos T o -> ,,-80 ; pos @diagonals [o e] -> ,,-50 ; }\n"
                 "lookup shifted { pos P A -> ,,-60 30,-20 ; }\n"
                 "lookup afterT { context (T) o ; pos 0 tighten ; }\n"
                 "lookup kernThenWiden { context T [o a] ; pos 0 kerning ; pos 1 widen ; }\n"
                 "lookup tighten { pos o -> ,,-100 ; }\n"
                 "feature kern kern { lookup kerning ; lookup shifted ; lookup afterT ; lookup kernThenWiden ; }\n"
                 "feature ss01 ss01 { lookup raise ; lookup moveAll ; }\n"
                 "feature calt calt { lookup betweenSfAndL ; lookup middle ; }\n"
                 "script latn { feature kern ; feature ss01 ; feature calt ; }\n");
  if (HasFatalFailure()) return;
  // The backtrack lists are stored nearest glyph first. raise has six glyphs
  // of one value for Format 1 and leaves the others to Format 2; moveAll's
  // one run is the last and takes Format 1 however short.
  EXPECT_EQ(describeLayout(directory),
            "GSUB\n"
            "  script latn default[-: 0]\n"
            "  feature 0 calt: 0 1\n"
            "  lookup 0 type 6 flag 0000: chain3 backtrack [f] [s] input [i] lookahead [l] [j l] lookups 0->2\n"
            "  lookup 1 type 5 flag 0000: context3 input [f] [i] [j l] lookups 1->2\n"
            "  lookup 2 type 1 flag 0000: single2 i>dotlessi\n"
            "GPOS\n"
            "  script latn default[-: 0 1]\n"
            "  feature 0 kern: 3 4 5 6\n"
            "  feature 1 ss01: 0 1\n"
            "  lookup 0 type 1 flag 0000: single1 [a b c d e f]>YPlacement=100; "
            "single2 g>YPlacement=-50 x>YPlacement=30 y>YPlacement=30\n"
            "  lookup 1 type 1 flag 0000: single1 [b c]>XPlacement=10,YPlacement=0,XAdvance=20,YAdvance=0\n"
            "  lookup 2 type 1 flag 0000: single2 a>XAdvance=50 b>XAdvance=-30\n"
            "  lookup 3 type 2 flag 0008: pair1 T+o>XAdvance=-80/- V+e>XAdvance=-50/- V+o>XAdvance=-50/- "
            "W+e>XAdvance=-50/- W+o>XAdvance=-50/-\n"
            "  lookup 4 type 2 flag 0000: pair1 P+A>XAdvance=-60/XPlacement=30,YPlacement=-20\n"
            "  lookup 5 type 8 flag 0000: chain3 backtrack [T] input [o] lookahead - lookups 0->7\n"
            "  lookup 6 type 7 flag 0000: context3 input [T] [a o] lookups 0->3 1->2\n"
            "  lookup 7 type 1 flag 0000: single1 [o]>XAdvance=-100\n"
            "GDEF\n"
            "  GlyphClassDef gravecomb=3 acutecomb=3\n"
            "  AttachList none, LigCaretList none\n"
            "  MarkAttachClassDef none\n");
}

// A base that gives one mark another anchor puts it in a class of its own;
// an anchor tied to a contour point of a glyph without outline (space) is a
// plain one.
TEST(DejaVuMarks, FontToolsDecodesTheMarkAttachmentSubtables) {
  LIGREX_REQUIRE_TOOL(std::filesystem::exists(realfonts::dejaVuSans), realfonts::dejaVuSans);
  LIGREX_REQUIRE_TOOL(realfonts::fontToolsAvailable(), "fontTools for " << realfonts::python);
  TempDirectory directory;
  compileCleanly(directory,
                 "group @marks [acutecomb gravecomb uni0308 uni030A] mark ;\n"
                 "lookup above {\n"
                 "  mark [acutecomb gravecomb] <-500, 1100> ;\n"
                 "  mark uni0308 <-520, 1100> ;\n"
                 "  base [a e] [acutecomb gravecomb uni0308] <620, 1120> ;\n"
                 "  base A [acutecomb gravecomb] <700, 1500> ;\n"
                 "  base A uni0308 <700, 1550> ;\n"
                 "  base space [acutecomb gravecomb uni0308] <: 300, 1000> ;\n"
                 "}\n"
                 "lookup components { mark uni030A <-500, 1100> ; base fi uni030A <300, 1500> <900, 1500> ; }\n"
                 "lookup stacked { mark gravecomb <-500, 1100> ; base mark acutecomb gravecomb <-500, 1500> ; }\n"
                 "feature mark mark { lookup above ; lookup components ; }\n"
                 "feature mkmk mkmk { lookup stacked ; }\n"
                 "script latn { feature mark ; feature mkmk ; }\n");
  if (HasFatalFailure()) return;
  std::string description = describeLayout(directory);
  EXPECT_NE(description.find(
                "  lookup 0 type 4 flag 0000: markbase classes 2 marks gravecomb=0@-500,1100 acutecomb=0@-500,1100 "
                "uni0308=1@-520,1100 bases space[300,1000 300,1000] A[700,1500 700,1550] a[620,1120 620,1120] "
                "e[620,1120 620,1120]\n"
                "  lookup 1 type 5 flag 0000: marklig classes 1 marks uni030A=0@-500,1100 "
                "ligatures fi[300,1500][900,1500]\n"
                "  lookup 2 type 6 flag 0000: markmark classes 1 marks gravecomb=0@-500,1100 "
                "bases acutecomb[-500,1500]\n"),
            std::string::npos)
      << description;
}

// Anchors tied to contour points: acutecomb and a have points at theirs; A
// gets a point of its own left of its box, which every composite holding A
// gets too; Aacute and aacute, composites, each place the one generated
// glyph. DejaVu Sans is hinted, so the glyphs whose instructions may count
// points are warned about. No outline moves.
TEST(DejaVuMarks, ContourPointAnchorsFindOrAddTheirPoints) {
  LIGREX_REQUIRE_TOOL(std::filesystem::exists(realfonts::dejaVuSans), realfonts::dejaVuSans);
  TempDirectory directory;
  writeDejaVuSource(directory,
                    "group @marks [acutecomb] mark ;\n"
                    "lookup above {\n"
                    "  mark acutecomb <: -375, 1638> ;\n"
                    "  base a acutecomb <: 702, 563> ;\n"
                    "  base A acutecomb <: -30, 1500> ;\n"
                    "  base Aacute acutecomb <: 700, 1900> ;\n"
                    "  base aacute acutecomb <: 650, 1800> ;\n"
                    "}\n"
                    "feature mark mark { lookup above ; }\n"
                    "script latn { feature mark ; }\n");
  ProcessResult result = runLigrex(directory.path(), {"s.ot"});
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_NE(result.standardOutput.find("s.ot(l.7 c.20): warning: Anchor point (-30, 1500) added to glyph \"A\" "
                                       "renumbers points that the TrueType instructions of glyph \"A\" may refer "
                                       "to.\n"),
            std::string::npos)
      << result.standardOutput;
  // The points are added once the source is read.
  EXPECT_EQ(result.standardOutput.rfind("s.ot: 0 errors, 0 warnings.\n", 0), 0u) << result.standardOutput;
  EXPECT_TRUE(result.standardOutput.ends_with("s.ot: 0 errors, 10 warnings.\nWrote out.ttf.\n"))
      << result.standardOutput;
  LIGREX_REQUIRE_TOOL(commandAvailable("ots-sanitize"), "ots-sanitize");
  ProcessResult sanitized = runProcess(directory.path(), {"ots-sanitize", "out.ttf"});
  EXPECT_EQ(sanitized.exitStatus, 0) << sanitized.standardOutput << sanitized.standardError;

  LIGREX_REQUIRE_TOOL(realfonts::fontToolsAvailable(), "fontTools for " << realfonts::python);
  EXPECT_NE(describeLayout(directory).find("  lookup 0 type 4 flag 0000: markbase classes 1 marks "
                                           "acutecomb=0@-375,1638:0 bases A[-30,1500:11] a[702,563:0] "
                                           "Aacute[700,1900:16] aacute[650,1800:42]\n"),
            std::string::npos);
  std::string script = std::string(LIGREX_SOURCE_DIR) + "/tests/assembly/describe_added_points.py";
  ProcessResult added = runProcess(directory.path(), {realfonts::python, script, realfonts::dejaVuSans, "out.ttf"});
  EXPECT_EQ(added.exitStatus, 0) << added.standardOutput << added.standardError;
  for (const char *line : {"A: point 11 (-30, 1500) added\n", "Aacute: point 11 (-30, 1500) added\n",
                           "Aacute: point 16 (700, 1900) added\n",
                           "Aacute: component 2 anchor_generated_by_Ligrex at (700, 1900) added\n",
                           "aacute: component 2 anchor_generated_by_Ligrex at (650, 1800) added\n",
                           "anchor_generated_by_Ligrex: glyph added with advance 0, left side bearing 0 and points "
                           "[(0, 0)]\n"})
    EXPECT_NE(added.standardOutput.find(line), std::string::npos) << line << added.standardOutput;
  EXPECT_EQ(("\n" + added.standardOutput).find("\na: point"), std::string::npos) << added.standardOutput;
  EXPECT_EQ(added.standardOutput.find("acutecomb: point"), std::string::npos) << added.standardOutput;
}

// Shaping engines attach to a mark, and skip marks before a base, only for
// glyphs GDEF classes as marks; the font is written all the same.
TEST(DejaVuMarks, GlyphsAttachedAsMarksWithoutTheMarkClassAreWarnedAboutOnce) {
  LIGREX_REQUIRE_TOOL(std::filesystem::exists(realfonts::dejaVuSans), realfonts::dejaVuSans);
  TempDirectory directory;
  writeDejaVuSource(directory,
                    "group @marks [gravecomb] mark ;\n"
                    "lookup above { mark [acutecomb gravecomb] <-500, 1100> ;\n"
                    "  base a [acutecomb gravecomb] <620, 1120> ; }\n"
                    "lookup stacked { mark gravecomb <0, 0> ; base mark acutecomb gravecomb <0, 500> ; }\n"
                    "feature mark mark { lookup above ; lookup stacked ; }\n"
                    "script latn { feature mark ; }\n");
  ProcessResult result = runLigrex(directory.path(), {"s.ot"});
  EXPECT_EQ(result.standardOutput,
            "s.ot(l.4 c.21): warning: Glyph \"acutecomb\" is attached as a mark, but no group gives it the mark "
            "class.\n"
            "s.ot: 0 errors, 1 warnings.\ns.ot: 0 errors, 1 warnings.\nWrote out.ttf.\n");
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_TRUE(std::filesystem::exists(directory.file("out.ttf")));
}

// One lookup kerning each of the first firstCount glyphs of the Cyrillic
// block (uni0400, uni0401, ...) before each of its first secondCount, one
// rule and one x advance per pair: -1 to -100 by the pair's place.
std::string cyrillicKerning(int firstCount, int secondCount) {
  std::string rules;
  char rule[64];
  for (int first = 0; first < firstCount; ++first)
    for (int second = 0; second < secondCount; ++second) {
      std::snprintf(rule, sizeof rule, "pos uni%04X uni%04X -> ,,%d ;\n", 0x400 + first, 0x400 + second,
                    -1 - (first + second) % 100);
      rules += rule;
    }
  return "lookup kerning {\n" + rules + "}\nfeature kern kern { lookup kerning ; }\nscript cyrl { feature kern ; }\n";
}

// 100 PairSets of 160 records of 4 bytes: the last PairSet starts below
// 65536 bytes into the subtable.
TEST(DejaVuKerning, SixteenThousandPairsInOneLookupFitTheirOffsets) {
  LIGREX_REQUIRE_TOOL(std::filesystem::exists(realfonts::dejaVuSans), realfonts::dejaVuSans);
  TempDirectory directory;
  compileCleanly(directory, cyrillicKerning(100, 160));
  if (HasFatalFailure()) return;
  // The pair of the last record of the last PairSet: uni0463 (advance 1376)
  // before uni049F takes -(1 + (99 + 159) % 100).
  LIGREX_REQUIRE_TOOL(commandAvailable("hb-shape"), "hb-shape");
  ProcessResult shaped = shapeText(directory, "", "\xD1\xA3\xD2\x9F");
  EXPECT_EQ(shaped.standardOutput, "[uni0463=0+1317|uni049F=1+1237]\n") << shaped.standardError;
}

// Four lookups of 13,000 pairs each fit one by one but not together: the
// last three become extension lookups, each subtable lying with its own
// blocks, and the first keeps its type.
TEST(DejaVuKerning, LookupsThatDoNotFitTogetherBecomeExtensionLookups) {
  LIGREX_REQUIRE_TOOL(std::filesystem::exists(realfonts::dejaVuSans), realfonts::dejaVuSans);
  std::string source;
  char rule[64];
  for (int lookup = 0; lookup < 4; ++lookup) {
    source += "lookup kerning" + std::to_string(lookup) + " {\n";
    for (int first = 0; first < 100; ++first)
      for (int second = 0; second < 130; ++second) {
        std::snprintf(rule, sizeof rule, "pos uni%04X uni%04X -> ,,%d ;\n", 0x400 + first, 0x480 + second,
                      -1 - lookup);
        source += rule;
      }
    source += "}\n";
  }
  source += "feature kern kern { lookup kerning0 ; lookup kerning1 ; lookup kerning2 ; lookup kerning3 ; }\n"
            "script cyrl { feature kern ; }\n";
  TempDirectory directory;
  compileCleanly(directory, source);
  if (HasFatalFailure()) return;
  // uni0463 before uni04FF, the last pair of each lookup: 1376 - 1 - 2 - 3 - 4.
  LIGREX_REQUIRE_TOOL(commandAvailable("hb-shape"), "hb-shape");
  ProcessResult shaped = shapeText(directory, "", "\xD1\xA3\xD3\xBF");
  EXPECT_EQ(shaped.standardOutput.substr(0, 19), "[uni0463=0+1366|uni") << shaped.standardError;
  // The LookupType of each Lookup, then the extensionLookupType of its
  // first subtable (for the first lookup, the offset to its Coverage), read
  // from the bytes: fontTools reads through extension subtables.
  LIGREX_REQUIRE_TOOL(realfonts::fontToolsAvailable(), "fontTools for " << realfonts::python);
  ProcessResult types = runProcess(
      directory.path(),
      {realfonts::python, "-c",
       "import struct\nfrom fontTools.ttLib import TTFont\n"
       "data = TTFont('out.ttf').reader['GPOS']\n"
       "u16 = lambda at: struct.unpack('>H', data[at:at + 2])[0]\n"
       "lookups = u16(8)\n"
       "for i in range(u16(lookups)):\n"
       "    lookup = lookups + u16(lookups + 2 + 2 * i)\n"
       "    print('%d:%d' % (u16(lookup), u16(lookup + u16(lookup + 6) + 2)), end=' ')\n"});
  EXPECT_EQ(types.standardOutput, "2:218 9:2 9:2 9:2 ") << types.standardError;
}

// 50,000 pairs are too many for one subtable: they go into several, each for
// a range of first glyphs, in an extension lookup.
TEST(DejaVuKerning, FiftyThousandPairsInOneLookupAreSplitByFirstGlyphs) {
  LIGREX_REQUIRE_TOOL(std::filesystem::exists(realfonts::dejaVuSans), realfonts::dejaVuSans);
  TempDirectory directory;
  compileCleanly(directory, cyrillicKerning(200, 250));
  if (HasFatalFailure()) return;
  // The first pair and the last: uni0400 before uni0400 takes -1, uni04C7
  // before uni04F9 -(1 + (199 + 249) % 100).
  LIGREX_REQUIRE_TOOL(commandAvailable("hb-shape"), "hb-shape");
  for (const auto &[text, adjustment] : {std::pair{"\xD0\x80\xD0\x80", 1}, std::pair{"\xD3\x87\xD3\xB9", 49}}) {
    auto advance = [&](const char *options) {
      std::string shaped = shapeText(directory, options, text).standardOutput;
      return std::stoi(shaped.substr(shaped.find('+') + 1));
    };
    EXPECT_EQ(advance("--features=-kern") - advance(""), adjustment) << text;
  }
  // One extension lookup of several pair adjustment subtables.
  LIGREX_REQUIRE_TOOL(realfonts::fontToolsAvailable(), "fontTools for " << realfonts::python);
  ProcessResult lookups = runProcess(
      directory.path(),
      {realfonts::python, "-c",
       "import struct\nfrom fontTools.ttLib import TTFont\n"
       "data = TTFont('out.ttf').reader['GPOS']\n"
       "u16 = lambda at: struct.unpack('>H', data[at:at + 2])[0]\n"
       "lookup = u16(8) + u16(u16(8) + 2)\n"
       "print(u16(lookup), u16(lookup + 4) > 1, u16(lookup + u16(lookup + 6) + 2))\n"});
  EXPECT_EQ(lookups.standardOutput, "9 True 2\n") << lookups.standardError;
}

// The UTF-8 bytes of a code point below U+0800.
std::string twoByteCharacter(int codePoint) {
  return {char(0xC0 | codePoint >> 6), char(0x80 | (codePoint & 0x3F))};
}

// 128 first glyphs (U+0400 to U+047F) before the same 128 as second glyphs,
// each in a group of its own, with values of 8 bytes: rows 64 apart are
// alike, so 64 first classes of two glyphs each, the second far from the
// first, by 129 second classes are too many for one subtable. The class
// ranges go into subtables that each cover all the pairs of their first
// glyphs, after the pairs of the glyph rules written first; every pair is
// shaped.
TEST(DejaVuKerning, ClassesTooManyForOneSubtableAreSplitAndNoPairIsLost) {
  LIGREX_REQUIRE_TOOL(std::filesystem::exists(realfonts::dejaVuSans), realfonts::dejaVuSans);
  auto groupValue = [](int first, int second) { return -(1 + (7 * (first % 64) + 13 * second) % 500); };
  struct Exception {
    int first, second, value;
  } exceptions[] = {{5, 7, -1500}, {69, 0, -1400}, {127, 127, -1300}};
  std::string source;
  char line[96];
  for (int second = 0; second < 128; ++second) {
    std::snprintf(line, sizeof line, "group @second%d [uni%04X] ;\n", second, 0x400 + second);
    source += line;
  }
  source += "lookup kerning {\n";
  for (const Exception &exception : exceptions) {
    std::snprintf(line, sizeof line, "pos uni%04X uni%04X -> 0,0,%d,0 ;\n", 0x400 + exception.first,
                  0x400 + exception.second, exception.value);
    source += line;
  }
  for (int first = 0; first < 128; ++first)
    for (int second = 0; second < 128; ++second) {
      std::snprintf(line, sizeof line, "pos uni%04X @second%d -> 0,0,%d,0 ;\n", 0x400 + first, second,
                    groupValue(first, second));
      source += line;
    }
  // A group rule's pair, written before: no exception, and warned about.
  source += "pos uni0406 uni0406 -> 0,0,-1200,0 ;\n}\n"
            "feature kern kern { lookup kerning ; }\nscript cyrl { feature kern ; }\n";
  TempDirectory directory;
  writeDejaVuSource(directory, source);
  compileWrittenSourceWithWarnings(directory,
                                   "s.ot(l.16519 c.5): warning: The pair \"uni0406 uni0406\" keeps the value of a "
                                   "group rule written before this one: this rule's value is not used for it.\n");
  if (HasFatalFailure()) return;

  LIGREX_REQUIRE_TOOL(realfonts::fontToolsAvailable(), "fontTools for " << realfonts::python);
  ProcessResult subtables = runProcess(
      directory.path(), {realfonts::python, "-c",
                         "from fontTools.ttLib import TTFont\n"
                         "lookup = TTFont('out.ttf')['GPOS'].table.LookupList.Lookup[0]\n"
                         "tables = [getattr(t, 'ExtSubTable', t) for t in lookup.SubTable]\n"
                         "covered = [g for t in tables if t.Format == 2 for g in t.Coverage.glyphs]\n"
                         "print(*[t.Format for t in tables], len(covered), len(set(covered)))\n"});
  EXPECT_EQ(subtables.standardOutput, "1 2 2 128 128\n") << subtables.standardError;

  // Each pair followed by a space, which no pair holds, shaped with kern
  // and without, in runs of 16 first glyphs.
  LIGREX_REQUIRE_TOOL(commandAvailable("hb-shape"), "hb-shape");
  auto advances = [&](const char *options, const std::string &text) {
    std::string shaped = shapeText(directory, options, text).standardOutput;
    std::vector<int> found;
    for (std::size_t at = shaped.find('+'); at != std::string::npos; at = shaped.find('+', at + 1))
      found.push_back(std::stoi(shaped.substr(at + 1)));
    return found;
  };
  for (int run = 0; run < 128; run += 16) {
    std::string text;
    for (int first = run; first < run + 16; ++first)
      for (int second = 0; second < 128; ++second)
        text += twoByteCharacter(0x400 + first) + twoByteCharacter(0x400 + second) + " ";
    std::vector<int> kerned = advances("", text), plain = advances("--features=-kern", text);
    ASSERT_EQ(kerned.size(), std::size_t(16 * 128 * 3));
    ASSERT_EQ(plain.size(), kerned.size());
    for (int first = run; first < run + 16; ++first)
      for (int second = 0; second < 128; ++second) {
        int expected = groupValue(first, second);
        for (const Exception &exception : exceptions)
          if (exception.first == first && exception.second == second) expected = exception.value;
        std::size_t at = std::size_t(((first - run) * 128 + second) * 3);
        EXPECT_EQ(kerned[at] - plain[at], expected) << "first " << first << ", second " << second;
        EXPECT_EQ(kerned[at + 1], plain[at + 1]) << "first " << first << ", second " << second;
      }
  }
}

// 50,000 ligatures of two Cyrillic letters each, too many for one
// subtable: they go into several, each for a range of first glyphs.
TEST(DejaVuLigatures, FiftyThousandLigaturesInOneLookupAreSplitByFirstGlyphs) {
  LIGREX_REQUIRE_TOOL(std::filesystem::exists(realfonts::dejaVuSans), realfonts::dejaVuSans);
  std::string source = "lookup ligatures {\n";
  char rule[64];
  for (int first = 0; first < 200; ++first)
    for (int second = 0; second < 250; ++second) {
      std::snprintf(rule, sizeof rule, "sub uni%04X uni%04X -> %c ;\n", 0x400 + first, 0x400 + second,
                    'A' + (first + second) % 26);
      source += rule;
    }
  source += "}\nfeature liga liga { lookup ligatures ; }\nscript cyrl { feature liga ; }\n";
  TempDirectory directory;
  compileCleanly(directory, source);
  if (HasFatalFailure()) return;
  // The first ligature and the last: (0 + 0) % 26 gives A, (199 + 249) % 26 G.
  LIGREX_REQUIRE_TOOL(commandAvailable("hb-shape"), "hb-shape");
  EXPECT_EQ(shapeText(directory, "--no-positions", "\xD0\x80\xD0\x80").standardOutput, "[A=0]\n");
  EXPECT_EQ(shapeText(directory, "--no-positions", "\xD3\x87\xD3\xB9").standardOutput, "[G=0]\n");
}

// 288 bases giving 32 marks anchors of their own: the anchors are too many
// for one subtable's offsets in any layout, so the bases go into two
// subtables. (256 bases still fit, the last anchor just within reach.)
TEST(DejaVuMarks, BasesTooManyForOneSubtableAreSplit) {
  LIGREX_REQUIRE_TOOL(std::filesystem::exists(realfonts::dejaVuSans), realfonts::dejaVuSans);
  const char *marks[] = {"gravecomb", "acutecomb", "uni0302", "tildecomb", "uni0304", "uni0306", "uni0307",
                         "uni0308", "hookabovecomb", "uni030A", "uni030B", "uni030C", "uni030F", "uni0311",
                         "uni0313", "uni0314", "dotbelowcomb", "uni0316", "uni0317", "uni0324", "uni0325",
                         "uni0326", "uni0327", "uni0328", "uni0329", "uni032D", "uni032E", "uni032F",
                         "uni0330", "uni0331", "uni0332", "uni0333"};
  std::string source = "group @marks [";
  for (const char *mark : marks) source += std::string(mark) + " ";
  source += "] mark ;\nlookup attach {\n  mark @marks <0, 0> ;\n";
  char line[96];
  for (int base = 0; base < 288; ++base)
    for (int mark = 0; mark < 32; ++mark) {
      std::snprintf(line, sizeof line, "  base uni%04X %s <%d, %d> ;\n", 0x400 + base, marks[mark], base + 3 * mark,
                    1000 + mark);
      source += line;
    }
  source += "}\nfeature mark mark { lookup attach ; }\nscript cyrl { feature mark ; }\n";
  TempDirectory directory;
  compileCleanly(directory, source);
  if (HasFatalFailure()) return;
  // U+0410 is base 16 and advances 1401; acutecomb is mark 1, U+0333 mark 31
  // on U+04FF, base 255, which advances 1212.
  LIGREX_REQUIRE_TOOL(commandAvailable("hb-shape"), "hb-shape");
  EXPECT_EQ(shapeText(directory, "", "\xD0\x90\xCC\x81").standardOutput,
            "[uni0410=0+1401|acutecomb=0@-1382,1001+0]\n");
  EXPECT_EQ(shapeText(directory, "", "\xD3\xBF\xCC\xB3").standardOutput, "[uni04FF=0+1212|uni0333=0@-864,1031+0]\n");
  LIGREX_REQUIRE_TOOL(realfonts::fontToolsAvailable(), "fontTools for " << realfonts::python);
  ProcessResult subtables = runProcess(
      directory.path(), {realfonts::python, "-c",
                         "from fontTools.ttLib import TTFont\n"
                         "lookup = TTFont('out.ttf')['GPOS'].table.LookupList.Lookup[0]\n"
                         "bases = [len(t.BaseCoverage.glyphs) for t in lookup.SubTable]\n"
                         "print(lookup.LookupType, len(bases), sum(bases))\n"});
  EXPECT_EQ(subtables.standardOutput, "4 2 288\n") << subtables.standardError;
}

// 4500 glyphs, each with an entry and an exit of its own: the anchors are
// too many for one subtable's offsets, so the entries go into several
// subtables, each with every exit, and glyphs whose entries went into
// different subtables still join, in either order.
TEST(DejaVuCursive, GlyphsTooManyForOneSubtableAreSplitAndStillJoin) {
  LIGREX_REQUIRE_TOOL(std::filesystem::exists(realfonts::dejaVuSans), realfonts::dejaVuSans);
  LIGREX_REQUIRE_TOOL(realfonts::fontToolsAvailable(), "fontTools for " << realfonts::python);
  TempDirectory directory;
  // Glyph n (of the font's glyph order) has its entry at (n, 0) and its exit
  // at (600, n).
  ProcessResult lines = runProcess(
      directory.path(), {realfonts::python, "-c",
                         "import sys\n"
                         "from fontTools.ttLib import TTFont\n"
                         "names = TTFont(sys.argv[1]).getGlyphOrder()\n"
                         "for n in range(1, 4501):\n"
                         "    print('  entry %s <%d, 0> ; exit %s <600, %d> ;' % (names[n], n, names[n], n))\n",
                         realfonts::dejaVuSans});
  ASSERT_EQ(lines.exitStatus, 0) << lines.standardError;
  compileCleanly(directory, "lookup chain {\n" + lines.standardOutput +
                                "}\nfeature curs curs { lookup chain ; }\nscript latn { feature curs ; }\n");
  if (HasFatalFailure()) return;
  ProcessResult subtables = runProcess(
      directory.path(), {realfonts::python, "-c",
                         "from fontTools.ttLib import TTFont\n"
                         "lookup = TTFont('out.ttf')['GPOS'].table.LookupList.Lookup[0]\n"
                         "types = {getattr(t, 'ExtensionLookupType', lookup.LookupType) for t in lookup.SubTable}\n"
                         "print(types, len(lookup.SubTable) > 1)\n"});
  EXPECT_EQ(subtables.standardOutput, "{3} True\n") << subtables.standardError;
  // A is glyph 36 and advances 1401, U+270F glyph 4000 and advances 1716.
  LIGREX_REQUIRE_TOOL(commandAvailable("hb-shape"), "hb-shape");
  EXPECT_EQ(shapeText(directory, "", "A\xE2\x9C\x8F").standardOutput, "[A=0+600|uni270F=1@-4000,36+-2284]\n");
  EXPECT_EQ(shapeText(directory, "", "\xE2\x9C\x8F" "A").standardOutput, "[uni270F=0+600|A=1@-36,4000+1365]\n");
}

// 256 glyphs each replaced by 200: the sequences are too many for one
// subtable's offsets, so the glyphs go into several subtables.
TEST(DejaVuLigatures, SequencesTooManyForOneSubtableAreSplit) {
  LIGREX_REQUIRE_TOOL(std::filesystem::exists(realfonts::dejaVuSans), realfonts::dejaVuSans);
  std::string sequence;
  for (int i = 0; i < 200; ++i) sequence += i % 2 ? " b" : " a";
  std::string source = "lookup expand {\n";
  char glyph[16];
  for (int first = 0; first < 256; ++first) {
    std::snprintf(glyph, sizeof glyph, "uni%04X", 0x400 + first);
    source += std::string("sub ") + glyph + " ->" + sequence + " ;\n";
  }
  source += "}\nfeature ccmp ccmp { lookup expand ; }\nscript cyrl { feature ccmp ; }\n";
  TempDirectory directory;
  compileCleanly(directory, source);
  if (HasFatalFailure()) return;
  LIGREX_REQUIRE_TOOL(commandAvailable("hb-shape"), "hb-shape");
  for (const char *text : {"\xD0\x80", "\xD3\xBF"}) {
    std::string shaped = shapeText(directory, "--no-positions", text).standardOutput;
    std::size_t count = 0;
    for (std::size_t at = shaped.find("=0"); at != std::string::npos; at = shaped.find("=0", at + 1)) ++count;
    EXPECT_EQ(count, 200u) << text;
    EXPECT_EQ(shaped.substr(0, 11), "[a=0|b=0|a=") << text;
  }
  LIGREX_REQUIRE_TOOL(realfonts::fontToolsAvailable(), "fontTools for " << realfonts::python);
  ProcessResult subtables = runProcess(
      directory.path(), {realfonts::python, "-c",
                         "from fontTools.ttLib import TTFont\n"
                         "lookup = TTFont('out.ttf')['GSUB'].table.LookupList.Lookup[0]\n"
                         "print(lookup.LookupType, len(lookup.SubTable) > 1, sum(len(t.mapping) for t in lookup.SubTable))\n"});
  EXPECT_EQ(subtables.standardOutput, "2 True 256\n") << subtables.standardError;
}

}  // namespace
