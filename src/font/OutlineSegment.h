#pragma once

#include <cstddef>
#include <span>

#include "font/ContourList.h"
#include "sfnt/HeadTable.h"

namespace OpenType {

// A box kept exact enough to be moved by whole units before it is truncated
// to the box of a glyph record. Each edge is an ordinal: 2v for a whole
// number v, 2 floor(v) + 1 for a v between whole numbers. Ordinals keep the
// order of the values, a move by d units adds 2d, and truncating toward zero
// needs nothing more. A point in half units is its own ordinal.
struct ExactBox {
  std::int32_t xMin = 2 * 32767;
  std::int32_t yMin = 2 * 32767;
  std::int32_t xMax = 2 * -32768;
  std::int32_t yMax = 2 * -32768;
  bool empty = true;

  // Widens the box by another one, moved by (dx, dy) units.
  void include(const ExactBox &other, std::int32_t dx = 0, std::int32_t dy = 0) noexcept;
  // The box in whole units, each edge truncated toward zero; all zero when
  // nothing was included.
  BoundingBox truncated() const noexcept;
};

// One piece of a contour. The segment kinds are final, so code that cuts a
// contour and asks each piece for its box makes no virtual call.
class OutlineSegment {
 public:
  virtual ~OutlineSegment() = default;
  virtual BoundingBox boundingBox() const = 0;
};

// A contour of a single point.
class PointSegment final : public OutlineSegment {
 public:
  explicit PointSegment(GlyphPoint point) noexcept : point_(point) {}
  BoundingBox boundingBox() const override { return {point_.x, point_.y, point_.x, point_.y}; }

 private:
  GlyphPoint point_;
};

// A straight line between two on-curve points.
class LineSegment final : public OutlineSegment {
 public:
  LineSegment(GlyphPoint start, GlyphPoint end) noexcept : start_(start), end_(end) {}
  BoundingBox boundingBox() const override;

 private:
  GlyphPoint start_;
  GlyphPoint end_;
};

// A point of the outline in half units, so that the on-curve point implied
// between two off-curve points is exact.
struct OutlinePoint {
  std::int32_t x2;
  std::int32_t y2;

  OutlinePoint(GlyphPoint point) noexcept : x2(2 * point.x), y2(2 * point.y) {}  // NOLINT
  // The on-curve point implied between two consecutive off-curve points.
  static OutlinePoint between(GlyphPoint a, GlyphPoint b) noexcept {
    return OutlinePoint(a.x + b.x, a.y + b.y);
  }

 private:
  OutlinePoint(std::int32_t x2, std::int32_t y2) noexcept : x2(x2), y2(y2) {}
};

// A quadratic curve from start to end, pulled towards the control point.
class QuadraticSegment final : public OutlineSegment {
 public:
  QuadraticSegment(OutlinePoint start, GlyphPoint control, OutlinePoint end) noexcept
      : start_(start), control_(control), end_(end) {}
  // The box of the curve itself, extremes between the end points included;
  // each value is truncated toward zero.
  BoundingBox boundingBox() const override;
  // The same box, exact.
  ExactBox exactBox() const noexcept;

 private:
  OutlinePoint start_;
  OutlinePoint control_;
  OutlinePoint end_;
};

// Cuts a closed contour into segments that trace it exactly once, each
// segment's end being the next one's start, and hands each to the visitor
// as its own kind.
template <class Visitor>
void forEachSegment(std::span<const GlyphPoint> contour, Visitor &&visit) {
  const std::size_t count = contour.size();
  if (count == 0) return;
  if (count == 1) {
    visit(PointSegment(contour[0]));
    return;
  }
  auto next = [count](std::size_t index) { return index + 1 == count ? 0 : index + 1; };
  // Start on a point that is on-curve or follows an off-curve point, so that
  // every curve's start is known when it is reached.
  const std::size_t start = !contour[0].onCurve && contour[count - 1].onCurve ? 1 : 0;
  std::size_t index = start;
  do {
    GlyphPoint point = contour[index];
    std::size_t nextIndex = next(index);
    GlyphPoint following = contour[nextIndex];
    if (point.onCurve && following.onCurve) {
      visit(LineSegment(point, following));
      index = nextIndex;
    } else if (point.onCurve) {
      std::size_t afterIndex = next(nextIndex);
      GlyphPoint after = contour[afterIndex];
      visit(QuadraticSegment(point, following,
                             after.onCurve ? after : OutlinePoint::between(following, after)));
      index = afterIndex;
    } else {
      GlyphPoint previous = contour[index == 0 ? count - 1 : index - 1];
      visit(QuadraticSegment(
          OutlinePoint::between(previous, point), point,
          following.onCurve ? following : OutlinePoint::between(point, following)));
      index = nextIndex;
    }
  } while (index != start);
}

// The exact box of the outline; all zero when it has no contour. It equals
// the union of the boxes of all segments but measures a curve only when its
// control point lies outside the box of the end points.
BoundingBox outlineBoundingBox(const ContourList &contours);
// The same box before truncation, of the points of contours ending before
// the given point numbers.
ExactBox outlineExactBox(std::span<const GlyphPoint> points,
                         std::span<const std::uint32_t> contourEnds);

}  // namespace OpenType
