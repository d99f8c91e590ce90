// The layout of every DejaVu font written as a source by --import, compiled
// again and compared with the font by what it does: compare_layout.py by the
// rules of the reachable lookups, the features of every language system and
// the glyph classes, compare_shaping.py by hb-shape's output on texts drawn
// from the font. The comparisons themselves are checked first, on fonts known
// to lay out text alike or not.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "driver/DejaVuCompile.h"
#include "support/FontBuilder.h"

namespace {

std::string driverScript(const char *name) { return std::string(LIGREX_SOURCE_DIR) + "/tests/driver/" + name; }

ProcessResult compareLayout(const TempDirectory &directory, const std::string &original,
                            const std::string &recompiled) {
  return runProcess(directory.path(), {realfonts::python, driverScript("compare_layout.py"), original, recompiled});
}

ProcessResult compareShaping(const TempDirectory &directory, const std::string &original,
                             const std::string &recompiled, const std::string &count = "500") {
  return runProcess(directory.path(),
                    {realfonts::python, driverScript("compare_shaping.py"), original, recompiled, count});
}

// The same with the glyph tables of the recompiled font in the original: a
// compiled font's glyphs have exact boxes, where DejaVu's oblique fonts have
// wider ones, and shaping engines place marks that no rule places by the
// boxes.
ProcessResult compareLayoutShaping(const TempDirectory &directory, const std::string &original,
                                   const std::string &recompiled, const std::string &count) {
  return runProcess(directory.path(), {realfonts::python, driverScript("compare_shaping.py"), "--same-glyphs",
                                       original, recompiled, count});
}

// A copy of DejaVu Sans, rewritten by rewrite_layout.py in the given way,
// as copy.ttf in the directory; returns what the script printed.
std::string rewriteDejaVuSans(const TempDirectory &directory, const std::string &how) {
  ProcessResult rewritten = runProcess(
      directory.path(), {realfonts::python, driverScript("rewrite_layout.py"), realfonts::dejaVuSans, "copy.ttf", how});
  EXPECT_EQ(rewritten.exitStatus, 0) << rewritten.standardError;
  return rewritten.standardOutput;
}

// The lines of the comparison that are not examples (those are indented).
std::vector<std::string> reportedDifferences(const std::string &report) {
  std::vector<std::string> lines;
  std::istringstream stream(report);
  for (std::string line; std::getline(stream, line);)
    if (line.rfind("    ", 0) != 0) lines.push_back(line);
  return lines;
}

#define REQUIRE_COMPARISON_TOOLS()                                                                   \
  do {                                                                                               \
    LIGREX_REQUIRE_TOOL(std::filesystem::exists(realfonts::dejaVuSans), realfonts::dejaVuSans);      \
    LIGREX_REQUIRE_TOOL(realfonts::fontToolsAvailable(), "fontTools for " << realfonts::python);     \
    LIGREX_REQUIRE_TOOL(commandAvailable("hb-shape"), "hb-shape");                                   \
  } while (false)

TEST(LayoutComparison, AFontLaysOutTextAsItself) {
  REQUIRE_COMPARISON_TOOLS();
  TempDirectory directory;
  ProcessResult layout = compareLayout(directory, realfonts::dejaVuSans, realfonts::dejaVuSans);
  EXPECT_EQ(layout.exitStatus, 0) << layout.standardOutput << layout.standardError;
  ProcessResult shaping = compareShaping(directory, realfonts::dejaVuSans, realfonts::dejaVuSans);
  EXPECT_EQ(shaping.exitStatus, 0) << shaping.standardOutput << shaping.standardError;
}

// Class kerning as pairs of glyphs, class context rules as a subtable per
// rule, every lookup an extension lookup and a lookup that nothing reaches
// before them all: nothing that a shaper sees.
TEST(LayoutComparison, TheSameLayoutStoredOtherwiseIsEquivalent) {
  REQUIRE_COMPARISON_TOOLS();
  TempDirectory directory;
  rewriteDejaVuSans(directory, "stored-otherwise");
  ProcessResult layout = compareLayout(directory, realfonts::dejaVuSans, "copy.ttf");
  EXPECT_EQ(layout.exitStatus, 0) << layout.standardOutput << layout.standardError;
  ProcessResult shaping = compareShaping(directory, realfonts::dejaVuSans, "copy.ttf");
  EXPECT_EQ(shaping.exitStatus, 0) << shaping.standardOutput << shaping.standardError;
}

// A compiled source replaces the font's whole layout.
TEST(LayoutComparison, ACompiledLayoutDiffersFromTheFontsOwn) {
  REQUIRE_COMPARISON_TOOLS();
  TempDirectory directory;
  compileCleanly(directory,
                 "lookup ligatures { sub f i -> fi ; }\n"
                 "feature liga liga { lookup ligatures ; }\n"
                 "script latn { feature liga ; }\n");
  if (HasFatalFailure()) return;
  ProcessResult layout = compareLayout(directory, realfonts::dejaVuSans, "out.ttf");
  EXPECT_EQ(layout.exitStatus, 1) << layout.standardOutput << layout.standardError;
  EXPECT_NE(layout.standardOutput.find("lookups reachable, 1 in the recompiled font"), std::string::npos)
      << layout.standardOutput;
  ProcessResult shaping = compareShaping(directory, realfonts::dejaVuSans, "out.ttf");
  EXPECT_EQ(shaping.exitStatus, 1) << shaping.standardOutput << shaping.standardError;
}

// One kerning value of a class subtable, or the glyph of one ligature,
// changed in a copy: the rule comparison reports that lookup and nothing else.
TEST(LayoutComparison, OneChangedKerningValueOrLigatureIsTheOneDifference) {
  REQUIRE_COMPARISON_TOOLS();
  for (const char *how : {"kerning", "ligature"}) {
    SCOPED_TRACE(how);
    TempDirectory directory;
    std::string changed = rewriteDejaVuSans(directory, how);
    ASSERT_FALSE(changed.empty());
    changed.pop_back();
    ProcessResult layout = compareLayout(directory, realfonts::dejaVuSans, "copy.ttf");
    EXPECT_EQ(layout.exitStatus, 1) << layout.standardError;
    std::vector<std::string> differences = reportedDifferences(layout.standardOutput);
    ASSERT_EQ(differences.size(), 2u) << layout.standardOutput;
    EXPECT_EQ(differences[0].rfind(changed + " (", 0), 0u) << layout.standardOutput;
  }
}

// Ligature carets count: a caret moved from a coordinate to a contour point
// is reported, as a ligature of its own.
TEST(LayoutComparison, ADifferentLigatureCaretIsADifference) {
  REQUIRE_COMPARISON_TOOLS();
  TempDirectory directory, other;
  compileCleanly(directory, "carets fi 640 ;\ncarets fl 700 ;\n");
  compileCleanly(other, "carets fi 640 ;\ncarets fl <: 12> ;\n");
  if (HasFatalFailure()) return;
  ProcessResult layout = compareLayout(directory, "out.ttf", other.file("out.ttf").string());
  EXPECT_EQ(layout.exitStatus, 1) << layout.standardError;
  std::vector<std::string> differences = reportedDifferences(layout.standardOutput);
  ASSERT_EQ(differences.size(), 2u) << layout.standardOutput;
  EXPECT_EQ(differences[0], "GDEF ligature carets: 1 different");
  EXPECT_NE(layout.standardOutput.find("    fl: 700, recompiled <: 12>\n"), std::string::npos) << layout.standardOutput;
}

// Writes the directory's source again with "#output" naming the font given;
// false when the source has no such line.
bool redirectOutput(const TempDirectory &directory, const std::string &source, const std::string &output) {
  std::istringstream lines(readFileBytes(directory.file(source)));
  std::string text;
  bool found = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("#output", 0) == 0) {
      line = "#output \"" + output + "\"";
      found = true;
    }
    text += line + "\n";
  }
  directory.write(source, text);
  return found;
}

