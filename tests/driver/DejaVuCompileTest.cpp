// Sources compiled over DejaVu Sans, with the written font checked by
// ots-sanitize, shaped by hb-shape and decoded by fontTools.

#include <gtest/gtest.h>

#include <filesystem>

#include "driver/DejaVuCompile.h"
#include "support/FontBuilder.h"
#include "support/TestFont.h"

namespace {

struct ShapeCase {
  const char *name;
  std::string definitions;
  const char *text;
  const char *options;  // for hb-shape, separated by spaces
  const char *glyphs;   // hb-shape's output without positions
};

void PrintTo(const ShapeCase &c, std::ostream *os) { *os << c.name; }

class DejaVuShaping : public testing::TestWithParam<ShapeCase> {};

TEST_P(DejaVuShaping, ShapesWithTheCompiledSubstitutions) {
  LIGREX_REQUIRE_TOOL(std::filesystem::exists(realfonts::dejaVuSans), realfonts::dejaVuSans);
  const ShapeCase &c = GetParam();
  TempDirectory directory;
  compileCleanly(directory, c.definitions);
  if (HasFatalFailure()) return;
  LIGREX_REQUIRE_TOOL(commandAvailable("hb-shape"), "hb-shape");
  ProcessResult shaped = shapeText(directory, std::string("--no-positions ") + c.options, c.text);
  EXPECT_EQ(shaped.standardOutput, std::string(c.glyphs) + "\n") << shaped.standardError;
}

const std::string ligatures =
    "lookup ligs { sub f i -> fi ; sub f l -> fl ; }\n"
    "feature liga liga { lookup ligs ; }\n"
    "script latn { feature liga ; }\n";
const std::string alternates =
    "lookup alts { sub a -> [a b c] ; }\n"
    "feature salt salt { lookup alts ; }\n"
    "feature aalt aalt { lookup alts ; }\n"
    "script latn { feature salt ; feature aalt ; }\n";
const std::string turkish =
    "lookup dotless { sub i -> dotlessi ; }\n"
    "feature locl locl { lookup dotless ; }\n"
    "script latn { language TRK { feature locl ; } }\n";
// q and Q take no precomposed dots, so the marks stay between the letters.
const std::string markFlags =
    "group @above [uni0307] mark ;\n"
    "group @below [dotbelowcomb] mark ;\n"
    "lookup allMarks { ignore mark ; sub q p -> fi ; }\n"
    "lookup notAbove { ignore mark except @above ; sub Q p -> fl ; }\n"
    "lookup noMarks { sub p q -> uniFB00 ; }\n"
    "feature liga liga { lookup allMarks ; lookup notAbove ; lookup noMarks ; }\n"
    "script latn { feature liga ; }\n";

// A mark filtering set: the lookup skips the marks outside @below, while
// @marks gives both marks the mark class again.
const std::string markSet =
    "group @below [dotbelowcomb] mark ;\n"
    "group @marks [uni0307 dotbelowcomb] mark ;\n"
    "lookup belowOnly { ignore mark outside @below ; sub Q p -> fl ; }\n"
    "feature liga liga { lookup belowOnly ; }\n"
    "script latn { feature liga ; }\n";

// One chaining lookup: an i after f matches the first rule, which applies
// nothing, so the rules after it never see that i.
const std::string exceptions =
    "lookup dotless { context (f) i ; }\n"
    "lookup dotless { context i j ; sub 0 to_dotless ; }\n"
    "lookup dotless { context i (l) ; sub 0 to_dotless ; }\n"
    "lookup to_dotless { sub i -> dotlessi ; }\n"
    "feature calt calt { lookup dotless ; }\n"
    "script latn { feature calt ; }\n";

// Each digit before a superior digit becomes superior. Applied from the end
// of the text, the reverse rule sees the digits it has raised already; the
// context rule, applied from the start, raises the last digit only.
const std::string superiors =
    "group @superiors [uni2070 onesuperior twosuperior threesuperior uni2074 - uni2079] ;\n"
    "lookup raise {\n"
    "  reverse [zero - nine] (@superiors) -> [uni2070 onesuperior twosuperior threesuperior uni2074 - uni2079] ;\n"
    "}\n"
    "lookup forwards { context [zero - nine] (@superiors) ; sub 0 superior ; }\n"
    "lookup superior { sub [zero - nine] -> [uni2070 onesuperior twosuperior threesuperior uni2074 - uni2079] ; }\n"
    "feature ss01 ss01 { lookup raise ; }\n"
    "feature ss02 ss02 { lookup forwards ; }\n"
    "script latn { feature ss01 ; feature ss02 ; }\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, DejaVuShaping,
    testing::Values(
        ShapeCase{"TheFontsOwnLayoutIsReplaced", "", "fi", "", "[f=0|i=1]"},
        ShapeCase{"Ligatures", ligatures, "fifl", "", "[fi=0|fl=2]"},
        ShapeCase{"LigaturesFollowTheirFeature", ligatures, "fifl", "--features=-liga", "[f=0|i=1|f=2|l=3]"},
        ShapeCase{"SingleSubstitutionFormat1",
                  "lookup sc { sub [a - f] -> [A - F] ; }\nfeature smcp smcp { lookup sc ; }\n"
                  "script latn { feature smcp ; }\n",
                  "abcfg", "--features=smcp", "[A=0|B=1|C=2|F=3|g=4]"},
        ShapeCase{"SingleSubstitutionFormat2",
                  "lookup ss { sub a -> x ; sub b -> one ; }\nfeature ss01 ss01 { lookup ss ; }\n"
                  "script latn { feature ss01 ; }\n",
                  "abc", "--features=ss01", "[x=0|one=1|c=2]"},
        ShapeCase{"MultipleSubstitution",
                  "lookup split { sub ampersand -> E t ; }\nfeature ccmp ccmp { lookup split ; }\n"
                  "script latn { feature ccmp ; }\n",
                  "a&", "", "[a=0|E=1|t=1]"},
        ShapeCase{"AlternateByFeatureValue", alternates, "aa", "--features=salt=2", "[c=0|c=1]"},
        ShapeCase{"FirstAlternate", alternates, "a", "--features=aalt=1", "[b=0]"},
        ShapeCase{"RequiredFeatureAppliesWithoutBeingAskedFor",
                  "lookup req { sub a -> x ; }\nfeature rq ss05 { lookup req ; }\n"
                  "script latn { required feature rq ; }\n",
                  "ab", "", "[x=0|b=1]"},
        ShapeCase{"LanguageSystem", turkish, "in", "--script=latn --language=tr", "[dotlessi=0|n=1]"},
        ShapeCase{"OtherLanguagesDoNotGetIt", turkish, "in", "--script=latn --language=de", "[i=0|n=1]"},
        ShapeCase{"IgnoreMarksSkipsEveryMark", markFlags, "q\xCC\xA3p", "", "[fi=0|dotbelowcomb=0]"},
        ShapeCase{"MarkAttachmentTypeSkipsMarksOfOtherClasses", markFlags, "Q\xCC\xA3p", "", "[fl=0|dotbelowcomb=0]"},
        ShapeCase{"MarkAttachmentTypeKeepsMarksOfItsClass", markFlags, "Q\xCC\x87p", "", "[Q=0|uni0307=0|p=2]"},
        ShapeCase{"WithoutFlagsMarksBlockLigatures", markFlags, "p\xCC\xA3q", "", "[p=0|dotbelowcomb=0|q=2]"},
        ShapeCase{"MarkFilteringSetSkipsMarksOutsideIt", markSet, "Q\xCC\x87p", "", "[fl=0|uni0307=0]"},
        ShapeCase{"MarkFilteringSetKeepsItsMarks", markSet, "Q\xCC\xA3p", "", "[Q=0|dotbelowcomb=0|p=2]"},
        ShapeCase{"MultipleSubstitutionByOneGlyph",
                  "lookup split { sub fi -> f i ; sub uniFB00 -> f ; }\nfeature ccmp ccmp { lookup split ; }\n"
                  "script latn { feature ccmp ; }\n",
                  "\xEF\xAC\x81\xEF\xAC\x80", "", "[f=0|i=0|f=1]"},
        ShapeCase{"ContextRulesApplyTheFirstThatMatches", exceptions, "il ij fil fij", "",
                  "[dotlessi=0|l=1|space=2|dotlessi=3|j=4|space=5|f=6|i=7|l=8|space=9|f=10|i=11|j=12]"},
        ShapeCase{"ReverseChainingFromTheEndOfTheText", superiors, "x 2024\xE2\x81\xB5", "--features=ss01",
                  "[x=0|space=1|twosuperior=2|uni2070=3|twosuperior=4|uni2074=5|uni2075=6]"},
        ShapeCase{"ContextFromTheStartOfTheText", superiors, "x 2024\xE2\x81\xB5", "--features=ss02",
                  "[x=0|space=1|two=2|zero=3|two=4|uni2074=5|uni2075=6]"}),
    [](const testing::TestParamInfo<ShapeCase> &info) { return info.param.name; });

