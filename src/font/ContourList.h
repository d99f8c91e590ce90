#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace OpenType {

// One outline point. Only the on-curve bit of the file's point flags is kept;
// the others are recomputed when the glyph is written.
struct GlyphPoint {
  std::int16_t x = 0;
  std::int16_t y = 0;
  bool onCurve = true;

  friend bool operator==(const GlyphPoint &, const GlyphPoint &) = default;
};

// Whether the step from one point to the next fits the signed 16-bit delta
// a simple glyph record stores it as.
constexpr bool stepFits(GlyphPoint from, GlyphPoint to) noexcept {
  std::int32_t dx = std::int32_t(to.x) - from.x, dy = std::int32_t(to.y) - from.y;
  return dx >= -32768 && dx <= 32767 && dy >= -32768 && dy <= 32767;
}

// A closed contour: the last point joins the first.
using Contour = std::vector<GlyphPoint>;

// The contours of an outline, their points numbered from 0 contour by contour.
// The handle is one pointer to a shared record holding the count, the end of
// every contour and all points, so an outline is a single allocation however
// many contours it has. Copies share the record until one of them changes it.
class ContourList {
 public:
  ContourList() noexcept = default;
  explicit ContourList(const std::vector<Contour> &contours);
  // Contours ending before the given point numbers (strictly ascending), with
  // all points (0, 0) on-curve until set through mutablePoints.
  explicit ContourList(std::span<const std::uint32_t> contourEnds);
  ContourList(const ContourList &other) noexcept;
  ContourList(ContourList &&other) noexcept : record_(other.record_) { other.record_ = nullptr; }
  ContourList &operator=(const ContourList &other) noexcept;
  ContourList &operator=(ContourList &&other) noexcept;
  ~ContourList() { release(); }

  std::size_t contourCount() const noexcept { return record_ ? record_->contourCount : 0; }
  std::size_t pointCount() const noexcept { return record_ ? record_->pointCount : 0; }
  bool empty() const noexcept { return contourCount() == 0; }

  // Every point in numbering order.
  std::span<const GlyphPoint> points() const noexcept {
    if (!record_) return {};
    return {record_->points(), record_->pointCount};
  }
  std::span<const GlyphPoint> contour(std::size_t index) const noexcept {
    std::uint32_t begin = index == 0 ? 0 : record_->ends()[index - 1];
    return {record_->points() + begin, record_->ends()[index] - begin};
  }
  // One past the number of the contour's last point.
  std::uint32_t contourEnd(std::size_t index) const noexcept { return record_->ends()[index]; }
  std::span<const std::uint32_t> contourEnds() const noexcept {
    if (!record_) return {};
    return {record_->ends(), record_->contourCount};
  }

  void reserve(std::size_t points, std::size_t contours);
  void addContour(std::span<const GlyphPoint> contour);
  // Appends the other list's contours; their points are numbered after ours.
  void append(const ContourList &other);
  // A new list of the contours from the given one on.
  ContourList contoursFrom(std::size_t firstContour) const;
  // The points from the given number on, for changing in place.
  std::span<GlyphPoint> mutablePoints(std::size_t first);

  // Whether both share one record.
  bool sharesWith(const ContourList &other) const noexcept {
    return record_ != nullptr && record_ == other.record_;
  }

  friend bool operator==(const ContourList &a, const ContourList &b) noexcept;

 private:
  // Followed in memory by contourCapacity ends and pointCapacity points.
  struct Record {
    long count;
    std::uint32_t contourCount;
    std::uint32_t contourCapacity;
    std::uint32_t pointCount;
    std::uint32_t pointCapacity;

    std::uint32_t *ends() noexcept { return reinterpret_cast<std::uint32_t *>(this + 1); }
    GlyphPoint *points() noexcept {
      return reinterpret_cast<GlyphPoint *>(ends() + contourCapacity);
    }
  };

  static Record *allocate(std::size_t contourCapacity, std::size_t pointCapacity);
  void release() noexcept;
  // Makes the record unshared with room for this many contours and points.
  Record &prepareForWrite(std::size_t contours, std::size_t points);

  Record *record_ = nullptr;
};

// The point with the given number; fails with "Invalid contour point index"
// when there are not that many points.
GlyphPoint pointAt(const ContourList &contours, std::uint32_t pointNumber);

}  // namespace OpenType
