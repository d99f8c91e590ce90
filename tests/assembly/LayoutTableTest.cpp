#include "assembly/LayoutTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <stdexcept>

#include "assembly/GdefTable.h"
#include "glyphsets/GlyphSetFixture.h"
#include "opentype/DecodingFixture.h"
#include "support/FontBuilder.h"

namespace {

using Lookups = std::vector<util::CountedPointer<Lookup>>;

std::uint16_t u16(const std::string &bytes, std::size_t at) {
  if (at + 2 > bytes.size()) throw std::out_of_range("read past the table");
  return std::uint16_t(std::uint8_t(bytes[at]) << 8 | std::uint8_t(bytes[at + 1]));
}

std::string word(std::uint16_t value) {
  char text[5];
  std::snprintf(text, sizeof text, "%04X", value);
  return text;
}

// "[FFFF: 1 0]": ReqFeatureIndex, then the feature indices.
std::string langSys(const std::string &bytes, std::size_t at) {
  std::string text = u16(bytes, at) != 0 ? "[LookupOrder!" : "[";
  text += word(u16(bytes, at + 2)) + ":";
  for (std::uint16_t i = 0, count = u16(bytes, at + 4); i < count; ++i)
    text += " " + std::to_string(u16(bytes, at + 6 + 2 * i));
  return text + "]";
}

// A GSUB or GPOS table read back from its bytes, one line per script,
// feature and lookup, independent of where the layout put each part.
std::string describeLayoutTable(const std::string &bytes) {
  std::ostringstream text;
  if (bytes.substr(0, 4) != std::string("\0\1\0\0", 4)) text << "bad version\n";
  std::size_t scriptList = u16(bytes, 4), featureList = u16(bytes, 6), lookupList = u16(bytes, 8);
  for (std::uint16_t i = 0, count = u16(bytes, scriptList); i < count; ++i) {
    std::size_t record = scriptList + 2 + 6 * i, script = scriptList + u16(bytes, record + 4);
    text << "script '" << bytes.substr(record, 4) << "'";
    if (std::uint16_t defaultLangSys = u16(bytes, script)) text << " default" << langSys(bytes, script + defaultLangSys);
    for (std::uint16_t j = 0, languages = u16(bytes, script + 2); j < languages; ++j) {
      std::size_t languageRecord = script + 4 + 6 * j;
      text << " '" << bytes.substr(languageRecord, 4) << "'"
           << langSys(bytes, script + u16(bytes, languageRecord + 4));
    }
    text << "\n";
  }
  for (std::uint16_t i = 0, count = u16(bytes, featureList); i < count; ++i) {
    std::size_t record = featureList + 2 + 6 * i, feature = featureList + u16(bytes, record + 4);
    text << "feature '" << bytes.substr(record, 4) << "'" << (u16(bytes, feature) ? " params!" : "") << ":";
    for (std::uint16_t j = 0, lookups = u16(bytes, feature + 2); j < lookups; ++j)
      text << " " << u16(bytes, feature + 4 + 2 * j);
    text << "\n";
  }
  for (std::uint16_t i = 0, count = u16(bytes, lookupList); i < count; ++i) {
    std::size_t lookup = lookupList + u16(bytes, lookupList + 2 + 2 * i);
    text << "lookup type " << u16(bytes, lookup) << " flag " << word(u16(bytes, lookup + 2)) << " subtables "
         << u16(bytes, lookup + 4);
    // UseMarkFilteringSet: MarkFilteringSet follows the subtable offsets.
    if (u16(bytes, lookup + 2) & 0x0010) text << " set " << u16(bytes, lookup + 6 + 2 * u16(bytes, lookup + 4));
    text << "\n";
  }
  return text.str();
}

std::string tableBytes(OpenType::Table &table) {
  auto data = table.data();
  return std::string(reinterpret_cast<const char *>(data->bytes()), data->size());
}

// "absent" for a table that is not written.
std::string describeLayoutTable(const util::CountedPointer<BlockGraphTable> &table) {
  return table ? describeLayoutTable(tableBytes(*table)) : "absent";
}

// The definitions of a source parsed as the driver parses them, with
// positioning lookups of the given names (type 1, one empty subtable each)
// after the lookups of the source.
struct Assembly {
  explicit Assembly(const std::string &source, const std::vector<std::string> &positioning = {},
                    const std::vector<std::string> &glyphNames = {".notdef", "a", "b", "c", "d", "A", "B", "C",
                                                                  "acute", "grave"})
      : fixture(source, glyphNames) {
    Preprocessor &preprocessor = fixture.preprocessor();
    LookupPlacement placement(compilation);
    while (!preprocessor.atEnd()) {
      util::String keyword = preprocessor.peek(0);
      if (keyword == "script") {
        scripts.push_back(util::makeCounted<Script>(preprocessor));
      } else if (keyword == "feature") {
        features.push_back(util::makeCounted<Feature>(preprocessor));
      } else if (keyword == "group") {
        fixture.defineGroups();
      } else {
        placement.add(parseLookup(preprocessor, fixture.font, fixture.groups, compilation));
      }
    }
    placement.finish();
    substitutions = std::move(placement.substitutions);
    positionings = std::move(placement.positionings);
    for (const std::string &name : positioning) {
      auto lookup = util::makeCounted<Lookup>();
      lookup->position = preprocessor.position();
      lookup->name = util::String(name);
      lookup->table = LayoutTable::GPOS;
      lookup->type = LookupType::SinglePos;
      lookup->subtables.push_back(util::makeCounted<TableBlock>());
      positionings.push_back(lookup);
    }
  }

