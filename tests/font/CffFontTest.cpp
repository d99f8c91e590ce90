// Fonts with CFF outlines: named by their charset, written back as read.

#include <gtest/gtest.h>

#include <string>

#include "font/Font.h"
#include "font/Glyph.h"
#include "support/CffBuilder.h"
#include "support/FontBuilder.h"
#include "support/Process.h"
#include "support/TempDirectory.h"
#include "support/TestFont.h"

using fixture::CffFields;
using fixture::errorText;
using OpenType::Tag;

namespace {

using TestFont = fixture::WarningRecorder<OpenType::Font>;

// .notdef, a, a.alt and a again: a repeated name finds the lowest id.
std::string fourGlyphs() {
  // SIDs 66 and 391 name glyphs 1 to 3 after the implicit .notdef. 391 is the first custom string,
  // a.alt, and 66 is the standard string the test below reads back as "a", used twice.
  return fixture::cffTable({.glyphCount = 4, .strings = {"a.alt"}, .charset = fixture::cffCharset0({66, 391, 66})});
}

// directory is declared before input and output and so is built first, which their initializers
// need.
class CffFontTest : public testing::Test {
 protected:
  // Writes the font and reads it; the text of the failure, or "".
  std::string read(TestFont &font, const fixture::FontBuilder &builder) {
    builder.write(input);
    // errorText returns the text of what the call throws, or "(no exception)". read turns that
    // into "", so a successful read compares equal to "".
    std::string error = errorText([&] { font.readFile(input.c_str()); });
    return error == "(no exception)" ? "" : error;
  }
  // The prefix that every error message for this font begins with.
  std::string context() const { return "Font \"" + input + "\""; }

  TempDirectory directory;
  std::string input = directory.file("in.otf").string();
  std::string output = directory.file("out.otf").string();
};

}  // namespace

// glyphId with a repeated name returns 1, the lowest id. a.alr is one letter away from a.alt, the
// only suggestion. With 4 glyphs, index 4 is the first one out of bounds.
TEST_F(CffFontTest, GlyphsAreNamedByTheCharsetAndHaveNoObjects) {
  TestFont font;
  ASSERT_EQ(read(font, fixture::cffFont(fourGlyphs(), 4)), "");
  EXPECT_TRUE(font.hasCffOutlines());
  EXPECT_FALSE(font.isCidKeyed());
  EXPECT_EQ(font.glyphCount(), 4);
  EXPECT_EQ(font.glyphName(2), "a.alt");
  EXPECT_EQ(font.glyphName(3), "a");
  EXPECT_EQ(font.glyphId("a", true), 1);
  EXPECT_EQ(font.glyphId(".notdef", true), 0);
  EXPECT_EQ(font.nearestGlyphNames("a.alr"), std::vector<std::string>{"a.alt"});
  EXPECT_EQ(errorText([&] { font.glyph(2); }),
            context() + ": Glyph 'a.alt' has a CFF outline, which Ligrex does not read.");
  auto added = util::makeCounted<OpenType::EmptyGlyph>(nullptr, "b", OpenType::HorizontalMetrics{});
  EXPECT_EQ(errorText([&] { font.addGlyph(added); }),
            context() + ", adding glyph: A glyph cannot be added to a font with CFF outlines.");
  EXPECT_EQ(errorText([&] { font.glyphName(4); }), context() + ": Glyph index 4 out of bounds ( max 4).");
  EXPECT_TRUE(font.warnings.empty());
}