TEST(DejaVuCompile, FontToolsDecodesTheLookupsFeaturesScriptsAndClasses) {
  LIGREX_REQUIRE_TOOL(std::filesystem::exists(realfonts::dejaVuSans), realfonts::dejaVuSans);
  LIGREX_REQUIRE_TOOL(realfonts::fontToolsAvailable(), "fontTools for " << realfonts::python);
  TempDirectory directory;
  compileCleanly(directory,
                 "group @below [dotbelowcomb] mark ;\n"
                 "group @above [uni0307] mark ;\n"
                 "group @ligatures [fi fl] ligature ;\n"
                 "lookup ligs { ignore mark except @above ; sub f i -> fi ; }\n"
                 "lookup ligs { ignore mark except @above ; sub f l -> fl ; }\n"
                 "lookup sc { sub [a - f] -> [A - F] ; sub x -> y ; }\n"
                 "lookup split { ignore base ; ignore ligature ; sub ampersand -> E t ; }\n"
                 "lookup alts { sub a -> [b a c] ; }\n"
                 "feature liga liga { lookup ligs ; }\n"
                 "feature smcp smcp { lookup sc ; }\n"
                 "feature ccmp ccmp { lookup split ; }\n"
                 "feature salt salt { lookup alts ; }\n"
                 "feature kern kern { }\n"
                 "script latn { feature liga ; feature kern ;\n"
                 "  language TRK { required feature smcp ; feature salt ; feature ccmp ; } }\n"
                 "script DFLT { feature liga ; }\n");
  if (HasFatalFailure()) return;
  EXPECT_EQ(describeLayout(directory),
            "GSUB\n"
            "  script DFLT default[-: 1]\n"
            "  script latn default[-: 1] TRK[3: 2 0]\n"
            "  feature 0 ccmp: 2\n"
            "  feature 1 liga: 0\n"
            "  feature 2 salt: 3\n"
            "  feature 3 smcp: 1\n"
            "  lookup 0 type 4 flag 0100: ligature f+i>fi; ligature f+l>fl\n"
            "  lookup 1 type 1 flag 0000: single1 a>A b>B c>C d>D e>E f>F; single2 x>y\n"
            "  lookup 2 type 2 flag 0006: multiple ampersand>E,t\n"
            "  lookup 3 type 3 flag 0000: alternate a>b,c\n"
            "GPOS absent\n"
            "GDEF\n"
            "  GlyphClassDef uni0307=3 dotbelowcomb=3 fi=2 fl=2\n"
            "  AttachList none, LigCaretList none\n"
            "  MarkAttachClassDef uni0307=1\n");
}

