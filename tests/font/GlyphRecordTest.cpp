/*
 * Checks how glyph outlines and composite components are turned into binary records and read back.
 * Simple glyphs are built in memory with `simpleGlyph` and written with `encoded`, or decoded from
 * hex with `decodeGlyph`. Results are compared with the hex that `record` produces, and the tests
 * cover flag runs, delta widths, the 16-bit step limit, malformed input and the outline size
 * limits. Composite cases wrap component bytes with `compositeGlyph` and check that each component
 * is rewritten in its smallest form, and that instructions go after the last component.
 */
#include <gtest/gtest.h>

#include "GlyphFixture.h"
#include "font/Glyph.h"
#include "font/GlyphComponent.h"

using fixture::bytes;
using fixture::compositeGlyph;
using fixture::decodeGlyph;
using fixture::encoded;
using fixture::errorText;
using fixture::record;
using OpenType::ContourList;
using OpenType::GlyphPoint;
using OpenType::SimpleGlyph;

namespace {

// Builds a glyph with no font, an empty name and default metrics, which is why the error messages
// below quote the name as "".
util::CountedPointer<SimpleGlyph> simpleGlyph(const std::vector<OpenType::Contour> &contours) {
  return util::makeCounted<SimpleGlyph>(nullptr, "", OpenType::HorizontalMetrics{},
                                        ContourList(contours));
}

}  // namespace

// The deltas are taken from the previous point, starting at (0, 0), so the three points give steps
// (0, 0), (+100, 0) and (0, +300).
TEST(SimpleGlyphRecord, PointsAreWrittenAsTheShortestDeltas) {
  auto glyph = simpleGlyph({{{0, 0}, {100, 0}, {100, 300}}});
  // Flags 31 (x and y same), 33 (x +100 as a byte), 11 (y +300 as a word).
  EXPECT_EQ(encoded(*glyph), record("0001 0000 0000 0064 012C  0002  0000  31 33 11  64  012C"));
}

// A repeated flag carries a count of extra copies in one byte, so one entry covers at most 256
// points. For example, 300 points become a full run of 256 ("39 FF") and a second run of 44 ("39
// 2B").
TEST(SimpleGlyphRecord, EqualFlagsAreWrittenAsRunsOfAtMost256) {
  struct Case {
    std::size_t points;
    const char *flags;
  } cases[] = {{1, "31"},      {2, "39 01"},      {10, "39 09"},
               {256, "39 FF"}, {257, "39 FF 31"}, {300, "39 FF 39 2B"}};
  for (auto [points, flags] : cases) {
    // Points all at the origin: every flag is 31 and no coordinate follows.
    auto glyph = simpleGlyph({OpenType::Contour(points, GlyphPoint{0, 0, true})});
    // The last point index is written as a big-endian 16-bit word: 257 points give 0100.
    std::string endPoint =
        fixture::hex(fixture::ByteWriter().u16(std::uint16_t(points - 1)).bytes());
    std::string expected = record("0001 0000 0000 0000 0000" + endPoint + "0000" + flags);
    EXPECT_EQ(encoded(*glyph), expected) << points;
    fixture::TestFont font;
    // Each case must also decode back to the same points, so the reader has to accept runs split
    // at 256.
    EXPECT_EQ(decodeGlyph(font, bytes(expected))->points(), glyph->points()) << points;
  }
}

// The decoded glyph uses its own outline for the box, not the box in the record, and it drops
// every flag bit except on-curve when written again.
TEST(SimpleGlyphRecord, DecodesEveryCoordinateFormAndWritesBackOnlyTheOnCurveBit) {
  fixture::TestFont font;
  // Flags: 77 = on-curve, x +byte, y +byte, OVERLAP_SIMPLE; 82 = x -byte,
  // y word, bit 7; 31 = on-curve, x and y unchanged. Two instruction bytes.
  auto glyph = decodeGlyph(
      font, bytes("0002 FFFF FFFF FFFF FFFF  0000 0002  0002 B001  77 82 31  0A 05  14 0190"));
  // Point 1 is off-curve and point 2 repeats its coordinates, so the second contour has two points
  // at (5, 420).
  std::vector<OpenType::Contour> contours{{{10, 20, true}}, {{5, 420, false}, {5, 420, true}}};
  EXPECT_EQ(glyph->points(), ContourList(contours));
  EXPECT_EQ(fixture::hex(glyph->instructions()), "B001");
  EXPECT_EQ(encoded(*glyph),
            record("0002 0005 0014 000A 01A4  0000 0002  0002 B001  37 02 31  0A 05  14 0190"));
}

