// Every DejaVu font compiled with a source that names its glyphs: the glyph
// tables are rebuilt, and the font must still draw every glyph where the
// input drew it.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/Process.h"
#include "support/RealFonts.h"
#include "support/RequiredTools.h"
#include "support/TempDirectory.h"

namespace {

// Latin, Greek and Cyrillic letters, accented letters, digits and signs;
// those a font lacks shape as .notdef in both fonts.
const char *const sampleText =
    "Hamburgefonstiv zeta \xCE\xB6\xCE\xBE\xCF\x88\xCE\xA9 \xD0\x96\xD1\x92\xD1\xAB "
    "\xC3\x80\xC3\x89\xC3\x8E\xC3\xB5\xC3\xBC\xC3\xA7\xC5\x93 0123456789 &@%?!{}";

// The sample text drawn by HarfBuzz as SVG paths: where every outline lands.
std::string drawSample(const TempDirectory &directory, const std::string &font) {
  ProcessResult drawn = runProcess(directory.path(), {"hb-view", "--font-size=200", "-O", "svg",
                                                      "-o", "sample.svg", font, sampleText});
  EXPECT_EQ(drawn.exitStatus, 0) << drawn.standardError;
  return readFileBytes(directory.file("sample.svg"));
}

class DejaVuFamily : public testing::TestWithParam<std::string> {};

TEST_P(DejaVuFamily, CompiledFontsDrawEveryGlyphWhereTheInputDid) {
  LIGREX_REQUIRE_TOOL(!GetParam().empty(), "DejaVu fonts in " << realfonts::dejaVuFolder);
  const std::string &input = GetParam();
  TempDirectory directory;
  directory.write("s.ot", "#input \"" + input +
                              "\"\n#output \"out.ttf\"\n"
                              "lookup swap { sub a -> b ; }\n"
                              "feature swap ss01 { lookup swap ; }\n"
                              "script latn { feature swap ; }\n");
  ProcessResult result = runLigrex(directory.path(), {"s.ot"});
  ASSERT_EQ(result.exitStatus, 0) << result.standardOutput;
  EXPECT_EQ(result.standardOutput, "s.ot: 0 errors, 0 warnings.\ns.ot: 0 errors, 0 warnings.\nWrote out.ttf.\n");

  LIGREX_REQUIRE_TOOL(commandAvailable("ots-sanitize"), "ots-sanitize");
  ProcessResult sanitized = runProcess(directory.path(), {"ots-sanitize", "out.ttf"});
  EXPECT_EQ(sanitized.exitStatus, 0) << sanitized.standardOutput << sanitized.standardError;

  // The boxes written may be tighter than those read, but the outlines are
  // drawn at the same places.
  LIGREX_REQUIRE_TOOL(commandAvailable("hb-view"), "hb-view");
  std::string drawnBefore = drawSample(directory, input);
  EXPECT_TRUE(drawSample(directory, "out.ttf") == drawnBefore) << "the sample text is drawn differently";

  // Every glyph: advance, xMin minus the left side bearing, the exact box.
  LIGREX_REQUIRE_TOOL(realfonts::fontToolsAvailable(), "fontTools");
  std::string checker = std::string(LIGREX_SOURCE_DIR) + "/tests/font/check_rewritten_font.py";
  ProcessResult checked = runProcess(directory.path(), {realfonts::python, checker, input, "out.ttf"});
  EXPECT_EQ(checked.exitStatus, 0) << checked.standardOutput << checked.standardError;
}

// The advance of the first glyph of hb-shape's line "[T=0+1251|o=1+1253]".
int firstAdvance(const std::string &shaped) {
  std::size_t plus = shaped.find('+');
  return plus == std::string::npos ? 0 : std::stoi(shaped.substr(plus + 1));
}

// One source without directives serves the whole DejaVu Sans family, each
// font named on the command line as a family build loops over them.
TEST(DejaVuFamilyBuild, OneSourceKernsEverySansFontNamedOnTheCommandLine) {
  std::vector<std::string> sans;
  for (const std::string &font : realfonts::dejaVuFonts()) {
    std::string name = std::filesystem::path(font).filename().string();
    if (name.starts_with("DejaVuSans") && !name.starts_with("DejaVuSansMono")) sans.push_back(font);
  }
  LIGREX_REQUIRE_TOOL(sans.size() >= 2, "DejaVu Sans fonts in " << realfonts::dejaVuFolder);
  LIGREX_REQUIRE_TOOL(commandAvailable("ots-sanitize"), "ots-sanitize");
  LIGREX_REQUIRE_TOOL(commandAvailable("hb-shape"), "hb-shape");
  TempDirectory directory;
  directory.write("family.ot",
                  "group @round [o e c] ;\n"
                  "lookup kerning { pos T @round -> ,,-200 ; }\n"
                  "feature kern kern { lookup kerning ; }\n"
                  "script latn { feature kern ; }\n");
  std::filesystem::create_directory(directory.file("out"));
  for (const std::string &font : sans) {
    std::string written = "out/" + std::filesystem::path(font).filename().string();
    ProcessResult result = runLigrex(directory.path(), {"-i", font, "-o", written, "family.ot"});
    EXPECT_EQ(result.exitStatus, 0) << font << "\n" << result.standardOutput;
    EXPECT_TRUE(result.standardOutput.ends_with("Wrote " + written + ".\n")) << result.standardOutput;
    ProcessResult sanitized = runProcess(directory.path(), {"ots-sanitize", written});
    EXPECT_EQ(sanitized.exitStatus, 0) << font << "\n" << sanitized.standardOutput << sanitized.standardError;
    for (const char *text : {"To", "Te", "Tc"}) {
      ProcessResult before = runProcess(directory.path(), {"hb-shape", "--features=-kern", font, text});
      ProcessResult after = runProcess(directory.path(), {"hb-shape", written, text});
      EXPECT_EQ(firstAdvance(after.standardOutput), firstAdvance(before.standardOutput) - 200)
          << font << " " << text << "\n" << before.standardOutput << after.standardOutput;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Fonts, DejaVuFamily, testing::ValuesIn(realfonts::dejaVuFonts()),
                         [](const testing::TestParamInfo<std::string> &info) {
                           return realfonts::fontTestName(info.param);
                         });

}  // namespace