  // Both tables as the driver builds them, then the lookups not found.
  void assemble() {
    std::sort(features.begin(), features.end(), [](const auto &a, const auto &b) { return a->tag < b->tag; });
    featureUsed.assign(features.size(), 0);
    Preprocessor &preprocessor = fixture.preprocessor();
    gsub = describeLayoutTable(assembleLayoutTable(scripts, features, featureUsed, substitutions, compilation,
                                                   preprocessor.diagnostics(), fixture.font, LayoutTable::GSUB));
    gpos = describeLayoutTable(assembleLayoutTable(scripts, features, featureUsed, positionings, compilation,
                                                   preprocessor.diagnostics(), fixture.font, LayoutTable::GPOS));
    for (const auto &feature : features) reportLookupsNotFound(*feature, preprocessor.diagnostics());
  }

  GlyphSetFixture fixture;
  LookupCompilation compilation;
  std::vector<util::CountedPointer<Script>> scripts;
  std::vector<util::CountedPointer<Feature>> features;
  std::vector<std::uint8_t> featureUsed;
  Lookups substitutions, positionings;
  std::string gsub, gpos;
};

struct AssemblyCase {
  const char *name;
  const char *source;
  std::vector<std::string> positioning;
  const char *gsub;
  const char *gpos;
  const char *diagnostics;
};

void PrintTo(const AssemblyCase &c, std::ostream *os) { *os << c.name; }

class LayoutTables : public testing::TestWithParam<AssemblyCase> {};

TEST_P(LayoutTables, ListScriptsFeaturesAndLookups) {
  const AssemblyCase &c = GetParam();
  Assembly assembly(c.source, c.positioning);
  ASSERT_EQ(assembly.fixture.diagnostics(), "");
  assembly.assemble();
  EXPECT_EQ(assembly.gsub, c.gsub);
  EXPECT_EQ(assembly.gpos, c.gpos);
  EXPECT_EQ(assembly.fixture.diagnostics(), c.diagnostics);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutTables,
    testing::Values(
        AssemblyCase{"FeaturesWithoutLookupsInATableAreLeftOutOfIt",
                     "lookup ligs { sub a b -> c ; }\n"
                     "lookup sc { sub a -> A ; }\n"
                     "feature ss01 ss01 { lookup sc ; }\n"
                     "feature smcp smcp { }\n"
                     "feature liga liga { lookup ligs ; }\n"
                     "feature kern kern { lookup kern1 ; }\n"
                     "script latn { feature smcp ; feature ss01 ; feature liga ; feature kern ;\n"
                     "  language TRK { required feature ss01 ; feature liga ; }\n"
                     "  language DEU { required feature smcp ; } }\n",
                     {"kern1"},
                     "script 'latn' default[FFFF: 1 0] 'DEU '[FFFF:] 'TRK '[0001: 0]\n"
                     "feature 'liga': 0\n"
                     "feature 'ss01': 1\n"
                     "lookup type 4 flag 0000 subtables 1\n"
                     "lookup type 1 flag 0000 subtables 1\n",
                     "script 'latn' default[FFFF: 0] 'DEU '[FFFF:] 'TRK '[FFFF:]\n"
                     "feature 'kern': 0\n"
                     "lookup type 1 flag 0000 subtables 1\n",
                     ""},
        // Context rules with and without backtrack and lookahead, and a rule
        // without references, of one name become one chaining lookup (of one
        // Format 1 subtable, its lists being single glyphs); a rule of another
        // name, or with other flags, stays apart.
        AssemblyCase{"ContextRulesOfOneNameBecomeOneLookup",
                     "lookup c { context a ; }\n"
                     "lookup c { context a b ; sub 0 x ; }\n"
                     "lookup c { context (b) a ; sub 0 x ; }\n"
                     "lookup c { context c ; sub 0 x ; }\n"
                     "lookup c { ignore mark ; context c ; sub 0 x ; }\n"
                     "lookup d { context a ; }\n"
                     "lookup d { context b ; sub 0 x ; }\n"
                     "lookup x { sub a -> b ; }\n"
                     "feature calt calt { lookup c ; lookup d ; }\n"
                     "script latn { feature calt ; }\n",
                     {},
                     "script 'latn' default[FFFF: 0]\n"
                     "feature 'calt': 0 1 2\n"
                     "lookup type 6 flag 0000 subtables 1\n"
                     "lookup type 5 flag 0008 subtables 1\n"
                     "lookup type 5 flag 0000 subtables 2\n"
                     "lookup type 1 flag 0000 subtables 1\n",
                     "absent", ""},
        // Single substitutions of the name of a multiple one join it as
        // multiple substitutions, a subtable for each definition.
        AssemblyCase{"SingleAndMultipleSubstitutionsOfOneNameBecomeOneLookup",
                     "lookup s { sub a -> b ; }\n"
                     "lookup s { sub c -> d ; }\n"
                     "lookup s { sub b -> c A ; }\n"
                     "lookup s { sub [A B] -> [C a] ; }\n"
                     "lookup t { sub a -> b ; }\n"
                     "feature ccmp ccmp { lookup s ; lookup t ; }\n"
                     "script latn { feature ccmp ; }\n",
                     {},
                     "script 'latn' default[FFFF: 0]\n"
                     "feature 'ccmp': 0 1\n"
                     "lookup type 2 flag 0000 subtables 4\n"
                     "lookup type 1 flag 0000 subtables 1\n",
                     "absent", ""},
        // The mark filtering set is written after the subtable offsets; it
        // keeps definitions of one name apart like the other flags.
        AssemblyCase{"MarkFilteringSetsFollowTheSubtables",
                     "group @top [acute] mark ; group @marks [acute grave] mark ;\n"
                     "lookup l { ignore mark outside @marks ; sub a -> b ; }\n"
                     "lookup l { ignore mark outside @marks ; sub c -> d ; }\n"
                     "lookup l { ignore mark outside @top ; sub b -> c ; }\n"
                     "feature liga liga { lookup l ; }\n"
                     "script latn { feature liga ; }\n",
                     {},
                     "script 'latn' default[FFFF: 0]\n"
                     "feature 'liga': 0 1\n"
                     "lookup type 1 flag 0010 subtables 2 set 0\n"
                     "lookup type 1 flag 0010 subtables 1 set 1\n",
                     "absent", ""},
        AssemblyCase{"ANameReachesEveryLookupOfThatNameInReferenceOrder",
                     "lookup a { sub a -> b ; }\n"
                     "group @g [c] ;\n"
                     "lookup a { sub c -> d ; }\n"
                     "lookup a { ignore mark ; sub b -> c ; }\n"
                     "lookup b { sub A -> B ; }\n"
                     "lookup a { sub B -> C ; }\n"
                     "lookup c { sub a b -> c ; }\n"
                     "lookup c { sub a -> A ; }\n"
                     "feature liga liga { lookup b ; lookup a ; lookup c ; lookup a ; }\n"
                     "script latn { feature liga ; }\n",
                     {},
                     "script 'latn' default[FFFF: 0]\n"
                     "feature 'liga': 2 0 1 3 4 5 0 1 3\n"
                     "lookup type 1 flag 0000 subtables 2\n"
                     "lookup type 1 flag 0008 subtables 1\n"
                     "lookup type 1 flag 0000 subtables 1\n"
                     "lookup type 1 flag 0000 subtables 1\n"
                     "lookup type 4 flag 0000 subtables 1\n"
                     "lookup type 1 flag 0000 subtables 1\n",
                     "absent", ""},
        // Byte by byte: read as numbers with the first byte lowest, grek
        // would come before cyrl and TRK before DEU. DFLT gets an empty
        // default language system, the other scripts none they do not give.
        AssemblyCase{"ScriptsAndLanguagesAreSortedByTheBytesOfTheirTags",
                     "lookup l { sub a -> b ; }\n"
                     "feature liga liga { lookup l ; }\n"
                     "feature kern kern { lookup kern1 ; }\n"
                     "script latn { language TRK { feature liga ; } language DEU { feature kern ; } }\n"
                     "script grek { }\nscript cyrl { }\nscript DFLT { }\n",
                     {"kern1"},
                     "script 'DFLT' default[FFFF:]\nscript 'cyrl'\nscript 'grek'\n"
                     "script 'latn' 'DEU '[FFFF:] 'TRK '[FFFF: 0]\n"
                     "feature 'liga': 0\nlookup type 1 flag 0000 subtables 1\n",
                     "script 'DFLT' default[FFFF:]\nscript 'cyrl'\nscript 'grek'\n"
                     "script 'latn' 'DEU '[FFFF: 0] 'TRK '[FFFF:]\n"
                     "feature 'kern': 0\nlookup type 1 flag 0000 subtables 1\n",
                     ""},
        AssemblyCase{"AFeatureIndexIsListedOnceAtItsFirstPlace",
                     "lookup l { sub a -> b ; }\n"
                     "feature liga liga { lookup l ; }\n"
                     "feature smcp smcp { lookup l ; }\n"
                     "script latn { feature smcp ; feature liga ; feature smcp ; feature liga ;\n"
                     "  language TRK { required feature liga ; feature liga ; feature liga ; } }\n",
                     {},
                     "script 'latn' default[FFFF: 1 0] 'TRK '[0000: 0]\n"
                     "feature 'liga': 0\nfeature 'smcp': 0\nlookup type 1 flag 0000 subtables 1\n",
                     "absent", ""},
        // Also for GPOS, which is not written, having no lookups.
        AssemblyCase{"UnknownFeatureNamesGetIndexZeroAndAreReportedInBothTables",
                     "lookup l { sub a -> b ; }\n"
                     "feature liga liga { lookup l ; }\n"
                     "script latn { feature liga ; feature nope ; required feature gone ; }\n",
                     {},
                     // Both the unknown name and liga give index 0, listed once.
                     "script 'latn' default[0000: 0]\nfeature 'liga': 0\nlookup type 1 flag 0000 subtables 1\n",
                     "absent",
                     "file.ot(l.3 c.16): error: Feature \"gone\" not found.\n"
                     "file.ot(l.3 c.16): error: Feature \"nope\" not found.\n"
                     "file.ot(l.3 c.16): error: Feature \"gone\" not found.\n"
                     "file.ot(l.3 c.16): error: Feature \"nope\" not found.\n"},
        AssemblyCase{"UnusedLookupsAndLookupsNotFound",
                     "lookup l { sub a -> b ; }\n"
                     "lookup u { sub b -> c ; }\n"
                     "lookup u { sub c -> d ; }\n"
                     "feature liga liga { lookup l ; lookup missing ; }\n",
                     {},
                     "feature 'liga': 0\n"
                     "lookup type 1 flag 0000 subtables 1\n"
                     "lookup type 1 flag 0000 subtables 2\n",
                     "absent",
                     "file.ot(l.2 c.2): error: Unused lookup \"u\".\n"
                     "file.ot(l.4 c.2): error: Lookup \"missing\" not found.\n"}),
    [](const testing::TestParamInfo<AssemblyCase> &info) { return info.param.name; });

TEST(LayoutTables, ConsecutiveDefinitionsOfALookupBecomeOneWithTheirSubtablesInOrder) {
  Assembly assembly(
      "lookup a { sub a -> b ; }\nlookup a { sub [a b c d] -> [b c d A] ; }\nlookup a { sub c -> d ; }\n"
      "feature liga liga { lookup a ; }\n");
  std::vector<util::CountedPointer<TableBlock>> subtables;
  for (const auto &lookup : assembly.substitutions)
    subtables.insert(subtables.end(), lookup->subtables.begin(), lookup->subtables.end());
  ASSERT_EQ(subtables.size(), 3u);
  assembly.assemble();
  ASSERT_EQ(assembly.substitutions.size(), 1u);
  EXPECT_TRUE(assembly.substitutions[0]->subtables == subtables);
  EXPECT_EQ(assembly.gsub, "feature 'liga': 0\nlookup type 1 flag 0000 subtables 3\n");
}

TEST(LayoutTables, ScriptListOfAnUnsortedSourceInBytes) {
  Assembly assembly("feature kern kern { lookup kern1 ; }\n"
                    "script latn { language TRK { } language DEU { feature kern ; } }\nscript DFLT { }\n",
                    {"kern1"});
  std::vector<std::uint8_t> featureUsed(1, 0);
  auto gpos = assembleLayoutTable(assembly.scripts, assembly.features, featureUsed, assembly.positionings,
                                  assembly.compilation, assembly.fixture.preprocessor().diagnostics(), assembly.fixture.font,
                                  LayoutTable::GPOS);
  ASSERT_TRUE(gpos);
  EXPECT_EQ(fixture::hex(tableBytes(*gpos)),
            "0001 0000 0016 000E 000A "                  // Version, ScriptList, FeatureList, LookupList
            "0001 001A "                                 // LookupList: LookupCount, Lookup
            "0001 6B65 726E 001E "                       // FeatureList: FeatureCount, kern
            "0002 4446 4C54 002C 6C61 746E 001C "        // ScriptList: ScriptCount, DFLT, latn
            "0001 0000 0001 0022 "                       // Lookup: type, flag, SubTableCount, its empty subtable
            "0000 0001 0000 "                            // kern: FeatureParams, LookupIndexCount, the lookup
            "0000 0002 4445 5520 0014 5452 4B20 001C "  // latn: DefaultLangSys, LangSysCount, DEU, TRK
            "000C 0000 "                                 // DFLT: DefaultLangSys, LangSysCount
            "0000 FFFF 0001 0000 "                       // DEU, with kern
            "0000 FFFF 0000");  // TRK and DFLT's default language system, both without features: one table
  EXPECT_EQ(assembly.fixture.diagnostics(), "");
}

// The first lookup of a context rules source over glyphs g1 to g40, in the
// table its references put it, as read back: its LookupType, then each
// subtable decoded, separated by " | ".
struct ContextRunCase {
  const char *name;
  const char *source;
  const char *subtables;
};

void PrintTo(const ContextRunCase &c, std::ostream *os) { *os << c.name; }

class ContextRuns : public testing::TestWithParam<ContextRunCase> {};

TEST_P(ContextRuns, KeepTheOrderOfTheRules) {
  const ContextRunCase &c = GetParam();
  std::vector<std::string> glyphs{".notdef"};
  for (int id = 1; id <= 40; ++id) glyphs.push_back("g" + std::to_string(id));
  Assembly assembly(c.source, {}, glyphs);
  ASSERT_EQ(assembly.fixture.diagnostics(), "");
  bool positioning = assembly.substitutions.empty();
  std::vector<std::uint8_t> featureUsed;
  auto table = assembleLayoutTable(assembly.scripts, assembly.features, featureUsed,
                                   positioning ? assembly.positionings : assembly.substitutions, assembly.compilation,
                                   assembly.fixture.preprocessor().diagnostics(), assembly.fixture.font,
                                   positioning ? LayoutTable::GPOS : LayoutTable::GSUB, true);
  ASSERT_TRUE(table);
  DecodedLayoutTable decoded =
      readLayoutTable(table->data(), positioning ? LayoutTable::GPOS : LayoutTable::GSUB);
  ASSERT_FALSE(decoded.lookups.empty());
  std::string subtables = std::to_string(lookupTypeNumber(decoded.lookups[0].type)) + ":";
  for (const DecodedSubtable &subtable : decoded.lookups[0].subtables)
    subtables += (subtables.back() == ':' ? " " : " | ") + fixture::text(std::get<DecodedContext>(subtable));
  EXPECT_EQ(subtables, c.subtables);
}

// The lookup applied is lookup 1 of its table.
INSTANTIATE_TEST_SUITE_P(
    Cases, ContextRuns,
    testing::Values(
        // Each rule saves 2 bytes in a class subtable; its Coverage and
        // ClassDef cost more than the Coverages the Format 3 subtables share
        // until there are a dozen rules or so.
        ContextRunCase{"RulesOverClassesBecomeOneFormat2Subtable",
                       "group @x [g1 - g4] ; group @y [g5 - g8] ; group @z [g9 - g12] ;\n"
                       "lookup c { context @x @y @x ; sub 1 s ; }\n"
                       "lookup c { context @x @y ; sub 0 s ; }\n"
                       "lookup c { context @y @x ; sub 1 s ; }\n"
                       "lookup c { context @x @z ; sub 1 s ; }\n"
                       "lookup c { context @z @y @x ; sub 2 s ; }\n"
                       "lookup c { context @y @y ; sub 0 s ; }\n"
                       "lookup c { context @z @z ; sub 0 s ; }\n"
                       "lookup c { context @y @z ; sub 0 s ; }\n"
                       "lookup c { context @z @x ; sub 0 s ; }\n"
                       "lookup c { context @x @x @z ; sub 0 s ; }\n"
                       "lookup c { context @y @x @z ; }\n"
                       "lookup c { context @z @y ; sub 0 s ; }\n"
                       "lookup c { context @x @z @y ; sub 2 s ; }\n"
                       "lookup c { context @y @z @y ; sub 2 s ; }\n"
                       "lookup c { context @z @z @y ; sub 2 s ; }\n"
                       "lookup c { context @x @x ; sub 0 s ; }\n"
                       "lookup s { sub g1 -> g2 ; }\n",
                       "5: format 2 coverage [1 2 3 4 5 6 7 8 9 10 11 12] classes b[] "
                       "i[1=1 2=1 3=1 4=1 5=2 6=2 7=2 8=2 9=3 10=3 11=3 12=3] l[] rules "
                       "{|1,2,1||1:1} {|1,2||0:1} {|1,3||1:1} {|1,1,3||0:1} {|1,3,2||2:1} {|1,1||0:1} "
                       "{|2,1||1:1} {|2,2||0:1} {|2,3||0:1} {|2,1,3||} {|2,3,2||2:1} "
                       "{|3,2,1||2:1} {|3,3||0:1} {|3,1||0:1} {|3,2||0:1} {|3,3,2||2:1}"},
        ContextRunCase{"SingleGlyphRulesBecomeOneFormat1Subtable",
                       "lookup c { context (g1) g2 g3 (g4) ; sub 0 s ; }\n"
                       "lookup c { context g2 g5 ; sub 1 s ; }\n"
                       "lookup c { context (g7) g2 g3 ; }\n"
                       "lookup c { context g6 g3 (g4 g4) ; sub 0 s ; }\n"
                       "lookup s { sub g2 -> g1 ; }\n",
                       "6: format 1 coverage [2 6] rules {1|2,3|4|0:1} {|2,5||1:1} {7|2,3||} {|6,3|4,4|0:1}"},
        // [g1 g2] after g1 overlaps the input list g1 of the rules before:
        // it starts a new run, and the rule for g1 g3 that follows it must
        // not be tried before it.
        ContextRunCase{"OverlappingListsStartANewRunInOrder",
                       "lookup c { context g1 g2 g3 ; sub 0 s ; }\n"
                       "lookup c { context g3 g2 g1 ; sub 0 s ; }\n"
                       "lookup c { context g4 g2 g1 ; sub 0 s ; }\n"
                       "lookup c { context [g1 g2] g3 g4 ; }\n"
                       "lookup c { context g1 g3 g4 g5 ; sub 0 s ; }\n"
                       "lookup c { context g2 g3 g4 g6 ; sub 0 s ; }\n"
                       "lookup c { context g4 g3 g4 g6 ; sub 0 s ; }\n"
                       "lookup s { sub g2 -> g1 ; }\n",
                       "5: format 1 coverage [1 3 4] rules {|1,2,3||0:1} {|3,2,1||0:1} {|4,2,1||0:1} | "
                       "format 3 b i[1 2][3][4] l records  | "
                       "format 1 coverage [1 2 4] rules {|1,3,4,5||0:1} {|2,3,4,6||0:1} {|4,3,4,6||0:1}"},
        ContextRunCase{"PositioningRulesAndRulesWithoutReferences",
                       "lookup c { context g1 g2 g3 ; pos 1 k ; }\n"
                       "lookup c { context g1 g3 g3 ; }\n"
                       "lookup c { context g3 g2 g3 g4 ; pos 0 k ; pos 3 k ; }\n"
                       "lookup k { pos g2 -> ,,5 ; }\n",
                       "7: format 1 coverage [1 3] rules {|1,2,3||1:1} {|1,3,3||} {|3,2,3,4||0:1 3:1}"}),
    [](const testing::TestParamInfo<ContextRunCase> &info) { return info.param.name; });

// A lookup whose subtable holds two different blocks of 70,000 bytes fits
// no layout, even as an extension lookup: it is named in an error, so that
// the font is not written.
TEST(LayoutTables, ALookupThatFitsNoLayoutIsReported) {
  Assembly assembly("feature kern kern { lookup small ; lookup huge ; }\nscript latn { feature kern ; }\n",
                    {"small", "huge"});
  auto subtable = util::makeCounted<TableBlock>();
  OffsetWriter writer(subtable);
  for (std::uint8_t fill : {1, 2}) {
    auto big = util::makeCounted<TableBlock>();
    big->resize(70000);
    std::fill_n(big->bytes(), 70000, fill);
    writer.writeOffset(big);
  }
  assembly.positionings[1]->subtables = {subtable};
  std::vector<std::uint8_t> featureUsed(1, 0);
  auto gpos = assembleLayoutTable(assembly.scripts, assembly.features, featureUsed, assembly.positionings,
                                  assembly.compilation, assembly.fixture.preprocessor().diagnostics(), assembly.fixture.font,
                                  LayoutTable::GPOS);
  EXPECT_FALSE(gpos->fits());
  EXPECT_EQ(assembly.fixture.diagnostics(),
            "file.ot(l.3 c.1): error: Offset overflow in 'GPOS' table: lookup \"huge\" does not fit.\n");
}

TEST(LayoutTables, LanguageSystemsNamingAFeatureMarkItUsedEvenWithoutLookups) {
  Assembly assembly(
      "feature smcp smcp { }\nfeature liga liga { }\nfeature ss01 ss01 { }\n"
      "script latn { feature smcp ; }\n");
  assembly.assemble();
  // Sorted by tag: liga, smcp, ss01.
  EXPECT_EQ(assembly.featureUsed, (std::vector<std::uint8_t>{0, 1, 0}));
  EXPECT_EQ(assembly.gsub, "absent");
  EXPECT_EQ(assembly.gpos, "absent");
}

// GDEF: Version, GlyphClassDef, AttachList, LigCaretList, MarkAttachClassDef.
std::string gdefBytes(Assembly &assembly) {
  GlyphSetFixture &fixture = assembly.fixture;
  return fixture::hex(tableBytes(*assembleGdefTable(fixture.glyphClasses, fixture.groups, {}, fixture.font)));
}

// Groups without a class, and a classed group whose glyphs are all missing,
// give no glyph a class.
TEST(GdefTable, WithoutClassesThereIsNoTable) {
  for (const char *source : {"", "group @plain [a b] ;\n", "group @none [] mark ;\n"}) {
    Assembly assembly(source);
    GlyphSetFixture &fixture = assembly.fixture;
    EXPECT_FALSE(assembleGdefTable(fixture.glyphClasses, fixture.groups, {}, fixture.font)) << source;
  }
}

TEST(GdefTable, WithOneClassedGlyphHoldsItsClassAndNoMarkAttachClassDef) {
  Assembly assembly("group @ligatures [d] ligature ;\n");
  EXPECT_EQ(gdefBytes(assembly),
            "0001 0000 000C 0000 0000 0000 "  // Version, GlyphClassDef, AttachList, LigCaretList, MarkAttachClassDef
            "0001 0004 0001 0002");           // GlyphClassDef: format 1 from d, one glyph, ligature class
}

// Overlapping groups may give their glyphs one class again; mark
// filtering sets make the table version 1.2 with a Coverage per set, in the
// order lookups first name them.
TEST(GdefTable, MarkFilteringSetsMakeVersion12) {
  Assembly assembly(
      "group @marks [acute grave] mark ; group @top [acute] mark ;\n"
      "lookup l { ignore mark outside @top ; sub a -> b ; }\n"
      "lookup l { ignore mark outside @marks ; sub a -> b ; }\n");
  ASSERT_EQ(assembly.fixture.diagnostics(), "");
  EXPECT_EQ(gdefBytes(assembly),
            "0001 0002 001A 0000 0000 0000 000E "  // Version 1.2, ..., MarkAttachClassDef, MarkGlyphSetsDef
            "0001 0002 0000 001E 0000 0016 "       // MarkGlyphSetsDef: format, count, Offset32s
            "0002 0001 0008 0009 0003 "            // GlyphClassDef: acute and grave are marks
            "0001 0002 0008 0009 "                 // set 1: acute, grave
            "0001 0001 0008");                     // set 0: acute
}

// Carets alone make a table with a NULL GlyphClassDef; beside mark filtering
// sets they go into the version 1.2 header.
TEST(GdefTable, LigatureCaretsHaveTheirLigCaretList) {
  std::vector<LigatureCarets> carets = {{2, {{1, -5, 0, false}, {2, 0, 3, false}}}, {4, {{1, 300, 0, false}}}};
  Assembly alone("");
  GlyphSetFixture &fixture = alone.fixture;
  EXPECT_EQ(fixture::hex(tableBytes(*assembleGdefTable(fixture.glyphClasses, fixture.groups, carets, fixture.font))),
            "0001 0000 0000 0000 000C 0000 "  // Version, GlyphClassDef, AttachList, LigCaretList, MarkAttachClassDef
            "0012 0002 000C 0008 "            // LigCaretList: Coverage, LigGlyphCount, LigGlyphs of b and d
            "0001 0012 "                      // LigGlyph of d: CaretCount, CaretValue
            "0002 0016 0012 "                 // LigGlyph of b: its two CaretValues
            "0001 0002 0002 0004 "            // Coverage: b, d
            "0001 012C "                      // CaretValueFormat1 at 300
            "0002 0003 "                      // CaretValueFormat2 at point 3
            "0001 FFFB");                     // CaretValueFormat1 at -5
  Assembly withSets("group @top [acute] mark ;\nlookup l { ignore mark outside @top ; sub a -> b ; }\n");
  GlyphSetFixture &sets = withSets.fixture;
  std::string gdef = fixture::hex(tableBytes(*assembleGdefTable(sets.glyphClasses, sets.groups, carets, sets.font)));
  // Version 1.2, GlyphClassDef, AttachList, LigCaretList at 22,
  // MarkAttachClassDef, MarkGlyphSetsDef; the LigCaretList as above.
  EXPECT_EQ(gdef.substr(0, 35), "0001 0002 001E 0000 0016 0000 000E ");
  EXPECT_EQ(gdef.substr(22 * 5 / 2, 20), "0020 0002 001A 0016 ");
}

TEST(GdefTable, GlyphClassesComeFromGroupsAndMarkClassesFromTheGroupsLookupsName) {
  // Glyph ids: a 1, b 2, c 3, d 4, A 5, B 6, C 7, acute 8, grave 9.
  Assembly assembly(
      "group @base [a - c] base ; group @grave [grave] mark ; group @acute [acute] mark ;\n"
      "group @lig [d] ligature ; group @part [A] component ;\n"
      "lookup l { ignore mark except @acute ; sub a -> b ; }\n");
  ASSERT_EQ(assembly.fixture.diagnostics(), "");
  std::string gdef = fixture::bytes(gdefBytes(assembly));
  ASSERT_EQ(u16(gdef, 6), 0);  // AttachList
  ASSERT_EQ(u16(gdef, 8), 0);  // LigCaretList
  auto classDef = [&](std::size_t field) {
    std::size_t at = u16(gdef, field);
    std::size_t words = u16(gdef, at) == 1 ? 3 + u16(gdef, at + 4) : 2 + 3 * u16(gdef, at + 2);
    return fixture::hex(gdef.substr(at, 2 * words));
  };
  // Format 1 from a to grave (3 + 9 words) is smaller than format 2 with
  // four ranges (2 + 12).
  EXPECT_EQ(classDef(4), "0001 0001 0009 0001 0001 0001 0002 0004 0000 0000 0003 0003");
  EXPECT_EQ(classDef(10), "0001 0008 0001 0001");
}

}  // namespace
