#include <gtest/gtest.h>

#include <string>

#include "import/LayoutSource.h"

namespace {

// Glyph ids of the fixture's names.
enum : std::uint16_t { notdef, A, T, V, a, o, e, acute, grave, fi, dotbelow, f, i };

ImportedLayout layoutWith(LayoutTable which, DecodedLookup lookup) {
  ImportedLayout layout;
  layout.glyphNames = {".notdef", "A", "T", "V", "a", "o", "e", "acutecomb", "gravecomb", "fi", "dotbelowcomb",
                       "f", "i"};
  layout.inputName = "in.ttf";
  layout.outputName = "in-ligrex.ttf";
  DecodedLayoutTable table;
  table.lookups.push_back(std::move(lookup));
  table.features.push_back({OpenType::Tag(which == LayoutTable::GSUB ? "liga" : "kern"), false, {0}});
  table.scripts.push_back({OpenType::Tag("latn"), DecodedLanguageSystem{0xFFFF, {0}}, {}});
  (which == LayoutTable::GSUB ? layout.gsub : layout.gpos) = std::move(table);
  return layout;
}

std::string sourceOf(const ImportedLayout &layout, LeftOut *leftOut = nullptr) {
  LeftOut ignored;
  return writeLayoutSource(layout, leftOut ? *leftOut : ignored);
}

ValueRecord advance(std::int16_t x) {
  ValueRecord value;
  value.XAdvance = x;
  value.format = ValueRecord::XAdvanceBit;
  return value;
}

TEST(LayoutSource, HeaderFeaturesAndScripts) {
  DecodedLookup lookup{LookupType::SingleSubst, 0, std::nullopt, false, {std::vector<GlyphSubstitute>{{a, e}}}};
  std::string source = sourceOf(layoutWith(LayoutTable::GSUB, lookup));
  EXPECT_EQ(source,
            "// The layout of \"in.ttf\", imported by Ligrex.\n"
            "#input \"in.ttf\"\n"
            "#output \"in-ligrex.ttf\"\n"
            "#table \"GSUB\"\n\n"
            "// GSUB lookups\n"
            "lookup liga1 {\n"
            "  sub a -> e ;\n"
            "}\n\n"
            "// Features\n"
            "feature liga liga { lookup liga1 ; }\n\n"
            "// Scripts\n"
            "script latn {\n"
            "  feature liga ;\n"
            "}\n");
}

// A value ends at its last number: a first value before a second that starts
// with an empty place is written up to its YAdvance, and an empty value as 0.
TEST(LayoutSource, PairValuesAreSpelledSoThatTheyParseBack) {
  struct Case {
    std::uint16_t format1, format2;
    const char *rule;
  };
  const Case cases[] = {
      {0x0004, 0x0000, "pos T o -> ,,-80 ;"},
      {0x0005, 0x0000, "pos T o -> 0,,-80 ;"},
      {0x0004, 0x0004, "pos T o -> ,,-80,0 ,,20 ;"},
      {0x0000, 0x0004, "pos T o -> 0,,,0 ,,20 ;"},
      {0x0004, 0x0001, "pos T o -> ,,-80 0 ;"},
      {0x0000, 0x0000, "pos T o -> 0 ;"},
  };
  for (const Case &c : cases) {
    ValueRecord first = advance(-80), second = advance(20);
    first.format = c.format1;
    second.format = c.format2;
    DecodedPairPosFormat1 pairs{c.format1, c.format2, {{T, o, first, second}}};
    DecodedLookup lookup{LookupType::PairPos, 0, std::nullopt, false, {pairs}};
    EXPECT_NE(sourceOf(layoutWith(LayoutTable::GPOS, lookup)).find(c.rule), std::string::npos) << c.rule;
  }
}

// OpenType applies the first pair subtable whose Coverage holds the first
// glyph, so a later subtable's pairs of that glyph are never reached; class
// pairs that move nothing are not written.
TEST(LayoutSource, ClassPairsAndPairsAnEarlierSubtableHides) {
  DecodedPairPosFormat2 classes;
  classes.valueFormat1 = ValueRecord::XAdvanceBit;
  classes.valueFormat2 = 0;
  classes.coverage = {A, T};
  classes.classDef1 = {{T, 1}};
  classes.classDef2 = {{o, 1}, {e, 1}, {V, 2}};
  classes.class1Count = 2;
  classes.class2Count = 3;
  classes.values1 = {advance(0), advance(0), advance(-30), advance(0), advance(-80), advance(0)};
  classes.values2.resize(6);
  DecodedPairPosFormat1 pairs{ValueRecord::XAdvanceBit, 0, {{T, a, advance(-60), {}}, {V, a, advance(-40), {}}}};
  DecodedLookup lookup{LookupType::PairPos, 0, std::nullopt, false, {classes, pairs}};
  std::string source = sourceOf(layoutWith(LayoutTable::GPOS, lookup));
  EXPECT_NE(source.find("group @kern1_left0 [A] ;\n"
                        "group @kern1_right2 [V] ;\n"
                        "group @kern1_left1 [T] ;\n"
                        "group @kern1_right1 [o e] ;\n"),
            std::string::npos)
      << source;
  EXPECT_NE(source.find("  pos @kern1_left0 @kern1_right2 -> ,,-30 ;\n"
                        "  pos @kern1_left1 @kern1_right1 -> ,,-80 ;\n"),
            std::string::npos)
      << source;
  EXPECT_EQ(source.find("pos T a"), std::string::npos) << source;
  EXPECT_NE(source.find("  pos V a -> ,,-40 ;\n"), std::string::npos) << source;
}

// A base without an anchor for a mark class takes no such marks; one
// definition per set of classes says so.
TEST(LayoutSource, BasesWithoutAnchorsForAClassGoToADefinitionOfTheirOwn) {
  DecodedMarkAttachment marks;
  marks.classCount = 2;
  marks.marks = {{acute, 0, DecodedAnchor{-500, 1100}}, {dotbelow, 1, DecodedAnchor{-500, -100}}};
  marks.bases = {{a, {DecodedAnchor{600, 1100}, DecodedAnchor{600, -50}}},
                 {o, {DecodedAnchor{620, 1120}, std::nullopt}},
                 {e, {DecodedAnchor{600, 1100}, DecodedAnchor{600, -50}}}};
  DecodedLookup lookup{LookupType::MarkBasePos, 0, std::nullopt, false, {marks}};
  std::string source = sourceOf(layoutWith(LayoutTable::GPOS, lookup));
  EXPECT_NE(source.find("lookup kern1 {\n"
                        "  mark acutecomb <-500, 1100> ;\n"
                        "  mark dotbelowcomb <-500, -100> ;\n"
                        "  base [a e] acutecomb <600, 1100> ;\n"
                        "  base [a e] dotbelowcomb <600, -50> ;\n"
                        "}\n"
                        "lookup kern1 {\n"
                        "  mark acutecomb <-500, 1100> ;\n"
                        "  base o acutecomb <620, 1120> ;\n"
                        "}\n"),
            std::string::npos)
      << source;
}

// Class-based chaining rules: backtrack classes are stored nearest first and
// written in text order; each class is a group of the lookup.
TEST(LayoutSource, ClassChainingRulesUseGroupsInTextOrder) {
  DecodedContext context;
  context.format = 2;
  context.coverage = {i};
  context.backtrackClasses = {{f, 1}, {T, 2}};
  context.inputClasses = {{i, 1}};
  context.rules = {{{1, 2}, {1}, {}, {{0, 1}}}};
  DecodedLookup chain{LookupType::ChainContextSubst, 0, std::nullopt, false, {context}};
  DecodedLookup single{LookupType::SingleSubst, 0, std::nullopt, false, {std::vector<GlyphSubstitute>{{i, a}}}};
  ImportedLayout layout = layoutWith(LayoutTable::GSUB, chain);
  layout.gsub->lookups.push_back(single);
  std::string source = sourceOf(layout);
  EXPECT_NE(source.find("group @liga1_backtrack1 [f] ;\n"
                        "group @liga1_backtrack2 [T] ;\n"
                        "group @liga1_input1 [i] ;\n"
                        "lookup liga1 {\n"
                        "  context (@liga1_backtrack2 @liga1_backtrack1) @liga1_input1 ;\n"
                        "  sub 0 liga2 ;\n"
                        "}\n"),
            std::string::npos)
      << source;
  EXPECT_NE(source.find("lookup liga2 {\n  sub i -> a ;\n}\n"), std::string::npos) << source;
}

// A Format 3 rule with an empty coverage never applies, and one with a glyph
// without a usable name cannot be written: both are left out, and so is a
// lookup that only they reach, which the compiler would find unused.
TEST(LayoutSource, CoverageRulesLeftOutReachNoLookup) {
  DecodedContext matches, empty, unsayable, pastTheGlyphs;
  matches.inputCoverages = {{i}};
  matches.records = {{0, 1}};
  empty.inputCoverages = {{i}, {}};
  empty.records = {{0, 2}};
  unsayable.backtrackCoverages = {{e}};
  unsayable.inputCoverages = {{i}};
  unsayable.records = {{0, 3}};
  pastTheGlyphs.inputCoverages = {{i}};
  pastTheGlyphs.lookaheadCoverages = {{a, 500}};
  pastTheGlyphs.records = {{0, 3}};
  DecodedLookup chain{LookupType::ChainContextSubst, 0, std::nullopt, false,
                      {matches, empty, unsayable, pastTheGlyphs}};
  ImportedLayout layout = layoutWith(LayoutTable::GSUB, chain);
  for (std::uint16_t substitute : {a, o, T})
    layout.gsub->lookups.push_back(
        {LookupType::SingleSubst, 0, std::nullopt, false, {std::vector<GlyphSubstitute>{{i, substitute}}}});
  layout.glyphNames[e] = "e\"alt";
  LeftOut leftOut;
  std::string source = sourceOf(layout, &leftOut);
  EXPECT_NE(source.find("lookup liga1 {\n"
                        "  context i ;\n"
                        "  sub 0 liga2 ;\n"
                        "}\n"
                        "  // Left out: a context rule with an empty coverage, which never applies\n"
                        "  // Left out: a context rule with glyphs without a usable name\n"
                        "  // Left out: a context rule with glyphs without a usable name\n"),
            std::string::npos)
      << source;
  EXPECT_NE(source.find("lookup liga2 {\n  sub i -> a ;\n}\n"), std::string::npos) << source;
  EXPECT_EQ(source.find("sub i -> o"), std::string::npos) << source;
  EXPECT_EQ(source.find("sub i -> T"), std::string::npos) << source;
  EXPECT_EQ((LeftOut{{"context rules that never apply", 1},
                     {"rules with glyphs without a usable name", 2},
                     {"lookups no feature reaches", 2}}),
            leftOut);
}

// What the language cannot say is commented at its place and counted; the
// lookup's flags that it can say stay with the comments.
TEST(LayoutSource, WhatCannotBeSaidIsCommentedAndCounted) {
  DecodedLookup lookup{LookupType::SingleSubst, 0x0011, 3, false, {std::vector<GlyphSubstitute>{{a, e}}}};
  ImportedLayout layout = layoutWith(LayoutTable::GSUB, lookup);
  layout.gsub->lookups.push_back({LookupType::SingleSubst, 0, std::nullopt, false, {}});  // reached by no feature
  layout.glyphNames[e] = "e\"alt";
  LeftOut leftOut;
  std::string source = sourceOf(layout, &leftOut);
  EXPECT_NE(source.find("  // Left out: the mark filtering set 3, which holds no glyph the font classes as a mark\n"
                        "// Left out: lookup liga1, which has no rule the language can say\n"),
            std::string::npos)
      << source;
  EXPECT_NE(source.find("  // Left out: 1 rules with glyphs without a name the language can write\n"),
            std::string::npos)
      << source;
  EXPECT_EQ((LeftOut{{"mark filtering sets without marks", 1},
                     {"rules with glyphs without a usable name", 1},
                     {"lookups without rules", 1},
                     {"lookups no feature reaches", 1},
                     {"features without lookups", 1}}),
            leftOut);
}

// Names that are not one word, or are words of the syntax, are written
// between double quotes.
TEST(LayoutSource, GlyphNamesThatAreNoPlainWordAreQuoted) {
  DecodedLookup lookup{LookupType::SingleSubst, 0, std::nullopt, false,
                       {std::vector<GlyphSubstitute>{{a, e}, {o, i}, {f, T}}}};
  ImportedLayout layout = layoutWith(LayoutTable::GSUB, lookup);
  layout.glyphNames[a] = "sub";
  layout.glyphNames[e] = "ka-deva";
  layout.glyphNames[o] = "o#1";
  std::string source = sourceOf(layout);
  EXPECT_NE(source.find("  sub \"sub\" -> \"ka-deva\" ;\n  sub \"o#1\" -> i ;\n  sub f -> T ;\n"), std::string::npos)
      << source;
}

// Each language system lists what shaping engines find in each table: a
// language only GSUB has takes GPOS's features from the script's default.
TEST(LayoutSource, LanguagesTakeEachTablesFallback) {
  DecodedLookup substitution{LookupType::SingleSubst, 0, std::nullopt, false, {std::vector<GlyphSubstitute>{{i, a}}}};
  ImportedLayout layout = layoutWith(LayoutTable::GSUB, substitution);
  layout.gsub->features[0].tag = OpenType::Tag("locl");
  layout.gsub->scripts[0] = {OpenType::Tag("latn"), DecodedLanguageSystem{}, {{OpenType::Tag("TRK "), {0xFFFF, {0}}}}};
  DecodedLayoutTable gpos;
  gpos.lookups.push_back({LookupType::SinglePos, 0, std::nullopt, false,
                          {DecodedSinglePos{ValueRecord::XAdvanceBit, {{a, advance(10)}}}}});
  gpos.features.push_back({OpenType::Tag("kern"), false, {0}});
  gpos.scripts.push_back({OpenType::Tag("DFLT"), DecodedLanguageSystem{0xFFFF, {0}}, {}});
  layout.gpos = gpos;
  std::string source = sourceOf(layout);
  EXPECT_NE(source.find("script DFLT {\n"
                        "  feature kern ;\n"
                        "}\n"
                        "script latn {\n"
                        "  feature kern ;\n"
                        "  language TRK {\n"
                        "    feature locl ;\n"
                        "    feature kern ;\n"
                        "  }\n"
                        "}\n"),
            std::string::npos)
      << source;
}

}  // namespace

