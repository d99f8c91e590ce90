#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "DecodedTables.h"
#include "support/FontBuilder.h"
#include "support/RealFonts.h"
#include "support/TempDirectory.h"
#include "support/TestFont.h"

using fixture::TestFontFile;
using OpenType::Tag;

namespace {

const char *sanitizer = "/usr/bin/ots-sanitize";


std::string shellQuoted(const std::string &text) { return "'" + text + "'"; }

// Runs a command with its output kept in a file; the exit status and the output.
std::pair<int, std::string> run(const std::string &command, const std::string &log) {
  int status = std::system((command + " >" + shellQuoted(log) + " 2>&1").c_str());
  return {status, readFileBytes(log)};
}

class DejaVuRoundTrip : public testing::TestWithParam<std::string> {};

}  // namespace

TEST_P(DejaVuRoundTrip, DecodedTablesWriteASoundFontThatDecodesAlike) {
  if (GetParam().empty()) GTEST_SKIP() << "no fonts in " << realfonts::dejaVuFolder;
  const std::string &input = GetParam();
  TempDirectory directory;
  std::string output = directory.file("out.ttf").string();

  TestFontFile font;
  font.readTables(input.c_str());
  fixture::decodeTables(font);
  font.writeFile(output.c_str());
  EXPECT_TRUE(font.warnings.empty());
  EXPECT_EQ(fixture::block(readFileBytes(output))->checksum(), 0xB1B0AFBAu);

  TestFontFile original, written;
  original.readTables(input.c_str());
  written.readTables(output.c_str());
  EXPECT_TRUE(written.warnings.empty());
  ASSERT_EQ(written.tags(), original.tags());
  const Tag decoded[] = {"head", "hhea", "hmtx", "loca", "maxp", "post"};
  for (Tag tag : original.tags()) {
    if (std::find(std::begin(decoded), std::end(decoded), tag) != std::end(decoded)) continue;
    EXPECT_EQ(fixture::hex(written.getTable(tag, true)->data()),
              fixture::hex(original.getTable(tag, true)->data()))
        << tag.text();
  }

  std::string log = directory.file("log.txt").string();
  if (access(sanitizer, X_OK) != 0) GTEST_SKIP() << sanitizer << " is not installed";
  auto [sanitized, sanitizerOutput] = run(std::string(sanitizer) + " " + shellQuoted(output) + " " +
                                              shellQuoted(directory.file("sanitized.ttf").string()),
                                          log);
  EXPECT_EQ(sanitized, 0) << sanitizerOutput;

  if (access(realfonts::python, X_OK) != 0) GTEST_SKIP() << realfonts::python << " is not installed";
  std::string script = std::string(LIGREX_SOURCE_DIR) + "/tests/sfnt/compare_tables.py";
  auto [compared, differences] = run(std::string(realfonts::python) + " " + shellQuoted(script) + " " +
                                         shellQuoted(input) + " " + shellQuoted(output),
                                     log);
  EXPECT_EQ(compared, 0) << differences;
}

INSTANTIATE_TEST_SUITE_P(Fonts, DejaVuRoundTrip, testing::ValuesIn(realfonts::dejaVuFonts()),
                         [](const testing::TestParamInfo<std::string> &info) {
                           std::string name = std::filesystem::path(info.param).stem().string();
                           name.erase(
                               std::remove_if(name.begin(), name.end(),
                                              [](char c) {
                                                return !std::isalnum(static_cast<unsigned char>(c));
                                              }),
                               name.end());
                           return name.empty() ? std::string("NoFonts") : name;
                         });
