/*
 * Tests how OpenType::Font looks up, adds, decodes and rewrites glyphs, and the errors and
 * warnings that malformed glyph data gives. Most tests build a font through GlyphFontFile, which
 * writes the glyph records to in.ttf in a temporary folder and reads it back. errorText gives the
 * text of the exception thrown by a call, and context() gives how that text begins. A font whose
 * glyphs were never asked for keeps its glyph tables as read. After any glyph is asked for, the
 * write lays glyf and loca out anew, encoding each glyph from its record or from its object.
 */
#include <gtest/gtest.h>

#include "GlyphFixture.h"
#include "font/Font.h"
#include "font/Glyph.h"
#include "sfnt/LocaTable.h"
#include "support/Process.h"
#include "support/RequiredTools.h"

using fixture::compositeGlyph;
using fixture::errorText;
using fixture::GlyphFontFile;
using fixture::namedGlyph;
using fixture::squareGlyph;
using OpenType::EmptyGlyph;
using OpenType::Tag;

namespace {

// A glyph with no outline, no font and zero metrics, for addGlyph.
util::CountedPointer<EmptyGlyph> emptyGlyph(const char *name) {
  return util::makeCounted<EmptyGlyph>(nullptr, name, OpenType::HorizontalMetrics{});
}

// Reads only the table directory and data of the file, without decoding glyphs, and gives the
// table's bytes in hex.
std::string tableHex(const std::string &path, Tag tag) {
  fixture::TestFontFile file;
  file.readTables(path.c_str());
  return fixture::hex(file.getTable(tag, true)->data());
}

}  // namespace

TEST(FontGlyphs, NamesFindTheLowestIdAndAddedGlyphsWithATakenNameStayUnfound) {
  // "a" appears at ids 1 and 3, so a lookup of "a" must pick one of the two.
  GlyphFontFile file({namedGlyph(".notdef"), namedGlyph("a"), namedGlyph("b"), namedGlyph("a")});
  OpenType::Font &font = file.font;
  EXPECT_EQ(font.addGlyph(emptyGlyph("d")), 4);  // before the names are indexed
  EXPECT_EQ(font.glyphId("a", true), 1);
  EXPECT_EQ(font.glyphId("d", true), 4);
  // "b" already names glyph 2, so this glyph 5 is never what the name finds, unlike "c" at 6,
  // whose name is new.
  EXPECT_EQ(font.addGlyph(emptyGlyph("b")), 5);
  EXPECT_EQ(font.addGlyph(emptyGlyph("c")), 6);
  EXPECT_EQ(font.glyphId("b", true), 2);
  EXPECT_EQ(font.glyphId("c", true), 6);
  // With false, a missing name gives 0 instead of throwing.
  EXPECT_EQ(font.glyphId("zz", false), 0);
  EXPECT_EQ(errorText([&] { font.glyphId("zz", true); }),
            file.context() + ": Glyph 'zz' not found.");
}

TEST(FontGlyphs, IdsOutOfRangeAreRefusedNamingTheGlyphCount) {
  GlyphFontFile file({namedGlyph(".notdef"), namedGlyph("a"), namedGlyph("b"), namedGlyph("c")});
  OpenType::Font &font = file.font;
  EXPECT_EQ(font.glyphCount(), 4);  // from maxp, without decoding the glyphs
  // With 4 glyphs, ids 0 to 3 are valid, and the message gives the count 4 as its max.
  EXPECT_EQ(errorText([&] { font.glyph(4); }),
            file.context() + ": Glyph index 4 out of bounds ( max 4).");
  font.addGlyph(emptyGlyph("e"));
  EXPECT_EQ(font.glyphCount(), 5);
  EXPECT_EQ(font.glyph(4)->name(), "e");
}