// A step is only refused when the signed difference itself leaves the range -32768..32767; the
// encoded delta is never wrapped to make it fit.
TEST(SimpleGlyphRecord, StepsUpTo16BitDeltasAreWrittenAndLongerOnesRefused) {
  // 0 to -32768 and -32768 to -1 are the longest steps down and up.
  auto glyph = simpleGlyph({{{-32768, 0}, {-1, 0}}});
  std::string expected = record("0001 8000 0000 FFFF 0000  0001  0000  29 01  8000 7FFF");
  EXPECT_EQ(encoded(*glyph), expected);
  fixture::TestFont font;
  EXPECT_EQ(decodeGlyph(font, bytes(expected))->points(), glyph->points());

  // A step of 65535 would wrap around to -1: a reader that does not wrap
  // would put the point at -32769.
  auto wide = util::makeCounted<SimpleGlyph>(nullptr, "wide", OpenType::HorizontalMetrics{},
                                             ContourList({{{0, 0}, {-32768, 5}}, {{32767, 5}}}));
  // Points are numbered across all contours, so point 2 is the first point of the second contour,
  // and the step from -32768 to 32767 is +65535.
  EXPECT_EQ(errorText([&] { encoded(*wide); }),
            "Glyph \"wide\": the step from point 1 (-32768, 5) to point 2 (32767, 5) does not fit "
            "in 16 bits.");
  // From 30000 down to -30000 is a step of -60000, which is also past the 16-bit range.
  auto tall = simpleGlyph({{{7, 30000}, {7, -30000}}});
  EXPECT_EQ(errorText([&] { encoded(*tall); }),
            "Glyph \"\": the step from point 0 (7, 30000) to point 1 (7, -30000) does not fit in "
            "16 bits.");
}

// Each case's record is cut short or made inconsistent at one place: end points must strictly
// increase, the flag repeats must not go past the point count, and the reader reports the byte
// position where the data runs out.
TEST(SimpleGlyphRecord, MalformedRecordsAreRefused) {
  struct Case {
    const char *record, *message;
  } cases[] = {
      {"0002 0000 0000 0000 0000  0003 0003", "Error in contour endpoints: 3 follows 3."},
      {"0002 0000 0000 0000 0000  0005 0002", "Error in contour endpoints: 2 follows 5."},
      {"0001 0000 0000 0000 0000  0002  0000  09 05", "Number of point flags is invalid."},
      {"0001 0000 0000 0000 0000  0002  0000  01 01",
       "Bounds checking error while reading 1 byte from position 16."},
      {"0001 0000 0000 0000 0000  0001  0000  01 01  00",
       "Bounds checking error while reading 2 bytes from position 16."},
      {"0001 0000 0000 0000 0000  0000  0005  00",
       "Bounds checking error while reading 5 bytes from position 14."},
      {"0001 0000 0000 0000 0000  FFFF", "Glyph has more than 65535 points."},
  };
  // A fresh font is made for each case, so no state from a failed decode carries into the next
  // one.
  for (auto [text, message] : cases) {
    fixture::TestFont font;
    EXPECT_EQ(errorText([&] { decodeGlyph(font, bytes(text)); }), message) << text;
  }
}

TEST(SimpleGlyphRecord, OutlinesThatNoRecordCanHoldAreRefused) {
  // A single contour of 65536 points goes past the limit on the point count.
  ContourList tooManyPoints(std::vector<OpenType::Contour>{OpenType::Contour(65536)});
  EXPECT_EQ(errorText([&] { simpleGlyph({})->setContours(tooManyPoints); }),
            "Glyph has more than 65535 points.");
  // 32768 contours of one point each keep the point count in range but go past the limit on the
  // contour count.
  ContourList tooManyContours(std::vector<OpenType::Contour>(32768, OpenType::Contour(1)));
  EXPECT_EQ(errorText([&] { simpleGlyph({})->setContours(tooManyContours); }),
            "Glyph has more than 32767 contours.");
}

