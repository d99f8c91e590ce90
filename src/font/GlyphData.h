#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "font/ContourList.h"
#include "font/OutlineSegment.h"
#include "sfnt/Block.h"
#include "sfnt/HeadTable.h"
#include "sfnt/HheaTable.h"
#include "sfnt/HmtxTable.h"
#include "sfnt/MaxpTable.h"
#include "util/String.h"

namespace OpenType {

using GlyphId = std::uint16_t;
class Glyph;

// The record of a simple glyph, decoded into buffers that are reused from
// one glyph to the next.
struct SimpleGlyphRecord {
  BoundingBox storedBox;
  // One past the number of each contour's last point.
  std::vector<std::uint32_t> contourEnds;
  // One per point, without REPEAT_FLAG; after measure, at least one per
  // point.
  std::vector<std::uint8_t> flags;
  std::vector<GlyphPoint> points;
  // Within the block read.
  const std::uint8_t *instructions = nullptr;
  std::uint16_t instructionLength = 0;
  // Of the whole record, from numberOfContours to the last coordinate.
  std::uint32_t length = 0;
  // Of all points; not set for a record without points.
  BoundingBox pointRange;
  // Whether SimpleGlyph::write would write the record as read, apart from
  // the box.
  bool canonical = false;

  // Decodes the rest of a record; the reader stands after numberOfContours.
  // Fails as the glyph decoder does. Without points it only checks the
  // record and finds its length; points, pointRange and canonical are then
  // not set.
  void decode(BlockReader &reader, std::int16_t numberOfContours, bool withPoints = true);
  // The exact box of a whole record (from numberOfContours on) that decode
  // has checked; also sets canonical and pointRange. Decodes the points only
  // when a control point lies outside the box of the ends of the segments,
  // where a curve may reach beyond them.
  ExactBox measure(std::span<const std::uint8_t> record, std::int16_t numberOfContours);
};

// Reports a glyph's advance, bearings and extent to hhea: only the advance
// for an empty glyph.
void addMetricsToHhea(HheaTable &hhea, bool empty, HorizontalMetrics metrics,
                      const BoundingBox &box);

// The metrics of a glyph whose box was read with its left edge at readXMin
// and is written with it at writtenXMin. FreeType and HarfBuzz place an
// outline so that its box's left edge falls on the left side bearing, so the
// bearing moves with the edge and the outline stays where it was drawn.
// Fails when the bearing no longer fits.
HorizontalMetrics metricsForBox(HorizontalMetrics metrics, std::int16_t readXMin,
                                std::int16_t writtenXMin, GlyphId id);

// What the tables rebuilt with glyf need of a glyph when the font is
// written, with the interface of a glyph for them: taken from a glyph object,
// or from a record written as it was read.
struct GlyphStatistics {
  bool empty = true;
  BoundingBox box;
  HorizontalMetrics glyphMetrics;
  // Of the post table's names or of the glyph object.
  std::string_view glyphName;
  OutlineStatistics outline;

  // Of a glyph with that id, its box brought up to date.
  static GlyphStatistics of(Glyph &glyph, GlyphId id);

  bool isEmpty() const noexcept { return empty; }
  HorizontalMetrics metrics() const noexcept { return glyphMetrics; }
  std::string_view name() const noexcept { return glyphName; }
  void addToMaxp(MaxpTable &maxp) const { maxp.updateMaxima(outline); }
  void addToHead(HeadTable &head) const {
    if (!empty) head.updateBoundingBox(box);
  }
  void addToHhea(HheaTable &hhea) const { addMetricsToHhea(hhea, empty, glyphMetrics, box); }
};

}  // namespace OpenType