TEST(FontGlyphs, NoMoreThan65535Glyphs) {
  GlyphFontFile file({namedGlyph(".notdef")});
  OpenType::Font &font = file.font;
  auto glyph = emptyGlyph("x");
  // One glyph read plus 65534 added makes 65535, the most a 16-bit glyph id can number. The same
  // glyph object is added each time.
  for (int i = 1; i < 65535; ++i) font.addGlyph(glyph);
  EXPECT_EQ(font.glyphCount(), 65535);
  EXPECT_EQ(errorText([&] { font.addGlyph(glyph); }),
            file.context() + ", adding glyph: Font already has 65535 glyphs.");
  // The refused glyph is not counted.
  EXPECT_EQ(font.glyphCount(), 65535);
}

// post numbers the names past its 258 standard ones up to 65535: a glyph
// added with a name of its own to a font whose names take every number
// cannot be written.
TEST(FontGlyphs, NoMoreCustomNamesThanPostCanNumber) {
  std::vector<fixture::FixtureGlyph> glyphs;
  // 65278 names, none standard, plus the 258 standard numbers make 65536 numbers, 0 to 65535:
  // every number is taken.
  for (int i = 0; i < 65278; ++i) glyphs.push_back(namedGlyph("n" + std::to_string(i)));
  GlyphFontFile file(glyphs);
  OpenType::Font &font = file.font;
  // A standard name takes no new number, so the write just below still succeeds.
  font.addGlyph(emptyGlyph("space"));  // a standard name
  std::string output = file.path("out.ttf");
  font.writeFile(output.c_str());
  // The 65279th custom name has no number left, so the second write fails.
  font.addGlyph(emptyGlyph("extra"));
  EXPECT_EQ(errorText([&] { font.writeFile(output.c_str()); }),
            file.context() + ", writing tables to file \"" + output +
                "\": More than 65278 glyph names that are not standard names.");
}

TEST(FontGlyphs, AFontWhoseGlyphsWereNeverAskedForKeepsItsGlyphTablesAsRead) {
  // The fixture's records use 16-bit deltas throughout, which a rewrite
  // would shorten.
  GlyphFontFile file({namedGlyph(".notdef"), namedGlyph("square", squareGlyph(), 600),
                      namedGlyph("space", "", 300)});
  // The count comes from maxp; the glyphs are still undecoded here.
  EXPECT_EQ(file.font.glyphCount(), 3);
  std::string output = file.path("out.ttf");
  file.font.writeFile(output.c_str());
  for (Tag tag : {Tag("glyf"), Tag("loca"), Tag("hmtx"), Tag("maxp")})
    EXPECT_EQ(tableHex(output, tag), tableHex(file.path("in.ttf"), tag)) << tag.text();
}

TEST(FontGlyphs, ARewrittenFontReadsBackAlikeWithGlyphsOn4ByteBoundaries) {
  GlyphFontFile file(
      {namedGlyph(".notdef"), namedGlyph("square", squareGlyph(), 600),
       namedGlyph("odd", fixture::simpleGlyph({{{5, 0}, {6, 0}, {5, 1}}}), 700, 5),
       namedGlyph("accented", compositeGlyph("0022 0001 0000  0102 0002 0A00  0002 B001")),
       namedGlyph("space", "", 300)});
  OpenType::Font &font = file.font;
  // Asking for one glyph is enough for both writes to lay the glyph tables out anew.
  font.glyph(0);
  std::string first = file.path("first.ttf"), second = file.path("second.ttf");
  font.writeFile(first.c_str());
  font.writeFile(second.c_str());
  // Writing does not change the font, so a second write gives the same bytes.
  EXPECT_EQ(readFileBytes(second), readFileBytes(first));

  fixture::TestFont written;
  written.readFile(first.c_str());
  auto loca = written.locaTable(true);
  // Each offset is a multiple of 4. The composite's record is 26 bytes: a 10-byte header, two
  // 6-byte components, a 2-byte instruction length and 2 instruction bytes. It is padded to 28, so
  // it ends at 48 + 28 = 76. The empty .notdef and space records take no bytes.
  EXPECT_EQ(loca->offsets(), (std::vector<std::uint32_t>{0, 0, 24, 48, 76, 76}));
  ASSERT_EQ(written.glyphCount(), font.glyphCount());
  for (OpenType::GlyphId id = 0; id < font.glyphCount(); ++id) {
    auto before = font.glyph(id), after = written.glyph(id);
    EXPECT_EQ(after->name(), before->name());
    EXPECT_EQ(after->metrics(), before->metrics());
    EXPECT_EQ(after->points(), before->points());
    EXPECT_EQ(after->boundingBox(), before->boundingBox());
    EXPECT_EQ(fixture::encoded(*after), fixture::encoded(*before)) << id;
  }
  EXPECT_TRUE(written.warnings.empty());
}

