/*
 * Tests HmtxTable. The table holds numberOfHMetrics full advance and lsb pairs, then bare left
 * side bearings whose glyphs reuse the last full advance; ids past the glyph count get the last
 * glyph's metrics. It refuses bad counts and short data. Building from glyphs compresses the
 * trailing run of equal advances and writes the resulting count of full metrics into hhea.
 */
#include <gtest/gtest.h>

#include "FakeGlyph.h"
#include "sfnt/HheaTable.h"
#include "sfnt/HmtxTable.h"
#include "sfnt/MaxpTable.h"
#include "support/FontBuilder.h"
#include "support/TestFont.h"

using fixture::block;
using fixture::bytes;
using fixture::errorText;
using fixture::hex;
using fixture::TestFontFile;
using OpenType::HmtxTable;
using OpenType::HorizontalMetrics;
using util::CountedPointer;
using util::makeCounted;

namespace {

CountedPointer<OpenType::HheaTable> hhea(std::uint16_t numberOfHMetrics) {
  return makeCounted<OpenType::HheaTable>(
      nullptr, block(fixture::hheaTable({.numberOfHMetrics = numberOfHMetrics})));
}

CountedPointer<OpenType::MaxpTable> maxp(std::uint16_t numGlyphs) {
  return makeCounted<OpenType::MaxpTable>(nullptr,
                                          block(fixture::maxpTable({.numGlyphs = numGlyphs})));
}

// Collects metric(id) for ids 0 to count − 1.
std::vector<HorizontalMetrics> metricsOf(const HmtxTable &hmtx, std::uint16_t count) {
  std::vector<HorizontalMetrics> metrics;
  for (std::uint16_t id = 0; id < count; ++id) metrics.push_back(hmtx.metric(id));
  return metrics;
}

}  // namespace

TEST(HmtxTable, TrailingGlyphsTakeTheLastFullAdvance) {
  struct Case {
    std::uint16_t full, glyphs;
    const char *table;
    std::vector<HorizontalMetrics> metrics;
  } cases[] = {
      {1, 3, "01F4 000A 0014 FFE2", {{500, 10}, {500, 20}, {500, -30}}},
      {3, 3, "01F4 000A 0258 0014 0000 FFE2", {{500, 10}, {600, 20}, {0, -30}}},
  };
  // With one full metric, "01F4 000A" is advance 500 and lsb 10, and 0014 and FFE2 are lsbs 20 and
  // −30 that reuse advance 500.
  for (const auto &test : cases) {
    TestFontFile font;
    HmtxTable hmtx(&font, maxp(test.glyphs), hhea(test.full), block(bytes(test.table)));
    EXPECT_EQ(metricsOf(hmtx, test.glyphs), test.metrics);
    // Id 40000 is past the glyph count and gets the last glyph's metrics.
    EXPECT_EQ(hmtx.metric(40000), test.metrics.back());
    EXPECT_EQ(hex(hmtx.data()), test.table);  // written back as read
    EXPECT_TRUE(font.warnings.empty());
  }
}

TEST(HmtxTable, RefusesImpossibleCountsAndShortTablesAndWarnsOfSlack) {
  struct Case {
    std::uint16_t full, glyphs;
    const char *table;
    const char *message;
  } cases[] = {
      {0, 3, "", "Invalid number of full horizontal metrics: 0."},
      {4, 3, "", "More horizontal metrics than glyphs."},
      {2, 3, "01F4 000A 0258 0014 00",
       "Bounds checking error while reading 2 bytes from position 8."},
  };
  // Zero full metrics is refused, and so are more full metrics than glyphs. Two full metrics (8
  // bytes) plus one lsb need 10 bytes but only 9 are given, so the read at position 8 fails.
  for (const auto &test : cases)
    EXPECT_EQ(errorText([&] {
                HmtxTable(nullptr, maxp(test.glyphs), hhea(test.full), block(bytes(test.table)));
              }),
              test.message);

  TestFontFile font;
  // One full metric and one lsb need 6 bytes; the two extra bytes only warn, and glyph 1 gets
  // advance 500 with lsb 20.
  HmtxTable hmtx(&font, maxp(2), hhea(1), block(bytes("01F4 000A 0014 0000")));
  EXPECT_EQ(font.warnings, std::vector<std::string>{"Table extends beyond data."});
  EXPECT_EQ(hmtx.metric(1), (HorizontalMetrics{500, 20}));
}

TEST(HmtxTable, BuildingCompressesTheTrailingRunOfEqualAdvancesIntoHhea) {
  struct Case {
    std::vector<HorizontalMetrics> metrics;
    std::uint16_t numberOfHMetrics;
    const char *table;
  } cases[] = {
      {{{500, 10}, {600, 20}, {600, 30}}, 2, "01F4 000A 0258 0014 001E"},
      {{{600, 10}, {600, 20}, {500, 30}}, 3, "0258 000A 0258 0014 01F4 001E"},
      {{{500, 10}, {500, 20}}, 1, "01F4 000A 0014"},
      {{{500, 10}}, 1, "01F4 000A"},
  };
  // Of the trailing run that shares the last advance, only the first glyph stays full. 500, 600,
  // 600 gives 2 full metrics then lsb 30. 600, 600, 500 ends in a run of one, so all 3 stay full.
  for (const auto &test : cases) {
    auto header = hhea(99);
    fixture::FakeGlyphList glyphs;
    for (HorizontalMetrics metric : test.metrics)
      glyphs.push_back(fixture::outlineGlyph(metric, {}));
    // Building overwrites the hhea's numberOfHMetrics, here the 99 it was read with.
    HmtxTable hmtx(nullptr, header, glyphs);
    EXPECT_EQ(header->numberOfHMetrics(), test.numberOfHMetrics);
    EXPECT_EQ(hex(hmtx.data()), test.table);
  }
}
