/*
 * Checks how parseLookup reads a lookup's header and flag statements: the LookupFlag word, the
 * table chosen from the body, the name and position, the token left behind, and the messages. Each
 * parameterised case puts a line of three groups before its source, defines them, parses one
 * lookup with a fresh LookupCompilation and compares the fields. Separate tests cover
 * requireLookupType, which fixes a lookup's type at its first rule. Others cover the numbering of
 * mark filtering sets and mark attachment classes, which a LookupCompilation shared by several
 * parseLookup calls assigns in the order groups are first named.
 */
#include "definitions/Lookup.h"

#include <gtest/gtest.h>

#include "definitions/LookupCompilation.h"
#include "glyphsets/GlyphSetFixture.h"

namespace {

const char *const groupsLine = "group @top [acute] mark ; group @acc [grave] mark ; group @letters [a b] base ;\n";

struct LookupCase {
  const char *name;
  const char *source;  // on line 2, after the groups
  // The expected LookupFlag word, using the OpenType bits: 0x0001 right to left, 0x0002 ignore
  // base, 0x0004 ignore ligature, 0x0008 ignore marks, 0x0010 use mark filtering set, and the mark
  // attachment class in the high byte.
  std::uint16_t flags;
  // std::nullopt where the body is abandoned before any rule fixes the table, as in the empty
  // body, the missing brace and the unknown body word.
  std::optional<LayoutTable> table;
  // '<Unknown>' when the name is not an identifier; the body is still read and compiled.
  const char *lookupName;
  const char *next;  // the token left for the caller
  const char *diagnostics;
};

void PrintTo(const LookupCase &c, std::ostream *os) { *os << c.name; }

class LookupHeaders : public testing::TestWithParam<LookupCase> {};

TEST_P(LookupHeaders, GiveFlagWordTableAndMessages) {
  const LookupCase &c = GetParam();
  // The groups name acute, grave, a and b. Unlike the context tests, no glyph list is passed to
  // the fixture.
  GlyphSetFixture fixture(std::string(groupsLine) + c.source);
  fixture.defineGroups();
  LookupCompilation compilation;
  // A fresh compilation per case, so the first mark group named in the case gets class 1. In the
  // first case, @acc gives 0x0100, and ignore base and ignore ligature add 0x0002 and 0x0004, for
  // 0x0106.
  auto lookup = parseLookup(fixture.preprocessor(), fixture.font, fixture.groups, compilation);
  EXPECT_EQ(lookup->flags, c.flags);
  EXPECT_EQ(lookup->table, c.table);
  EXPECT_EQ(lookup->name, util::String(c.lookupName));
  // Every case starts with 'lookup' at the same place. The body-word errors below are reported at
  // this recorded position, l.2 c.2.
  EXPECT_EQ(lookup->position.line, 2);
  EXPECT_EQ(lookup->position.column, 2);
  // On an abandoned body, this is the token after the refused word: 'a' after 'position', or 'top'
  // after the '@' that ended the header.
  EXPECT_EQ(fixture.preprocessor().peek(0), util::String(c.next));
  EXPECT_EQ(fixture.diagnostics(), c.diagnostics);
}

// 0x0009 is right to left plus ignore marks, and 0x0012 is use mark filtering set plus ignore
// base. A repeated or conflicting statement keeps the first setting's bits and reports the second
// at its own column. For example, 'ignore mark' after 'except @top' leaves 0x0100.
INSTANTIATE_TEST_SUITE_P(
    Cases, LookupHeaders,
    testing::Values(
        LookupCase{"EveryFlagAndAMarkAttachmentType",
                   "lookup l { ignore mark except @acc ; ignore base ; ignore ligature ; sub a -> b ; }", 0x0106,
                   LayoutTable::GSUB, "l", "", ""},
        LookupCase{"IgnoreMarks", "lookup l { ignore mark ; sub a -> b ; }", 0x0008, LayoutTable::GSUB, "l", "", ""},
        LookupCase{"RightToLeft", "lookup l { right to left ; ignore mark ; sub a -> b ; }", 0x0009,
                   LayoutTable::GSUB, "l", "", ""},
        LookupCase{"RepeatedRightToLeft", "lookup l { right to left ; right to left ; sub a -> b ; }", 0x0001,
                   LayoutTable::GSUB, "l", "",
                   "file.ot(l.2 c.42): error: \"right to left\" has already been specified.\n"},
        LookupCase{"RightToLeftMisspelt", "lookup l { right left ; sub a -> b ; }", 0, LayoutTable::GSUB, "l", "",
                   "file.ot(l.2 c.18): error: \"to\" expected instead of \"left\".\n"},
        LookupCase{"RepeatedIgnoreBase", "lookup l { ignore base ; ignore base ; sub a -> b ; }", 0x0002,
                   LayoutTable::GSUB, "l", "",
                   "file.ot(l.2 c.38): error: \"ignore base\" has already been specified.\n"},
        LookupCase{"RepeatedIgnoreLigature", "lookup l { ignore ligature;ignore ligature;sub a -> b ; }", 0x0004,
                   LayoutTable::GSUB, "l", "",
                   "file.ot(l.2 c.44): error: \"ignore ligature\" has already been specified.\n"},
        // The refused statement is not skipped: ";" meets "except", and "@"
        // becomes the body word.
        LookupCase{"ExceptAfterIgnoreMark", "lookup l { ignore mark ; ignore mark except @top ; sub a -> b ; }",
                   0x0008, std::nullopt, "l", "top",
                   "file.ot(l.2 c.38): error: \"ignore mark\" has already been specified.\n"
                   "file.ot(l.2 c.38): error: \";\" expected instead of \"except\".\n"
                   "file.ot(l.2 c.2): error: \"sub\" or \"pos\" expected instead of \"@\".\n"},
        LookupCase{"IgnoreMarkAfterExcept", "lookup l { ignore mark except @top ; ignore mark ; sub a -> b ; }",
                   0x0100, LayoutTable::GSUB, "l", "",
                   "file.ot(l.2 c.50): error: \"ignore mark except <group>\" has already been specified.\n"},
        LookupCase{"UnknownWordAfterIgnore", "lookup l { ignore marks ; sub a -> b ; }", 0, LayoutTable::GSUB, "l",
                   "",
                   "file.ot(l.2 c.25): error: \"base\", \"ligature\" or \"mark\" expected after \"ignore\" "
                   "instead of \"marks\".\n"},
        LookupCase{"OutsideAMarkGroupSetsUseMarkFilteringSet",
                   "lookup l { ignore mark outside @acc ; ignore base ; sub a -> b ; }", 0x0012, LayoutTable::GSUB,
                   "l", "", ""},
        LookupCase{"IgnoreMarkAfterOutside", "lookup l { ignore mark outside @top ; ignore mark ; sub a -> b ; }",
                   0x0010, LayoutTable::GSUB, "l", "",
                   "file.ot(l.2 c.51): error: \"ignore mark outside <group>\" has already been specified.\n"},
        LookupCase{"OutsideGroupOfAnotherClass", "lookup l { ignore mark outside @letters ; sub a -> b ; }", 0,
                   LayoutTable::GSUB, "l", "",
                   "file.ot(l.2 c.41): error: Glyph group \"@letters\" is not a mark group.\n"},
        LookupCase{"ExceptGroupOfAnotherClass", "lookup l { ignore mark except @letters ; sub a -> b ; }", 0,
                   LayoutTable::GSUB, "l", "",
                   "file.ot(l.2 c.40): error: Glyph group \"@letters\" is not a mark group.\n"},
        LookupCase{"ExceptUnknownGroup", "lookup l { ignore mark except @none ; sub a -> b ; }", 0, LayoutTable::GSUB,
                   "l", "", "file.ot(l.2 c.37): error: Glyph group \"@none\" was not found.\n"},
        LookupCase{"ExceptWithoutAt", "lookup l { ignore mark except top ; sub a -> b ; }", 0, LayoutTable::GSUB,
                   "l", "", "file.ot(l.2 c.31): error: \"@\" expected instead of \"top\".\n"},
        LookupCase{"UnknownBodyWord", "lookup l { position a 5 ; }", 0, std::nullopt, "l", "a",
                   "file.ot(l.2 c.2): error: \"sub\" or \"pos\" expected instead of \"position\".\n"},
        LookupCase{"EmptyBody", "lookup l { } x", 0, std::nullopt, "l", "x",
                   "file.ot(l.2 c.2): error: \"sub\" or \"pos\" expected instead of \"}\".\n"},
        LookupCase{"MissingBrace", "lookup l sub a -> b ;", 0, std::nullopt, "l", "a",
                   "file.ot(l.2 c.10): error: \"{\" expected instead of \"sub\".\n"},
        LookupCase{"NameThatIsNoIdentifier", "lookup 5 { sub a -> b ; }", 0, LayoutTable::GSUB, "<Unknown>", "",
                   "file.ot(l.2 c.8): error: Identifier expected instead of \"5\".\n"},
        // The first reference of a context body decides its table.
        LookupCase{"ContextBodyOfSubReferences", "lookup l { context a b ; sub 1 x ; }", 0, LayoutTable::GSUB, "l",
                   "", ""},
        LookupCase{"ContextBodyOfPosReferences", "lookup l { context a b ; pos 1 x ; }", 0, LayoutTable::GPOS, "l",
                   "", ""}),
    [](const testing::TestParamInfo<LookupCase> &info) { return info.param.name; });

// requireLookupType stores the type on its first call and accepts the same type again. A different
// type reports an error at the given position, throws that position and leaves the stored type
// unchanged.
TEST(LookupTypes, AreFixedByTheFirstRule) {
  GlyphSetFixture fixture("x");
  // The position of the only token, x, which both expected messages give as l.1 c.1.
  PreprocessorPosition position = fixture.preprocessor().position();
  Lookup lookup;
  requireLookupType(fixture.preprocessor().diagnostics(), position, lookup, LookupType::MarkBasePos);
  requireLookupType(fixture.preprocessor().diagnostics(), position, lookup, LookupType::MarkBasePos);
  EXPECT_EQ(lookup.type, LookupType::MarkBasePos);
  // GSUB and GPOS types of one number differ.
  EXPECT_THROW(requireLookupType(fixture.preprocessor().diagnostics(), position, lookup, LookupType::LigatureSubst), PreprocessorPosition);
  // SinglePos belongs to GPOS like the stored type but has another number, so it is refused too
  // and yields the second message.
  EXPECT_THROW(requireLookupType(fixture.preprocessor().diagnostics(), position, lookup, LookupType::SinglePos), PreprocessorPosition);
  EXPECT_EQ(lookup.type, LookupType::MarkBasePos);
  EXPECT_EQ(fixture.diagnostics(),
            "file.ot(l.1 c.1): error: Lookup types may not be mixed within lookup.\n"
            "file.ot(l.1 c.1): error: Lookup types may not be mixed within lookup.\n");
}

// Mark filtering sets are numbered from 0 in the order lookups first name
// their groups, which may share marks; groups of "ignore mark except" may
// not, as a mark has one attachment class.
TEST(LookupFlags, MarkFilteringSetsAreNumberedInTheOrderLookupsFirstNameTheirGroups) {
  GlyphSetFixture fixture("group @top [acute] mark ; group @all [acute grave] mark ;\n"
                          "lookup l { ignore mark outside @all ; sub a -> b ; }\n"
                          "lookup l { ignore mark outside @top ; sub a -> b ; }\n"
                          "lookup l { ignore mark outside @all ; sub a -> b ; }\n"
                          "lookup l { ignore mark except @all ; sub a -> b ; }\n"
                          "lookup l { ignore mark except @top ; sub a -> b ; }\n");
  fixture.defineGroups();
  std::vector<std::optional<std::uint16_t>> sets;
  LookupCompilation compilation;
  // One compilation across all five definitions carries the numbering from each definition to the
  // next.
  while (!fixture.preprocessor().atEnd())
    sets.push_back(parseLookup(fixture.preprocessor(), fixture.font, fixture.groups, compilation)->markFilteringSet);
  EXPECT_EQ(sets, (std::vector<std::optional<std::uint16_t>>{0, 1, 0, std::nullopt, std::nullopt}));
  EXPECT_EQ(fixture.diagnostics(),
            "file.ot(l.6 c.36): error: Glyph group \"@top\" shares marks with \"@all\": a mark is in one group of "
            "\"ignore mark except\".\n");
}

// Attachment classes count from 1 in the high byte: @acc gets 0x0100, @top 0x0200, and @acc named
// again reuses 0x0100. The two groups are disjoint, so no message is issued.
TEST(LookupFlags, MarkAttachmentTypesAreNumberedInTheOrderLookupsFirstNameTheirGroups) {
  GlyphSetFixture fixture(std::string(groupsLine) +
                          "lookup l { ignore mark except @acc ; sub a -> b ; }\n"
                          "lookup l { ignore mark except @top ; sub a -> b ; }\n"
                          "lookup l { ignore mark except @acc ; sub a -> b ; }\n");
  fixture.defineGroups();
  std::vector<std::uint16_t> flags;
  LookupCompilation compilation;
  while (!fixture.preprocessor().atEnd())
    flags.push_back(parseLookup(fixture.preprocessor(), fixture.font, fixture.groups, compilation)->flags);
  EXPECT_EQ(flags, (std::vector<std::uint16_t>{0x0100, 0x0200, 0x0100}));
  EXPECT_EQ(fixture.diagnostics(), "");
}

}  // namespace
