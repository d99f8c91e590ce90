/*
 * Tests HeadTable. On decoding it warns of a bad magic number and refuses bad fields in file
 * order. On writing it sets checkSumAdjustment to zero and puts in the standard magic number.
 * recompute takes the union of outline boxes and chooses the loca format.
 */
#include <gtest/gtest.h>

#include "FakeGlyph.h"
#include "sfnt/HeadTable.h"
#include "sfnt/LocaTable.h"
#include "support/FontBuilder.h"
#include "support/TestFont.h"

using fixture::block;
using fixture::errorText;
using fixture::headTable;
using fixture::hex;
using fixture::TestFontFile;
using OpenType::HeadTable;

TEST(HeadTable, WritesAZeroAdjustmentAndTheMagicNumberAndKeepsTheRest) {
  TestFontFile font;
  fixture::HeadFields fields{.checkSumAdjustment = 0x12345678,
                             .magicNumber = 0x11223344,
                             .created = 0x0123456789ABCDEF,
                             .modified = 0xFEDCBA9876543210,
                             .xMin = -5,
                             .yMin = -6,
                             .xMax = 700,
                             .yMax = 800,
                             .fontDirectionHint = -2,
                             .indexToLocFormat = 1};
  // A bad magic number only warns, and trailing "extra" bytes are ignored: the written table
  // matches the fixture's fields alone.
  HeadTable head(&font, block(headTable(fields) + "extra"));
  EXPECT_EQ(font.warnings, std::vector<std::string>{"Invalid magic number: 11223344."});
  EXPECT_EQ(head.indexToLocFormat(), 1);
  fields.checkSumAdjustment = 0;
  // 0x5F0F3CF5 is the head magic number fixed by OpenType. Dates, box, hint and format are written
  // back unchanged.
  fields.magicNumber = 0x5F0F3CF5;
  EXPECT_EQ(hex(head.data()), hex(headTable(fields)));
}

TEST(HeadTable, RefusesTheFirstBadFieldInFileOrder) {
  struct Case {
    fixture::HeadFields fields;
    const char *message;
  } cases[] = {
      {{.version = 0x00020000}, "Unknown table version 20000."},
      {{.fontDirectionHint = -3}, "Undefined font direction hint value: -3."},
      {{.fontDirectionHint = 3, .indexToLocFormat = 2}, "Undefined font direction hint value: 3."},
      {{.indexToLocFormat = 2, .glyphDataFormat = 1}, "Unknown index to location format: 2."},
      {{.indexToLocFormat = -1}, "Unknown index to location format: -1."},
      {{.glyphDataFormat = 1}, "Unknown glyph data format: 1."},
  };
  // The third case has two bad fields; the direction hint comes before indexToLocFormat in head,
  // so its message wins.
  for (const auto &test : cases) {
    TestFontFile font;
    EXPECT_EQ(errorText([&] { HeadTable(&font, block(headTable(test.fields))); }), test.message);
  }
  // 53 bytes end one short of glyphDataFormat, the two-byte field at offset 52.
  EXPECT_EQ(errorText([] { HeadTable(nullptr, block(headTable().substr(0, 53))); }),
            "Bounds checking error while reading 2 bytes from position 52.");
}

TEST(HeadTable, RecomputeTakesTheUnionOfOutlineBoxesAndTheLocaFormat) {
  HeadTable head(nullptr, block(headTable({.xMin = 1, .yMin = 2, .xMax = 3, .yMax = 4})));
  OpenType::LocaTable loca(nullptr);
  // Short loca stores offset/2 in 16 bits, so 0x1FFFE is its largest offset; 0x20000 forces format
  // 1.
  loca.addOffset(0x20000);

  head.recompute(fixture::FakeGlyphList{fixture::emptyGlyph(500)}, loca);
  // With only empty glyphs the box becomes all zeros, dropping the 1, 2, 3, 4 read from the table.
  EXPECT_EQ(head.boundingBox(), (OpenType::BoundingBox{0, 0, 0, 0}));
  EXPECT_EQ(head.indexToLocFormat(), 1);

  head.recompute(fixture::FakeGlyphList{fixture::emptyGlyph(500),
                                        fixture::outlineGlyph({}, {10, -20, 300, 700})},
                 loca);
  EXPECT_EQ(head.boundingBox(), (OpenType::BoundingBox{10, -20, 300, 700}));
  // updateBoundingBox widens each side to the union: xMin −30 and yMax 900 come from the new box.
  head.updateBoundingBox({-30, 0, 200, 900});
  EXPECT_EQ(head.boundingBox(), (OpenType::BoundingBox{-30, -20, 300, 900}));
}