namespace {

// A broken font may name glyphs past its glyph count: such rules are left
// out like those of glyphs without a usable name.
TEST(LayoutSource, GlyphsPastTheGlyphCountAreLeftOut) {
  DecodedLookup lookup{LookupType::SingleSubst, 0, std::nullopt, false,
                       {std::vector<GlyphSubstitute>{{65535, a}, {a, 9000}, {e, a}}}};
  LeftOut leftOut;
  std::string source = sourceOf(layoutWith(LayoutTable::GSUB, lookup), &leftOut);
  EXPECT_NE(source.find("  // Left out: 2 rules with glyphs without a name the language can write\n"
                        "}\n"),
            std::string::npos)
      << source;
  EXPECT_NE(source.find("  sub e -> a ;\n"), std::string::npos) << source;
}

}  // namespace

namespace {

// A contour point is found by its place where the compiler finds that very
// point there, named by its number where it lies elsewhere, and left out
// where the glyph has no such point.
TEST(LayoutSource, ContourPointsByPlaceOrByNumber) {
  DecodedMarkAttachment marks;
  marks.classCount = 1;
  marks.marks = {{acute, 0, DecodedAnchor{-500, 1100, 2, 4}}};
  marks.bases = {{a, {DecodedAnchor{600, 1100, 2, 7}}}, {o, {DecodedAnchor{620, 1120, 2, 30}}}};
  ImportedLayout layout = layoutWith(LayoutTable::GPOS, {LookupType::MarkBasePos, 0, std::nullopt, false, {marks}});
  layout.pointAt = [](std::uint16_t glyph, std::int16_t, std::int16_t) -> std::optional<std::uint16_t> {
    return glyph == acute ? std::optional<std::uint16_t>(4) : std::optional<std::uint16_t>(0);
  };
  layout.pointCount = [](std::uint16_t) -> std::size_t { return 20; };
  LeftOut leftOut;
  std::string source = sourceOf(layout, &leftOut);
  EXPECT_NE(source.find("  mark acutecomb <: -500, 1100> ;\n"
                        "  base a acutecomb <: 600, 1100, 7> ;\n"
                        "  base o acutecomb <620, 1120> ;\n"
                        "  // Left out: 1 anchors' contour points, which their glyphs do not have\n"),
            std::string::npos)
      << source;
  EXPECT_EQ(leftOut, (LeftOut{{"contour points that glyphs do not have", 1}}));
}

// Each ligature's carets as the font lists them: a contour point the glyph
// has by its number, one it lacks left out, a device table left out and its
// caret kept; a ligature without carets, or without a name the language can
// write, gives no definition.
TEST(LayoutSource, LigatureCaretsBecomeCaretsDefinitions) {
  ImportedLayout layout = layoutWith(LayoutTable::GSUB, {LookupType::SingleSubst, 0, std::nullopt, false,
                                                         {std::vector<GlyphSubstitute>{{a, e}}}});
  layout.gdef = DecodedGdef{};
  layout.gdef->ligatureCarets = {{A, {}},
                                 {fi, {{1, 640, 0, false}, {2, 0, 30, false}, {2, 0, 7, false}}},
                                 {f, {{3, -20, 0, true}, {3, 900, 0, false}}},
                                 {i, {{1, 5, 0, false}}}};
  layout.glyphNames[i] = "i\"alt";
  layout.pointCount = [](std::uint16_t) -> std::size_t { return 20; };
  LeftOut leftOut;
  std::string source = sourceOf(layout, &leftOut);
  EXPECT_NE(source.find("// Ligature carets\n"
                        "carets fi 640 <: 7> ;\n"
                        "carets f -20 900 ;\n"
                        "// Left out: the carets of 1 ligatures without a name the language can write\n"
                        "// Left out: 1 carets' contour points, which their glyphs do not have\n"
                        "// Left out: 1 carets' device tables\n\n"),
            std::string::npos)
      << source;
  EXPECT_EQ(leftOut, (LeftOut{{"glyphs without a usable name", 1},
                              {"contour points that glyphs do not have", 1},
                              {"device tables", 1}}));
}

}  // namespace

