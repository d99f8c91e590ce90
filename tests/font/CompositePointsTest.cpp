/*
 * Checks how the points of composite glyphs are computed from glyf records: each component's
 * points are transformed, rounded and moved, either by an offset or by matching one of its points
 * to a point already placed. A GlyphFontFile built from hex records gives glyph ids by record
 * position, so glyph 1 is the square and glyph 2 the triangle. The tests also cover counts and
 * depth, out-of-range point numbers, cycles, nesting past 64 levels, composites that expand too
 * far, and that failed walks leave no state behind.
 */
#include <gtest/gtest.h>

#include "GlyphFixture.h"
#include "font/Glyph.h"
#include "font/GlyphComponent.h"

using fixture::compositeGlyph;
using fixture::errorText;
using fixture::squareGlyph;
using OpenType::BoundingBox;
using OpenType::Contour;
using OpenType::ContourList;
using OpenType::GlyphPoint;

namespace {

constexpr bool on = true;

// Glyph 1 is the square, glyph 2 the triangle (3, 0), (-3, 0), (0, 7); the
// composites follow.
std::vector<std::string> glyphRecords(std::vector<std::string> composites) {
  std::vector<std::string> records{"", squareGlyph(),
                                   fixture::simpleGlyph({{{3, 0}, {-3, 0}, {0, 7}}})};
  for (std::string &composite : composites) records.push_back(compositeGlyph(composite));
  return records;
}

class CompositePoints : public testing::Test {
 protected:
  // Flag 0x0020 means another component follows, 0x0002 that the arguments are x and y offsets,
  // 0x0001 that they are 16-bit, and 0x0008 that a 2.14 scale follows, where 0x2000 is 0.5.
  // Without 0x0002, as in glyphs 5, 7 and 8, the two argument bytes are a point of the composite
  // so far and a point of the new component.
  fixture::GlyphFontFile file = fixture::GlyphFontFile::withRecords(glyphRecords({
      "0022 0001 0A14  000B 0001 03E8 0000 2000",  // 3: square at (10, 20), square halved at (1000,
                                                   // 0)
      "000A 0002 0000 2000",                       // 4: triangle halved
      "0022 0001 0000  0000 0002 0202",            // 5: square, triangle point 2 on square point 2
      "0022 0002 0000  0002 0005 0000",            // 6: triangle, glyph 5
      "0022 0001 0000  0000 0002 0400",            // 7: square, triangle point 0 on point 4
      "0022 0001 0000  0000 0002 0303",            // 8: square, triangle point 3 on point 3
  }));
  OpenType::Font &font = file.font;

  ContourList pointsOf(OpenType::GlyphId id) { return font.glyph(id)->points(); }
};

}  // namespace

// The halved square spans 0 to 50 and is moved to x 1000, so the box runs from y 0 of that copy to
// y 120 of the first.
TEST_F(CompositePoints, ComponentsAreTransformedThenMoved) {
  std::vector<Contour> placed{{{10, 20, on}, {110, 20, on}, {110, 120, on}, {10, 120, on}},
                              {{1000, 0, on}, {1050, 0, on}, {1050, 50, on}, {1000, 50, on}}};
  EXPECT_EQ(pointsOf(3), ContourList(placed));
  // The box of the placed points; the record's own box is zero.
  EXPECT_EQ(font.glyph(3)->boundingBox(), (BoundingBox{10, 0, 1050, 120}));
}

// -1.5 going to -1 shows that halves round toward positive infinity, not away from zero.
TEST_F(CompositePoints, TransformedCoordinatesRoundHalvesUp) {
  // 1.5 becomes 2, -1.5 becomes -1 and 3.5 becomes 4.
  EXPECT_EQ(pointsOf(4), ContourList({{{2, 0, on}, {-1, 0, on}, {0, 4, on}}}));
}

