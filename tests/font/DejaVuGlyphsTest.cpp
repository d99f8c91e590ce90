/*
 * Each DejaVu font is read, every glyph is decoded, and the font is written to a temporary file.
 * The rewritten font is then checked first by ots-sanitize and then by a Python fontTools script
 * that compares it with the input. Each check needs its tool and runs only when that tool is
 * found.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "GlyphFixture.h"
#include "font/Glyph.h"
#include "support/Process.h"
#include "support/RealFonts.h"
#include "support/RequiredTools.h"

namespace {



class DejaVuGlyphs : public testing::TestWithParam<std::string> {};

}  // namespace

// Every glyph is decoded and written again; ots-sanitize must accept the
// result, and fontTools must read the same outlines, metrics and names, exact
// boxes and maxp figures that match the outlines.
TEST_P(DejaVuGlyphs, RewrittenGlyphsKeepTheirOutlinesAndGetExactBoxes) {
  // An empty parameter has no font to read, so the test goes no further than this check.
  LIGREX_REQUIRE_TOOL(!GetParam().empty(), "DejaVu fonts in " << realfonts::dejaVuFolder);
  const std::string &input = GetParam();
  TempDirectory directory;
  std::string output = directory.file("out.ttf").string();

  fixture::TestFont font;
  font.readFile(input.c_str());
  // Asking for each glyph builds its object, so the write below encodes every glyph rather than
  // copying the glyph tables as read.
  for (std::uint32_t id = 0; id < font.glyphCount(); ++id) font.glyph(OpenType::GlyphId(id));
  font.writeFile(output.c_str());
  // The message is built only when the expectation fails, so front() is read only when there are
  // warnings.
  EXPECT_TRUE(font.warnings.empty()) << font.warnings.front();

  LIGREX_REQUIRE_TOOL(commandAvailable("ots-sanitize"), "ots-sanitize");
  ProcessResult sanitized = runProcess(directory.path(), {"ots-sanitize", output});
  EXPECT_EQ(sanitized.exitStatus, 0) << sanitized.standardOutput << sanitized.standardError;

  LIGREX_REQUIRE_TOOL(realfonts::fontToolsAvailable(), "fontTools for " << realfonts::python);
  std::string checker = std::string(LIGREX_SOURCE_DIR) + "/tests/font/check_rewritten_font.py";
  ProcessResult checked = runProcess(directory.path(), {realfonts::python, checker, input, output});
  EXPECT_EQ(checked.exitStatus, 0) << checked.standardOutput << checked.standardError;
}

// One test instance per font, named through fontTestName.
INSTANTIATE_TEST_SUITE_P(Fonts, DejaVuGlyphs, testing::ValuesIn(realfonts::dejaVuFonts()),
                         [](const testing::TestParamInfo<std::string> &info) {
                           return realfonts::fontTestName(info.param);
                         });
