/*
 * Keeps an outline's contours in one heap block: a Record header with a share count, the contour
 * and point counts and their capacities, followed by the array of contour ends and then the
 * points. Copying a ContourList only raises the share count. Each changing method goes through
 * prepareForWrite, which writes in place when the record is unshared and large enough, and
 * otherwise moves the ends and points into a new block with memcpy. release drops one share and
 * frees the block when the last share goes.
 */
#include "font/ContourList.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

#include "sfnt/Exception.h"
#include "util/OverflowException.h"

namespace OpenType {

// memcpy in prepareForWrite and freeing the block without running any destructors both rely on
// this.
static_assert(std::is_trivially_copyable_v<GlyphPoint>);
// The points start right after the uint32 ends array, and this bound keeps them aligned whatever
// the number of ends.
static_assert(alignof(GlyphPoint) <= alignof(std::uint32_t));

// Summing first lets one reserve size the record, so no addContour below reallocates.
ContourList::ContourList(const std::vector<Contour> &contours) {
  std::size_t total = 0;
  for (const Contour &contour : contours) total += contour.size();
  reserve(total, contours.size());
  for (const Contour &contour : contours) addContour(contour);
}

// The last end is the point count: ends {3, 7} make contour 0 of points 0 to 2 and contour 1 of
// points 3 to 6. An empty span leaves the list without a record.
ContourList::ContourList(std::span<const std::uint32_t> contourEnds) {
  if (contourEnds.empty()) return;
  std::uint32_t count = contourEnds.back();
  record_ = allocate(contourEnds.size(), count);
  record_->contourCount = std::uint32_t(contourEnds.size());
  record_->pointCount = count;
  std::copy(contourEnds.begin(), contourEnds.end(), record_->ends());
  std::uninitialized_fill_n(record_->points(), count, GlyphPoint());
}

ContourList::ContourList(const ContourList &other) noexcept : record_(other.record_) {
  if (record_) ++record_->count;
}

// Raising other's count before releasing ours keeps the record alive when both handles already
// share it, self-assignment included.
ContourList &ContourList::operator=(const ContourList &other) noexcept {
  if (other.record_) ++other.record_->count;
  release();
  record_ = other.record_;
  return *this;
}

// Without this check, self-assignment would release the record and then take back the null pointer
// that release left behind.
ContourList &ContourList::operator=(ContourList &&other) noexcept {
  if (this != &other) {
    release();
    record_ = other.record_;
    other.record_ = nullptr;
  }
  return *this;
}

// The counts are uint32 fields, so larger capacities throw.
ContourList::Record *ContourList::allocate(std::size_t contourCapacity, std::size_t pointCapacity) {
  if (contourCapacity > 0xFFFFFFFFu || pointCapacity > 0xFFFFFFFFu)
    throw util::overflow_exception();
  void *memory = ::operator new(sizeof(Record) + contourCapacity * sizeof(std::uint32_t) +
                                pointCapacity * sizeof(GlyphPoint));
  return new (memory) Record{1, 0, std::uint32_t(contourCapacity), 0, std::uint32_t(pointCapacity)};
}

void ContourList::release() noexcept {
  if (record_ && --record_->count == 0) ::operator delete(record_);
  record_ = nullptr;
}

ContourList::Record &ContourList::prepareForWrite(std::size_t contours, std::size_t points) {
  if (record_ && record_->count == 1 && contours <= record_->contourCapacity &&
      points <= record_->pointCapacity)
    return *record_;
  // A missing or shared record is replaced by a new one with exactly the room asked for, and the
  // other holders keep the old one.
  std::size_t contourCapacity = contours, pointCapacity = points;
  // A growing list of our own doubles, so that appending stays linear.
  if (record_ && record_->count == 1) {
    // For example, an unshared record with room for 4 points that is asked for 5 grows to 8.
    contourCapacity = std::max<std::size_t>(contours, 2 * std::size_t(record_->contourCapacity));
    pointCapacity = std::max<std::size_t>(points, 2 * std::size_t(record_->pointCapacity));
  }
  Record *fresh = allocate(contourCapacity, pointCapacity);
  if (record_) {
    fresh->contourCount = record_->contourCount;
    fresh->pointCount = record_->pointCount;
    std::memcpy(fresh->ends(), record_->ends(), record_->contourCount * sizeof(std::uint32_t));
    std::memcpy(static_cast<void *>(fresh->points()), record_->points(),
                record_->pointCount * sizeof(GlyphPoint));
  }
  release();
  record_ = fresh;
  return *fresh;
}

void ContourList::reserve(std::size_t points, std::size_t contours) {
  // The current counts are a floor, so reserving less never drops contents, though a shared record
  // is still unshared here.
  prepareForWrite(std::max(contours, contourCount()), std::max(points, pointCount()));
}

void ContourList::addContour(std::span<const GlyphPoint> contour) {
  Record &record = prepareForWrite(contourCount() + 1, pointCount() + contour.size());
  std::copy(contour.begin(), contour.end(), record.points() + record.pointCount);
  record.pointCount += std::uint32_t(contour.size());
  record.ends()[record.contourCount++] = record.pointCount;
}

void ContourList::append(const ContourList &other) {
  if (other.empty()) return;
  if (empty()) {
    *this = other;
    return;
  }
  // Held while writing: other may be this very list.
  ContourList source = other;
  Record &record =
      prepareForWrite(contourCount() + other.contourCount(), pointCount() + other.pointCount());
  Record &from = *source.record_;
  std::copy_n(from.points(), from.pointCount, record.points() + record.pointCount);
  std::uint32_t *ends = record.ends() + record.contourCount;
  // Other's ends are shifted by our point count from before it grows: with 5 points of ours, ends
  // {3, 4} become {8, 9}.
  for (std::uint32_t i = 0; i < from.contourCount; ++i)
    ends[i] = record.pointCount + from.ends()[i];
  record.pointCount += from.pointCount;
  record.contourCount += from.contourCount;
}

ContourList ContourList::contoursFrom(std::size_t firstContour) const {
  ContourList result;
  for (std::size_t i = firstContour; i < contourCount(); ++i) result.addContour(contour(i));
  return result;
}

// Unsharing first keeps copies from seeing the changes. A first past the last point returns an
// empty span without unsharing.
std::span<GlyphPoint> ContourList::mutablePoints(std::size_t first) {
  if (first >= pointCount()) return {};
  Record &record = prepareForWrite(contourCount(), pointCount());
  return {record.points() + first, record.pointCount - first};
}

bool operator==(const ContourList &a, const ContourList &b) noexcept {
  if (a.contourCount() != b.contourCount() || a.pointCount() != b.pointCount()) return false;
  if (a.record_ == b.record_ || a.contourCount() == 0) return true;
  return std::equal(a.record_->ends(), a.record_->ends() + a.record_->contourCount,
                    b.record_->ends()) &&
         std::ranges::equal(a.points(), b.points());
}

GlyphPoint pointAt(const ContourList &contours, std::uint32_t pointNumber) {
  if (pointNumber >= contours.pointCount()) throw Exception("Invalid contour point index");
  return contours.points()[pointNumber];
}

}  // namespace OpenType
