// DejaVu Sans with its post table cut down to version 3.0, which names no
// glyph: sources name its glyphs as fontTools shows them, the font written
// keeps post as it was read, and the import writes names that compile back.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "font/Font.h"
#include "font/Glyph.h"
#include "support/FontBuilder.h"
#include "support/Process.h"
#include "support/RealFonts.h"
#include "support/RequiredTools.h"
#include "support/TempDirectory.h"
#include "support/TestFont.h"

namespace {

// Writes DejaVu Sans with a version 3.0 post table as the directory's in.ttf.
void writeUnnamedDejaVuSans(const TempDirectory &directory) {
  // Setting formatType to 3.0 makes fontTools write post without glyph names. "in.ttf" is
  // relative, so it lands in the directory the process runs in.
  ProcessResult result = runProcess(directory.path(),
                                    {realfonts::python, "-c",
                                     "import sys\nfrom fontTools.ttLib import TTFont\n"
                                     "font = TTFont(sys.argv[1])\nfont['post'].formatType = 3.0\n"
                                     "font.save(sys.argv[2])",
                                     realfonts::dejaVuSans, "in.ttf"});
  // Failing here returns only from this helper; the tests check HasFatalFailure() after calling
  // it.
  ASSERT_EQ(result.exitStatus, 0) << result.standardError;
}

// Each check may skip the test. Callers stop on IsSkipped() or HasFatalFailure() because this
// helper returning does not end the test.
void requireTools() {
  LIGREX_REQUIRE_TOOL(realfonts::fontToolsAvailable(), "fontTools");
  LIGREX_REQUIRE_TOOL(commandAvailable("ots-sanitize"), "ots-sanitize");
  LIGREX_REQUIRE_TOOL(commandAvailable("hb-shape"), "hb-shape");
}

// A source over the font that writes output: a ligature and kerning pairs,
// with the glyph names given.
std::string source(const std::string &input, const std::string &output, const std::string &fi,
                   const std::string &tCommaAccent, const std::string &omega) {
  // One source text serves both fonts, with only the file names and the three glyph names swapped.
  // That lets the two compiled fonts be compared id for id.
  return "#input \"" + input + "\"\n#output \"" + output + "\"\n" +
         "lookup ligatures { sub f i -> " + fi + " ; }\n"
         "lookup kerning { pos " + tCommaAccent + " o -> ,,-300 ; pos " + omega + " " + omega + " -> ,,-300 ; }\n"
         "feature liga liga { lookup ligatures ; }\n"
         "feature kern kern { lookup kerning ; }\n"
         "script latn { feature liga ; feature kern ; }\n"
         "script grek { feature kern ; }\n";
}

// Compares post byte for byte, so any rewrite of the table shows up as a difference.
std::string postTableHex(const std::filesystem::path &path) {
  fixture::TestFontFile font;
  font.readTables(path.c_str());
  return fixture::hex(font.getTable("post", true)->data());
}

// hb-shape's glyph ids, clusters and positions for the text.
std::string shapedIds(const TempDirectory &directory, const std::string &font, const std::string &text) {
  // Glyph names would differ between the named and unnamed fonts, so ids are compared instead.
  ProcessResult result = runProcess(directory.path(), {"hb-shape", "--no-glyph-names", font, text});
  EXPECT_EQ(result.exitStatus, 0) << result.standardError;
  return result.standardOutput;
}

}  // namespace