// Imports the font into imported.ot in the directory and compiles that
// into recompiled.ttf there, which ots-sanitize must accept; returns the
// import's run. The source names the font it was imported from and a new
// font beside itself; the test writes that font in its own directory,
// whatever name the importer chose, by rewriting the #output line.
ProcessResult importAndRecompile(const TempDirectory &directory, const std::string &font) {
  ProcessResult imported = runLigrex(directory.path(), {"--import", font, "imported.ot"});
  EXPECT_EQ(imported.exitStatus, 0) << imported.standardOutput << imported.standardError;
  EXPECT_EQ(imported.standardOutput, "");
  EXPECT_TRUE(redirectOutput(directory, "imported.ot", "recompiled.ttf")) << "no #output line in the imported source";
  ProcessResult compiled = runLigrex(directory.path(), {"imported.ot"});
  EXPECT_EQ(compiled.exitStatus, 0) << compiled.standardOutput;
  ProcessResult sanitized = runProcess(directory.path(), {"ots-sanitize", "recompiled.ttf"});
  EXPECT_EQ(sanitized.exitStatus, 0) << sanitized.standardOutput << sanitized.standardError;
  return imported;
}

#define REQUIRE_ROUND_TRIP_TOOLS()                                                               \
  do {                                                                                           \
    LIGREX_REQUIRE_TOOL(realfonts::fontToolsAvailable(), "fontTools for " << realfonts::python); \
    LIGREX_REQUIRE_TOOL(commandAvailable("hb-shape"), "hb-shape");                               \
    LIGREX_REQUIRE_TOOL(commandAvailable("ots-sanitize"), "ots-sanitize");                       \
  } while (false)