namespace {

// Each reverse chaining subtable is one rule of a definition of its own, the
// stored backtrack (the glyph before the input first) written in text
// order; a glyph covered by an earlier subtable is still written, as that
// subtable leaves it to the next one where its context does not match.
TEST(LayoutSource, ReverseChainingSubtablesAreRulesInTextOrder) {
  DecodedReverseChain chain{{{T}, {A, V}}, {{e}}, {{a, f}, {o, i}}};
  DecodedReverseChain toOne{{}, {}, {{a, e}, {o, e}, {grave, e}}};
  DecodedReverseChain unsayableContext{{{grave}}, {}, {{i, e}}};
  ImportedLayout layout = layoutWith(LayoutTable::GSUB, {LookupType::ReverseChainSingleSubst, 0, std::nullopt, false,
                                                         {chain, toOne, unsayableContext}});
  layout.glyphNames[grave] = "grave\"comb";
  LeftOut leftOut;
  std::string source = sourceOf(layout, &leftOut);
  EXPECT_NE(source.find("lookup liga1 {\n"
                        "  reverse ([A V] T) [a o] (e) -> [f i] ;\n"
                        "}\n"
                        "lookup liga1 {\n"
                        "  reverse [a o] -> e ;\n"
                        "  // Left out: 1 rules with glyphs without a name the language can write\n"
                        "}\n"
                        "  // Left out: 1 rules with glyphs without a name the language can write\n"),
            std::string::npos)
      << source;
  EXPECT_EQ(leftOut, (LeftOut{{"rules with glyphs without a usable name", 2}}));
}

}  // namespace
