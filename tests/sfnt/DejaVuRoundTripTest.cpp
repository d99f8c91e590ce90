/*
 * Round-trips each DejaVu font in the list. It reads the font's tables, decodes head, maxp, hhea,
 * hmtx, loca and post through fixture::decodeTables, then writes the font out again. Tables that
 * were never decoded must come back byte for byte. The decoded ones are judged by outside tools
 * instead: ots-sanitize must accept the written file, and a fontTools script compares the input
 * and output fonts. Each tool stage sits behind a LIGREX_REQUIRE_TOOL check that names what it
 * needs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "DecodedTables.h"
#include "support/FontBuilder.h"
#include "support/Process.h"
#include "support/RealFonts.h"
#include "support/RequiredTools.h"
#include "support/TempDirectory.h"
#include "support/TestFont.h"

using fixture::TestFontFile;
using OpenType::Tag;

namespace {

class DejaVuRoundTrip : public testing::TestWithParam<std::string> {};

}  // namespace

TEST_P(DejaVuRoundTrip, DecodedTablesWriteASoundFontThatDecodesAlike) {
  // An empty path stands for no font to test, and the check names the DejaVu folder as what is
  // needed.
  LIGREX_REQUIRE_TOOL(!GetParam().empty(), "DejaVu fonts in " << realfonts::dejaVuFolder);
  const std::string &input = GetParam();
  TempDirectory directory;
  std::string output = directory.file("out.ttf").string();

  TestFontFile font;
  font.readTables(input.c_str());
  fixture::decodeTables(font);
  font.writeFile(output.c_str());
  EXPECT_TRUE(font.warnings.empty());
  // 0xB1B0AFBA is the total that OpenType requires the whole file's checksum to reach once head's
  // checkSumAdjustment is set, so this shows that the writer filled that field in.
  EXPECT_EQ(fixture::block(readFileBytes(output))->checksum(), 0xB1B0AFBAu);

  TestFontFile original, written;
  original.readTables(input.c_str());
  written.readTables(output.c_str());
  EXPECT_TRUE(written.warnings.empty());
  ASSERT_EQ(written.tags(), original.tags());
  // These six tables were re-encoded from their decoded form, so their bytes may differ from the
  // input; every other table passed through untouched and must match exactly.
  const Tag decoded[] = {"head", "hhea", "hmtx", "loca", "maxp", "post"};
  for (Tag tag : original.tags()) {
    if (std::find(std::begin(decoded), std::end(decoded), tag) != std::end(decoded)) continue;
    EXPECT_EQ(fixture::hex(written.getTable(tag, true)->data()),
              fixture::hex(original.getTable(tag, true)->data()))
        << tag.text();
  }

  LIGREX_REQUIRE_TOOL(commandAvailable("ots-sanitize"), "ots-sanitize");
  ProcessResult sanitized =
      runProcess(directory.path(), {"ots-sanitize", output, directory.file("sanitized.ttf").string()});
  EXPECT_EQ(sanitized.exitStatus, 0) << sanitized.standardOutput << sanitized.standardError;

  LIGREX_REQUIRE_TOOL(realfonts::fontToolsAvailable(), "fontTools for " << realfonts::python);
  std::string script = std::string(LIGREX_SOURCE_DIR) + "/tests/sfnt/compare_tables.py";
  ProcessResult compared = runProcess(directory.path(), {realfonts::python, script, input, output});
  EXPECT_EQ(compared.exitStatus, 0) << compared.standardOutput << compared.standardError;
}

INSTANTIATE_TEST_SUITE_P(Fonts, DejaVuRoundTrip, testing::ValuesIn(realfonts::dejaVuFonts()),
                         [](const testing::TestParamInfo<std::string> &info) {
                           // Each instance is named from its font path by fontTestName.
                           return realfonts::fontTestName(info.param);
                         });