// A font compiled with cursive attachment, imported and compiled again: the
// lookups keep their entries and exits, RightToLeft, and anchors tied to
// contour points, both the one found at its place (n's point 11) and the
// numbered one, which lies elsewhere.
TEST(CursiveImportRoundTrip, TheImportedLookupsLayOutTextAsTheCompiledFont) {
  REQUIRE_COMPARISON_TOOLS();
  TempDirectory directory;
  compileCleanly(directory,
                 "group @marks [uni0308] mark ;\n"
                 "lookup stairs { right to left ; entry [c o] <0, 0> ; exit [c e] <1126, 300> ; }\n"
                 "lookup joined { ignore mark ; entry n <: 186, 0> ; exit [n m] <: 1298, 500, 3> ; }\n"
                 "feature curs curs { lookup stairs ; lookup joined ; }\n"
                 "script latn { feature curs ; }\n");
  if (HasFatalFailure()) return;
  ProcessResult imported = runLigrex(directory.path(), {"--import", "out.ttf", "imported.ot"});
  ASSERT_EQ(imported.exitStatus, 0) << imported.standardError;
  EXPECT_EQ(imported.standardError, "");
  std::string source = readFileBytes(directory.file("imported.ot"));
  EXPECT_NE(source.find(" {\n  right to left ;\n  entry [c o] <0, 0> ;\n  exit [c e] <1126, 300> ;\n}\n"),
            std::string::npos)
      << source;
  EXPECT_NE(source.find("  entry n <: 186, 0> ;\n  exit [m n] <: 1298, 500, 3> ;\n"), std::string::npos) << source;

  ASSERT_TRUE(redirectOutput(directory, "imported.ot", "recompiled.ttf")) << "no #output line in the imported source";
  ProcessResult compiled = runLigrex(directory.path(), {"imported.ot"});
  ASSERT_EQ(compiled.exitStatus, 0) << compiled.standardOutput;
  ProcessResult sanitized = runProcess(directory.path(), {"ots-sanitize", "recompiled.ttf"});
  EXPECT_EQ(sanitized.exitStatus, 0) << sanitized.standardOutput << sanitized.standardError;
  ProcessResult layout = compareLayout(directory, "out.ttf", "recompiled.ttf");
  EXPECT_EQ(layout.exitStatus, 0) << layout.standardOutput << layout.standardError;
  ProcessResult shaping = compareShaping(directory, "out.ttf", "recompiled.ttf");
  EXPECT_EQ(shaping.exitStatus, 0) << shaping.standardOutput << shaping.standardError;
  for (const char *text : {"ccoec", "nmn\xCC\x88n"}) {
    std::string original = shapeText(directory, "", text).standardOutput;
    EXPECT_NE(original.find('@'), std::string::npos) << original;
    EXPECT_EQ(shapeText(directory, "", text, "recompiled.ttf").standardOutput, original);
  }
}

class DejaVu : public testing::TestWithParam<std::string> {};

TEST_P(DejaVu, TheImportedLayoutCompilesToOneThatLaysOutTextAsTheFont) {
  LIGREX_REQUIRE_TOOL(!GetParam().empty(), "DejaVu fonts in " << realfonts::dejaVuFolder);
  REQUIRE_ROUND_TRIP_TOOLS();
  const std::string &font = GetParam();
  TempDirectory directory;
  ProcessResult imported = importAndRecompile(directory, font);
  if (HasFailure()) return;
  // What the language cannot say yet is left out with a warning per kind;
  // the DejaVu fonts hold nothing of the kind (their LigCaretLists are
  // empty).
  EXPECT_EQ(imported.standardError, "");
  ProcessResult layout = compareLayout(directory, font, "recompiled.ttf");
  EXPECT_EQ(layout.exitStatus, 0) << layout.standardOutput << layout.standardError;
  ProcessResult shaping = compareLayoutShaping(directory, font, "recompiled.ttf", "2000");
  EXPECT_EQ(shaping.exitStatus, 0) << shaping.standardOutput << shaping.standardError;
}