// Carets without glyph classes: a GDEF of the LigCaretList alone, its
// ligatures by glyph id (fi 0x0134... as the font orders them) and each
// one's carets by x, a point caret by its point's (fl's point 12 is at 408).
TEST(DejaVuCompile, LigatureCaretsMakeAGdefOfTheirOwn) {
  LIGREX_REQUIRE_TOOL(std::filesystem::exists(realfonts::dejaVuSans), realfonts::dejaVuSans);
  LIGREX_REQUIRE_TOOL(realfonts::fontToolsAvailable(), "fontTools for " << realfonts::python);
  TempDirectory directory;
  compileCleanly(directory,
                 "carets fl 700 <: 12> ;\n"
                 "carets [uniFB03 uniFB04] 1300 -20 660 ;\n"
                 "carets fi 640 ;\n");
  if (HasFatalFailure()) return;
  EXPECT_EQ(describeLayout(directory),
            "GSUB absent\n"
            "GPOS absent\n"
            "GDEF\n"
            "  GlyphClassDef none\n"
            "  AttachList none, LigCaretList present\n"
            "  carets fi: 640\n"
            "  carets fl: :12 700\n"
            "  carets uniFB03: -20 660 1300\n"
            "  carets uniFB04: -20 660 1300\n"
            "  MarkAttachClassDef none\n");
  LIGREX_REQUIRE_TOOL(commandAvailable("hb-shape"), "hb-shape");
  ProcessResult shaped = shapeText(directory, "", "fi");
  EXPECT_EQ(shaped.standardOutput, "[f=0+721|i=1+569]\n") << shaped.standardError;
}

