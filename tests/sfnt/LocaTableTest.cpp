/*
 * Checks the loca table in both directions. The local decode helper builds maxp and head tables
 * carrying the glyph count and index format, then decodes the given bytes against them. Each case
 * compares the decoded byte offsets, the format and the re-encoded bytes, and a second test grows
 * a table one offset at a time.
 */
#include <gtest/gtest.h>

#include "sfnt/HeadTable.h"
#include "sfnt/LocaTable.h"
#include "sfnt/MaxpTable.h"
#include "support/FontBuilder.h"
#include "support/TestFont.h"

using fixture::block;
using fixture::bytes;
using fixture::errorText;
using fixture::hex;
using OpenType::LocaTable;
using util::makeCounted;

namespace {

LocaTable decode(std::uint16_t numGlyphs, std::int16_t format, const char *table) {
  auto maxp = makeCounted<OpenType::MaxpTable>(nullptr,
                                               block(fixture::maxpTable({.numGlyphs = numGlyphs})));
  auto head = makeCounted<OpenType::HeadTable>(
      nullptr, block(fixture::headTable({.indexToLocFormat = format})));
  return LocaTable(nullptr, maxp, head, block(bytes(table)));
}

}  // namespace

TEST(LocaTable, DecodesByteOffsetsInEitherFormatAndEncodesThemBack) {
  struct Case {
    std::uint16_t glyphs;
    std::int16_t format;
    const char *table;
    std::vector<std::uint32_t> offsets;
  } cases[] = {
      {2, 0, "0000 000A 000A", {0, 20, 20}},
      {2, 1, "0000 0000 0001 0000 0001 0000", {0, 0x10000, 0x10000}},
      {0, 0, "0000", {0}},
  };
  for (const auto &test : cases) {
    LocaTable loca = decode(test.glyphs, test.format, test.table);
    EXPECT_EQ(loca.offsets(), test.offsets);
    EXPECT_EQ(loca.format(), test.format);
    EXPECT_EQ(hex(loca.data()), test.table);
  }
  // Two glyphs in format 1 need three 4-byte entries, 12 bytes in all; the 10-byte table fails on
  // the third read, at position 8.
  EXPECT_EQ(errorText([] { decode(2, 1, "0000 0000 0000 0010 0000"); }),
            "Bounds checking error while reading 4 bytes from position 8.");
}

TEST(LocaTable, SwitchesToTheLongFormatForGoodAboveFFFF) {
  LocaTable loca(nullptr);
  for (std::uint32_t offset : {0u, 8u, 65532u}) loca.addOffset(offset);
  EXPECT_EQ(loca.format(), 0);
  EXPECT_EQ(hex(loca.data()), "0000 0004 7FFE");
  // An offset above FFFF switches the table to format 1 for good, so the smaller 4 added
  // afterwards is still written as a 4-byte entry, and the earlier entries are rewritten as their
  // full offsets.
  loca.addOffset(65536);
  loca.addOffset(4);
  EXPECT_EQ(loca.format(), 1);
  EXPECT_EQ(hex(loca.data()), "0000 0000 0000 0008 0000 FFFC 0001 0000 0000 0004");
}
