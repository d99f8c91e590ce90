/*
 * Checks how writeCoverage encodes glyph lists: Format 1 (a glyph array) is picked only when it
 * takes fewer bytes than Format 2 (ranges), so a tie goes to Format 2. The tests also cover
 * repeated glyphs, glyphs taken from caller records, and the limit of 65535 Coverage Indices.
 */
#include "opentype/Coverage.h"

#include <gtest/gtest.h>

#include <numeric>
#include <span>
#include <vector>

#include "support/FontBuilder.h"
#include "support/TestFont.h"

using fixture::hex;

namespace {

// Both ends are included, so glyphRange(5, 10) gives the 6 glyphs 5 to 10.
std::vector<std::uint16_t> glyphRange(std::uint16_t first, std::uint16_t last) {
  std::vector<std::uint16_t> glyphs(last - first + 1);
  std::iota(glyphs.begin(), glyphs.end(), first);
  return glyphs;
}

// Appends b after a as given, with no sorting or removal of duplicates.
std::vector<std::uint16_t> operator+(std::vector<std::uint16_t> a, const std::vector<std::uint16_t> &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace

// For {5, 6, 7}, Format 1 takes 4 + 3 × 2 = 10 bytes and Format 2 takes 4 + 6 = 10, so Format 2
// wins the tie.
TEST(Coverage, ChoosesFormatOneOnlyWhenStrictlySmaller) {
  struct Case {
    std::vector<std::uint16_t> glyphs;
    const char *expected;
  } cases[] = {
      {{}, "0001 0000"},
      {{42}, "0001 0001 002A"},
      {{5, 6}, "0001 0002 0005 0006"},
      {{5, 6, 7}, "0002 0001 0005 0007 0000"},  // a tie goes to Format 2
      {{5, 7}, "0001 0002 0005 0007"},
      {{1, 2, 3, 10}, "0001 0004 0001 0002 0003 000A"},
      {{5, 6, 7, 9, 10}, "0001 0005 0005 0006 0007 0009 000A"},
      {{5, 6, 7, 9, 10, 11}, "0002 0002 0005 0007 0000 0009 000B 0003"},
      {glyphRange(5, 10) + glyphRange(20, 25), "0002 0002 0005 000A 0000 0014 0019 0006"},
      {glyphRange(200, 299), "0002 0001 00C8 012B 0000"},
      {{65534, 65535}, "0001 0002 FFFE FFFF"},
  };
  for (const Case &test : cases) EXPECT_EQ(hex(writeCoverage(test.glyphs)), test.expected) << test.expected;
}

TEST(Coverage, RepeatedGlyphIsListedAgainOrStartsARangeOfItsOwn) {
  EXPECT_EQ(hex(writeCoverage(std::vector<std::uint16_t>{3, 3, 4})), "0001 0003 0003 0003 0004");
  EXPECT_EQ(hex(writeCoverage(std::vector<std::uint16_t>{1, 2, 3, 3, 4, 5})),
            "0002 0002 0001 0003 0000 0003 0005 0003");
}

TEST(Coverage, CoversTheCallersRecordsInTheirOrder) {
  struct Rule {
    int priority;
    std::uint16_t glyph;
  };
  std::vector<Rule> rules = {{9, 5}, {8, 6}, {7, 7}};
  // Doubling gives 10, 12 and 14, which are not consecutive, so Format 1 is smaller.
  EXPECT_EQ(hex(writeCoverage(rules, &Rule::glyph)), "0002 0001 0005 0007 0000");
  EXPECT_EQ(hex(writeCoverage(rules, [](const Rule &rule) { return std::uint16_t(rule.glyph * 2); })),
            "0001 0003 000A 000C 000E");
}

TEST(Coverage, MoreGlyphsThanCoverageIndicesHoldAreAnError) {
  std::vector<std::uint16_t> glyphs = glyphRange(0, 65535);
  // Glyphs 0 to 65534 fit in one range whose last Coverage Index is 65534.
  EXPECT_EQ(hex(writeCoverage(std::span(glyphs).first(65535))), "0002 0001 0000 FFFE 0000");
  EXPECT_EQ(fixture::errorText([&] { writeCoverage(glyphs); }),
            "Too many glyphs in one Coverage table: 65536; at most 65535 fit.");
}
