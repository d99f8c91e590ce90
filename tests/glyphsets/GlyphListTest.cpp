/*
 * Checks how glyph lists and glyph groups are parsed and resolved against a fixture font. A list
 * may name glyphs, ranges by glyph id, groups, nested brackets and differences, and the tests
 * compare the resulting ids, the token left unread and each diagnostic with its position. Group
 * definitions are tested for duplicate removal, redefinition, recovery after syntax errors, mark
 * group numbering and the limit of 255 mark groups. Deep nesting and very long lists test how the
 * parser behaves at large sizes.
 */
#include "glyphsets/GlyphList.h"

#include <gtest/gtest.h>

#include "glyphsets/GlyphSetFixture.h"

namespace {

// Positions are those of the preprocessor: with nothing queued, the reading
// point just past the previous token.
struct ListCase {
  // Used as the gtest suffix for the case and printed when a case fails.
  const char *name;
  const char *source;
  const char *glyphs;
  // The token read by `peek(0)` after parsing, or "" when the input is used up.
  const char *next;  // the token left for the caller
  // Every diagnostic in emission order, each ending with a newline, or "" when none are expected.
  const char *diagnostics;
};

// Lets gtest print the case by its name instead of dumping the struct's bytes.
void PrintTo(const ListCase &c, std::ostream *os) { *os << c.name; }

class GlyphLists : public testing::TestWithParam<ListCase> {};

TEST_P(GlyphLists, ResolveToGlyphIds) {
  const ListCase &c = GetParam();
  GlyphSetFixture fixture(std::string("group @caps [C A B] ;\n") + c.source);
  fixture.defineGroups();
  EXPECT_EQ(fixture.parse(), c.glyphs);
  // The parser must stop right after the list, so a trailing ";" or "-" outside the brackets stays
  // for the caller.
  EXPECT_EQ(fixture.preprocessor().peek(0), util::String(c.next));
  EXPECT_EQ(fixture.diagnostics(), c.diagnostics);
}

// Ranges and differences work on glyph ids, while plain lists keep their written order and
// repeats. A difference removes one occurrence only: [[a a b] - a] keeps one a. After four unknown
// names a bracket gives up and leaves the next token unread.
INSTANTIATE_TEST_SUITE_P(
    Cases, GlyphLists,
    testing::Values(
        ListCase{"SingleName", "b ;", "[ b ]", ";", ""},
        ListCase{"GroupsAreSorted", "@caps ;", "[ A B C ]", ";", ""},
        ListCase{"RangeByGlyphId", "[a - c] ;", "[ a b c ]", ";", ""},
        ListCase{"RangeOfOneGlyph", "[d-d]", "[ d ]", "", ""},
        ListCase{"BackwardRange", "[c - a] ;", "[ ]", ";", "file.ot(l.2 c.2): error: [c - a] is not a valid range.\n"},
        ListCase{"WrittenOrderAndRepeatsKept", "[b a b]", "[ b a b ]", "", ""},
        ListCase{"GroupMinusList", "[@caps - [B]]", "[ A C ]", "", ""},
        ListCase{"GroupMinusAbsentGlyph", "[@caps - a]", "[ A B C ]", "", ""},
        ListCase{"DifferenceRemovesOneOccurrence", "[[a a b] - a]", "[ a b ]", "", ""},
        ListCase{"NestedDifferenceKeepsTheGlyphsBeforeIt", "[c [b a] - a d]", "[ c b d ]", "", ""},
        ListCase{"DifferenceOutsideBracketsIsLeftToTheCaller", "@caps - B", "[ A B C ]", "-", ""},
        ListCase{"UnknownEndOfRangeIsNamed", "[a - zz] ;", "[ ]", ";",
                 "file.ot(l.2 c.2): error: Glyph \"zz\" not found.\n"},
        ListCase{"UnknownStartLeavesTheRangeUnread", "[zz - a]", "[ a ]", "",
                 "file.ot(l.2 c.2): error: Glyph \"zz\" not found.\n"
                 "file.ot(l.2 c.6): error: Glyph \"-\" not found.\n"},
        ListCase{"FourErrorsEndABracket", "[v w x y z]", "[ ]", "z",
                 "file.ot(l.2 c.2): error: Glyph \"v\" not found.\n"
                 "file.ot(l.2 c.5): error: Glyph \"w\" not found.\n"
                 "file.ot(l.2 c.7): error: Glyph \"x\" not found.\n"
                 "file.ot(l.2 c.9): error: Glyph \"y\" not found.\n"},
        ListCase{"EmptyBracketsAreNotAnEmptyList", "[ ] a ]", "[ a ]", "",
                 "file.ot(l.2 c.2): error: Glyph \"]\" not found.\n"},
        ListCase{"UndefinedGroup", "[@none a] @none", "[ a ]", "@",
                 "file.ot(l.2 c.2): error: Undefined group: \"@none\".\n"},
        ListCase{"EndOfInputIsNeverAGlyph", "[", "[ ]", "",
                 "file.ot(l.2 c.2): error: Glyph \"\" not found.\n"
                 "file.ot(l.2 c.2): error: Glyph \"\" not found.\n"
                 "file.ot(l.2 c.2): error: Glyph \"\" not found.\n"
                 "file.ot(l.2 c.2): error: Glyph \"\" not found.\n"},
        ListCase{"GlyphZeroIsFound", ".notdef", "[ .notdef ]", "", ""}),
    [](const testing::TestParamInfo<ListCase> &info) { return info.param.name; });

// Any name may be written between double quotes: names the lexer would
// split, keywords, and plain names; a range between quoted names is a
// range, and the plain range keeps its meaning.
TEST(GlyphLists, QuotedNamesAreAnyGlyphName) {
  // Glyph ids follow the order of this vector, so the quoted range from "ka-deva" (3) to "x#1" (6)
  // takes in ids 3, 4, 5 and 6.
  const std::vector<std::string> names = {".notdef", "a", "b", "ka-deva", "kha-deva", "sub", "x#1", "c"};
  struct Case {
    const char *source;
    const char *glyphs;
    const char *diagnostics;
  };
  // An unquoted ka-deva is split by the lexer into ka, - and deva, and each part is reported. A
  // missing closing quote is reported, but the name is still used.
  const Case cases[] = {
      {"[\"ka-deva\" \"sub\" \"x#1\" \"a\"]", "[ ka-deva sub x#1 a ]", ""},
      {"[\"ka-deva\" - \"x#1\"]", "[ ka-deva kha-deva sub x#1 ]", ""},
      {"[a - b]", "[ a b ]", ""},
      {"[ka-deva]", "[ ]",
       "file.ot(l.1 c.2): error: Glyph \"ka\" not found. Did you mean \"a\"?\n"
       "file.ot(l.1 c.5): error: Glyph \"-\" not found.\n"
       "file.ot(l.1 c.6): error: Glyph \"deva\" not found.\n"},
      {"\"kha deva\"", "[ ]", "file.ot(l.1 c.1): error: Glyph \"kha deva\" not found. Did you mean \"kha-deva\"?\n"},
      {"[\"ka-deva\n]", "[ ka-deva ]",
       "file.ot(l.1 c.3): error: Closing \" expected after the glyph name \"ka-deva.\n"},
  };
  for (const Case &c : cases) {
    GlyphSetFixture fixture(c.source, names);
    EXPECT_EQ(fixture.parse(), c.glyphs) << c.source;
    EXPECT_EQ(fixture.diagnostics(), c.diagnostics) << c.source;
  }
}

// A group is sorted and its repeats are dropped. All the repeated names are reported in one
// diagnostic at the opening bracket, column 10.
TEST(GlyphGroups, DuplicatesAreRemovedAndReported) {
  GlyphSetFixture fixture("group @g [b a b b c] base ;\ngroup @h [a] ;");
  fixture.defineGroups();
  EXPECT_EQ(fixture.names(*fixture.groups.find("g")->glyphs), "[ a b c ]");
  EXPECT_EQ(fixture.groups.find("g")->glyphClass, BaseGlyph);
  EXPECT_EQ(fixture.diagnostics(), "file.ot(l.1 c.10): error: Duplicate glyphs found in range: [ b b ].\n");
}

// The second definition of @acc is refused and the first glyph list is kept. Its base class is
// still given to glyphs that have no class yet, and acute, which already has one, is reported.
TEST(GlyphGroups, TheFirstDefinitionOfANameStaysButLaterClassesApply) {
  GlyphSetFixture fixture("group @acc [acute grave] mark ;\ngroup @acc [acute a] base ;\nx");
  fixture.defineGroups();
  EXPECT_EQ(fixture.names(*fixture.groups.find("acc")->glyphs), "[ acute grave ]");
  std::vector<std::uint16_t> expected{0, 1, 0, 0, 0, 0, 0, 0, 3, 3};
  EXPECT_EQ(fixture.glyphClasses, expected);
  EXPECT_EQ(fixture.diagnostics(), "file.ot(l.2 c.28): error: Glyph \"acute\" has a glyph class already.\n");
}

// After the missing "@" the reader stops before the ";", so the next call starts at the ";". "@5"
// is reported, and the group is then registered under "<Unknown>".
TEST(GlyphGroups, MalformedDefinitionsReportAndRecover) {
  GlyphSetFixture fixture("group caps ;\ngroup @5 a ;");
  fixture.defineGroups();
  EXPECT_EQ(fixture.preprocessor().next(), util::String(";"));
  fixture.defineGroups();
  EXPECT_TRUE(fixture.groups.find("<Unknown>"));
  EXPECT_EQ(fixture.diagnostics(),
            "file.ot(l.1 c.7): error: \"@\" expected instead of \"caps\".\n"
            "file.ot(l.2 c.8): error: Identifier expected instead of \"5\".\n");
}

// Mark groups get indices from 1 in the order they are first asked for, not the order they are
// defined, and asking again returns the same index. A non-mark group or an unknown name returns 0
// and reports an error.
TEST(GlyphGroups, MarkGroupsAreNumberedInTheOrderLookupsNameThem) {
  GlyphSetFixture fixture("group @acc [acute grave] mark ;\ngroup @top [a] mark ;\ngroup @letters [b] base ;\n;");
  fixture.defineGroups();
  Preprocessor &source = fixture.preprocessor();
  EXPECT_EQ(fixture.groups.markGroupIndex("top", source.position(), source.diagnostics()), 1);
  EXPECT_EQ(fixture.groups.markGroupIndex("acc", source.position(), source.diagnostics()), 2);
  EXPECT_EQ(fixture.groups.markGroupIndex("top", source.position(), source.diagnostics()), 1);
  EXPECT_EQ(fixture.groups.markGroupIndex("letters", source.position(), source.diagnostics()), 0);
  EXPECT_EQ(fixture.groups.markGroupIndex("none", source.position(), source.diagnostics()), 0);
  std::vector<std::uint16_t> expected{0, 1, 0, 0, 0, 0, 0, 0, 2, 2};
  EXPECT_EQ(markAttachClasses(fixture.groups, fixture.font.glyphCount()), expected);
  EXPECT_EQ(fixture.diagnostics(),
            "file.ot(l.4 c.2): error: Glyph group \"@letters\" is not a mark group.\n"
            "file.ot(l.4 c.2): error: Glyph group \"@none\" was not found.\n");
}

// 256 mark groups are defined; the first 255 asked for get 1 to 255, and the 256th gets 0 along
// with the limit error.
TEST(GlyphGroups, NoMoreThan255MarkGroups) {
  std::string source;
  std::vector<std::string> names{".notdef"};
  for (int i = 0; i < 256; ++i) {
    names.push_back("g" + std::to_string(i));
    source += "group @m" + std::to_string(i) + " g" + std::to_string(i) + " mark ;\n";
  }
  GlyphSetFixture fixture(source + ";", names);
  fixture.defineGroups();
  for (int i = 0; i < 255; ++i)
    EXPECT_EQ(fixture.groups.markGroupIndex(util::String("m" + std::to_string(i)), fixture.preprocessor().position(),
                                          fixture.preprocessor().diagnostics()), i + 1);
  EXPECT_EQ(fixture.groups.markGroupIndex("m255", fixture.preprocessor().position(), fixture.preprocessor().diagnostics()), 0);
  EXPECT_NE(fixture.diagnostics().find("error: No more than 255 mark groups may be used.\n"), std::string::npos);
}

// The loop keeps parsing until the input ends, and the test expects the error limit to throw
// before that happens.
TEST(GlyphLists, DeepNestingEndsInErrorsNotACrash) {
  GlyphSetFixture fixture(std::string(100000, '[') + "a" + std::string(100000, ']'));
  EXPECT_THROW(
      {
        while (!fixture.preprocessor().atEnd()) parseGlyphList(fixture.preprocessor(), fixture.font, fixture.groups);
      },
      TooManyErrorsException);
}

// Unlike groups, a list keeps all 100000 entries, even though only two different names alternate.
TEST(GlyphLists, ALongListKeepsEveryGlyph) {
  std::string source = "[";
  for (int i = 0; i < 100000; ++i) source += i % 2 ? " a" : " b";
  GlyphSetFixture fixture(source + "]");
  auto list = parseGlyphList(fixture.preprocessor(), fixture.font, fixture.groups);
  EXPECT_EQ(list->glyphs.size(), 100000u);
  EXPECT_EQ(fixture.diagnostics(), "");
}

}  // namespace
