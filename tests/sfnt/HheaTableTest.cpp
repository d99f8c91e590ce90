/*
 * Tests HheaTable: decoding, writing with reserved fields zeroed, refusing other versions, metric
 * formats and short data, and recompute of the advance, bearing and extent extremes from a glyph
 * list.
 */
#include <gtest/gtest.h>

#include "FakeGlyph.h"
#include "sfnt/HheaTable.h"
#include "support/FontBuilder.h"
#include "support/TestFont.h"

using fixture::block;
using fixture::errorText;
using fixture::hex;
using OpenType::HheaTable;

TEST(HheaTable, DecodesAndEncodesWithZeroReservedFields) {
  // advanceWidthMax 40000 only fits because the field is unsigned.
  fixture::HheaFields fields{.ascender = -1,
                             .advanceWidthMax = 40000,
                             .caretOffset = -7,
                             .reserved = 0x1234,
                             .numberOfHMetrics = 3};
  HheaTable hhea(nullptr, block(fixture::hheaTable(fields) + "extra"));
  EXPECT_EQ(hhea.numberOfHMetrics(), 3);
  fields.reserved = 0;
  EXPECT_EQ(hex(hhea.data()), hex(fixture::hheaTable(fields)));
}

TEST(HheaTable, RefusesOtherVersionsAndMetricFormats) {
  struct Case {
    std::string table;
    const char *message;
  } cases[] = {
      {fixture::hheaTable({.version = 0x00008000}), "Unknown table version number 8000."},
      {fixture::hheaTable({.metricDataFormat = -1}), "Unknown metric data format: -1."},
      {fixture::hheaTable().substr(0, 35),
       "Bounds checking error while reading 2 bytes from position 34."},
  };
  for (const auto &test : cases)
    EXPECT_EQ(errorText([&] { HheaTable(nullptr, block(test.table)); }), test.message);
}

TEST(HheaTable, RecomputeFindsTheExtremesWithSignedBearingsAndUnsignedAdvances) {
  HheaTable hhea(nullptr, block(fixture::hheaTable({.advanceWidthMax = 9,
                                                    .minLeftSideBearing = 9,
                                                    .minRightSideBearing = 9,
                                                    .xMaxExtent = 9})));
  // Only empty glyphs: the advance counts, the rest is zero.
  hhea.recompute(fixture::FakeGlyphList{fixture::emptyGlyph(500), fixture::emptyGlyph(40000)});
  // Hex characters 25 to 43 are bytes 10 to 17: advanceWidthMax, minLeftSideBearing,
  // minRightSideBearing and xMaxExtent. 0x9C40 is 40000, and the old 9s are cleared to zero.
  EXPECT_EQ(hex(hhea.data()).substr(25, 19), "9C40 0000 0000 0000");

  // lsb -10, box width 310: extent 300, rsb 200; lsb 50, width 100: extent 150, rsb 350.
  hhea.recompute(fixture::FakeGlyphList{fixture::outlineGlyph({500, -10}, {0, 0, 310, 10}),
                                        fixture::outlineGlyph({500, 50}, {0, 0, 100, 10}),
                                        fixture::emptyGlyph(600)});
  // 0x258 = 600 comes from the empty glyph's advance. FFF6 = −10 is the smallest lsb, 0xC8 = 200
  // the smallest rsb and 0x12C = 300 the largest extent. The empty glyph's zero bearing does not
  // count.
  EXPECT_EQ(hex(hhea.data()).substr(25, 19), "0258 FFF6 00C8 012C");
}