// DejaVu Sans has all three tables; they are dropped, not kept.
TEST(DejaVuCompile, ASourceWithoutDefinitionsWritesNoLayoutTables) {
  LIGREX_REQUIRE_TOOL(std::filesystem::exists(realfonts::dejaVuSans), realfonts::dejaVuSans);
  TempDirectory directory;
  compileCleanly(directory, "");
  if (HasFatalFailure()) return;
  fixture::TestFontFile input, output;
  input.readTables(realfonts::dejaVuSans);
  output.readTables(directory.file("out.ttf").string());
  const OpenType::Tag layoutTables[] = {"GSUB", "GPOS", "GDEF"};
  for (OpenType::Tag tag : layoutTables) {
    EXPECT_TRUE(input.getTable(tag, false)) << tag.text();
    EXPECT_FALSE(output.getTable(tag, false)) << tag.text();
  }
}

// A source with substitutions only writes no GPOS, so hb-shape places the
// dot over q (which has no precomposed form) by its fallback rules, as in
// DejaVu Sans without its GPOS. #table "GPOS" writes the table without
// lookups: the scripts are there with no features, ots-sanitize accepts it,
// and hb-shape leaves the dot where it is drawn (uni0307=0+0). An
// unasked-for empty GSUB stays out.
TEST(DejaVuCompile, WithoutPositioningLookupsMarksArePlacedByTheShapersFallback) {
  LIGREX_REQUIRE_TOOL(std::filesystem::exists(realfonts::dejaVuSans), realfonts::dejaVuSans);
  struct Case {
    const char *directive;
    const char *shaped;
    const char *gpos;  // as describe_layout.py shows it
  };
  const Case cases[] = {
      {"", "[q=0+1300|uni0307=0@-136,128+0]\n", "GPOS absent\n"},
      {"#table \"GPOS\"\n", "[q=0+1300|uni0307=0+0]\n", "GPOS\n  script latn default[-: ]\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.directive);
    TempDirectory directory;
    compileCleanly(directory, std::string(c.directive) +
                                  "lookup ligs { sub f i -> fi ; }\n"
                                  "feature liga liga { lookup ligs ; }\n"
                                  "script latn { feature liga ; }\n");
    if (HasFatalFailure()) return;
    LIGREX_REQUIRE_TOOL(commandAvailable("hb-shape"), "hb-shape");
    ProcessResult shaped = shapeText(directory, "", "q\xCC\x87");
    EXPECT_EQ(shaped.standardOutput, c.shaped) << shaped.standardError;
    LIGREX_REQUIRE_TOOL(realfonts::fontToolsAvailable(), "fontTools for " << realfonts::python);
    EXPECT_EQ(describeLayout(directory), std::string("GSUB\n"
                                                     "  script latn default[-: 0]\n"
                                                     "  feature 0 liga: 0\n"
                                                     "  lookup 0 type 4 flag 0000: ligature f+i>fi\n") +
                                             c.gpos + "GDEF absent\n");
  }
}

}  // namespace
