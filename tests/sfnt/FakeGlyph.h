/*
 * Test glyph that tables recompute themselves from. It holds a name, horizontal metrics, an empty
 * flag, a bounding box and outline counts, and feeds them to maxp, head and hhea through their
 * update methods. emptyGlyph and outlineGlyph build counted instances for a FakeGlyphList.
 */
#pragma once

#include <vector>

#include "sfnt/HeadTable.h"
#include "sfnt/HheaTable.h"
#include "sfnt/HmtxTable.h"
#include "sfnt/MaxpTable.h"
#include "util/CountedPointer.h"
#include "util/String.h"

namespace fixture {

// Stands in for a glyph of the font model: reports fixed figures to the
// tables that recompute themselves from a glyph list.
struct FakeGlyph {
  util::String glyphName;
  OpenType::HorizontalMetrics glyphMetrics;
  bool empty = true;
  OpenType::BoundingBox box;
  std::uint16_t points = 0, contours = 0, instructionSize = 0;

  util::String name() const { return glyphName; }
  OpenType::HorizontalMetrics metrics() const { return glyphMetrics; }
  bool isEmpty() const { return empty; }
  void addToMaxp(OpenType::MaxpTable &maxp) const {
    maxp.updateMaxima(points, contours, 0, 0, instructionSize, 0, empty ? 1 : 0);
  }
  void addToHead(OpenType::HeadTable &head) const {
    // Empty glyphs add nothing to the font bounding box.
    if (!empty) head.updateBoundingBox(box);
  }
  void addToHhea(OpenType::HheaTable &hhea) const {
    // An empty glyph reports only its advance, so it cannot lower the bearing minimums or raise
    // the extent.
    if (empty) {
      hhea.updateAdvance(glyphMetrics.advanceWidth);
      return;
    }
    // Extent is lsb plus box width, and the right bearing is advance minus extent. For example,
    // lsb -10, box 0..310 and advance 500 give extent 300 and right bearing 200. Both results are
    // cut to 16 bits.
    std::int16_t extent = std::int16_t(glyphMetrics.leftSideBearing + box.xMax - box.xMin);
    hhea.updateMetrics(glyphMetrics.advanceWidth, glyphMetrics.leftSideBearing,
                       std::int16_t(glyphMetrics.advanceWidth - extent), extent);
  }
};

using FakeGlyphList = std::vector<util::CountedPointer<FakeGlyph>>;

inline util::CountedPointer<FakeGlyph> emptyGlyph(std::uint16_t advanceWidth,
                                                  util::String name = {}) {
  // Left side bearing is 0, the box is all zeros, and the point, contour and instruction counts
  // stay 0.
  return util::makeCounted<FakeGlyph>(FakeGlyph{std::move(name), {advanceWidth, 0}, true, {}});
}

inline util::CountedPointer<FakeGlyph> outlineGlyph(OpenType::HorizontalMetrics metrics,
                                                    OpenType::BoundingBox box,
                                                    std::uint16_t points = 3,
                                                    std::uint16_t contours = 1) {
  // Has no name and an instruction size of 0; by default it has 3 points and 1 contour.
  return util::makeCounted<FakeGlyph>(FakeGlyph{{}, metrics, false, box, points, contours});
}

}  // namespace fixture