TEST(MalformedGlyphData, EndsInAnExceptionNamingTheFault) {
  std::string square = squareGlyph();
  // The square's record without its last 2 bytes.
  std::string cut = square.substr(0, square.size() - 2);
  struct Case {
    const char *name;
    std::vector<std::string> records;
    const char *message;
  } cases[] = {
      {"no contours",
       {fixture::bytes("0000 0000 0000 0000 0000")},
       "Invalid number of contours in glyph 1: 0"},
      {"negative contour count",
       {fixture::bytes("FFFE 0000 0000 0000 0000")},
       "Invalid number of contours in glyph 1: -2"},
      {"end points out of order",
       {fixture::bytes("0002 0000 0000 0000 0000 0003 0003")},
       "Error in contour endpoints: 3 follows 3"},
      {"repeat past the last point",
       {fixture::bytes("0001 0000 0000 0000 0000 0002 0000 0905")},
       "Number of point flags is invalid"},
      {"record running into the next glyph", {cut, square}, "Overlapping glyph data in glyph 1"},
      {"record cut at the end of the table",
       {cut},
       "Bounds checking error while reading 2 bytes from position 32"},
      {"more components promised than follow",
       {compositeGlyph("0022 0001 0000")},
       "Bounds checking error while reading 2 bytes from position 16"},
  };
  for (const Case &c : cases) {
    // An empty record 0 puts each faulty record at glyph 1, the id the messages name.
    std::vector<std::string> records{""};
    records.insert(records.end(), c.records.begin(), c.records.end());
    auto file = GlyphFontFile::withRecords(records);
    // Asking for glyph 0 extracts the whole glyph data, so faults in glyph 1 surface here.
    EXPECT_EQ(errorText([&] { file.font.glyph(0); }),
              file.context() + ", extracting glyph data: " + c.message + ".")
        << c.name;
  }
}

TEST(MalformedGlyphData, ComponentsThatCannotBeResolvedFailTheWrite) {
  struct Case {
    const char *name, *components, *message;
  } cases[] = {
      {"glyph id past the end", "0002 0009 0000", "Glyph index 9 out of bounds ( max 3)"},
      {"component of itself", "0002 0002 0000", "Composite glyph 2 refers to itself"},
      {"point past the end", "0000 0001 0400",
       "Matched glyph attachment point 4 too large in composite glyph"},
  };
  for (const Case &c : cases) {
    // Glyph 1 is the square, whose points are 0 to 3, and glyph 2 is the composite, in a font of 3
    // glyphs, hence "max 3".
    auto file = GlyphFontFile::withRecords({"", squareGlyph(), compositeGlyph(c.components)});
    // Decoding succeeds; the components are resolved only when the file is written.
    file.font.glyph(0);
    std::string output = file.path("out.ttf");
    std::string message = errorText([&] { file.font.writeFile(output.c_str()); });
    std::string context = file.context() + ", preparing file data for \"" + output + "\"";
    // Only the case whose flags are 0000 matches points instead of taking offsets, and only there
    // is the "calculating points positions" step added to the context.
    if (std::string(c.components).starts_with("0000")) context += ", calculating points positions";
    EXPECT_EQ(message, context + ": " + c.message + ".") << c.name;
  }
}