TEST_F(CffFontTest, EveryTableIsWrittenAsReadBesideTheLayoutAndTheChecksumAdjustment) {
  // maxp version 1.0, which some fonts with CFF outlines have, and a head
  // whose glyph data fields make no sense for glyf.
  fixture::HeadFields head;
  // These values only make sense for glyf outlines; with CFF outlines the font must still read
  // them and write them back unchanged.
  head.indexToLocFormat = 7;
  head.glyphDataFormat = 3;
  fixture::MaxpFields maxp;
  maxp.numGlyphs = 4;
  // zzzz is a table the reader knows nothing about; it must also be written back as read.
  fixture::FontBuilder builder = fixture::cffFont(fourGlyphs(), 4)
                                     .set("head", fixture::headTable(head))
                                     .set("maxp", fixture::maxpTable(maxp))
                                     .add("zzzz", "odd");
  TestFont font;
  ASSERT_EQ(read(font, builder), "");
  font.glyphId("a.alt", true);
  // A GPOS table is set before writing, so the written font holds one table more than the one that
  // was read.
  font.setGposTable(util::makeCounted<OpenType::RawTable>(&font, Tag("GPOS"), fixture::block("0001 0000")));
  font.writeFile(output.c_str());

  std::string written = readFileBytes(output);
  EXPECT_EQ(written.substr(0, 4), "OTTO");
  // head's checkSumAdjustment makes the whole file sum to 0xB1B0AFBA. Since the written file
  // gained a table, this holds only if the adjustment was computed again.
  EXPECT_EQ(fixture::block(written)->checksum(), 0xB1B0AFBAu);
  fixture::TestFontFile before, after;
  before.readTables(input.c_str());
  after.readTables(output.c_str());
  std::vector<Tag> tags = before.tags();
  // The written tags are the read ones in the same order, with GPOS second.
  tags.insert(tags.begin() + 1, Tag("GPOS"));
  EXPECT_EQ(after.tags(), tags);
  fixture::expectTablesAsRead(input, output);
}

TEST_F(CffFontTest, CidKeyedGlyphsAreNamedByTheirCids) {
  TestFont font;
  std::string cff =
      fixture::cffTable({.glyphCount = 3, .charset = fixture::cffCharset0({42, 7000}), .cidKeyed = true});
  ASSERT_EQ(read(font, fixture::cffFont(cff, 3)), "");
  EXPECT_TRUE(font.isCidKeyed());
  // CID-keyed fonts name each glyph "cid" followed by its CID in five digits: charset entries 42
  // and 7000 give cid00042 and cid07000.
  EXPECT_EQ(font.glyphId("cid07000", true), 2);
  EXPECT_EQ(font.glyphName(1), "cid00042");
}

// Each case breaks one thing. The maxp version shows in hex, so 0x00020000 appears as 20000. A
// maxp of five bytes leaves one byte at position 4, where numGlyphs needs two.
TEST_F(CffFontTest, FontsThatCannotBeNamedEndInAnExceptionNamingTheFault) {
  std::string fourGlyphTable = fourGlyphs();
  struct Case {
    const char *name;
    fixture::FontBuilder font;
    std::string message;
  } cases[] = {
      {"variable CFF2 outlines", fixture::cffFont(fourGlyphTable, 4).remove("CFF ").add("CFF2", "0200 0500 00"),
       ": The font has variable CFF2 outlines ('CFF2' table), which Ligrex does not read yet."},
      {"no outlines at all", fixture::cffFont(fourGlyphTable, 4).remove("CFF "), ": No 'CFF ' table was found."},
      {"no head", fixture::cffFont(fourGlyphTable, 4).remove("head"), ": No 'head' table was found."},
      {"maxp of another version", fixture::cffFont(fourGlyphTable, 4).set("maxp", fixture::bytes("0002 0000 0004")),
       ", extracting 'maxp' table: Unknown maxp table version number: 20000."},
      {"maxp cut short", fixture::cffFont(fourGlyphTable, 4).set("maxp", fixture::bytes("0000 5000 00")),
       ", extracting 'maxp' table: Bounds checking error while reading 2 bytes from position 4."},
      {"maxp counting other glyphs than the table", fixture::cffFont(fourGlyphTable, 5),
       ", extracting glyph names: 'CFF ' table: CharStrings INDEX holds 4 glyphs where the font has 5."},
      {"a broken charset",
       fixture::cffFont(fixture::cffTable({.glyphCount = 3, .charset = fixture::bytes("03 0001 0187")}), 3),
       ", extracting glyph names: 'CFF ' table: unknown charset format 3."},
  };
  for (const Case &c : cases) {
    TestFont font;
    // Each case writes over the same in.otf and reads it into a new font; c.name tells which case
    // failed.
    EXPECT_EQ(read(font, c.font), context() + c.message) << c.name;
  }
}
