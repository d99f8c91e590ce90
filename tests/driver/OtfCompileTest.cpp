// Whole runs over fonts with CFF outlines (.otf): every kind of rule shapes
// as written, validators accept the font, and everything but the layout
// tables (and head's checksum adjustment) is written as it was read.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/CffBuilder.h"
#include "support/FontBuilder.h"
#include "support/Process.h"
#include "support/RealFonts.h"
#include "support/RequiredTools.h"
#include "support/TempDirectory.h"
#include "support/TestFont.h"

namespace {

using OpenType::Tag;

// Makes a font of boxes with make_cff_font.py: "name-keyed", "cid-keyed" or
// "cff2". The glyphs, in order: .notdef, space, A, V, T, a, e, o, f, i,
// period, acutecomb, a.alt, f_i (cid00001 to cid00013 in a CID-keyed font).
void makeFont(const TempDirectory &directory, const std::string &name, const std::string &kind) {
  // make_cff_font.py needs fontTools, so its absence is checked before the script runs. A skip or
  // failed assertion here only leaves this helper, which is why each caller tests
  // HasFatalFailure() and IsSkipped() afterwards.
  LIGREX_REQUIRE_TOOL(realfonts::fontToolsAvailable(), "fontTools for " << realfonts::python);
  // The script runs in the temporary directory and is given the font's full path there, along with
  // the kind.
  ProcessResult made = runProcess(
      directory.path(), {realfonts::python, std::string(LIGREX_SOURCE_DIR) + "/tests/driver/make_cff_font.py",
                         directory.file(name).string(), kind});
  ASSERT_EQ(made.exitStatus, 0) << made.standardError;
}

// The default passes an empty feature list, so HarfBuzz keeps its default features on; the
// expectations below rely on kern, liga, calt and mark applying that way. The EB Garamond test
// passes "--features=-kern" instead.
std::string shape(const TempDirectory &directory, const std::string &font, const std::string &text,
                  const std::string &features = "--features=") {
  ProcessResult shaped = runProcess(directory.path(), {"hb-shape", features, font, text});
  // EXPECT rather than ASSERT, so the output is still returned and compared, and a failed run
  // shows both the status and the mismatch.
  EXPECT_EQ(shaped.exitStatus, 0) << shaped.standardError;
  return shaped.standardOutput;
}

void expectSanitized(const TempDirectory &directory, const std::string &font) {
  ProcessResult sanitized = runProcess(directory.path(), {"ots-sanitize", font});
  EXPECT_EQ(sanitized.exitStatus, 0) << font << ": " << sanitized.standardOutput << sanitized.standardError;
}

// Covers pair kerning with a group, a ligature, a contextual rule that calls a single
// substitution, mark-to-base anchors and a ligature caret. In afterT, "sub 0 alternate" applies
// the alternate lookup to the first input glyph, the a, only when a T precedes it.
const char *const everyKindOfRule =
    "#input \"in.otf\"\n"
    "#output \"out.otf\"\n"
    "group @round [e o] ;\n"
    "group @marks [acutecomb] mark ;\n"
    "lookup kerning {\n"
    "  pos A V -> ,,-80 ;\n"
    "  pos T @round -> ,,-60 ;\n"
    "}\n"
    "lookup ligatures { sub f i -> f_i ; }\n"
    "lookup alternate { sub a -> a.alt ; }\n"
    "lookup afterT {\n"
    "  context (T) a ;\n"
    "  sub 0 alternate ;\n"
    "}\n"
    "lookup accents {\n"
    "  mark acutecomb <-100, 600> ;\n"
    "  base [a e o] acutecomb <225, 500> ;\n"
    "}\n"
    "carets f_i 260 ;\n"
    "feature kern kern { lookup kerning ; }\n"
    "feature liga liga { lookup ligatures ; }\n"
    "feature calt calt { lookup afterT ; }\n"
    "feature mark mark { lookup accents ; }\n"
    "script latn { feature kern ; feature liga ; feature calt ; feature mark ; }\n";

}  // namespace

