/*
 * Checks the maxp table. Decoding keeps exactly the 32-byte version 1.0 form, and other versions
 * and short tables are refused with fixed messages. recompute rebuilds the glyph count and outline
 * maxima from a glyph list, and updateMaxima raises single fields afterwards.
 */
#include <gtest/gtest.h>

#include "FakeGlyph.h"
#include "sfnt/MaxpTable.h"
#include "support/FontBuilder.h"
#include "support/TestFont.h"

using fixture::block;
using fixture::bytes;
using fixture::errorText;
using fixture::hex;
using OpenType::MaxpTable;

TEST(MaxpTable, DecodesAndEncodesTheSame32Bytes) {
  std::string table = fixture::maxpTable({.numGlyphs = 7,
                                          .maxPoints = 0xFFFF,
                                          .maxContours = 3,
                                          .maxCompositePoints = 4,
                                          .maxCompositeContours = 5,
                                          .maxZones = 2,
                                          .maxTwilightPoints = 6,
                                          .maxStorage = 7,
                                          .maxFunctionDefs = 8,
                                          .maxInstructionDefs = 9,
                                          .maxStackElements = 10,
                                          .maxSizeOfInstructions = 11,
                                          .maxComponentElements = 12,
                                          .maxComponentDepth = 13});
  // Five extra bytes follow the table, yet data() gives back only the 32 bytes that were decoded.
  MaxpTable maxp(nullptr, block(table + "extra"));
  EXPECT_EQ(maxp.numGlyphs(), 7);
  EXPECT_EQ(hex(maxp.data()), hex(table));
}

TEST(MaxpTable, RefusesOtherVersionsAndShortTables) {
  struct Case {
    std::string table;
    const char *message;
  } cases[] = {
      {bytes("0000 5000 0003"), "Unknown maxp table version number: 5000."},
      {fixture::maxpTable().substr(0, 31),
       "Bounds checking error while reading 2 bytes from position 30."},
  };
  // The version is checked first, with 5000 as the example. A 31-byte table fails while reading
  // its last 2-byte field, at position 30.
  for (const auto &test : cases)
    EXPECT_EQ(errorText([&] { MaxpTable(nullptr, block(test.table)); }), test.message);
}

TEST(MaxpTable, RecomputeCountsGlyphsAndKeepsTheInstructionLimits) {
  MaxpTable maxp(nullptr, block(fixture::maxpTable({.numGlyphs = 9,
                                                    .maxPoints = 500,
                                                    .maxZones = 2,
                                                    .maxStackElements = 64,
                                                    .maxSizeOfInstructions = 300})));
  fixture::FakeGlyphList glyphs = {fixture::emptyGlyph(500), fixture::outlineGlyph({}, {}, 12, 2),
                                   fixture::outlineGlyph({}, {}, 4, 3)};
  // The count becomes 3, and maxPoints 500 is replaced by 12, the largest outline's points, with
  // contours 3. maxZones 2 and the stack limit 0x40 stay, while the instruction size becomes 0 and
  // the component depth 1.
  maxp.recompute(glyphs);
  EXPECT_EQ(hex(maxp.data()),
            "0001 0000 0003 000C 0003 0000 0000 0002 0000 0000 0000 0000 0040 0000 0000 0001");
  maxp.updateMaxima(0xFFFF, 1, 0, 0, 0, 0, 0);
  // Each hex group is four digits plus a space, so position 15 starts maxPoints. FFFF raises it,
  // while maxContours stays 3 because 1 is smaller.
  EXPECT_EQ(hex(maxp.data()).substr(15, 9), "FFFF 0003");
}
