#include "font/OutlineSegment.h"

#include <algorithm>

namespace OpenType {

namespace {

struct Range {
  std::int64_t min;
  std::int64_t max;
};

// floor(numerator / denominator) for a positive denominator.
std::int64_t floorDivide(std::int64_t numerator, std::int64_t denominator) {
  std::int64_t quotient = numerator / denominator;
  return quotient * denominator > numerator ? quotient - 1 : quotient;
}

// The range of one coordinate along a quadratic curve, as ordinals, from its
// values in half units: the end points, widened by the curve's extremum when
// that lies strictly inside the curve.
Range quadraticRange(std::int64_t p0, std::int64_t p1, std::int64_t p2) {
  Range range{std::min(p0, p2), std::max(p0, p2)};
  if (p0 == p1) return range;
  std::int64_t f = p0 - 2 * p1 + p2;
  if (f == 0) return range;
  // The extremum is at t = (p0 - p1) / f; only 0 < t < 1 lies on the curve.
  std::int64_t numerator = p0 - p1;
  bool inside = f > 0 ? numerator > 0 && numerator < f : numerator < 0 && numerator > f;
  if (!inside) return range;
  // The extreme is (p0 p2 - p1^2) / f in half units, half that in units.
  std::int64_t product = p0 * p2 - p1 * p1;
  std::int64_t divisor = 2 * f;
  if (divisor < 0) {
    product = -product;
    divisor = -divisor;
  }
  std::int64_t whole = floorDivide(product, divisor);
  std::int64_t extreme = 2 * whole + (whole * divisor != product ? 1 : 0);
  range.min = std::min(range.min, extreme);
  range.max = std::max(range.max, extreme);
  return range;
}

// An ordinal truncated toward zero.
std::int16_t truncate(std::int32_t ordinal) {
  std::int32_t whole = ordinal >> 1;  // floor
  if ((ordinal & 1) != 0 && whole < 0) ++whole;
  return std::int16_t(whole);
}

void include(ExactBox &box, std::int32_t x2, std::int32_t y2) {
  box.xMin = std::min(box.xMin, x2);
  box.yMin = std::min(box.yMin, y2);
  box.xMax = std::max(box.xMax, x2);
  box.yMax = std::max(box.yMax, y2);
}

// The ends of a contour's segments: its on-curve points and the points
// implied between consecutive off-curve points.
void includeEndPoints(ExactBox &box, std::span<const GlyphPoint> contour) {
  const std::size_t count = contour.size();
  if (count == 0) return;
  box.empty = false;
  if (count == 1) {
    include(box, 2 * contour[0].x, 2 * contour[0].y);
    return;
  }
  GlyphPoint previous = contour[count - 1];
  for (GlyphPoint point : contour) {
    if (point.onCurve)
      include(box, 2 * point.x, 2 * point.y);
    else if (!previous.onCurve)
      include(box, std::int32_t(previous.x) + point.x, std::int32_t(previous.y) + point.y);
    previous = point;
  }
}

// Widens the box by the curves whose control point lies outside it. A curve
// lies within the hull of its three points, so a curve whose control point is
// inside the box of all end points cannot reach beyond that box; the others
// are measured as segments of their own.
void includeCurveExtremes(ExactBox &box, std::span<const GlyphPoint> contour) {
  const std::size_t count = contour.size();
  if (count < 2) return;
  for (std::size_t i = 0; i < count; ++i) {
    GlyphPoint control = contour[i];
    if (control.onCurve) continue;
    std::int32_t x2 = 2 * control.x, y2 = 2 * control.y;
    if (x2 >= box.xMin && x2 <= box.xMax && y2 >= box.yMin && y2 <= box.yMax) continue;
    GlyphPoint previous = contour[i == 0 ? count - 1 : i - 1];
    GlyphPoint next = contour[i + 1 == count ? 0 : i + 1];
    OutlinePoint start = previous.onCurve ? previous : OutlinePoint::between(previous, control);
    OutlinePoint end = next.onCurve ? next : OutlinePoint::between(control, next);
    box.include(QuadraticSegment(start, control, end).exactBox());
  }
}

}  // namespace

void ExactBox::include(const ExactBox &other, std::int32_t dx, std::int32_t dy) noexcept {
  if (other.empty) return;
  empty = false;
  xMin = std::min(xMin, other.xMin + 2 * dx);
  yMin = std::min(yMin, other.yMin + 2 * dy);
  xMax = std::max(xMax, other.xMax + 2 * dx);
  yMax = std::max(yMax, other.yMax + 2 * dy);
}

BoundingBox ExactBox::truncated() const noexcept {
  if (empty) return {};
  return {truncate(xMin), truncate(yMin), truncate(xMax), truncate(yMax)};
}

BoundingBox LineSegment::boundingBox() const {
  return {std::min(start_.x, end_.x), std::min(start_.y, end_.y), std::max(start_.x, end_.x),
          std::max(start_.y, end_.y)};
}

ExactBox QuadraticSegment::exactBox() const noexcept {
  Range x = quadraticRange(start_.x2, control_.x2, end_.x2);
  Range y = quadraticRange(start_.y2, control_.y2, end_.y2);
  return {std::int32_t(x.min), std::int32_t(y.min), std::int32_t(x.max), std::int32_t(y.max),
          false};
}

BoundingBox QuadraticSegment::boundingBox() const { return exactBox().truncated(); }

ExactBox outlineExactBox(std::span<const GlyphPoint> points,
                         std::span<const std::uint32_t> contourEnds) {
  ExactBox box;
  std::uint32_t begin = 0;
  for (std::uint32_t end : contourEnds) {
    includeEndPoints(box, points.subspan(begin, end - begin));
    begin = end;
  }
  begin = 0;
  for (std::uint32_t end : contourEnds) {
    includeCurveExtremes(box, points.subspan(begin, end - begin));
    begin = end;
  }
  return box;
}

BoundingBox outlineBoundingBox(const ContourList &contours) {
  if (contours.empty()) return {};
  return outlineExactBox(contours.points(), contours.contourEnds()).truncated();
}

}  // namespace OpenType
