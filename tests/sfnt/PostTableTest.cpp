/*
 * Checks the post table. Version 2 maps each glyph either to a standard name index or, from 258
 * on, to an entry in the list of length-prefixed strings after the indices, and version 3 carries
 * no names. Tests decode tables built by postTable, check refusals and warnings, and write names
 * back through setNames and data().
 */
#include <gtest/gtest.h>

#include "FakeGlyph.h"
#include "sfnt/PostTable.h"
#include "support/FontBuilder.h"
#include "support/TestFont.h"

using fixture::block;
using fixture::errorText;
using fixture::hex;
using fixture::postHeader;
using fixture::postTable;
using fixture::TestFontFile;
using OpenType::PostTable;

namespace {

// Looks up glyph ids 0 to count-1 in order.
std::vector<std::string> namesOf(const PostTable &post, std::uint16_t count) {
  std::vector<std::string> names;
  for (std::uint16_t id = 0; id < count; ++id) names.push_back(post.glyphName(id).toStdString());
  return names;
}

}  // namespace

TEST(PostTable, NamesGlyphsByStandardIndexOrByCustomString) {
  // Index 258 names the first custom string and 259 the second; 257 is the last standard name,
  // dcroat. The string "unused" is never referenced.
  PostTable post(nullptr,
                 block(postTable({0, 3, 258, 259, 258, 257}, {"alpha", "beta", "unused"})));
  EXPECT_EQ(namesOf(post, 6),
            (std::vector<std::string>{".notdef", "space", "alpha", "beta", "alpha", "dcroat"}));

  // Only standard names: nothing after the indices is read.
  PostTable standard(nullptr, block(postTable({36, 68}, {})));
  EXPECT_EQ(namesOf(standard, 2), (std::vector<std::string>{"A", "a"}));
}

TEST(PostTable, RefusesOtherVersionsAndNamesPastTheStrings) {
  struct Case {
    std::string table;
    const char *message;
  } cases[] = {
      {postHeader({.version = 0x00010000}), "Unsupported table version: 10000."},
      {postHeader({.version = 0x00025000}), "Unsupported table version: 25000."},
      {postHeader({}).substr(0, 31),
       "Bounds checking error while reading 4 bytes from position 28."},
      {postTable({0, 258, 260}, {"a", "b"}),
       "Bounds checking error while reading 1 byte from position 44."},
      {postTable({258}, {}) + "\x05"
                              "abc",
       "Bounds checking error while reading 5 bytes from position 37."},
      {postTable({0, 3}, {}).substr(0, 37),
       "Bounds checking error while reading 2 bytes from position 36."},
  };
  // The header is 32 bytes, the glyph count follows it and indices begin at 34. Index 260 asks for
  // a third string past the two given, whose length byte would sit at 44. A length of 5 with three
  // bytes left fails at 37. A table cut to 37 bytes loses the second index, at 36.
  for (const auto &test : cases)
    EXPECT_EQ(errorText([&] { PostTable(nullptr, block(test.table)); }), test.message);
}

TEST(PostTable, WarnsForEachGlyphBeyondTheNamesOfVersionTwo) {
  TestFontFile font;
  PostTable post(&font, block(postTable({0, 3}, {})));
  // Only two indices cover four glyphs, so glyphs 2 and 3 get empty names and one warning each.
  EXPECT_EQ(namesOf(post, 4), (std::vector<std::string>{".notdef", "space", "", ""}));
  EXPECT_EQ(font.warnings, (std::vector<std::string>{"No postscript name found for glyph 2.",
                                                     "No postscript name found for glyph 3."}));
}

TEST(PostTable, WritesStandardIndicesAndEachCustomNameOnce) {
  PostTable post(nullptr, block(postTable({0}, {})));
  post.clearNames();
  fixture::FakeGlyphList glyphs;
  for (const char *name : {".notdef", "A", "uni0041", "uni0041", ""})
    glyphs.push_back(fixture::emptyGlyph(0, name));
  post.setNames(glyphs);
  // .notdef and A are standard indices 0 and 0x24. The first uni0041 becomes 0x102, and its repeat
  // reuses it. The empty name gets 0x103, so only the 7-byte "uni0041" and an empty string are
  // written.
  EXPECT_EQ(hex(post.data()),
            hex(postHeader({})) + " 0005 0000 0024 0102 0102 0103 0775 6E69 3030 3431 00");
}

TEST(PostTable, VersionThreeHasNoNamesAndIsWrittenAsItsHeader) {
  TestFontFile font;
  std::string header =
      postHeader({.version = 0x00030000, .italicAngle = 0xFFF48000, .isFixedPitch = 1});
  PostTable post(&font, block(header + "ignored"));
  // For version 3, setNames keeps nothing, glyphName gives an empty string without warning, and
  // data() stops at the header.
  post.setNames(fixture::FakeGlyphList{fixture::emptyGlyph(0, "A")});
  EXPECT_EQ(post.glyphName(0), util::String());
  EXPECT_TRUE(font.warnings.empty());
  EXPECT_EQ(hex(post.data()), hex(header));
}

TEST(PostTable, StandardNamesMatchByteForByte) {
  struct Case {
    const char *name;
    std::uint16_t index;
  } cases[] = {{".notdef", 0},     {"A", 36},    {"dcroat", 257},
               {"Dcroat", 0xFFFF}, {"", 0xFFFF}, {"space ", 0xFFFF}};
  // Matching is exact, so case and a trailing space make a miss, which gives 0xFFFF.
  for (auto [name, index] : cases) EXPECT_EQ(PostTable::standardNameIndex(name), index) << name;
}

TEST(PostTable, RefusesToWriteANameLongerThan255Bytes) {
  PostTable post(nullptr, block(postTable({}, {})));
  // setNames accepts the 256-byte name, and the limit is enforced when data() encodes it, since
  // each length must fit in one byte.
  post.setNames(fixture::FakeGlyphList{fixture::emptyGlyph(0, std::string(256, 'x'))});
  EXPECT_EQ(errorText([&] { post.data(); }),
            "Glyph name longer than 255 bytes: " + std::string(256, 'x') + ".");
}