TEST(UnnamedGlyphs, SourcesNameTheGlyphsAsFontToolsDoesAndPostStaysWithoutNames) {
  requireTools();
  if (HasFatalFailure() || IsSkipped()) return;
  TempDirectory directory;
  writeUnnamedDejaVuSans(directory);
  if (HasFatalFailure()) return;

  // Every glyph's name against fontTools' glyph order.
  ProcessResult order = runProcess(directory.path(), {realfonts::python, "-c",
                                                      "import sys\nfrom fontTools.ttLib import TTFont\n"
                                                      "print('\\n'.join(TTFont(sys.argv[1]).getGlyphOrder()))",
                                                      "in.ttf"});
  ASSERT_EQ(order.exitStatus, 0) << order.standardError;
  // Records any warnings raised while reading. The font has no post names, so every name comes
  // from elsewhere, and the test requires that to happen without a warning.
  fixture::WarningRecorder<OpenType::Font> font;
  font.readFile(directory.file("in.ttf").c_str());
  std::istringstream expected(order.standardOutput);
  std::uint16_t id = 0;
  for (std::string name; std::getline(expected, name); ++id) {
    // Guards glyph(id) when fontTools lists more glyphs than the font reports. The check after the
    // loop catches the opposite case, fewer names than glyphs.
    ASSERT_LT(id, font.glyphCount());
    EXPECT_EQ(font.glyph(id)->name().toStdString(), name) << "glyph " << id;
  }
  EXPECT_EQ(id, font.glyphCount());
  EXPECT_TRUE(font.warnings.empty());

  // The fi ligature is uniFB01 without names and fi with them; the Omega of
  // U+03A9 is uni03A9, the standard name Omega going to U+2126's glyph.
  directory.write("unnamed.ot", source("in.ttf", "unnamed.ttf", "uniFB01", "uni0162", "uni03A9"));
  directory.write("named.ot", source(realfonts::dejaVuSans, "named.ttf", "fi", "Tcommaaccent", "Omega"));
  for (const char *name : {"unnamed", "named"}) {
    ProcessResult result = runLigrex(directory.path(), {std::string(name) + ".ot"});
    EXPECT_EQ(result.standardOutput, std::string(name) + ".ot: 0 errors, 0 warnings.\n" + name +
                                         ".ot: 0 errors, 0 warnings.\nWrote " + name + ".ttf.\n");
    ASSERT_EQ(result.exitStatus, 0);
  }
  ProcessResult sanitized = runProcess(directory.path(), {"ots-sanitize", "unnamed.ttf"});
  EXPECT_EQ(sanitized.exitStatus, 0) << sanitized.standardOutput << sanitized.standardError;
  // The compile must leave the cut-down post table exactly as in.ttf had it, not add names.
  EXPECT_EQ(postTableHex(directory.file("unnamed.ttf")), postTableHex(directory.file("in.ttf")));

  const std::string text = "fi Ţo ΩΩ";
  std::string shaped = shapedIds(directory, "unnamed.ttf", text);
  // Identical ids and positions mean both naming schemes chose the same glyphs. The difference
  // from in.ttf shows that the new rules took effect.
  EXPECT_EQ(shaped, shapedIds(directory, "named.ttf", text));
  EXPECT_NE(shaped, shapedIds(directory, "in.ttf", text));
  EXPECT_EQ(shaped.substr(0, 6), "[5042=") << shaped;  // uniFB01
}

TEST(UnnamedGlyphs, TheImportWritesTheMadeUpNamesAndItsSourceCompilesBack) {
  requireTools();
  if (HasFatalFailure() || IsSkipped()) return;
  TempDirectory directory;
  writeUnnamedDejaVuSans(directory);
  if (HasFatalFailure()) return;
  // --import writes the font's layout out as source into in.ot.
  ProcessResult imported = runLigrex(directory.path(), {"--import", "in.ttf", "in.ot"});
  ASSERT_EQ(imported.exitStatus, 0) << imported.standardError;
  std::string importedSource = readFileBytes(directory.file("in.ot"));
  // The imported source must use the made-up name for the fi ligature, never the standard name
  // "fi", which this font does not carry.
  EXPECT_NE(importedSource.find(" uniFB01 "), std::string::npos);
  EXPECT_EQ(importedSource.find(" fi "), std::string::npos);

  // Compiling the imported source writes in-ligrex.ttf, which is checked below.
  ProcessResult compiled = runLigrex(directory.path(), {"in.ot"});
  ASSERT_EQ(compiled.exitStatus, 0) << compiled.standardOutput;
  ProcessResult sanitized = runProcess(directory.path(), {"ots-sanitize", "in-ligrex.ttf"});
  EXPECT_EQ(sanitized.exitStatus, 0) << sanitized.standardOutput << sanitized.standardError;
  EXPECT_EQ(postTableHex(directory.file("in-ligrex.ttf")), postTableHex(directory.file("in.ttf")));
  // Matching shapes for Latin ligatures and kerning, stacked accents and Cyrillic show that the
  // imported layout reproduces the font's own layout.
  for (const std::string text : {"fi ffl Ţo ΩΩ", "Ǖ q̇ ḯ", "Тот Город"})
    EXPECT_EQ(shapedIds(directory, "in-ligrex.ttf", text), shapedIds(directory, "in.ttf", text)) << text;
}
