// The same rules compiled over DejaVu Sans by Ligrex and, written as a
// feature file, by fontTools' feature compiler, and every text of a case
// shaped with both fonts by hb-shape (shape_against_fonttools.py): kerning
// by groups with exceptions, context rules by classes, and bases that share
// their anchors. Where fontTools loses pairs, the texts that show it are
// named, and Ligrex's font is shown to kern them.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "driver/DejaVuCompile.h"

namespace {

using Glyphs = std::vector<std::string>;

// Every sequence of one glyph of each list, in order, one a line.
std::string everySequence(const std::vector<Glyphs> &lists) {
  std::vector<std::string> sequences{""};
  for (const Glyphs &list : lists) {
    std::vector<std::string> longer;
    for (const std::string &start : sequences)
      for (const std::string &glyph : list) longer.push_back(start.empty() ? glyph : start + " " + glyph);
    sequences = std::move(longer);
  }
  std::string lines;
  for (const std::string &sequence : sequences) lines += sequence + "\n";
  return lines;
}

struct ShapingCase {
  const char *name;
  std::string definitions;  // Ligrex's source after the directives
  std::string features;     // the same rules as a feature file
  std::string texts;        // glyph names, a text a line
};

void PrintTo(const ShapingCase &c, std::ostream *os) { *os << c.name; }

// Runs the comparison in the directory, after compiling the case with Ligrex.
ProcessResult compileAndCompare(const TempDirectory &directory, const ShapingCase &c) {
  compileCleanly(directory, c.definitions);
  directory.write("rules.fea", c.features);
  directory.write("texts", c.texts);
  std::string script = std::string(LIGREX_SOURCE_DIR) + "/tests/driver/shape_against_fonttools.py";
  return runProcess(directory.path(),
                    {realfonts::python, script, realfonts::dejaVuSans, "out.ttf", "rules.fea", "texts"});
}

#define REQUIRE_SHAPING_TOOLS()                                                        \
  LIGREX_REQUIRE_TOOL(std::filesystem::exists(realfonts::dejaVuSans), realfonts::dejaVuSans); \
  LIGREX_REQUIRE_TOOL(commandAvailable("hb-shape"), "hb-shape");                       \
  LIGREX_REQUIRE_TOOL(realfonts::fontToolsAvailable(), "fontTools")

const Glyphs kernedFirsts{"T", "Tcaron", "V", "W", "Y", "Yacute", "A", "L"};
const Glyphs kernedSeconds{"o", "oacute", "e", "eacute", "c", "a", "aacute", "s", "period", "comma", "V", "T"};
const Glyphs contextGlyphs{"o", "e", "c", "b", "d", "h", "l", "a", "u", "n"};
const Glyphs bases{"a", "e", "o", "u", "n", "A", "E", "O"};
const Glyphs marks{"gravecomb", "acutecomb", "uni0302", "dotbelowcomb", "uni0331"};

class ShapesLikeFontTools : public testing::TestWithParam<ShapingCase> {};

TEST_P(ShapesLikeFontTools, EveryText) {
  REQUIRE_SHAPING_TOOLS();
  TempDirectory directory;
  ProcessResult compared = compileAndCompare(directory, GetParam());
  if (HasFatalFailure()) return;
  EXPECT_EQ(compared.exitStatus, 0) << compared.standardOutput << compared.standardError;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShapesLikeFontTools,
    testing::Values(
        // Exceptions come first: a pair of glyphs, and a glyph with a group,
        // which the feature file enumerates into pairs of glyphs.
        ShapingCase{"GroupKerningWithExceptions",
                    "group @T [T Tcaron] ; group @V [V W Y Yacute] ; group @AL [A L] ;\n"
                    "group @round [o oacute e eacute c] ; group @a [a aacute s] ; group @dots [period comma] ;\n"
                    "group @tall [V T] ;\n"
                    "lookup kerning {\n"
                    "  pos T o -> ,,-30 ;\n"
                    "  pos Tcaron @round -> ,,-20 ;\n"
                    "  pos @T @round -> ,,-90 ;\n"
                    "  pos @T @a -> ,,-80 ;\n"
                    "  pos @V @round -> ,,-60 ;\n"
                    "  pos @V @dots -> ,,-100 ;\n"
                    "  pos @T @dots -> ,,-70 ;\n"
                    "  pos @AL @tall -> ,,-120 ;\n"
                    "}\n"
                    "feature kern kern { lookup kerning ; }\nscript latn { feature kern ; }\n",
                    "languagesystem latn dflt;\n"
                    "@T = [T Tcaron]; @V = [V W Y Yacute]; @AL = [A L];\n"
                    "@round = [o oacute e eacute c]; @a = [a aacute s]; @dots = [period comma]; @tall = [V T];\n"
                    "lookup kerning {\n"
                    "  pos T o -30;\n"
                    "  enum pos Tcaron @round -20;\n"
                    "  pos @T @round -90;\n"
                    "  pos @T @a -80;\n"
                    "  pos @V @round -60;\n"
                    "  pos @V @dots -100;\n"
                    "  pos @T @dots -70;\n"
                    "  pos @AL @tall -120;\n"
                    "} kerning;\n"
                    "feature kern { lookup kerning; } kern;\n",
                    everySequence({kernedFirsts, kernedSeconds}) +
                        everySequence({{"T", "V"}, {"o", "a"}, {"T", "V", "period"}})},
        // Rules that match at one glyph apply in the written order: the
        // first that matches is the one applied.
        ShapingCase{"ContextRulesByClasses",
                    "group @round [o e c] ; group @tall [b d h l] ; group @vowel [a u] ;\n"
                    "lookup accent { sub [o e c] -> [oacute eacute cacute] ; }\n"
                    "lookup circumflex { sub [o e c] -> [ocircumflex ecircumflex ccircumflex] ; }\n"
                    "lookup capital { sub [b d h l] -> [B D H L] ; }\n"
                    "lookup calt1 { context (@tall) @round (@tall) ; sub 0 accent ; }\n"
                    "lookup calt1 { context (@vowel) @round ; sub 0 circumflex ; }\n"
                    "lookup calt1 { context @tall @round ; sub 1 circumflex ; }\n"
                    "lookup calt1 { context (@round) @tall (n) ; sub 0 capital ; }\n"
                    "lookup calt1 { context @round @round ; sub 0 accent ; sub 1 accent ; }\n"
                    "feature calt calt { lookup calt1 ; }\nscript latn { feature calt ; }\n",
                    "languagesystem latn dflt;\n"
                    "@round = [o e c]; @tall = [b d h l]; @vowel = [a u];\n"
                    "lookup accent { sub [o e c] by [oacute eacute cacute]; } accent;\n"
                    "lookup circumflex { sub [o e c] by [ocircumflex ecircumflex ccircumflex]; } circumflex;\n"
                    "lookup capital { sub [b d h l] by [B D H L]; } capital;\n"
                    "lookup calt1 {\n"
                    "  sub @tall @round' lookup accent @tall;\n"
                    "  sub @vowel @round' lookup circumflex;\n"
                    "  sub @tall' @round' lookup circumflex;\n"
                    "  sub @round @tall' lookup capital n;\n"
                    "  sub @round' lookup accent @round' lookup accent;\n"
                    "} calt1;\n"
                    "feature calt { lookup calt1; } calt;\n",
                    everySequence({contextGlyphs, contextGlyphs, contextGlyphs}) +
                        everySequence({{"a", "b"}, {"o", "e"}, {"d", "o"}, {"n", "h"}})},
        // Bases of one height offer the same anchors, which Ligrex writes once.
        ShapingCase{"BasesSharingAnchors",
                    "group @marks [gravecomb acutecomb uni0302 dotbelowcomb uni0331] mark ;\n"
                    "group @above [gravecomb acutecomb uni0302] ; group @below [dotbelowcomb uni0331] ;\n"
                    "lookup marks {\n"
                    "  mark [gravecomb acutecomb] <-500, 1100> ;\n"
                    "  mark uni0302 <-520, 1120> ;\n"
                    "  mark [dotbelowcomb uni0331] <-500, 0> ;\n"
                    "  base [a e o u n] @above <620, 1150> ;\n"
                    "  base [a e o u n] @below <620, -40> ;\n"
                    "  base [A E O] @above <700, 1560> ;\n"
                    "  base [A E O] @below <700, -40> ;\n"
                    "}\n"
                    "feature mark mark { lookup marks ; }\nscript latn { feature mark ; }\n",
                    "languagesystem latn dflt;\n"
                    "markClass [gravecomb acutecomb] <anchor -500 1100> @ABOVE;\n"
                    "markClass uni0302 <anchor -520 1120> @ABOVE;\n"
                    "markClass [dotbelowcomb uni0331] <anchor -500 0> @BELOW;\n"
                    "table GDEF { GlyphClassDef , , [gravecomb acutecomb uni0302 dotbelowcomb uni0331], ; } GDEF;\n"
                    "lookup marks {\n"
                    "  pos base [a e o u n] <anchor 620 1150> mark @ABOVE <anchor 620 -40> mark @BELOW;\n"
                    "  pos base [A E O] <anchor 700 1560> mark @ABOVE <anchor 700 -40> mark @BELOW;\n"
                    "} marks;\n"
                    "feature mark { lookup marks; } mark;\n",
                    everySequence({bases, marks}) +
                        everySequence({bases, {"acutecomb", "uni0302"}, {"dotbelowcomb", "uni0331"}})}),
    [](const testing::TestParamInfo<ShapingCase> &info) { return std::string(info.param.name); });

// A glyph in two groups of first glyphs, each kerned with other second
// glyphs: fontTools starts a second class subtable for the second group, and
// the glyph, covered by the first, never reaches its pairs in the second.
// Ligrex keeps every pair of a first glyph in the subtable that covers it.
TEST(ShapesLikeFontTools, ExceptWhereFontToolsLosesPairsThatLigrexKeeps) {
  REQUIRE_SHAPING_TOOLS();
  TempDirectory directory;
  ShapingCase c{"",
                "group @TV [T V] ; group @VW [V W] ; group @round [o e] ; group @dots [period comma] ;\n"
                "lookup kerning {\n"
                "  pos @TV @round -> ,,-80 ;\n"
                "  pos @VW @dots -> ,,-100 ;\n"
                "}\n"
                "feature kern kern { lookup kerning ; }\nscript latn { feature kern ; }\n",
                "languagesystem latn dflt;\n"
                "@TV = [T V]; @VW = [V W]; @round = [o e]; @dots = [period comma];\n"
                "lookup kerning {\n"
                "  pos @TV @round -80;\n"
                "  pos @VW @dots -100;\n"
                "} kerning;\n"
                "feature kern { lookup kerning; } kern;\n",
                everySequence({{"T", "V", "W"}, {"o", "e", "period", "comma"}})};
  ProcessResult compared = compileAndCompare(directory, c);
  if (HasFatalFailure()) return;
  EXPECT_EQ(compared.exitStatus, 1) << compared.standardError;

  // The texts that come out otherwise, and both outputs of V period.
  std::set<std::string> different;
  std::string ours, theirs;
  std::istringstream lines(compared.standardOutput);
  std::string text;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("    Ligrex:    ", 0) == 0 && text == "V period") ours = line.substr(15);
    else if (line.rfind("    fontTools: ", 0) == 0 && text == "V period") theirs = line.substr(15);
    else if (line.rfind("    ", 0) != 0 && line.find("texts shaped alike") == std::string::npos)
      different.insert(text = line);
  }
  EXPECT_EQ(different, (std::set<std::string>{"V period", "V comma"})) << compared.standardOutput;
  // DejaVu Sans's V advances 1401 units; fontTools' font leaves it so.
  EXPECT_EQ(theirs, "[V=0+1401|period=1+651]");
  EXPECT_EQ(ours, "[V=0+1301|period=1+651]");
}

}  // namespace
