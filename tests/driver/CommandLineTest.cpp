#include <gtest/gtest.h>

#include <algorithm>

#include "support/FontBuilder.h"
#include "support/Process.h"
#include "support/TempDirectory.h"

namespace {

const char *const usage =
    "Ligrex: OpenType Layout Compiler by Hallwick\n"
    "   Ligrex <filename.ot>\n"
    "  where <filename.ot> is the name of the input file.\n";

TEST(CommandLine, WrongArgumentCountPrintsUsage) {
  TempDirectory directory;
  for (const auto &arguments : {std::vector<std::string>{}, std::vector<std::string>{"a.ot", "b.ot"}}) {
    ProcessResult result = runLigrex(directory.path(), arguments);
    EXPECT_EQ(result.standardOutput, usage);
    EXPECT_EQ(result.standardError, "");
    EXPECT_EQ(result.exitStatus, 255);
  }
}

TEST(CommandLine, MissingSourceFile) {
  TempDirectory directory;
  ProcessResult result = runLigrex(directory.path(), {"missing.ot"});
  EXPECT_EQ(result.standardOutput, "Error: couldn't open file.\nExiting.\n");
  EXPECT_EQ(result.standardError, "");
  EXPECT_EQ(result.exitStatus, 255);
}

struct RunCase {
  const char *name;
  std::string source;
  std::string output;
  int status;
};

void PrintTo(const RunCase &c, std::ostream *os) { *os << c.name; }

class Runs : public testing::TestWithParam<RunCase> {};

// A small valid font for sources that name "in.ttf".
void writeInputFont(const TempDirectory &directory) {
  fixture::trueTypeFont(fixture::triangleGlyphs(3)).write(directory.file("in.ttf").string());
}

TEST_P(Runs, PrintExactDiagnosticsAndStatus) {
  TempDirectory directory;
  writeInputFont(directory);
  directory.write("s.ot", GetParam().source);
  ProcessResult result = runLigrex(directory.path(), {"s.ot"});
  EXPECT_EQ(result.standardOutput, GetParam().output);
  EXPECT_EQ(result.standardError, "");
  EXPECT_EQ(result.exitStatus, GetParam().status);
}

const std::string directives = "#input \"in.ttf\"\n#output \"out.ttf\"\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, Runs,
    testing::Values(
        RunCase{"NoInputDirective", "#output \"o.ttf\"\nx",
                "s.ot(l.1 c.1): error: Error: no input file name specified with \"#input\".\n", 255},
        RunCase{"NoOutputDirective", "\n#input \"i.ttf\"\n",
                "s.ot(l.1 c.1): error: Error: no output file name specified with \"#output\".\n", 255},
        RunCase{"OutputAfterTheFirstToken", "#input \"i.ttf\"\n; #output \"o.ttf\"\n",
                "s.ot(l.1 c.1): error: Error: no output file name specified with \"#output\".\n", 255},
        RunCase{"StrayTokensAreReportedOneByOne", directives + "; x\n  }",
                "s.ot(l.3 c.2): error: Script, feature or lookup definition expected instead of \";\".\n"
                "s.ot(l.3 c.4): error: Script, feature or lookup definition expected instead of \"x\".\n"
                "s.ot(l.4 c.4): error: Script, feature or lookup definition expected instead of \"}\".\n"
                "s.ot: 3 errors, 0 warnings.\n",
                3},
        RunCase{"DirectiveErrorsCount", directives + "#output \"again\"\n",
                "s.ot(l.3 c.2): error: Error: second \"#output\" option.\ns.ot: 1 errors, 0 warnings.\n", 1},
        RunCase{"HighBytesAndNulBytes", directives + std::string("\xff\0\0\0z", 5),
                "s.ot(l.3 c.2): error: Script, feature or lookup definition expected instead of \"\xff\".\n"
                "s.ot: 1 errors, 0 warnings.\n",
                1},
        RunCase{"UnendedDirectiveAndTrailingBackslash", directives + "#input \"x\\", 
                "s.ot(l.3 c.2): error: Syntax error: single string enclosed in \"s expected after \"#input\" "
                "instead of \"x.\n"
                "s.ot: 1 errors, 0 warnings.\n",
                1},
        RunCase{"UnreadableInputFont", "#input \"nothing.ttf\"\n#output \"o.ttf\"\n;",
                "Error: Font \"nothing.ttf\", reading from file: Could not open file.\n", 255},
        RunCase{"InputFontThatIsNoFont", "#input \"s.ot\"\n#output \"o.ttf\"\n",
                "Error: Font \"s.ot\", reading from file: Unknown sfnt version: 23696E70.\n", 255}),
    [](const testing::TestParamInfo<RunCase> &info) { return info.param.name; });

TEST(CommandLine, FontWarningsArePrintedButNotCounted) {
  TempDirectory directory;
  fixture::trueTypeFont(fixture::triangleGlyphs(2)).add("aaaa", "data").write(directory.file("in.ttf").string());
  directory.write("s.ot", directives + ";");
  ProcessResult result = runLigrex(directory.path(), {"s.ot"});
  EXPECT_EQ(result.standardOutput,
            "Warning: Font \"in.ttf\", reading from file: Tag aaaa not in alphabetical order.\n"
            "s.ot(l.3 c.2): error: Script, feature or lookup definition expected instead of \";\".\n"
            "s.ot: 1 errors, 0 warnings.\n");
  EXPECT_EQ(result.exitStatus, 1);
}

TEST(CommandLine, TheTwoHundredAndFirstErrorEndsTheRun) {
  TempDirectory directory;
  std::string source = "#input \"in.ttf\"\n#output \"o.ttf\"\n";
  for (int i = 0; i < 300; ++i) source += ";\n";
  writeInputFont(directory);
  directory.write("s.ot", source);
  ProcessResult result = runLigrex(directory.path(), {"s.ot"});
  std::string line200 = "s.ot(l.202 c.2): error: Script, feature or lookup definition expected instead of \";\".\n";
  std::size_t at = result.standardOutput.find(line200);
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(result.standardOutput.substr(at + line200.size()), "Too many errors.\n");
  EXPECT_EQ(std::count(result.standardOutput.begin(), result.standardOutput.end(), '\n'), 201);
  EXPECT_EQ(result.exitStatus, 255);
}

}  // namespace
