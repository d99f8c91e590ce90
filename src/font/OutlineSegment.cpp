#include "font/OutlineSegment.h"

#include <algorithm>

namespace OpenType {

namespace {

struct Range {
  std::int16_t min;
  std::int16_t max;
};

// The range of one coordinate along a quadratic curve, from its values in
// half units: the end points, widened by the curve's extremum when that lies
// strictly inside the curve.
Range quadraticRange(std::int64_t p0, std::int64_t p1, std::int64_t p2) {
  // Truncating toward zero, as integer division does.
  Range range{std::int16_t(std::min(p0, p2) / 2), std::int16_t(std::max(p0, p2) / 2)};
  if (p0 == p1) return range;
  std::int64_t f = p0 - 2 * p1 + p2;
  if (f == 0) return range;
  // The extremum is at t = (p0 - p1) / f; only 0 < t < 1 lies on the curve.
  std::int64_t numerator = p0 - p1;
  bool inside = f > 0 ? numerator > 0 && numerator < f : numerator < 0 && numerator > f;
  if (!inside) return range;
  // (p0 p2 - p1^2) / f in half units.
  std::int64_t extreme = (p0 * p2 - p1 * p1) / (2 * f);
  if (extreme < range.min) range.min = std::int16_t(extreme);
  if (extreme > range.max) range.max = std::int16_t(extreme);
  return range;
}

void include(BoundingBox &box, const BoundingBox &part) {
  box.xMin = std::min(box.xMin, part.xMin);
  box.yMin = std::min(box.yMin, part.yMin);
  box.xMax = std::max(box.xMax, part.xMax);
  box.yMax = std::max(box.yMax, part.yMax);
}

}  // namespace

BoundingBox LineSegment::boundingBox() const {
  return {std::min(start_.x, end_.x), std::min(start_.y, end_.y), std::max(start_.x, end_.x),
          std::max(start_.y, end_.y)};
}

BoundingBox QuadraticSegment::boundingBox() const {
  Range x = quadraticRange(start_.x2, control_.x2, end_.x2);
  Range y = quadraticRange(start_.y2, control_.y2, end_.y2);
  return {x.min, y.min, x.max, y.max};
}

BoundingBox outlineBoundingBox(const ContourList &contours) {
  if (contours.empty()) return {};
  BoundingBox box{32767, 32767, -32768, -32768};
  for (std::size_t i = 0; i < contours.contourCount(); ++i)
    forEachSegment(contours.contour(i),
                   [&box](const auto &segment) { include(box, segment.boundingBox()); });
  return box;
}

}  // namespace OpenType
