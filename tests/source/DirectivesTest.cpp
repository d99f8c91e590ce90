/*
 * Runs source text through SourceFixture and checks how # directives are handled. Each case checks
 * the input and output file names set by #input and #output, the GSUB and GPOS choice made by
 * #table, and the exact diagnostics text. The parameterized cases are named through PrintTo and
 * the name generator, so a failure shows the case name rather than the raw source.
 */
#include <gtest/gtest.h>

#include "source/SourceFixture.h"

namespace {

// One directive scenario: the source, the file names expected afterwards (empty when unset) and
// the full diagnostics text.
struct DirectiveCase {
  const char *name;
  std::string source;
  const char *input;
  const char *output;
  const char *diagnostics;
};

void PrintTo(const DirectiveCase &c, std::ostream *os) { *os << c.name; }

class Directives : public testing::TestWithParam<DirectiveCase> {};

TEST_P(Directives, SetNamesAndReportProblems) {
  const DirectiveCase &c = GetParam();
  SourceFixture fixture(c.source);
  // All tokens are drained first, so every directive in the source has been handled before the
  // names are checked.
  fixture.tokens();
  EXPECT_EQ(fixture.preprocessor.inputFileName(), util::String(c.input));
  EXPECT_EQ(fixture.preprocessor.outputFileName(), util::String(c.output));
  EXPECT_EQ(fixture.diagnostics(), c.diagnostics);
}

// The value must be one quoted string, and inner quotes are kept. Empty quotes leave the name
// unset, so a later #input still sets it. Only the exact lowercase name written directly after #
// is known. A trailing comment, or a tab right after the name, becomes part of the value and is
// refused. A repeated #output keeps the first value. A backslash joins the following lines,
// reporting the stray x after it, and a final backslash or a bare directive at the end of the file
// is handled without reading past the end.
INSTANTIATE_TEST_SUITE_P(
    Cases, Directives,
    testing::Values(
        DirectiveCase{"QuotedNames", "#input \"Regular.ttf\"\n#output \"out.ttf\"\n", "Regular.ttf", "out.ttf", ""},
        DirectiveCase{"UnquotedValue", "#input Regular.ttf\n", "", "",
                      "file.ot(l.1 c.2): error: Syntax error: single string enclosed in \"s expected after "
                      "\"#input\" instead of Regular.ttf.\n"},
        DirectiveCase{"InnerQuotesStay", "#input \"a\"b\"", "a\"b", "", ""},
        DirectiveCase{"EmptyQuotesLeaveTheNameUnset", "#input \"\"\n#input \"b\"", "b", "", ""},
        DirectiveCase{"OtherNamesAreWarnedAboutAndIgnored", "#include \"x\"\n#Input \"y\"\n# input \"z\"", "", "",
                      "file.ot(l.1 c.2): warning: Unknown directive \"#include\" ignored.\n"
                      "file.ot(l.2 c.2): warning: Unknown directive \"#Input\" ignored. Did you mean \"#input\"?\n"
                      "file.ot(l.3 c.2): warning: Unknown directive \"#\" ignored.\n"},
        DirectiveCase{"CommentBecomesPartOfTheValue", "  #output \"o\" // note\n", "", "",
                      "file.ot(l.1 c.4): error: Syntax error: single string enclosed in \"s expected after "
                      "\"#output\" instead of \"o\" // note.\n"},
        DirectiveCase{"SecondDirectiveKeepsTheFirstValue", "#output \"a\"\nx\n#output \"b\"\n", "", "a",
                      "file.ot(l.3 c.2): error: Error: second \"#output\" option.\n"},
        DirectiveCase{"SpacingAroundTheValue", "#input  \"a\"   \t\n#output\t\"b\"", "a", "",
                      "file.ot(l.2 c.2): error: Syntax error: single string enclosed in \"s expected after "
                      "\"#output\" instead of \t\"b\".\n"},
        DirectiveCase{"BackslashJoinsLines", "#input \"a\\ x\n\n   b\"\n", "a b", "",
                      "file.ot(l.1 c.13): error: \"x\" found after \"\\\".\n"},
        DirectiveCase{"BackslashAtTheEndOfTheFile", "#input \"a\"\\", "a", "", ""},
        DirectiveCase{"BareDirectiveAtTheEndOfTheFile", "#output", "", "",
                      "file.ot(l.1 c.2): error: Syntax error: single string enclosed in \"s expected after "
                      "\"#output\" instead of  .\n"}),
    [](const testing::TestParamInfo<DirectiveCase> &info) { return info.param.name; });

// #table asks for GSUB or GPOS by its tag; anything else, and a second
// #table for the same table, is reported at the directive.
TEST(Directives, TableAsksForGsubOrGpos) {
  struct Case {
    std::string source;
    bool gsub, gpos;
    const char *diagnostics;
  };
  const Case cases[] = {
      {"#table \"GPOS\"\n", false, true, ""},
      {"#table \"GSUB\"\n#table \"GPOS\"\n", true, true, ""},
      {"#table \"GDEF\"\n#table GPOS\n", false, false,
       "file.ot(l.1 c.2): error: Syntax error: \"GSUB\" or \"GPOS\" expected after \"#table\" instead of "
       "\"GDEF\".\n"
       "file.ot(l.2 c.2): error: Syntax error: \"GSUB\" or \"GPOS\" expected after \"#table\" instead of "
       "GPOS.\n"},
      {"#table \"GPOS\"\n#table \"GPOS\"\n", false, true,
       "file.ot(l.2 c.2): error: Error: second \"#table\" option for \"GPOS\".\n"},
  };
  for (const Case &c : cases) {
    SourceFixture fixture(c.source);
    fixture.tokens();
    // A table named by no valid #table is not kept, so a refused directive, quoted GDEF or
    // unquoted GPOS alike, selects nothing.
    EXPECT_EQ(fixture.preprocessor.keepsTable(LayoutTable::GSUB), c.gsub) << c.source;
    EXPECT_EQ(fixture.preprocessor.keepsTable(LayoutTable::GPOS), c.gpos) << c.source;
    EXPECT_EQ(fixture.diagnostics(), c.diagnostics) << c.source;
  }
}

}  // namespace