INSTANTIATE_TEST_SUITE_P(ImportRoundTrip, DejaVu, testing::ValuesIn(realfonts::dejaVuFonts()),
                         [](const testing::TestParamInfo<std::string> &info) {
                           return realfonts::fontTestName(info.param);
                         });

// Fonts whose layout Ligrex compiled over DejaVu Sans import with nothing
// left out and compile again to the same rules and shaping.
struct CompiledCase {
  const char *name;
  const char *definitions;
};

void PrintTo(const CompiledCase &c, std::ostream *os) { *os << c.name; }

class CompiledLayout : public testing::TestWithParam<CompiledCase> {};

TEST_P(CompiledLayout, ImportsAndCompilesToTheSameLayout) {
  LIGREX_REQUIRE_TOOL(std::filesystem::exists(realfonts::dejaVuSans), realfonts::dejaVuSans);
  REQUIRE_ROUND_TRIP_TOOLS();
  TempDirectory directory;
  compileCleanly(directory, GetParam().definitions);
  if (HasFatalFailure()) return;
  ProcessResult imported = importAndRecompile(directory, "out.ttf");
  EXPECT_EQ(imported.standardError, "");
  if (HasFailure()) return;
  ProcessResult layout = compareLayout(directory, "out.ttf", "recompiled.ttf");
  EXPECT_EQ(layout.exitStatus, 0) << layout.standardOutput << layout.standardError;
  ProcessResult shaping = compareShaping(directory, "out.ttf", "recompiled.ttf");
  EXPECT_EQ(shaping.exitStatus, 0) << shaping.standardOutput << shaping.standardError;
}

INSTANTIATE_TEST_SUITE_P(
    ImportRoundTrip, CompiledLayout,
    testing::Values(CompiledCase{"ContextRulesWithAndWithoutContextOrReferences",
                                 "lookup dotless { context (f) i ; }\n"
                                 "lookup dotless { context i j ; sub 0 to_dotless ; }\n"
                                 "lookup dotless { context i (l) ; sub 0 to_dotless ; }\n"
                                 "lookup to_dotless { sub i -> dotlessi ; }\n"
                                 "feature calt calt { lookup dotless ; }\n"
                                 "script latn { feature calt ; }\n"},
                    CompiledCase{"MarkFilteringSets",
                                 "group @below [dotbelowcomb] mark ;\n"
                                 "group @marks [uni0307 dotbelowcomb acutecomb] mark ;\n"
                                 "group @above [uni0307 acutecomb] mark ;\n"
                                 "lookup belowOnly { ignore mark outside @below ; sub Q p -> fl ; }\n"
                                 "lookup aboveOnly { ignore mark outside @above ; sub f i -> fi ; }\n"
                                 "lookup aboveClass { ignore mark except @above ; sub f l -> fl ; }\n"
                                 "feature liga liga { lookup belowOnly ; lookup aboveOnly ; lookup aboveClass ; }\n"
                                 "script latn { feature liga ; }\n"},
                    CompiledCase{"LigatureComponentsWithoutAnAnchor",
                                 "group @marks [uni0302 acutecomb] mark ;\n"
                                 "group @ligatures [fl fi] ligature ;\n"
                                 "lookup ligatures { ignore mark ; sub f l -> fl ; sub f i -> fi ; }\n"
                                 "lookup onLigatures { mark uni0302 <-500, 1100> ; mark acutecomb <-400, 1100> ;\n"
                                 "  base fl uni0302 <> <960, 1600> ; base fl acutecomb <300, 1600> <> ;\n"
                                 "  base fi [uni0302 acutecomb] <> <> ; }\n"
                                 "feature liga liga { lookup ligatures ; }\n"
                                 "feature mark mark { lookup onLigatures ; }\n"
                                 "script latn { feature liga ; feature mark ; }\n"},
                    CompiledCase{"LigatureCarets",
                                 "carets fi 640 ;\n"
                                 "carets [uniFB03 uniFB04] 1300 -20 660 ;\n"
                                 "carets fl 700 <: 12> ;\n"},
                    CompiledCase{"MultipleSubstitutionsByOneGlyph",
                                 "lookup split { sub fi -> f i ; sub uniFB00 -> f ; }\n"
                                 "lookup split { sub [fl uniFB00] -> [l uniFB00] ; }\n"
                                 "feature ccmp ccmp { lookup split ; }\n"
                                 "script latn { feature ccmp ; }\n"},
                    // Two definitions of one lookup, the second of two rules
                    // whose input glyphs overlap: three subtables.
                    CompiledCase{"ReverseChainingRules",
                                 "group @superiors [uni2070 onesuperior twosuperior threesuperior "
                                 "uni2074 - uni2079] ;\n"
                                 "lookup raise { ignore mark ;\n"
                                 "  reverse [zero - nine] (@superiors) -> [uni2070 onesuperior twosuperior "
                                 "threesuperior uni2074 - uni2079] ; }\n"
                                 "lookup raise { ignore mark ;\n"
                                 "  reverse (x [a b]) [o e] ([zero - nine] @superiors) -> [oslash ae] ;\n"
                                 "  reverse [c o] (c) -> ccedilla ; }\n"
                                 "feature calt calt { lookup raise ; }\n"
                                 "script latn { feature calt ; }\n"}),
    [](const testing::TestParamInfo<CompiledCase> &info) { return info.param.name; });

