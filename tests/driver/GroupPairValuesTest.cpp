// Kerning by groups drawn at random over a fixture font: overlapping groups,
// group rules with a group on one side or both, glyph rules before and after
// them, equal values from different rules, and lookups given in two
// definitions. Every glyph pair must shape with the value of the rule
// written first that names it. fontTools reads the written subtables, and
// the script applies them as shapers do: the first subtable whose Coverage
// holds the first glyph decides, except that a PairPosFormat1 subtable
// without the pair passes it on.

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "driver/DejaVuCompile.h"
#include "support/FontBuilder.h"
#include "support/Process.h"
#include "support/RealFonts.h"
#include "support/RequiredTools.h"
#include "support/TempDirectory.h"

namespace {

constexpr int glyphCount = 40;  // glyph1 to glyph40

// Prints the pairs whose value differs from expected.txt ("first second
// value" lines; pairs not listed expect none), then "checked N".
const char *const applyPairs = R"(
from fontTools.ttLib import TTFont
font = TTFont("out.ttf")
expected = {}
for line in open("expected.txt"):
    first, second, value = line.split()
    expected[first, second] = int(value)
glyphs = ["glyph%d" % i for i in range(1, 41)]
subtables = [getattr(subtable, "ExtSubTable", subtable)
             for lookup in font["GPOS"].table.LookupList.Lookup for subtable in lookup.SubTable]
def applied(first, second):
    for subtable in subtables:
        if first not in subtable.Coverage.glyphs:
            continue
        if subtable.Format == 1:
            pairs = subtable.PairSet[subtable.Coverage.glyphs.index(first)].PairValueRecord
            for pair in pairs:
                if pair.SecondGlyph == second:
                    return pair.Value1.XAdvance if pair.Value1 else 0
            continue
        first_class = subtable.ClassDef1.classDefs.get(first, 0)
        second_class = subtable.ClassDef2.classDefs.get(second, 0)
        value = subtable.Class1Record[first_class].Class2Record[second_class].Value1
        return value.XAdvance if value else 0
    return 0
for first in glyphs:
    for second in glyphs:
        if applied(first, second) != expected.get((first, second), 0):
            print(first, second, applied(first, second), expected.get((first, second), 0))
print("checked", len(glyphs) ** 2)
)";

struct RandomKerning {
  std::string source;
  std::string expected;  // "first second value" lines
};

RandomKerning randomKerning(unsigned seed) {
  std::mt19937 random(seed);
  auto below = [&](int n) { return int(random() % unsigned(n)); };
  auto glyph = [](int i) { return "glyph" + std::to_string(i + 1); };

  RandomKerning kerning;
  std::string &source = kerning.source;
  source = "#input \"in.ttf\"\n#output \"out.ttf\"\n";
  std::vector<std::set<int>> groups(6);
  for (std::size_t g = 0; g < groups.size(); ++g) {
    int size = 1 + below(12);
    while (int(groups[g].size()) < size) groups[g].insert(below(glyphCount));
    source += "group @g" + std::to_string(g) + " [";
    for (int i : groups[g]) source += " " + glyph(i);
    source += " ] ;\n";
  }

  std::map<std::pair<int, int>, int> firstValues;
  std::set<std::pair<int, int>> glyphRulePairs;  // two glyph rules may not name one pair
  int definitions = 1 + below(2);
  for (int definition = 0; definition < definitions; ++definition) {
    source += "lookup kerning {\n";
    int rules = 4 + below(16);
    for (int rule = 0; rule < rules; ++rule) {
      // A side: a group alone, one glyph, or a bracketed list.
      std::vector<int> lists[2];
      std::string sides[2];
      bool groupRule = false;
      int kind = below(4);
      for (int side = 0; side < 2; ++side) {
        bool group = kind == 0 || (kind == 1 && side == 0) || (kind == 2 && side == 1);
        if (group) {
          int g = below(int(groups.size()));
          sides[side] = "@g" + std::to_string(g);
          lists[side].assign(groups[std::size_t(g)].begin(), groups[std::size_t(g)].end());
          groupRule = true;
        } else if (below(3) == 0) {
          std::set<int> some;
          for (int n = 1 + below(3); int(some.size()) < n;) some.insert(below(glyphCount));
          sides[side] = "[";
          for (int i : some) sides[side] += " " + glyph(i);
          sides[side] += " ]";
          lists[side].assign(some.begin(), some.end());
        } else {
          lists[side] = {below(glyphCount)};
          sides[side] = glyph(lists[side][0]);
        }
      }
      std::vector<std::pair<int, int>> pairs;
      for (int first : lists[0])
        for (int second : lists[1]) pairs.emplace_back(first, second);
      if (!groupRule) {
        bool taken = false;
        for (const auto &pair : pairs) taken |= glyphRulePairs.count(pair) != 0;
        if (taken) continue;
        glyphRulePairs.insert(pairs.begin(), pairs.end());
      }
      // Few values, so that rows and columns of different rules come out
      // equal.
      int value = -10 * (1 + below(3));
      for (const auto &pair : pairs) firstValues.emplace(pair, value);
      source += "  pos " + sides[0] + " " + sides[1] + " -> ,," + std::to_string(value) + " ;\n";
    }
    source += "}\n";
  }
  source += "feature kern kern { lookup kerning ; }\nscript latn { feature kern ; }\n";
  for (const auto &[pair, value] : firstValues)
    kerning.expected += glyph(pair.first) + " " + glyph(pair.second) + " " + std::to_string(value) + "\n";
  return kerning;
}

TEST(GroupPairValues, EveryPairTakesTheValueOfTheRuleWrittenFirst) {
  LIGREX_REQUIRE_TOOL(realfonts::fontToolsAvailable(), "fontTools for " << realfonts::python);
  for (unsigned seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    RandomKerning kerning = randomKerning(seed);
    TempDirectory directory;
    fixture::sanitizableFont(fixture::triangleGlyphs(glyphCount + 1)).write(directory.file("in.ttf").string());
    directory.write("s.ot", kerning.source);
    directory.write("expected.txt", kerning.expected);
    // Glyph rules written after group rules of their pairs are warned
    // about, and nothing else.
    ProcessResult result = runLigrex(directory.path(), {"s.ot"});
    ASSERT_EQ(result.exitStatus, 0) << result.standardOutput;
    std::istringstream lines(result.standardOutput);
    for (std::string line; std::getline(lines, line);)
      EXPECT_TRUE(line.starts_with("s.ot: 0 errors, ") || line == "Wrote out.ttf." ||
                  line.ends_with("keeps the value of a group rule written before this one: this rule's value is not "
                                 "used for it."))
          << line;
    LIGREX_REQUIRE_TOOL(commandAvailable("ots-sanitize"), "ots-sanitize");
    ProcessResult sanitized = runProcess(directory.path(), {"ots-sanitize", "out.ttf"});
    EXPECT_EQ(sanitized.exitStatus, 0) << sanitized.standardOutput << sanitized.standardError;
    ProcessResult applied = runProcess(directory.path(), {realfonts::python, "-c", applyPairs});
    ASSERT_EQ(applied.standardOutput, "checked 1600\n") << kerning.source << applied.standardError;
  }
}

}  // namespace
