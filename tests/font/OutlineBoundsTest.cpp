#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "GlyphFixture.h"
#include "font/Glyph.h"
#include "font/OutlineSegment.h"

using OpenType::BoundingBox;
using OpenType::Contour;
using OpenType::ContourList;
using OpenType::outlineBoundingBox;

namespace {

constexpr bool on = true, off = false;

// The union of the boxes of all segments, each measured: what the outline's
// box must equal, found the slow way.
BoundingBox segmentBoundingBox(const ContourList &contours) {
  if (contours.empty()) return {};
  BoundingBox box{32767, 32767, -32768, -32768};
  for (std::size_t i = 0; i < contours.contourCount(); ++i)
    OpenType::forEachSegment(contours.contour(i), [&box](const auto &segment) {
      BoundingBox part = segment.boundingBox();
      box.xMin = std::min(box.xMin, part.xMin);
      box.yMin = std::min(box.yMin, part.yMin);
      box.xMax = std::max(box.xMax, part.xMax);
      box.yMax = std::max(box.yMax, part.yMax);
    });
  return box;
}

}  // namespace

TEST(OutlineBounds, AreTheExactBoxOfTheQuadraticCurves) {
  struct Case {
    const char *name;
    std::vector<Contour> contours;
    BoundingBox box;
  } cases[] = {
      {"a curve peaks half way to its control point",
       {{{0, 0, on}, {100, 200, off}, {200, 0, on}}},
       {0, 0, 200, 100}},
      {"a curve dips below its end points",
       {{{0, 0, on}, {200, 0, on}, {100, -200, off}}},
       {0, -100, 200, 0}},
      {"four off-curve points make four curves through implied points",
       {{{0, 100, off}, {100, 100, off}, {100, 0, off}, {0, 0, off}}},
       {0, 0, 100, 100}},
      {"a contour starting off-curve after an on-curve last point",
       {{{50, 100, off}, {100, 0, on}, {0, 0, on}}},
       {0, 0, 100, 50}},
      {"an extreme between units is truncated toward zero",
       {{{0, 0, on}, {1, 3, off}, {2, 0, on}}},
       {0, 0, 2, 1}},
      {"a negative extreme is truncated toward zero",
       {{{0, 0, on}, {1, -3, off}, {2, 0, on}}},
       {0, -1, 2, 0}},
      // The implied point lies at (-4.5, -1.5); taken as (-4, -1) the curve
      // would reach y = -0.8 instead of -1.2.
      {"implied points between odd coordinates are exact",
       {{{-6, -6, on}, {-5, -3, off}, {-4, 0, off}}},
       {-6, -6, -4, -1}},
      {"a one-point contour", {{{5, -7, on}}}, {5, -7, 5, -7}},
      {"a one-point off-curve contour", {{{5, -7, off}}}, {5, -7, 5, -7}},
      {"the box spans all contours",
       {{{-10, 5, on}, {0, 0, on}}, {{300, 400, on}}},
       {-10, 0, 300, 400}},
      {"extremes of the 16-bit range",
       {{{-32768, -32768, on}, {32767, 32767, off}, {32767, -32768, on}}},
       {-32768, -32768, 32767, 0}},
      {"no contours", {}, {0, 0, 0, 0}},
  };
  for (const Case &c : cases)
    EXPECT_EQ(outlineBoundingBox(ContourList(c.contours)), c.box) << c.name;
}

TEST(OutlineBounds, AreRecomputedWhenTheOutlineChanges) {
  fixture::TestFont font;
  OpenType::SimpleGlyph glyph(&font, "", {}, ContourList({{{0, 0, on}, {10, 10, on}}}));
  EXPECT_EQ(glyph.boundingBox(), (BoundingBox{0, 0, 10, 10}));
  glyph.setContours(ContourList({{{-5, 0, on}, {10, 20, on}}}));
  EXPECT_EQ(glyph.boundingBox(), (BoundingBox{-5, 0, 10, 20}));

  // The box in a record is read but never used.
  auto decoded = fixture::decodeGlyph(
      font, fixture::bytes("0001 1111 2222 3333 4444  0000  0000  37  0A  14"));
  EXPECT_EQ(decoded->boundingBox(), (BoundingBox{10, 20, 10, 20}));
  OpenType::EmptyGlyph empty(&font, "", {});
  EXPECT_EQ(empty.boundingBox(), (BoundingBox{0, 0, 0, 0}));
}

// The box measures only the curves that can reach beyond the end points; on
// random outlines, small and near the 16-bit limits, it must equal the union
// of the boxes of all segments, and so must the exact box moved by whole
// units and then truncated equal the box of the moved points.
TEST(OutlineBounds, EqualTheUnionOfAllSegmentBoxes) {
  std::mt19937 random(7);
  for (int round = 0; round < 2000; ++round) {
    int spread = round % 2 ? 40 : 32767;
    std::uniform_int_distribution<int> coordinate(-spread, spread);
    std::vector<Contour> contours(1 + round % 3);
    for (Contour &contour : contours) {
      contour.resize(1 + random() % 7);
      for (OpenType::GlyphPoint &point : contour)
        point = {std::int16_t(coordinate(random)), std::int16_t(coordinate(random)),
                 random() % 3 == 0};
    }
    ContourList outline(contours);
    ASSERT_EQ(outlineBoundingBox(outline), segmentBoundingBox(outline)) << round;
    if (spread > 40) continue;
    std::int16_t dx = std::int16_t(coordinate(random)), dy = std::int16_t(coordinate(random));
    for (Contour &contour : contours)
      for (OpenType::GlyphPoint &point : contour) {
        point.x = std::int16_t(point.x + dx);
        point.y = std::int16_t(point.y + dy);
      }
    OpenType::ExactBox moved;
    moved.include(OpenType::outlineExactBox(outline.points(), outline.contourEnds()), dx, dy);
    ASSERT_EQ(moved.truncated(), segmentBoundingBox(ContourList(contours))) << round;
  }
}