// Two copies of a glyph of 32768 points make more points than maxp and point
// numbers count, and 65536 components more than maxp counts, whether the
// composite is written from its record or from its object.
TEST(MalformedGlyphData, CompositesTooLargeForMaxpFailTheWrite) {
  std::vector<fixture::Point> points;
  // Two copies of 32768 points give 65536, one more than 65535.
  for (int i = 0; i < 32768; ++i) points.push_back({std::int16_t(i % 1000), std::int16_t(i / 1000)});
  std::string manyEmpty;
  // 65535 records that flag more components, plus the last one below, make 65536 components of
  // glyph 0.
  for (int i = 1; i < 65536; ++i) manyEmpty += "0022 0000 0000 ";
  struct Case {
    const char *what;
    std::string component;
    std::string components;
  } cases[] = {
      {"points", fixture::simpleGlyph({points}), "0022 0001 0000  0002 0001 0000"},
      {"components", squareGlyph(), manyEmpty + "0002 0000 0000"},
  };
  for (const Case &c : cases) {
    for (bool object : {false, true}) {
      auto file = GlyphFontFile::withRecords({"", c.component, compositeGlyph(c.components)});
      // Asking for glyph 2 builds the composite's object. Asking for glyph 0 alone leaves the
      // composite to be written from its record.
      file.font.glyph(object ? 2 : 0);
      std::string output = file.path("out.ttf");
      EXPECT_EQ(errorText([&] { file.font.writeFile(output.c_str()); }),
                file.context() + ", preparing file data for \"" + output +
                    "\": Composite glyph 'g2' has more than 65535 " + c.what + ".")
          << c.what << object;
    }
  }
}

TEST(MalformedGlyphData, SlackOfFourBytesAfterAGlyphIsReported) {
  struct Case {
    std::size_t slack;
    bool reported;
  } cases[] = {{2, false}, {4, true}};
  for (auto [slack, reported] : cases) {
    auto file =
        GlyphFontFile::withRecords({"", squareGlyph() + std::string(slack, '\0'), squareGlyph()});
    file.font.glyph(0);
    std::vector<std::string> expected;
    if (reported)
      expected.push_back(file.context() +
                         ", extracting glyph data: Gap between glyph data positions in glyph 1.");
    EXPECT_EQ(file.font.warnings, expected) << slack;
  }
}

TEST(MalformedGlyphData, AFontWithoutLocaIsReadButHasNoGlyphs) {
  // The font is read without a loca table, and the fault shows only when glyph data is extracted.
  GlyphFontFile file(fixture::trueTypeFont({namedGlyph(".notdef")}).remove("loca"));
  EXPECT_EQ(errorText([&] { file.font.glyph(0); }),
            file.context() +
                ", extracting glyph data, extracting 'loca' table: No 'loca' table was found.");
}

// What checking a font of many glyphs finds is reported glyph by glyph, up to
// the first glyph that fails.
TEST(MalformedGlyphData, LargeFontsReportInGlyphOrder) {
  struct Case {
    const char *name;
    std::vector<std::size_t> gaps;
    std::size_t failing;  // 0 for none
    std::vector<std::size_t> reported;
  } cases[] = {
      {"gaps in both halves", {40, 700}, 0, {40, 700}},
      {"a failure in the second half after gaps in both", {40, 700}, 750, {40, 700}},
      {"a failure in the first half before a gap in the second", {40, 700}, 300, {40}},
  };
  for (const Case &c : cases) {
    // 800 glyphs: record 0 is empty and each of the others is a square.
    std::vector<std::string> records(800, squareGlyph());
    records[0] = "";
    // Four zero bytes after a record make the gap warned about at that id.
    for (std::size_t id : c.gaps) records[id] += std::string(4, '\0');
    // A record with zero contours, which fails decoding.
    if (c.failing) records[c.failing] = fixture::bytes("0000 0000 0000 0000 0000");
    auto file = GlyphFontFile::withRecords(records);
    std::string error = errorText([&] { file.font.glyph(0); });
    std::string prefix = file.context() + ", extracting glyph data: ";
    // errorText gives "(no exception)" when the call does not throw.
    EXPECT_EQ(error, c.failing ? prefix + "Invalid number of contours in glyph " +
                                     std::to_string(c.failing) + ": 0."
                               : "(no exception)")
        << c.name;
    std::vector<std::string> expected;
    // With a failure at 300, the gap at 700 lies past it and is never reported. With a failure at
    // 750, both gaps come before it and both are reported.
    for (std::size_t id : c.reported)
      expected.push_back(prefix + "Gap between glyph data positions in glyph " +
                         std::to_string(id) + ".");
    EXPECT_EQ(file.font.warnings, expected) << c.name;
  }
}

