/*
 * Parses lookup definitions from one source, lets a LookupPlacement sort them into a GSUB list and
 * a GPOS list, then completes the context subtables of each list with resolveContextLookups. Each
 * case compares three strings: a rendering of every lookup, the names no context record points to,
 * and the diagnostics. One LookupCompilation is shared by parsing, placement and resolution. The
 * placement's lists are read only after finish. Each lookup's subtables are spelt as blockTree
 * renders them, so a case states the expected bytes word by word.
 */
#include "definitions/ContextBody.h"

#include <gtest/gtest.h>

#include "assembly/ContextReferences.h"
#include "definitions/LookupFixture.h"

namespace {

// What resolve gathers for one source, each field a single string so that a case is checked with
// one EXPECT_EQ per field.
struct Resolved {
  std::string lookups;  // "name type: subtables" for each lookup, GSUB's first, separated by "; "
  std::string unused;   // the lookups of either table no context rule references
  // Every message the fixture collected, from parsing as well as from both resolution passes.
  std::string diagnostics;
};

// The lookups of the source (after its groups), with the context subtables
// of both tables completed as the assembly completes them.
Resolved resolve(const std::string &source) {
  // Glyph ids equal the numbers in the names, so g10 appears as 000A and g9 as 0009 in the
  // coverages of the expected strings.
  GlyphSetFixture fixture(source, numberedGlyphs());
  // Groups lead the source and must exist before parseLookup meets them, as in the case whose
  // context names @h and @g.
  fixture.defineGroups();
  LookupCompilation compilation;
  LookupPlacement placement(compilation);
  // Every definition reaches the placement in source order. A definition whose body was abandoned
  // still arrives, as the 'c 0: ;' entries of the mixed-reference cases show.
  while (!fixture.preprocessor().atEnd())
    placement.add(parseLookup(fixture.preprocessor(), fixture.font, fixture.groups, compilation));
  // Decides which list each definition lands in, including rules without references that take
  // their neighbours' table. The two lists are read only after this call.
  placement.finish();
  // Index 0 holds the GSUB list and index 1 the GPOS list, matching the selection inside the loop.
  std::vector<util::CountedPointer<Lookup>> tables[2] = {placement.substitutions, placement.positionings};
  Resolved resolved;
  for (LayoutTable table : {LayoutTable::GSUB, LayoutTable::GPOS}) {
    const auto &lookups = tables[table == LayoutTable::GSUB ? 0 : 1];
    // One flag per lookup of this table, raised when a context record points to that lookup. A
    // lookup left at 0 is listed as unused.
    std::vector<std::uint8_t> used(lookups.size(), 0);
    // Record indices are positions in this table's list only, so a name whose lookups all sit in
    // the other table is not found. In the mark attachment case, s's sub reference to the GPOS
    // lookup m fails, while c's pos reference resolves to index 1.
    resolveContextLookups(compilation, lookups, used, table, fixture.preprocessor().diagnostics());
    for (std::size_t i = 0; i < lookups.size(); ++i) {
      std::string subtables;
      for (const auto &subtable : lookups[i]->subtables)
        subtables += (subtables.empty() ? "" : " | ") + blockTree(*subtable);
      // Example entry: 'x 1: 0002 (0001 0001 0002) 0001 0003' is lookup x of type 1 with one
      // subtable. A lookup with no subtables ends in ': ', and one whose type was never fixed
      // shows 0.
      resolved.lookups += (resolved.lookups.empty() ? "" : "; ") + lookups[i]->name.toStdString() + " " +
                          std::to_string(typeNumber(*lookups[i])) + ": " + subtables;
      // A name repeats once per unreferenced definition, as 'e f c c c c f' in the last case.
      if (!used[i]) resolved.unused += (resolved.unused.empty() ? "" : " ") + lookups[i]->name.toStdString();
    }
  }
  // Read after both passes so that the not-found and range errors of resolution are included.
  resolved.diagnostics = fixture.diagnostics();
  return resolved;
}

// One row of the table: a source, then the expected value of each field of Resolved.
struct ContextCase {
  const char *name;
  const char *source;  // on line 1
  const char *lookups;
  const char *unused;
  const char *diagnostics;
};

// gtest prints a parameter through this overload, so a failure names the case rather than dumping
// the struct's bytes.
void PrintTo(const ContextCase &c, std::ostream *os) { *os << c.name; }

class Contexts : public testing::TestWithParam<ContextCase> {};

// In EveryLookupOfTheNameGetsARecord, c gets three records. Two are for the name x, pointing at
// indices 0 and 3, and one is for y at index 2. The count 0003 comes before the records.
TEST_P(Contexts, CompileAndResolve) {
  const ContextCase &c = GetParam();
  Resolved resolved = resolve(c.source);
  EXPECT_EQ(resolved.lookups, c.lookups);
  EXPECT_EQ(resolved.unused, c.unused);
  EXPECT_EQ(resolved.diagnostics, c.diagnostics);
}

// Format 3 context: format, GlyphCount, SubstCount or PosCount, the input
// Coverages, the lookup records (SequenceIndex, LookupListIndex). Chaining
// context: format, the backtrack Coverages nearest to the input first, the
// input Coverages, the lookahead Coverages, each with their count before
// them, then the count of lookup records and the records.
INSTANTIATE_TEST_SUITE_P(
    Cases, Contexts,
    testing::Values(
        ContextCase{"ContextOfALookupDefinedLater",
                    "lookup c { context g1 g2 ; sub 1 x ; } lookup x { sub g2 -> g3 ; }",
                    "c 5: 0003 0002 0001 (0001 0001 0001) (0001 0001 0002) 0001 0001; "
                    "x 1: 0002 (0001 0001 0002) 0001 0003",
                    "c", ""},
        ContextCase{"ChainingPositioningWithBacktrackAndLookahead",
                    "lookup c { context (g1 g2) g3 (g4) ; pos 0 k ; } lookup k { pos g3 -> ,,5 ; }",
                    "c 8: 0003 0002 (0001 0001 0002) (0001 0001 0001) 0001 (0001 0001 0003) "
                    "0001 (0001 0001 0004) 0001 0000 0001; k 1: 0001 (0001 0001 0003) 0004 0005",
                    "c", ""},
        ContextCase{"CoveragesListEachGlyphOnceInGlyphOrder",
                    "group @g [g1 g2] ; group @h [g2 g3] ; "
                    "lookup c { context [g3 g1 g1] [@h @g] ; sub 0 x ; } lookup x { sub g2 -> g3 ; }",
                    "c 5: 0003 0002 0001 (0001 0002 0001 0003) (0002 0001 0001 0003 0000) 0000 0001; "
                    "x 1: 0002 (0001 0001 0002) 0001 0003",
                    "c", ""},
        ContextCase{"EveryLookupOfTheNameGetsARecord",
                    "lookup x { sub g1 -> g2 ; } lookup c { context g1 ; sub 0 x ; sub 0 y ; } "
                    "lookup y { sub g1 -> g3 ; } lookup x { sub g1 -> g4 ; }",
                    "x 1: 0002 (0001 0001 0001) 0001 0002; "
                    "c 5: 0003 0001 0003 (0001 0001 0001) 0000 0000 0000 0003 0000 0002; "
                    "y 1: 0002 (0001 0001 0001) 0001 0003; x 1: 0002 (0001 0001 0001) 0001 0004",
                    "c", ""},
        ContextCase{"NamesWithoutALookupInTheTableAreReported",
                    "lookup x { sub g1 -> g2 ; } lookup c { context g1 ; pos 0 x ; pos 0 missing ; }",
                    "x 1: 0002 (0001 0001 0001) 0001 0002; c 7: 0003 0001 0000 (0001 0001 0001)", "x c",
                    "file.ot(l.1 c.52): error: Lookup \"x\" not found.\n"
                    "file.ot(l.1 c.52): error: Lookup \"missing\" not found.\n"},
        // A mark attachment lookup is a GPOS lookup from its first line on.
        ContextCase{"PosReferencesReachMarkAttachmentLookupsAndSubReferencesDoNot",
                    "lookup c { context g1 g10 ; pos 1 m ; } lookup s { context g10 ; sub 0 m ; } "
                    "lookup m { mark g10 <0, 500> ; base g1 g10 <250, 480> ; }",
                    "s 5: 0003 0001 0000 (0001 0001 000A); "
                    "c 7: 0003 0002 0001 (0001 0001 0001) (0001 0001 000A) 0001 0001; "
                    "m 4: 0001 (0001 0001 000A) (0001 0001 0001) 0001 (0001 0000 (0001 0000 01F4)) "
                    "(0001 (0001 00FA 01E0))",
                    "s c", "file.ot(l.1 c.65): error: Lookup \"m\" not found.\n"},
        ContextCase{"SequenceIndicesOutsideTheInputAreReported",
                    "lookup c { context (g9) g1 g2 ; sub 2 x ; sub -1 x ; sub 1 x ; } lookup x { sub g2 -> g3 ; }",
                    "c 6: 0003 0001 (0001 0001 0009) 0002 (0001 0001 0001) (0001 0001 0002) 0000 0003 "
                    "0001 0001 0000 0001 0001 0001; x 1: 0002 (0001 0001 0002) 0001 0003",
                    "c",
                    "file.ot(l.1 c.37): error: Sequence index 2 is out of range 0 to 1.\n"
                    "file.ot(l.1 c.47): error: Sequence index -1 is out of range 0 to 1.\n"},
        ContextCase{"MixedReferencesAbandonTheBody",
                    "lookup c { context g1 ; sub 0 x ; pos 0 y ; } lookup x { sub g2 -> g3 ; }",
                    "c 0: ; x 1: 0002 (0001 0001 0002) 0001 0003", "c x",
                    "file.ot(l.1 c.24): error: Substitution lookups and positioning lookups may not be mixed in a "
                    "context lookup.\n"
                    "file.ot(l.1 c.20): error: Unknown context lookup.\n"},
        ContextCase{"AnotherWordThanSubOrPosAbandonsTheBody",
                    "lookup c { context g1 ; sub 0 x ; put 0 x ; } lookup x { sub g2 -> g3 ; }",
                    "c 0: ; x 1: 0002 (0001 0001 0002) 0001 0003", "c x",
                    "file.ot(l.1 c.24): error: \"sub\" or \"pos\" expected instead of \"put\".\n"
                    "file.ot(l.1 c.20): error: Unknown context lookup.\n"},
        // A rule without references applies nothing: it takes the table of
        // the definitions of its name and flags next to it, and GSUB when
        // none has one.
        ContextCase{"RulesWithoutReferencesTakeTheTableOfTheirNeighbours",
                    "lookup c { context g1 ; } lookup c { context (g2) g1 ; } lookup c { context g2 ; pos 0 k ; } "
                    "lookup c { context g3 ; } lookup e { context g4 ; } lookup f { ignore mark ; context g5 ; } "
                    "lookup f { context g5 ; pos 0 k ; } lookup k { pos g2 -> ,,5 ; }",
                    "e 5: 0003 0001 0000 (0001 0001 0004); f 5: 0003 0001 0000 (0001 0001 0005); "
                    "c 7: 0003 0001 0000 (0001 0001 0001); "
                    "c 8: 0003 0001 (0001 0001 0002) 0001 (0001 0001 0001) 0000 0000; "
                    "c 7: 0003 0001 0001 (0001 0001 0002) 0000 0005; c 7: 0003 0001 0000 (0001 0001 0003); "
                    "f 7: 0003 0001 0001 (0001 0001 0005) 0000 0005; k 1: 0001 (0001 0001 0002) 0004 0005",
                    "e f c c c c f", ""}),
    [](const testing::TestParamInfo<ContextCase> &info) { return info.param.name; });

}  // namespace
