// The --import command: where the source and the messages go, and what a
// font it cannot read leaves behind.

#include <gtest/gtest.h>

#include <filesystem>

#include "support/FontBuilder.h"
#include "support/Process.h"
#include "support/TempDirectory.h"
#include "support/TestFont.h"

namespace {

// A font whose GSUB has a lookup of a type GSUB does not have.
std::string fontWithBrokenGsub() {
  fixture::ByteWriter gsub;
  gsub.u32(0x00010000).u16(10).u16(12).u16(14);  // Version, ScriptList, FeatureList, LookupList
  gsub.u16(0);                                    // ScriptList: ScriptCount
  gsub.u16(0);                                    // FeatureList: FeatureCount
  gsub.u16(1).u16(4);                             // LookupList: LookupCount, Lookup offset
  gsub.u16(9).u16(0).u16(0);                      // Lookup: LookupType 9, LookupFlag, SubTableCount
  return fixture::sanitizableFont(fixture::triangleGlyphs(3)).add("GSUB", gsub.bytes()).build();
}

TEST(ImportCommand, WritesTheSourceToAFileOrToStandardOutput) {
  TempDirectory directory;
  directory.write("in.ttf", fixture::sanitizableFont(fixture::triangleGlyphs(3)).build());
  ProcessResult toFile = runLigrex(directory.path(), {"--import", "in.ttf", "in.ot"});
  EXPECT_EQ(toFile.exitStatus, 0) << toFile.standardError;
  EXPECT_EQ(toFile.standardOutput, "");
  const std::string expected = "// The layout of \"in.ttf\", imported by Ligrex.\n"
                               "#input \"in.ttf\"\n"
                               "#output \"in-ligrex.ttf\"\n\n"
                               "// Features\n\n"
                               "// Scripts\n";
  EXPECT_EQ(readFileBytes(directory.file("in.ot")), expected);
  ProcessResult toOutput = runLigrex(directory.path(), {"--import", "in.ttf"});
  EXPECT_EQ(toOutput.exitStatus, 0);
  EXPECT_EQ(toOutput.standardOutput, expected);
  EXPECT_EQ(toOutput.standardError, "");
}

// Errors go to standard error, so that they never mix with a source on
// standard output; nothing is written.
TEST(ImportCommand, FailuresWriteNoSource) {
  struct Case {
    const char *name;
    std::vector<std::string> arguments;
    std::string error;
  };
  const Case cases[] = {
      {"missing font", {"--import", "missing.ttf", "out.ot"},
       "Error: Font \"missing.ttf\", reading from file: Could not open file.\n"},
      // The font library's warnings go there too.
      {"broken GSUB", {"--import", "broken.ttf", "out.ot"},
       "Warning: Font \"broken.ttf\", reading from file: Tag GSUB not in alphabetical order.\n"
       "Error: Font \"broken.ttf\", reading the 'GSUB' table, lookup 0: Lookup table at offset 18: unknown lookup "
       "type 9.\n"},
      {"source over the font", {"--import", "broken.ttf", "./broken.ttf"},
       "Error: The source \"./broken.ttf\" would overwrite the font.\n"},
      {"unwritable font name", {"--import", "a\"b.ttf", "out.ot"},
       "Error: The font name \"a\"b.ttf\" holds a double quote, a backslash or a line break, which a directive "
       "cannot hold.\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TempDirectory directory;
    std::string broken = fontWithBrokenGsub();
    directory.write("broken.ttf", broken);
    ProcessResult result = runLigrex(directory.path(), c.arguments);
    EXPECT_EQ(result.exitStatus, 255);
    EXPECT_EQ(result.standardOutput, "");
    EXPECT_EQ(result.standardError, c.error);
    EXPECT_FALSE(std::filesystem::exists(directory.file("out.ot")));
    EXPECT_EQ(readFileBytes(directory.file("broken.ttf")), broken);
  }
}

}  // namespace