// A stored box wider than the outline is written tight; the left side
// bearing moves with its left edge, so the outline stays where it was drawn,
// whether the glyph was written from its record or from its object, and the
// composite that holds it (its stored box too wide as well) follows.
TEST(FontGlyphs, LeftSideBearingsMoveWithTheLeftEdgeOfTheBox) {
  // Points from x 5 to 6 stored with xMin 0 and a bearing of 0.
  std::string loose = fixture::simpleGlyph({{{5, 0}, {6, 0}, {5, 1}}});
  // Bytes 2 and 3 of the record hold xMin; zeroing them leaves a stored box 5 units wider than the
  // points.
  loose[2] = loose[3] = 0;
  // Placed 10 units right; the composite's stored box is all zero, and its
  // bearing of -3 places the outline 3 units right of its box's edge.
  std::string placed = compositeGlyph("0003 0001 000A 0000");
  for (bool objects : {false, true}) {
    GlyphFontFile file({namedGlyph(".notdef"), namedGlyph("loose", loose, 600, 0),
                        namedGlyph("placed", placed, 600, -3)});
    OpenType::Font &font = file.font;
    font.glyphId(".notdef", true);
    // The comma operator asks for both glyphs, so each is written from its object.
    if (objects) font.glyph(1), font.glyph(2);
    std::string output = file.path("out.ttf");
    font.writeFile(output.c_str());
    fixture::TestFont written;
    written.readFile(output.c_str());
    // The box is tightened to xMin 5, and the bearing moves from 0 by the same 5.
    EXPECT_EQ(written.glyph(1)->metrics(), (OpenType::HorizontalMetrics{600, 5})) << objects;
    EXPECT_EQ(written.glyph(1)->readXMin(), 5) << objects;
    // The outline sits at 5 + 10 = 15 in glyph units, and the origin is at 0 - (-3) = 3, so the
    // bearing becomes 15 - 3 = 12.
    EXPECT_EQ(written.glyph(2)->metrics(), (OpenType::HorizontalMetrics{600, 12})) << objects;
    EXPECT_EQ(written.glyph(2)->readXMin(), 15) << objects;
    // hhea's minLeftSideBearing, minRightSideBearing and xMaxExtent, of the
    // glyphs with outlines: 5, 600 - 12 - 1 and 12 + 1.
    EXPECT_EQ(tableHex(output, "hhea").substr(30, 14), "0005 024B 000D") << objects;
  }
}

// A font whose glyphs all have no outline gets one zero byte of glyf, as a
// table of no bytes is not accepted.
TEST(FontGlyphs, AFontOfEmptyGlyphsGetsOneByteOfGlyf) {
  GlyphFontFile file(fixture::sanitizableFont({namedGlyph(".notdef"), namedGlyph("space", "", 300)}));
  // Asking for a glyph makes the write lay glyf out anew instead of copying it.
  file.font.glyph(1);
  std::string output = file.path("out.ttf");
  file.font.writeFile(output.c_str());
  EXPECT_EQ(tableHex(output, "glyf"), "00");
  // Three zero offsets for two glyphs: both records are empty, and the single glyf byte lies past
  // them.
  EXPECT_EQ(tableHex(output, "loca"), "0000 0000 0000");

  LIGREX_REQUIRE_TOOL(commandAvailable("ots-sanitize"), "ots-sanitize");
  // The input and the rewritten font must both pass.
  for (const std::string &font : {file.path("in.ttf"), output}) {
    ProcessResult sanitized = runProcess(file.path(""), {"ots-sanitize", font});
    EXPECT_EQ(sanitized.exitStatus, 0) << font << ": " << sanitized.standardOutput;
  }
}