TEST(OtfCompile, EveryKindOfRuleShapesAsWrittenAndTheOutlinesStayAsRead) {
  LIGREX_REQUIRE_TOOL(commandAvailable("ots-sanitize"), "ots-sanitize");
  LIGREX_REQUIRE_TOOL(commandAvailable("hb-shape"), "hb-shape");
  TempDirectory directory;
  makeFont(directory, "in.otf", "name-keyed");
  // makeFont's assertions and skip leave only the helper, so the test stops here itself.
  if (HasFatalFailure() || IsSkipped()) return;
  directory.write("s.ot", everyKindOfRule);
  ProcessResult result = runLigrex(directory.path(), {"s.ot"});
  ASSERT_EQ(result.exitStatus, 0) << result.standardOutput;
  EXPECT_EQ(result.standardOutput, "s.ot: 0 errors, 0 warnings.\ns.ot: 0 errors, 0 warnings.\nWrote out.otf.\n");

  expectSanitized(directory, "out.otf");
  // A null before skips shaping in.otf, for text whose unkerned result is not checked. Worked
  // values: A's 600 advance less 80 gives 520, and T's 550 less 60 gives 490 before o or e.
  struct Case {
    const char *text, *before, *after;
  } cases[] = {
      {"AV", "[A=0+600|V=1+600]", "[A=0+520|V=1+600]"},
      {"To Te", "[T=0+550|o=1+500|space=2+250|T=3+550|e=4+480]", "[T=0+490|o=1+500|space=2+250|T=3+490|e=4+480]"},
      {"fi", "[f=0+300|i=1+250]", "[f_i=0+520]"},
      {"Ta a", "[T=0+550|a=1+450|space=2+250|a=3+450]", "[T=0+550|a.alt=1+460|space=2+250|a=3+450]"},
      // The mark's anchor onto the base's: 225 - (-100) - 450 across, 500 - 600 up.
      {"a\xCC\x81", nullptr, "[a=0+450|acutecomb=0@-125,-100+0]"},
  };
  for (const Case &c : cases) {
    if (c.before) {
      // Shaping in.otf first shows that the input font did none of this, so each difference comes
      // from the compiled rules.
      EXPECT_EQ(shape(directory, "in.otf", c.text), std::string(c.before) + "\n") << c.text;
    }
    EXPECT_EQ(shape(directory, "out.otf", c.text), std::string(c.after) + "\n") << c.text;
  }
  // Checks the compiled font against the font it was read from, table by table.
  fixture::expectTablesAsRead(directory.file("in.otf").string(), directory.file("out.otf").string());
}

// In the CID-keyed font, space is cid00001, so A is cid00002 and V is cid00003, following the
// glyph order given above makeFont.
TEST(OtfCompile, ACidKeyedFontNamesItsGlyphsByCid) {
  LIGREX_REQUIRE_TOOL(commandAvailable("hb-shape"), "hb-shape");
  TempDirectory directory;
  makeFont(directory, "in.otf", "cid-keyed");
  if (HasFatalFailure() || IsSkipped()) return;
  auto source = [](const std::string &rule) {
    return "#input \"in.otf\"\n#output \"out.otf\"\nlookup kerning { " + rule +
           " }\nfeature kern kern { lookup kerning ; }\nscript latn { feature kern ; }\n";
  };
  directory.write("s.ot", source("pos cid00002 cid00003 -> ,,-80 ;"));
  ProcessResult result = runLigrex(directory.path(), {"s.ot"});
  ASSERT_EQ(result.exitStatus, 0) << result.standardOutput;
  // HarfBuzz names the glyphs of a CID-keyed font by their ids.
  EXPECT_EQ(shape(directory, "out.otf", "AV"), "[gid2=0+520|gid3=1+600]\n");
  fixture::expectTablesAsRead(directory.file("in.otf").string(), directory.file("out.otf").string());

  // A name the font does not have is answered with how its names go.
  directory.write("s.ot", source("pos A V -> ,,-80 ;"));
  result = runLigrex(directory.path(), {"s.ot"});
  // The glyph-name errors end the run with status 2; the contour-point errors below end it with 1.
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_EQ(result.standardOutput,
            "s.ot(l.3 c.23): error: Glyph \"A\" not found. The font is CID-keyed: its glyphs are named by their "
            "CIDs, as \"cid00001\".\n"
            "s.ot(l.3 c.25): error: Glyph \"V\" not found. The font is CID-keyed: its glyphs are named by their "
            "CIDs, as \"cid00001\".\n"
            "s.ot: 2 errors, 0 warnings.\n");
}