TEST_F(CompositePoints, MatchedPointsAreNumberedWithinTheirOwnComposite) {
  std::vector<Contour> square{{{0, 0, on}, {100, 0, on}, {100, 100, on}, {0, 100, on}}};
  // Square point 2 is (100, 100) and triangle point 2 is (0, 7), so the triangle moves by (100,
  // 93) and (3, 0) lands on (103, 93).
  Contour movedTriangle{{103, 93, on}, {97, 93, on}, {100, 100, on}};
  std::vector<Contour> matched = square;
  matched.push_back(movedTriangle);
  EXPECT_EQ(pointsOf(5), ContourList(matched));

  // In glyph 6, glyph 5 comes after a triangle: its point 2 is still its
  // square's, not the composite's point 2.
  std::vector<Contour> nested{{{3, 0, on}, {-3, 0, on}, {0, 7, on}}};
  nested.insert(nested.end(), matched.begin(), matched.end());
  EXPECT_EQ(pointsOf(6), ContourList(nested));
  // Glyph 6 has 3 + 7 = 10 points; numbers 3 to 9 are glyph 5's, so 9 is the moved triangle's last
  // point.
  EXPECT_EQ(OpenType::pointAt(pointsOf(6), 9), (GlyphPoint{100, 100, on}));

  const auto &component = font.glyph(5)->components()[1];
  // placedPoints is given the points placed before the component and returns its offset along with
  // its moved points.
  OpenType::PlacedPoints placed = component->placedPoints(ContourList(square));
  EXPECT_EQ(placed.offset, (OpenType::ComponentOffset{100, 93}));
  EXPECT_EQ(placed.points, ContourList({movedTriangle}));
}

TEST_F(CompositePoints, CountsAndDepthFollowTheComponents) {
  struct Case {
    OpenType::GlyphId id;
    std::uint16_t points, contours, depth;
  } cases[] = {{0, 0, 0, 1}, {1, 4, 1, 1}, {3, 8, 2, 2}, {5, 7, 2, 2}, {6, 10, 3, 3}};
  for (auto [id, points, contours, depth] : cases) {
    auto glyph = font.glyph(id);
    EXPECT_EQ(glyph->pointCount(), points) << id;
    EXPECT_EQ(glyph->contourCount(), contours) << id;
    EXPECT_EQ(glyph->componentDepth(), depth) << id;
  }
}

TEST_F(CompositePoints, PointNumbersOutOfRangeAreRefused) {
  std::string context = file.context() + ", calculating points positions: ";
  // Glyph 7 names square point 4 where only 0 to 3 exist; glyph 8 names triangle point 3 where
  // only 0 to 2 exist.
  EXPECT_EQ(errorText([&] { pointsOf(7); }),
            context + "Matched glyph attachment point 4 too large in composite glyph.");
  EXPECT_EQ(errorText([&] { pointsOf(8); }),
            context + "New glyph attachment point 3 too large in composite glyph.");
  EXPECT_EQ(errorText([&] { OpenType::pointAt(pointsOf(6), 10); }), "Invalid contour point index.");
}

TEST_F(CompositePoints, PointAddedToAComponentGlyphShiftsTheFollowingNumbers) {
  auto square = font.glyph(1).dynamicCast<OpenType::SimpleGlyph>();
  ContourList changed = square->points();
  changed.addContour(Contour{{500, 500, on}});
  EXPECT_EQ(square->pointCount(), 4);  // the glyph's list is shared, not changed
  square->setContours(changed);

  // With five square points, the first copy in glyph 3 takes numbers 0 to 4, with the added (500,
  // 500) moved by (10, 20) to (510, 520). The halved copy starts at 5.
  ContourList placed = pointsOf(3);
  EXPECT_EQ(placed.pointCount(), 10u);
  EXPECT_EQ(OpenType::pointAt(placed, 4), (GlyphPoint{510, 520, on}));
  EXPECT_EQ(OpenType::pointAt(placed, 5), (GlyphPoint{1000, 0, on}));
  EXPECT_EQ(square->boundingBox(), (BoundingBox{0, 0, 500, 500}));
}

// Every query that walks components meets the same self-reference error, and glyph 6 refers to
// 0x63 = 99 in a file of 7 glyphs.
TEST(CompositeWalks, ComponentsLeadingBackToTheirGlyphAreRefused) {
  auto file = fixture::GlyphFontFile::withRecords(glyphRecords({
      "0002 0003 0000",                  // 3: itself
      "0002 0005 0000",                  // 4: glyph 5
      "0022 0001 0000  0002 0004 0000",  // 5: square, glyph 4
      "0002 0063 0000",                  // 6: glyph 99, past the end
  }));
  std::string context = file.context() + ": ";
  auto glyph = file.font.glyph(3);
  std::string selfReference = context + "Composite glyph 3 refers to itself.";
  EXPECT_EQ(errorText([&] { glyph->points(); }), selfReference);
  EXPECT_EQ(errorText([&] { glyph->pointCount(); }), selfReference);
  EXPECT_EQ(errorText([&] { glyph->contourCount(); }), selfReference);
  EXPECT_EQ(errorText([&] { glyph->componentDepth(); }), selfReference);
  EXPECT_EQ(errorText([&] { glyph->boundingBox(); }), selfReference);
  // Walking 4 reaches 5, 4 and then 5 again.
  EXPECT_EQ(errorText([&] { file.font.glyph(4)->points(); }),
            context + "Composite glyphs 5 and 4 refer to each other in a cycle.");
  EXPECT_EQ(errorText([&] { file.font.glyph(6)->points(); }),
            context + "Glyph index 99 out of bounds ( max 7).");
  // A failed walk leaves nothing marked behind.
  EXPECT_EQ(file.font.glyph(1)->pointCount(), 4);
  // Walking 5 after the failures still finds the cycle, named from its own start, so no glyph is
  // left marked from earlier walks.
  EXPECT_EQ(errorText([&] { file.font.glyph(5)->pointCount(); }),
            context + "Composite glyphs 4 and 5 refer to each other in a cycle.");
}