// Each component record, decoded and written again on its own.
TEST(CompositeGlyphRecord, ComponentsAreWrittenInTheSmallestForm) {
  struct Case {
    const char *name, *read, *written;
  } cases[] = {
      {"offset -128, 127 fits in bytes", "0003 0001 FF80 007F", "0002 0001 807F"},
      {"offset 128, 0 needs words", "0003 0001 0080 0000", "0003 0001 0080 0000"},
      {"offset 0, -129 needs words", "0003 0001 0000 FF7F", "0003 0001 0000 FF7F"},
      {"negative byte offset", "0002 0001 FF80", "0002 0001 FF80"},
      {"points 255 and 3 fit in bytes", "0001 0001 00FF 0003", "0000 0001 FF03"},
      {"point 256 needs words", "0001 0001 0100 0003", "0001 0001 0100 0003"},
      {"scale 1.0 is left out", "000A 0001 0000 4000", "0002 0001 0000"},
      {"equal x and y scales become one scale", "0042 0001 0000 2000 2000", "000A 0001 0000 2000"},
      {"a two by two without cross terms becomes x and y scales",
       "0082 0001 0000 2000 0000 0000 1000", "0042 0001 0000 2000 1000"},
      {"one cross term keeps the two by two", "0082 0001 0000 4000 0001 0000 4000",
       "0082 0001 0000 4000 0001 0000 4000"},
      {"kept flags are written back, NON_OVERLAPPING is not", "1E16 0001 0000", "1E06 0001 0000"},
  };
  for (const Case &c : cases) {
    fixture::TestFont font;
    // Each read string is wrapped into a whole composite record before decoding; only its single
    // component is then written, alone, into a new block.
    auto glyph = decodeGlyph(font, compositeGlyph(c.read));
    ASSERT_EQ(glyph->components().size(), 1u) << c.name;
    auto block = util::makeCounted<OpenType::Block>();
    OpenType::BlockWriter writer(block);
    glyph->components()[0]->write(writer, 0);
    EXPECT_EQ(fixture::hex(block), record(c.written)) << c.name;
  }
}

// Whether the two argument bytes are signed offsets or unsigned point numbers depends on the
// component's flags. The same bytes FF80 give the offset (-1, -128) in the first component and the
// points 255 and 128 in the third.
TEST(CompositeGlyphRecord, ArgumentsAreSignedOffsetsOrUnsignedPointNumbers) {
  fixture::TestFont font;
  auto glyph =
      decodeGlyph(font, compositeGlyph("0022 0007 FF80  0023 0008 FFFE 8000  0000 0009 FF80"));
  const auto &components = glyph->components();
  ASSERT_EQ(components.size(), 3u);
  EXPECT_EQ(components[0]->glyphId(), 7);
  EXPECT_EQ(components[0]->offset(), (OpenType::ComponentOffset{-1, -128}));
  EXPECT_EQ(components[1]->offset(), (OpenType::ComponentOffset{-2, -32768}));
  EXPECT_EQ(components[2]->parentPoint(), 255);
  EXPECT_EQ(components[2]->childPoint(), 128);
  EXPECT_EQ(components[2]->offset(), (OpenType::ComponentOffset{0, 0}));
  // A component placed by offset reports 0xFFFF as its parent point.
  EXPECT_EQ(components[0]->parentPoint(), 0xFFFF);
}

// Whole records: MORE_COMPONENTS on all but the last record, and
// WE_HAVE_INSTRUCTIONS on the last one exactly when the composite had a
// program, even an empty one.
TEST(CompositeGlyphRecord, InstructionsFollowTheLastComponent) {
  struct Case {
    const char *name, *read, *written;
  } cases[] = {
      {"no instructions", "0023 0001 0000 0000  0002 0001 0A00",
       "FFFF 0000 0000 006E 0064  0022 0001 0000  0002 0001 0A00"},
      {"empty program kept", "0022 0001 0000  0102 0001 0A00  0000",
       "FFFF 0000 0000 006E 0064  0022 0001 0000  0102 0001 0A00  0000"},
      {"program kept", "0022 0001 0000  0102 0001 0A00  0003 B0 01 2C",
       "FFFF 0000 0000 006E 0064  0022 0001 0000  0102 0001 0A00  0003 B0 01 2C"},
  };
  for (const Case &c : cases) {
    // The composite is glyph 2 and refers to glyph 1, the square, so the written record can be
    // checked against a real outline.
    auto file =
        fixture::GlyphFontFile::withRecords({"", fixture::squareGlyph(), compositeGlyph(c.read)});
    EXPECT_EQ(encoded(*file.font.glyph(2)), record(c.written)) << c.name;
  }
}
