/*
 * Runs the compiled program as a child process in a fresh temporary directory through runLigrex,
 * then checks its standard output, its exit status and, in many tests, the files left in the
 * directory. Most tests also require standard error to be empty. Exit status 0 means the font was
 * written, a positive status is the error count of a source that was read, and 255 is the status
 * for usage errors, unreadable files and runs that cannot finish. Each parameterized suite pairs a
 * case struct with a PrintTo and a name generator, so failures name the row. Sources that name
 * in.ttf get a small font written by writeInputFont first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>

#include "driver/Version.h"
#include "support/FontBuilder.h"
#include "support/Process.h"
#include "support/TestFont.h"
#include "support/TempDirectory.h"
#include "util/Sanitizers.h"

namespace {

// The exact usage text. It is printed to standard output both for --help, with status 0, and for
// any wrong argument list, with status 255. LIGREX_GUIDE is pasted in by string-literal
// concatenation at compile time.
const char *const usage =
    "Ligrex: OpenType Layout Compiler by Hallwick\n"
    "   Ligrex [--input <font>] [--output <font>] <filename.ot>\n"
    "  where <filename.ot> is the name of the input file.\n"
    "  -i, --input <font>    reads <font> instead of the font of the source's #input\n"
    "  -o, --output <font>   writes <font> instead of the font of the source's #output\n"
    "   Ligrex --import <font> [<filename.ot>]\n"
    "  writes the layout of <font> as a source, to <filename.ot> or to standard output.\n"
    "   Ligrex --version\n"
    "  prints the version.\n"
    "The guide to the language: " LIGREX_GUIDE "\n"
    "The manual page: man Ligrex\n";

// No source, two sources, an option without its font or given twice, and
// --help or --version beside other arguments.
TEST(CommandLine, WrongArgumentsPrintUsage) {
  // One directory serves every argument list. a.ot is never written, so a run that got past
  // argument checking would print an open error instead of the usage text.
  TempDirectory directory;
  // "-o x.ttf" alone has no source. In "--output x.ttf -o x.ttf" the option is repeated even
  // though it names the same font twice.
  for (const auto &arguments : {std::vector<std::string>{}, std::vector<std::string>{"a.ot", "b.ot"},
                                std::vector<std::string>{"a.ot", "-i"}, std::vector<std::string>{"-o", "x.ttf"},
                                std::vector<std::string>{"-i", "x.ttf", "--input", "y.ttf", "a.ot"},
                                std::vector<std::string>{"--output", "x.ttf", "-o", "x.ttf", "a.ot"},
                                std::vector<std::string>{"--help", "a.ot"},
                                std::vector<std::string>{"a.ot", "--version"}}) {
    ProcessResult result = runLigrex(directory.path(), arguments);
    EXPECT_EQ(result.standardOutput, usage);
    EXPECT_EQ(result.standardError, "");
    // An exit status of -1 reads as 255 to the parent process, because only the low 8 bits
    // survive.
    EXPECT_EQ(result.exitStatus, 255);
  }
}

// "--help" and "--version" are the only options; every other single argument
// names the source, even when a file of an option's name is there.
struct OptionCase {
  const char *name;
  const char *argument;
  // The file's text names in.ttf, which these cases never write, so a run that does read the file
  // fails on the font instead.
  const char *existingFile;  // written into the directory first, unless null
  // Expected standard output in full.
  std::string output;
  // Expected exit status: 0 for the two options, 255 for a source that cannot be run.
  int status;
};

void PrintTo(const OptionCase &c, std::ostream *os) { *os << c.name; }

class Options : public testing::TestWithParam<OptionCase> {};

// Each argument is passed alone, so these rows test how a single argument is classified.
TEST_P(Options, PrintToStandardOutputWithTheirStatus) {
  const OptionCase &c = GetParam();
  TempDirectory directory;
  // The directives make the file a readable source, so "./--help" gets past opening it and fails
  // on the unwritten in.ttf. That proves the path was read as a source and not taken as the
  // option.
  if (c.existingFile != nullptr) directory.write(c.existingFile, "#input \"in.ttf\"\n#output \"out.ttf\"\n");
  ProcessResult result = runLigrex(directory.path(), {c.argument});
  EXPECT_EQ(result.standardOutput, c.output);
  EXPECT_EQ(result.standardError, "");
  EXPECT_EQ(result.exitStatus, c.status);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Options,
    testing::Values(
        OptionCase{"Help", "--help", nullptr, usage, 0},
        OptionCase{"Version", "--version", nullptr, "Ligrex " LIGREX_VERSION "\n", 0},
        OptionCase{"HelpBesideAFileNamedHelp", "--help", "--help", usage, 0},
        OptionCase{"FileNamedHelpReachedThroughItsDirectory", "./--help", "--help",
                   "Error: Font \"in.ttf\", reading from file: Could not open file.\n", 255},
        OptionCase{"ShortOptionIsASourceName", "-h", nullptr, "Error: couldn't open file \"-h\".\nExiting.\n", 255},
        OptionCase{"OptionsAreCaseSensitive", "--Version", nullptr,
                   "Error: couldn't open file \"--Version\".\nExiting.\n", 255}),
    [](const testing::TestParamInfo<OptionCase> &info) { return info.param.name; });

// A source that does not exist is reported with "Exiting." and status 255, before any font is
// read.
TEST(CommandLine, MissingSourceFile) {
  TempDirectory directory;
  ProcessResult result = runLigrex(directory.path(), {"missing.ot"});
  EXPECT_EQ(result.standardOutput, "Error: couldn't open file \"missing.ot\".\nExiting.\n");
  EXPECT_EQ(result.standardError, "");
  EXPECT_EQ(result.exitStatus, 255);
}

struct RunCase {
  const char *name;
  // Full text of s.ot.
  std::string source;
  // Expected standard output, diagnostics and summaries included.
  std::string output;
  // Expected exit status: the error count, 0, or 255.
  int status;
};

void PrintTo(const RunCase &c, std::ostream *os) { *os << c.name; }

class Runs : public testing::TestWithParam<RunCase> {};

// A small valid font for sources that name "in.ttf".
void writeInputFont(const TempDirectory &directory) {
  // A three-glyph TrueType font. The sources in this file use glyph1 and glyph2 from it.
  fixture::trueTypeFont(fixture::triangleGlyphs(3)).write(directory.file("in.ttf").string());
}

// The font is written only by a run that ends with 0.
TEST_P(Runs, PrintExactDiagnosticsAndStatus) {
  TempDirectory directory;
  writeInputFont(directory);
  // The source always has the same name, so every diagnostic starts with "s.ot".
  directory.write("s.ot", GetParam().source);
  ProcessResult result = runLigrex(directory.path(), {"s.ot"});
  EXPECT_EQ(result.standardOutput, GetParam().output);
  EXPECT_EQ(result.standardError, "");
  EXPECT_EQ(result.exitStatus, GetParam().status);
  std::vector<std::string> expected{"in.ttf", "s.ot"};
  // The expected list is in name order, so out.ttf goes between in.ttf and s.ot. A failed run must
  // leave exactly the two input files.
  if (GetParam().status == 0) expected.insert(expected.begin() + 1, "out.ttf");
  EXPECT_EQ(directory.entries(), expected);
}

const std::string directives = "#input \"in.ttf\"\n#output \"out.ttf\"\n";

// A run that reads its source prints a summary after reading. Only a run with no errors goes on to
// assemble and prints a second summary, with assembly errors between the two. The exit status
// equals the error count of the last summary, and a missing directive or unreadable font ends with
// 255 and no summary.
INSTANTIATE_TEST_SUITE_P(
    Cases, Runs,
    testing::Values(
        RunCase{"NoInputDirective", "#output \"o.ttf\"\nx",
                "s.ot(l.1 c.1): error: Error: no input file name specified with \"#input\".\n", 255},
        RunCase{"NoOutputDirective", "\n#input \"i.ttf\"\n",
                "s.ot(l.1 c.1): error: Error: no output file name specified with \"#output\".\n", 255},
        RunCase{"OutputAfterTheFirstToken", "#input \"i.ttf\"\n; #output \"o.ttf\"\n",
                "s.ot(l.1 c.1): error: Error: no output file name specified with \"#output\".\n", 255},
        // Stray tokens are reported once, up to the next definition.
        RunCase{"StrayTokensAreReportedOncePerRun", directives + "; x\n  }\ngroup @g glyph1 ;\n}",
                "s.ot(l.3 c.2): error: Script, feature or lookup definition expected instead of \";\".\n"
                "s.ot(l.6 c.2): error: Script, feature or lookup definition expected instead of \"}\".\n"
                "s.ot: 2 errors, 0 warnings.\n",
                2},
        // A missing ";" is one error at its place, and what follows is read
        // as the next definition or rule.
        RunCase{"MissingSemicolonsAreOneErrorEach",
                directives + "group @a [glyph1 glyph2]\ngroup @b glyph1 ;\n"
                             "lookup s {\n  sub glyph1 -> glyph2\n  sub glyph2 -> glyph1 }\n"
                             "lookup p { pos glyph1 glyph2 -> ,,-80\n  pos glyph2 glyph1 -> ,,-20 ; }\n",
                "s.ot(l.3 c.26): error: \";\" expected before \"group\".\n"
                "s.ot(l.6 c.24): error: \";\" expected before \"sub\".\n"
                "s.ot(l.7 c.24): error: \";\" expected before \"}\".\n"
                "s.ot(l.8 c.39): error: \";\" expected before \"pos\".\n"
                "s.ot: 4 errors, 0 warnings.\n",
                4},
        RunCase{"MissingSemicolonsInOtherDefinitions",
                directives + "lookup s { sub glyph1 -> glyph2 ; }\n"
                             "lookup c { context (glyph1) glyph2\n  sub 0 s\n}\n"
                             "lookup r { reverse glyph1 (glyph2) -> glyph2\n  reverse glyph2 (glyph1) -> glyph1 ; }\n"
                             "feature liga liga { lookup c\n  lookup r ; }\n"
                             "script latn { feature liga\n}\n",
                "s.ot(l.4 c.36): error: \";\" expected before \"sub\".\n"
                "s.ot(l.5 c.11): error: \";\" expected before \"}\".\n"
                "s.ot(l.7 c.46): error: \";\" expected before \"reverse\".\n"
                "s.ot(l.9 c.30): error: \";\" expected before \"lookup\".\n"
                "s.ot(l.11 c.28): error: \";\" expected before \"}\".\n"
                "s.ot: 5 errors, 0 warnings.\n",
                5},
        RunCase{"DirectiveErrorsCount", directives + "#output \"again\"\n",
                "s.ot(l.3 c.2): error: Error: second \"#output\" option.\ns.ot: 1 errors, 0 warnings.\n", 1},
        RunCase{"HighBytesAndNulBytes", directives + std::string("\xff\0\0\0z", 5),
                "s.ot(l.3 c.2): error: Script, feature or lookup definition expected instead of \"\xff\".\n"
                "s.ot: 1 errors, 0 warnings.\n",
                1},
        // Every diagnostic is one line: the line feed after a NUL byte is no
        // token to be quoted.
        RunCase{"NulBeforeALineFeed", directives + std::string(";\0\ngroup ;", 10),
                "s.ot(l.3 c.2): error: Script, feature or lookup definition expected instead of \";\".\n"
                "s.ot(l.4 c.7): error: \"@\" expected instead of \";\".\n"
                "s.ot: 2 errors, 0 warnings.\n",
                2},
        RunCase{"UnendedDirectiveAndTrailingBackslash", directives + "#input \"x\\", 
                "s.ot(l.3 c.2): error: Syntax error: single string enclosed in \"s expected after \"#input\" "
                "instead of \"x.\n"
                "s.ot: 1 errors, 0 warnings.\n",
                1},
        RunCase{"UnreadableInputFont", "#input \"nothing.ttf\"\n#output \"o.ttf\"\n;",
                "Error: Font \"nothing.ttf\", reading from file: Could not open file.\n", 255},
        RunCase{"InputFontThatIsNoFont", "#input \"s.ot\"\n#output \"o.ttf\"\n",
                "Error: Font \"s.ot\", reading from file: Unknown sfnt version: 23696E70.\n", 255},
        RunCase{"NoDefinitions", directives,
                "s.ot: 0 errors, 0 warnings.\ns.ot: 0 errors, 0 warnings.\nWrote out.ttf.\n", 0},
        RunCase{"EverythingUsed",
                directives + "lookup l { sub glyph1 -> glyph2 ; }\nfeature liga liga { lookup l ; }\n"
                             "script latn { feature liga ; }\n",
                "s.ot: 0 errors, 0 warnings.\ns.ot: 0 errors, 0 warnings.\nWrote out.ttf.\n", 0},
        // Unknown directives are warned about and ignored; the nearest known
        // one is suggested where there is one.
        RunCase{"UnknownDirectives", directives + "#inptu \"in.ttf\"\n#include \"more.ot\"\n#Table \"GSUB\"\n",
                "s.ot(l.3 c.2): warning: Unknown directive \"#inptu\" ignored. Did you mean \"#input\"?\n"
                "s.ot(l.4 c.2): warning: Unknown directive \"#include\" ignored.\n"
                "s.ot(l.5 c.2): warning: Unknown directive \"#Table\" ignored. Did you mean \"#table\"?\n"
                "s.ot: 0 errors, 3 warnings.\ns.ot: 0 errors, 3 warnings.\nWrote out.ttf.\n",
                0},
        RunCase{"ParseErrorsStopBeforeAssembly",
                directives + "lookup l { sub glyph1 -> [glyph2 glyph1] ; sub glyph1 glyph2 -> glyph1 ; }\n"
                             "feature liga liga { lookup nothing ; }\n",
                "s.ot(l.3 c.48): error: Lookup types may not be mixed within lookup.\n"
                "s.ot: 1 errors, 0 warnings.\n",
                1},
        RunCase{"FeatureNoScriptNames",
                directives + "lookup l { sub glyph1 -> glyph2 ; }\nfeature liga liga { lookup l ; }\n",
                "s.ot: 0 errors, 0 warnings.\n"
                "s.ot(l.4 c.2): error: Feature \"liga\" unused.\n"
                "s.ot: 1 errors, 0 warnings.\n",
                1},
        RunCase{"LookupNoFeatureNames", directives + "lookup l { sub glyph1 -> glyph2 ; }\n",
                "s.ot: 0 errors, 0 warnings.\n"
                "s.ot(l.3 c.2): error: Unused lookup \"l\".\n"
                "s.ot: 1 errors, 0 warnings.\n",
                1},
        RunCase{"LookupNotFound",
                directives + "feature liga liga { lookup nothing ; }\nscript latn { feature liga ; }\n",
                "s.ot: 0 errors, 0 warnings.\n"
                "s.ot(l.3 c.2): error: Lookup \"nothing\" not found.\n"
                "s.ot: 1 errors, 0 warnings.\n",
                1},
        RunCase{"AssemblyErrorsInTheirOrder",
                directives + "lookup u { sub glyph1 -> glyph2 ; }\n"
                             "feature ss02 ss02 { }\n"
                             "feature liga liga { lookup missing ; }\n"
                             "script latn { feature nope ; feature liga ; }\n",
                "s.ot: 0 errors, 0 warnings.\n"
                "s.ot(l.3 c.2): error: Unused lookup \"u\".\n"
                "s.ot(l.6 c.16): error: Feature \"nope\" not found.\n"
                "s.ot(l.6 c.16): error: Feature \"nope\" not found.\n"
                "s.ot(l.5 c.2): error: Lookup \"missing\" not found.\n"
                "s.ot(l.4 c.2): error: Feature \"ss02\" unused.\n"
                "s.ot: 5 errors, 0 warnings.\n",
                5},
        RunCase{"OfTwoFeaturesOfOneNameTheSmallerTagIsReached",
                directives + "lookup l { sub glyph1 -> glyph2 ; }\n"
                             "feature f ss02 { lookup l ; }\n"
                             "feature f ss01 { lookup l ; }\n"
                             "script latn { feature f ; }\n",
                "s.ot: 0 errors, 0 warnings.\n"
                "s.ot(l.4 c.2): error: Feature \"f\" unused.\n"
                "s.ot: 1 errors, 0 warnings.\n",
                1}),
    [](const testing::TestParamInfo<RunCase> &info) { return info.param.name; });

// Fonts named on the command line take the place of the directives, so one
// source serves a family; options may come before or after the source.
struct FontOptionCase {
  const char *name;
  const char *source;
  std::vector<std::string> arguments;
  // Expected standard output; standard error is not checked in this suite.
  std::string output;
  int status;
  // Expected directory listing in name order, which shows which font, if any, was written.
  std::vector<std::string> entries;  // the directory afterwards
};

void PrintTo(const FontOptionCase &c, std::ostream *os) { *os << c.name; }

class FontOptions : public testing::TestWithParam<FontOptionCase> {};

// Directives in the source are optional here, because -i and -o can supply the fonts. An option
// given alongside a directive wins over it.
TEST_P(FontOptions, TakeThePlaceOfTheDirectives) {
  const FontOptionCase &c = GetParam();
  TempDirectory directory;
  writeInputFont(directory);
  directory.write("s.ot", c.source);
  ProcessResult result = runLigrex(directory.path(), c.arguments);
  EXPECT_EQ(result.standardOutput, c.output);
  EXPECT_EQ(result.exitStatus, c.status);
  EXPECT_EQ(directory.entries(), c.entries);
}

// A lookup reached through a feature that a script names, so assembly finds nothing unused and the
// run can write the font.
const char *const rules = "lookup l { sub glyph1 -> glyph2 ; }\nfeature liga liga { lookup l ; }\n"
                          "script latn { feature liga ; }\n";
// Two summaries: one after the source is read and one after the layout is assembled.
const std::string clean = "s.ot: 0 errors, 0 warnings.\ns.ot: 0 errors, 0 warnings.\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, FontOptions,
    testing::Values(
        FontOptionCase{"BothWithoutDirectives", rules, {"-i", "in.ttf", "-o", "new.ttf", "s.ot"},
                       clean + "Wrote new.ttf.\n", 0, {"in.ttf", "new.ttf", "s.ot"}},
        FontOptionCase{"LongFormsAfterTheSource", rules, {"s.ot", "--output", "new.ttf", "--input", "in.ttf"},
                       clean + "Wrote new.ttf.\n", 0, {"in.ttf", "new.ttf", "s.ot"}},
        FontOptionCase{"OutputOverTheDirective", "#input \"in.ttf\"\n#output \"out.ttf\"\n",
                       {"-o", "new.ttf", "s.ot"}, clean + "Wrote new.ttf.\n", 0, {"in.ttf", "new.ttf", "s.ot"}},
        FontOptionCase{"InputOverTheDirective", "#input \"missing.ttf\"\n#output \"out.ttf\"\n",
                       {"-i", "in.ttf", "s.ot"}, clean + "Wrote out.ttf.\n", 0, {"in.ttf", "out.ttf", "s.ot"}},
        FontOptionCase{"AMissingInputIsNamed", "#input \"in.ttf\"\n#output \"out.ttf\"\n",
                       {"-i", "missing.ttf", "s.ot"},
                       "Error: Font \"missing.ttf\", reading from file: Could not open file.\n", 255,
                       {"in.ttf", "s.ot"}},
        FontOptionCase{"StillOneFontMissing", rules, {"-i", "in.ttf", "s.ot"},
                       "s.ot(l.1 c.1): error: Error: no output file name specified with \"#output\".\n", 255,
                       {"in.ttf", "s.ot"}}),
    [](const testing::TestParamInfo<FontOptionCase> &info) { return info.param.name; });

// Writing the font read replaces it; the run warns, at the #output that names
// it or at the start for a font named on the command line, and goes on.
TEST(CommandLine, WritingTheInputFontIsWarnedAbout) {
  TempDirectory directory;
  writeInputFont(directory);
  // "./in.ttf" and "in.ttf" are different strings but the same file. The warning shows that paths
  // are compared as files, not as text.
  directory.write("s.ot", std::string("#input \"in.ttf\"\n#output \"./in.ttf\"\n") + rules);
  // Both summaries count the one warning, and the warning does not stop the output.
  const std::string warned = "s.ot: 0 errors, 1 warnings.\ns.ot: 0 errors, 1 warnings.\n";
  ProcessResult result = runLigrex(directory.path(), {"s.ot"});
  EXPECT_EQ(result.standardOutput,
            "s.ot(l.2 c.2): warning: The output font is the input font \"in.ttf\": it is replaced by the font "
            "written.\n" + warned + "Wrote ./in.ttf.\n");
  EXPECT_EQ(result.exitStatus, 0);
  // The second run replaces in.ttf again, now by the -o option. The warning moves to l.1 c.1
  // because no directive names the font.
  result = runLigrex(directory.path(), {"-o", "in.ttf", "s.ot"});
  EXPECT_EQ(result.standardOutput,
            "s.ot(l.1 c.1): warning: The output font is the input font \"in.ttf\": it is replaced by the font "
            "written.\n" + warned + "Wrote in.ttf.\n");
  // Both runs overwrote in.ttf, so no other font file appears.
  EXPECT_EQ(directory.entries(), (std::vector<std::string>{"in.ttf", "s.ot"}));
}

// "pos T o -> -80 ;" in a kerning feature moves T instead of kerning: the
// value is warned about once per definition, in kern and dist only.
TEST(CommandLine, PlacementOnlyPairValuesInKerningFeaturesAreWarnedAbout) {
  TempDirectory directory;
  writeInputFont(directory);
  // Lookup k has two placement-only values but is warned about once, at -80. Lookup m is used only
  // in mark, so it is not warned about. Lookup a uses the ",,-80" form, so it is kerning and draws
  // no warning.
  directory.write("s.ot", directives +
                              "lookup k { pos glyph1 glyph2 -> -80 ; pos glyph2 glyph1 -> -20 ; }\n"
                              "lookup d { pos glyph1 glyph1 -> 30 ; }\n"
                              "lookup m { pos glyph2 glyph2 -> -10 ; }\n"
                              "lookup a { pos glyph1 glyph2 -> ,,-80 ; }\n"
                              "feature kern kern { lookup k ; lookup a ; }\nfeature dist dist { lookup d ; }\n"
                              "feature mark mark { lookup m ; }\n"
                              "script latn { feature kern ; feature dist ; feature mark ; }\n");
  ProcessResult result = runLigrex(directory.path(), {"s.ot"});
  EXPECT_EQ(result.standardOutput,
            "s.ot(l.3 c.34): warning: The value \"-80\" sets only XPlacement: in \"kern\" it moves the glyph instead "
            "of kerning. Write \",,-80\" to kern.\n"
            "s.ot(l.4 c.34): warning: The value \"30\" sets only XPlacement: in \"dist\" it moves the glyph instead "
            "of kerning. Write \",,30\" to kern.\n"
            "s.ot: 0 errors, 2 warnings.\ns.ot: 0 errors, 2 warnings.\nWrote out.ttf.\n");
  // Warnings alone leave status 0 and the font written.
  EXPECT_EQ(result.exitStatus, 0);
}

TEST(CommandLine, FontWarningsArePrintedButNotCounted) {
  TempDirectory directory;
  // An extra table tagged "aaaa" makes the font reader warn that the tags are out of order.
  fixture::trueTypeFont(fixture::triangleGlyphs(2)).add("aaaa", "data").write(directory.file("in.ttf").string());
  directory.write("s.ot", directives + ";");
  ProcessResult result = runLigrex(directory.path(), {"s.ot"});
  // The font warning is printed before the source is read, yet the summary counts 0 warnings, and
  // the status 1 comes only from the one source error.
  EXPECT_EQ(result.standardOutput,
            "Warning: Font \"in.ttf\", reading from file: Tag aaaa not in alphabetical order.\n"
            "s.ot(l.3 c.2): error: Script, feature or lookup definition expected instead of \";\".\n"
            "s.ot: 1 errors, 0 warnings.\n");
  EXPECT_EQ(result.exitStatus, 1);
}

TEST(CommandLine, FontWarningsAloneDoNotStopTheOutput) {
  TempDirectory directory;
  fixture::trueTypeFont(fixture::triangleGlyphs(2)).add("aaaa", "data").write(directory.file("in.ttf").string());
  directory.write("s.ot", directives);
  ProcessResult result = runLigrex(directory.path(), {"s.ot"});
  EXPECT_EQ(result.standardOutput,
            "Warning: Font \"in.ttf\", reading from file: Tag aaaa not in alphabetical order.\n"
            "s.ot: 0 errors, 0 warnings.\n"
            "s.ot: 0 errors, 0 warnings.\n"
            "Wrote out.ttf.\n");
  EXPECT_EQ(result.exitStatus, 0);
  // Status 0 alone is not enough; the output font must also exist.
  EXPECT_TRUE(std::filesystem::exists(directory.file("out.ttf")));
}

// Names with control characters, from the font or the command line, are
// written as \xHH: every report, warning and summary stays one line.
TEST(CommandLine, NamesWithControlCharactersKeepEveryDiagnosticOnOneLine) {
  TempDirectory directory;
  std::vector<fixture::FixtureGlyph> glyphs = fixture::triangleGlyphs(4);
  // The glyph between glyph1 and glyph3 gets a name with a line feed and a DEL byte.
  glyphs[2].name = "line\nfeed\x7F";
  fixture::trueTypeFont(glyphs).write(directory.file("in.ttf").string());
  // The source file name holds a carriage return and line feed. The group lists each glyph twice,
  // so an error names both the file and the glyph.
  directory.write("s\r\n.ot", "#input \"in.ttf\"\n#output \"out.ttf\"\ngroup @g [glyph1 - glyph3 glyph1 - glyph3] ;\n");
  ProcessResult result = runLigrex(directory.path(), {"s\r\n.ot"});
  // Each byte shows as \xHH in upper-case hex, in the report and in the summary alike.
  EXPECT_EQ(result.standardOutput,
            "s\\x0D\\x0A.ot(l.3 c.10): error: Duplicate glyphs found in range: [ glyph1 line\\x0Afeed\\x7F glyph3 ].\n"
            "s\\x0D\\x0A.ot: 1 errors, 0 warnings.\n");
  EXPECT_EQ(result.exitStatus, 1);
}

TEST(CommandLine, TheTwoHundredAndFirstErrorEndsTheRun) {
  TempDirectory directory;
  std::string source = "#input \"in.ttf\"\n#output \"o.ttf\"\n";
  // Each "group ;" line is one error, 300 in all, well past the limit.
  for (int i = 0; i < 300; ++i) source += "group ;\n";
  writeInputFont(directory);
  directory.write("s.ot", source);
  ProcessResult result = runLigrex(directory.path(), {"s.ot"});
  std::string line200 = "s.ot(l.202 c.7): error: \"@\" expected instead of \";\".\n";
  std::size_t at = result.standardOutput.find(line200);
  ASSERT_NE(at, std::string::npos);
  // After the 200th error, the next one prints only "Too many errors." and ends the run at once,
  // with no summary.
  EXPECT_EQ(result.standardOutput.substr(at + line200.size()), "Too many errors.\n");
  // 200 error lines plus the closing line make 201 line feeds, so nothing else was printed.
  EXPECT_EQ(std::count(result.standardOutput.begin(), result.standardOutput.end(), '\n'), 201);
  EXPECT_EQ(result.exitStatus, 255);
}

// Every glyph pair of 30,000 glyphs, 900 million, would take tens of GiB:
// the run stops at its own memory limit with an error instead of taking the
// machine. Written by groups, the same pairs are one class pair.
constexpr const char *everyPairSource = "#input \"in.ttf\"\n#output \"out.ttf\"\ngroup @all [glyph1 - glyph30000] ;\n"
                                        "lookup kerning { pos %s -> ,,-5 ; }\n"
                                        "feature kern kern { lookup kerning ; }\nscript latn { feature kern ; }\n";

// Replaces the one "%s" placeholder (2 characters) with the rule text. The source is not a printf
// format, so this is a plain string replacement.
std::string everyPair(const std::string &rule) {
  std::string source = everyPairSource;
  return source.replace(source.find("%s"), 2, rule);
}

TEST(CommandLine, ARunThatWouldExhaustTheMachineEndsAtItsMemoryLimit) {
#if defined(LIGREX_ADDRESS_SANITIZER) || defined(LIGREX_THREAD_SANITIZER)
  // Under a sanitizer the run has no memory limit, and would try to take the whole machine.
  GTEST_SKIP() << "no memory limit under a sanitizer";
#endif
  TempDirectory directory;
  // 30001 glyphs, so the range glyph1 to glyph30000 named by the source exists in the font.
  fixture::trueTypeFont(fixture::triangleGlyphs(30001)).write(directory.file("in.ttf").string());
  // Bracketing each group makes the rule a pair of glyph lists, so every one of the 900 million
  // glyph pairs is listed one by one.
  directory.write("s.ot", everyPair("[@all] [@all]"));
  ProcessResult result = runLigrex(directory.path(), {"s.ot"});
  EXPECT_EQ(result.standardOutput, "Error: Out of memory.\n");
  EXPECT_EQ(result.exitStatus, 255);
  // The failed run writes no font and no temporary file.
  EXPECT_EQ(directory.entries(), (std::vector<std::string>{"in.ttf", "s.ot"}));
}

TEST(CommandLine, EveryPairOfTwoGroupsIsOneClassPair) {
  TempDirectory directory;
  fixture::trueTypeFont(fixture::triangleGlyphs(30001)).write(directory.file("in.ttf").string());
  // Without brackets the two groups are classes, and the same pairs become a single class pair.
  directory.write("s.ot", everyPair("@all @all"));
  ProcessResult result = runLigrex(directory.path(), {"s.ot"});
  EXPECT_EQ(result.exitStatus, 0) << result.standardOutput;
  // GPOS of one lookup with one PairPosFormat2 subtable: a Coverage and a
  // ClassDef2 of one range each, no ClassDef1 range (every glyph is first
  // class 0), one Class1Record for second classes 0 and 1.
  fixture::TestFontFile output;
  output.readTables(directory.file("out.ttf").string());
  // The whole GPOS table is 100 bytes, no matter how many pairs the classes cover.
  EXPECT_EQ(output.getTable("GPOS", true)->data()->size(), 100u);
}

// Runs that cannot finish end with an error line and -1, never with a signal
// or an abort, and leave the directory as it was: no temporary file, and the
// output of an earlier run untouched.
struct FailureCase {
  const char *name;
  // The single command-line argument.
  const char *argument;
  std::string source;            // s.ot
  std::uint64_t sourceSize;      // s.ot is padded with zero bytes to this size
  // Zero adds no table; otherwise a table tagged "zzzz" of this many bytes makes the font and its
  // output larger.
  std::uint32_t extraTableSize;  // bytes of an extra table in in.ttf
  // Limits set on the child process. Zero fields mean no limit, as the sanitizer check on
  // addressSpace shows.
  ProcessLimits limits;
  // Expected standard output; the status is always 255.
  std::string output;
};

void PrintTo(const FailureCase &c, std::ostream *os) { *os << c.name; }

class FailedRuns : public testing::TestWithParam<FailureCase> {};

TEST_P(FailedRuns, EndWithAnErrorAndLeaveTheDirectoryAsItWas) {
  const FailureCase &c = GetParam();
#if defined(LIGREX_ADDRESS_SANITIZER) || defined(LIGREX_THREAD_SANITIZER)
  // The sanitizers reserve far more address space than any limit here.
  if (c.limits.addressSpace != 0) GTEST_SKIP() << "no address space limit under a sanitizer";
#endif
  TempDirectory directory;
  // A directory, so a case can pass it as the source or name it as the input font.
  std::filesystem::create_directory(directory.file("d"));
  fixture::FontBuilder font = fixture::trueTypeFont(fixture::triangleGlyphs(3));
  if (c.extraTableSize != 0) font.add("zzzz", std::string(c.extraTableSize, 'z'));
  font.write(directory.file("in.ttf").string());
  std::filesystem::path source = directory.write("s.ot", c.source);
  // Padding to a multiple of a mebibyte makes reading the source exceed the address space limit,
  // with no large string written by the test itself.
  if (c.sourceSize != 0) std::filesystem::resize_file(source, c.sourceSize);
  // A stale output. Its bytes must survive every failure, so the program must not write out.ttf in
  // place or leave it truncated.
  directory.write("out.ttf", "an earlier output");

  ProcessResult result = runLigrex(directory.path(), {c.argument}, c.limits);
  EXPECT_EQ(result.standardOutput, c.output);
  EXPECT_EQ(result.standardError, "");
  EXPECT_EQ(result.exitStatus, 255);
  // No new file may appear, in particular no temporary file from an output that was started but
  // not finished.
  EXPECT_EQ(directory.entries(), (std::vector<std::string>{"d", "in.ttf", "out.ttf", "s.ot"}));
  EXPECT_EQ(readFileBytes(directory.file("out.ttf")), "an earlier output");
}

// 1 << 20 is 1048576. It is an int shift but stored as 64 bits, so 64 * mebibyte multiplies
// without overflow.
constexpr std::uint64_t mebibyte = 1 << 20;
// Far more than the program needs to start, far less than it needs to hold
// 64 MiB of input.
const ProcessLimits smallAddressSpace{32 * mebibyte, 0};
// Directives with no definitions after them. A run that gets past reading the fonts would then
// write out.ttf.
const std::string outputDirectives = "#input \"in.ttf\"\n#output \"out.ttf\"\n";

// A table of 256 KiB makes out.ttf larger than the 64 KiB limit of the last case. The run fails
// only at writing, after both summaries, and still leaves the earlier out.ttf as it was.
INSTANTIATE_TEST_SUITE_P(
    Cases, FailedRuns,
    testing::Values(
        FailureCase{"SourceIsADirectory", "d", "", 0, 0, {}, "Error: couldn't open file \"d\".\nExiting.\n"},
        FailureCase{"InputIsADirectory", "s.ot", "#input \"d\"\n#output \"out.ttf\"\n", 0, 0, {},
                    "Error: Font \"d\", reading from file: Could not open file.\n"},
        FailureCase{"SourceTooLargeForTheMemory", "s.ot", outputDirectives, 64 * mebibyte, 0, smallAddressSpace,
                    "Error: Out of memory.\n"},
        FailureCase{"FontTooLargeForTheMemory", "s.ot", outputDirectives, 0, 64 * mebibyte, smallAddressSpace,
                    "Error: Out of memory.\n"},
        FailureCase{"OutputLargerThanTheFileSizeLimit", "s.ot", outputDirectives, 0, 256 * 1024,
                    {0, 64 * 1024},
                    "s.ot: 0 errors, 0 warnings.\ns.ot: 0 errors, 0 warnings.\n"
                    "Error: Font \"in.ttf\", writing tables to file \"out.ttf\": Could not write file.\n"}),
    [](const testing::TestParamInfo<FailureCase> &info) { return info.param.name; });

}  // namespace
