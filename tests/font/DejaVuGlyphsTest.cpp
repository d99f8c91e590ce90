#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "GlyphFixture.h"
#include "font/Glyph.h"
#include "support/Process.h"

namespace {

const char *fontFolder = "/usr/share/fonts/truetype/dejavu";
const char *python = "/usr/bin/python3";  // the one with fontTools

// Every DejaVu font, or one empty name that makes the test skip.
std::vector<std::string> dejaVuFonts() {
  std::vector<std::string> fonts;
  std::error_code error;
  for (const auto &entry : std::filesystem::directory_iterator(fontFolder, error))
    if (entry.path().extension() == ".ttf") fonts.push_back(entry.path().string());
  std::sort(fonts.begin(), fonts.end());
  if (fonts.empty()) fonts.push_back("");
  return fonts;
}

class DejaVuGlyphs : public testing::TestWithParam<std::string> {};

}  // namespace

// Every glyph is decoded and written again; ots-sanitize must accept the
// result, and fontTools must read the same outlines, metrics and names, exact
// boxes and maxp figures that match the outlines.
TEST_P(DejaVuGlyphs, RewrittenGlyphsKeepTheirOutlinesAndGetExactBoxes) {
  if (GetParam().empty()) GTEST_SKIP() << "no fonts in " << fontFolder;
  const std::string &input = GetParam();
  TempDirectory directory;
  std::string output = directory.file("out.ttf").string();

  fixture::TestFont font;
  font.readFile(input.c_str());
  for (std::uint32_t id = 0; id < font.glyphCount(); ++id) font.glyph(OpenType::GlyphId(id));
  font.writeFile(output.c_str());
  EXPECT_TRUE(font.warnings.empty()) << font.warnings.front();

  if (!commandAvailable("ots-sanitize")) GTEST_SKIP() << "ots-sanitize is not installed";
  ProcessResult sanitized = runProcess(directory.path(), {"ots-sanitize", output});
  EXPECT_EQ(sanitized.exitStatus, 0) << sanitized.standardOutput << sanitized.standardError;

  if (!std::filesystem::exists(python)) GTEST_SKIP() << python << " is not installed";
  std::string checker = std::string(LIGREX_SOURCE_DIR) + "/tests/font/check_rewritten_font.py";
  ProcessResult checked = runProcess(directory.path(), {python, checker, input, output});
  EXPECT_EQ(checked.exitStatus, 0) << checked.standardOutput << checked.standardError;
}

INSTANTIATE_TEST_SUITE_P(Fonts, DejaVuGlyphs, testing::ValuesIn(dejaVuFonts()),
                         [](const testing::TestParamInfo<std::string> &info) {
                           std::string name = std::filesystem::path(info.param).stem().string();
                           std::erase_if(name, [](char c) {
                             return !std::isalnum(static_cast<unsigned char>(c));
                           });
                           return name.empty() ? std::string("None") : name;
                         });