// Contour points, which CFF outlines do not number, are refused where they
// are written; a font that cannot be read writes nothing.
TEST(OtfCompile, ContourPointsAndUnreadableOutlinesAreRefused) {
  TempDirectory directory;
  makeFont(directory, "in.otf", "name-keyed");
  makeFont(directory, "variable.otf", "cff2");
  if (HasFatalFailure() || IsSkipped()) return;
  // The charset's first byte, 03, is its format, which the expected message reports as unknown.
  writeFileBytes(directory.file("broken.otf").string(),
                 fixture::cffFont(fixture::cffTable({.glyphCount = 3, .charset = fixture::bytes("03 0001 0187")}), 3)
                     .build());
  // Appended only when a case has rules. The two font cases have none, so their source holds just
  // the directives and the group.
  const std::string lookup = "feature mark mark { lookup accents ; }\nscript latn { feature mark ; }\n";
  struct Case {
    const char *name;
    std::string font, rules, output;
    int status;
  } cases[] = {
      {"an anchor at a contour point", "in.otf",
       "lookup accents {\n  mark acutecomb <: -100, 600> ;\n  base a acutecomb <225, 500> ;\n}\n",
       "s.ot(l.5 c.18): error: The anchor \"<: -100, 600>\" needs a contour point, which CFF outlines do not have: "
       "write \"<-100, 600>\".\ns.ot: 1 errors, 0 warnings.\n",
       1},
      {"an anchor at a numbered point", "in.otf",
       "lookup accents {\n  mark acutecomb <-100, 600> ;\n  base a acutecomb <: 225, 500, 3> ;\n}\n",
       "s.ot(l.6 c.20): error: The anchor \"<: 225, 500, 3>\" needs a contour point, which CFF outlines do not "
       "have: write \"<225, 500>\".\ns.ot: 1 errors, 0 warnings.\n",
       1},
      {"a caret at a contour point", "in.otf",
       "carets f_i 100 <: 2> ;\nlookup accents {\n  mark acutecomb <-100, 600> ;\n  base a acutecomb <225, 500> ;\n}\n",
       "s.ot(l.4 c.16): error: The caret \"<: 2>\" needs a contour point, which CFF outlines do not have: write its "
       "x coordinate.\ns.ot: 1 errors, 0 warnings.\n",
       1},
      {"variable outlines", "variable.otf", "",
       "Error: Font \"variable.otf\": The font has variable CFF2 outlines ('CFF2' table), which Ligrex does not "
       "read yet.\n",
       255},
      {"a broken charset", "broken.otf", "",
       "Error: Font \"broken.otf\", extracting glyph names: 'CFF ' table: unknown charset format 3.\n", 255},
  };
  for (const Case &c : cases) {
    // Removing any earlier out.otf makes the check at the end of the loop see only what this case
    // wrote.
    std::filesystem::remove(directory.file("out.otf"));
    directory.write("s.ot", "#input \"" + c.font + "\"\n#output \"out.otf\"\ngroup @marks [acutecomb] mark ;\n" + c.rules +
                                (c.rules.empty() ? "" : lookup));
    ProcessResult result = runLigrex(directory.path(), {"s.ot"});
    // Source errors give status 1; a font that cannot be read gives 255 and prints no per-source
    // summary.
    EXPECT_EQ(result.exitStatus, c.status) << c.name;
    EXPECT_EQ(result.standardOutput, c.output) << c.name;
    EXPECT_FALSE(std::filesystem::exists(directory.file("out.otf"))) << c.name;
  }
}

// A real family: one source without directives kerns every EB Garamond
// font, each named on the command line.
TEST(OtfCompile, OneSourceKernsEveryEbGaramondFont) {
  std::vector<std::string> fonts = realfonts::ebGaramondFonts();
  // The test is skipped unless the first listed font path is non-empty.
  LIGREX_REQUIRE_TOOL(!fonts[0].empty(), "EB Garamond fonts in " << realfonts::ebGaramondFolder);
  LIGREX_REQUIRE_TOOL(commandAvailable("ots-sanitize"), "ots-sanitize");
  LIGREX_REQUIRE_TOOL(commandAvailable("hb-shape"), "hb-shape");
  TempDirectory directory;
  directory.write("kern.ot",
                  "lookup kerning { pos A V -> ,,-200 ; }\n"
                  "feature kern kern { lookup kerning ; }\n"
                  "script latn { feature kern ; }\n");
  for (const std::string &font : fonts) {
    // Each output keeps its input's file name but is written in the temporary directory.
    std::string output = directory.file(std::filesystem::path(font).filename().string()).string();
    // The source has no #input or #output, so -i and -o name both files.
    ProcessResult result = runLigrex(directory.path(), {"-i", font, "-o", output, "kern.ot"});
    ASSERT_EQ(result.exitStatus, 0) << font << "\n" << result.standardOutput;
    expectSanitized(directory, output);
    // The font's own kerning is replaced: "[A=0+692|V=1+672]" without it
    // becomes "[A=0+492|V=1+672]".
    std::string plain = shape(directory, font, "AV", "--features=-kern");
    // The first '+' and first '|' enclose A's advance. If '+' is missing, find returns npos, which
    // is not below bar, so the assertion stops the test before substr or stoi can misread.
    std::size_t plus = plain.find('+'), bar = plain.find('|');
    ASSERT_LT(plus, bar) << plain;
    int advance = std::stoi(plain.substr(plus + 1, bar - plus - 1));
    // The expected line is the unkerned one with only A's advance lowered by 200; V's part after
    // the bar stays as shaped.
    EXPECT_EQ(shape(directory, output, "AV"), plain.substr(0, plus + 1) + std::to_string(advance - 200) + plain.substr(bar))
        << font;
    fixture::expectTablesAsRead(font, output);
  }
}