// Glyph names the lexer would split, and a keyword, written between double
// quotes: they compile, shape, and come back quoted from the import.
TEST(ImportRoundTrip, GlyphNamesBetweenQuotes) {
  REQUIRE_ROUND_TRIP_TOOLS();
  TempDirectory directory;
  std::vector<fixture::FixtureGlyph> glyphs = fixture::triangleGlyphs(4);
  glyphs[1].name = "ka-deva";
  glyphs[2].name = "kha-deva";
  glyphs[3].name = "sub";
  fixture::sanitizableFont(glyphs, 0xE000).write(directory.file("in.ttf").string());
  directory.write("s.ot", "#input \"in.ttf\"\n#output \"out.ttf\"\n"
                          "lookup swap { sub \"ka-deva\" -> \"kha-deva\" ; }\n"
                          "lookup widen { pos [\"kha-deva\" - \"sub\"] -> ,,100 ; }\n"
                          "feature ss01 ss01 { lookup swap ; }\n"
                          "feature kern kern { lookup widen ; }\n"
                          "script DFLT { feature ss01 ; feature kern ; }\n");
  compileWrittenSourceCleanly(directory);
  if (HasFatalFailure()) return;
  ProcessResult shaped = shapeText(directory, "--features=ss01", "\xEE\x80\x81\xEE\x80\x83");
  EXPECT_EQ(shaped.standardOutput, "[kha-deva=0+320|sub=1+330]\n") << shaped.standardError;

  ProcessResult imported = importAndRecompile(directory, "out.ttf");
  EXPECT_EQ(imported.standardError, "");
  EXPECT_NE(readFileBytes(directory.file("imported.ot")).find("sub \"ka-deva\" -> \"kha-deva\" ;"), std::string::npos);
  ProcessResult layout = compareLayout(directory, "out.ttf", "recompiled.ttf");
  EXPECT_EQ(layout.exitStatus, 0) << layout.standardOutput << layout.standardError;
}

}  // namespace

// Fonts with CFF outlines: their glyphs are found by the names of the CFF
// charset, in the imported source as in the font.
class EbGaramond : public testing::TestWithParam<std::string> {};

TEST_P(EbGaramond, TheImportedLayoutOfCffOutlinesLaysOutTextAsTheFont) {
  LIGREX_REQUIRE_TOOL(!GetParam().empty(), "EB Garamond fonts in " << realfonts::ebGaramondFolder);
  REQUIRE_ROUND_TRIP_TOOLS();
  const std::string &font = GetParam();
  TempDirectory directory;
  importAndRecompile(directory, font);
  if (HasFailure()) return;
  ProcessResult shaping = compareLayoutShaping(directory, font, "recompiled.ttf", "2000");
  EXPECT_EQ(shaping.exitStatus, 0) << shaping.standardOutput << shaping.standardError;
}

INSTANTIATE_TEST_SUITE_P(ImportRoundTrip, EbGaramond, testing::ValuesIn(realfonts::ebGaramondFonts()),
                         [](const testing::TestParamInfo<std::string> &info) {
                           return realfonts::fontTestName(info.param);
                         });