// Glyphs 3, 4 and 5 refer to one another in a ring, and glyph 6 enters it at 4. Each message lists
// the cycle so that every glyph refers to the next and the last to the first. points() and
// componentDepth() give the same text.
TEST(CompositeWalks, ACycleNamesItsGlyphsInTheOrderTheyReferToEachOther) {
  auto file = fixture::GlyphFontFile::withRecords(glyphRecords({
      "0002 0004 0000",                  // 3: glyph 4
      "0022 0001 0000  0002 0005 0000",  // 4: square, glyph 5
      "0002 0003 0000",                  // 5: glyph 3
      "0002 0004 0000",                  // 6: glyph 4, outside the cycle
  }));
  std::string context = file.context() + ": ";
  struct Case {
    OpenType::GlyphId walked;
    const char *message;
  } cases[] = {
      {3, "Composite glyphs 4, 5 and 3 refer to each other in a cycle."},
      {5, "Composite glyphs 3, 4 and 5 refer to each other in a cycle."},
      {6, "Composite glyphs 4, 5 and 3 refer to each other in a cycle."},
  };
  for (const Case &c : cases) {
    auto glyph = file.font.glyph(c.walked);
    EXPECT_EQ(errorText([&] { glyph->points(); }), context + c.message) << c.walked;
    EXPECT_EQ(errorText([&] { glyph->componentDepth(); }), context + c.message) << c.walked;
  }
}

TEST(CompositeWalks, NestingIsBoundedAt64Levels) {
  // Glyph i > 1 is a composite of glyph i - 1, down to the square.
  std::vector<std::string> records{"", squareGlyph()};
  // Flags 0002 with arguments 0000 give x and y offsets of 0, and the id is written as a
  // big-endian 16-bit value.
  for (int id = 2; id <= 66; ++id)
    records.push_back(compositeGlyph(
        "0002" + fixture::hex(fixture::ByteWriter().u16(std::uint16_t(id - 1)).bytes()) + "0000"));
  auto file = fixture::GlyphFontFile::withRecords(records);
  // Glyph 65 has 64 composite levels above the square, 65 counting it, and still reads; glyph 66
  // has one level more.
  EXPECT_EQ(file.font.glyph(65)->componentDepth(), 65);
  EXPECT_EQ(file.font.glyph(65)->points().pointCount(), 4u);
  // Glyph 2 is the 65th composite from glyph 66 down: it is named, not the
  // square its component refers to.
  EXPECT_EQ(errorText([&] { file.font.glyph(66)->points(); }),
            file.context() + ": Components of composite glyph 2 are nested more than 64 levels deep.");
}

TEST(CompositeWalks, CompositesUsingTheNextTwiceAtEveryLevelAreBoundedInSteps) {
  // Glyph i > 1 uses glyph i - 1 twice, down to glyph 1 without outline:
  // glyph 40 would take 2^40 steps to walk and gives no point.
  std::vector<std::string> records{"", ""};
  // Glyph 1 has an empty record, so no level adds a point, only steps.
  for (int id = 2; id <= 40; ++id) {
    std::string component = fixture::hex(fixture::ByteWriter().u16(std::uint16_t(id - 1)).bytes());
    records.push_back(compositeGlyph("0022" + component + "0000  0002" + component + "0000"));
  }
  auto file = fixture::GlyphFontFile::withRecords(records);
  EXPECT_EQ(file.font.glyph(20)->points().pointCount(), 0u);
  // 4194304 is 2^22. Glyph 20 stays under it, while the walk of glyph 40 stops at glyph 39.
  std::string message = file.context() + ": Composite glyph 39 has more than 4194304 components at all its levels.";
  EXPECT_EQ(errorText([&] { file.font.glyph(40)->points(); }), message);
  EXPECT_EQ(errorText([&] { file.font.glyph(40)->componentDepth(); }), message);
}
