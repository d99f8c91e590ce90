/*
 * Declares the horizontal header, whose numberOfHMetrics is read by HmtxTable when it decodes and
 * set by it when it builds a new table. recompute resets the advance, bearing and extent extremes,
 * lets each glyph widen them through updateMetrics or updateAdvance, and zeroes the bearings and
 * extent when no glyph has an outline.
 */
#pragma once

#include <cstdint>

#include "sfnt/Table.h"

namespace OpenType {

// The horizontal header, version 1.0.
class HheaTable : public Table {
 public:
  HheaTable(FontFile *owner, const util::CountedPointer<Block> &data);

  util::CountedPointer<Block> data() override;
  Tag tag() const override { return "hhea"; }

  std::uint16_t numberOfHMetrics() const noexcept { return numberOfHMetrics_; }
  void setNumberOfHMetrics(std::uint16_t count) noexcept { numberOfHMetrics_ = count; }

  // Recomputes the metric extremes: every glyph reports itself through
  // updateMetrics or, when empty, updateAdvance (glyph->addToHhea(*this)).
  // Without any non-empty glyph the bearings and the extent are 0.
  template <class GlyphList>
  void recompute(const GlyphList &glyphs) {
    bool anyOutline = false;
    // The start values are inverted extremes, so the first value a glyph reports replaces each of
    // them.
    advanceWidthMax_ = 0;
    minLeftSideBearing_ = minRightSideBearing_ = 32767;
    xMaxExtent_ = -32768;
    for (const auto &glyph : glyphs) {
      // Unlike the head box, every glyph reports here, the empty ones included, so their advances
      // still count.
      glyph->addToHhea(*this);
      if (!glyph->isEmpty()) anyOutline = true;
    }
    // Otherwise the inverted start values would be written out.
    if (!anyOutline) minLeftSideBearing_ = minRightSideBearing_ = xMaxExtent_ = 0;
  }

  void updateMetrics(std::uint16_t advanceWidth, std::int16_t leftSideBearing,
                     std::int16_t rightSideBearing, std::int16_t xExtent) noexcept;
  void updateAdvance(std::uint16_t advanceWidth) noexcept;

 private:
  std::int16_t ascender_;
  std::int16_t descender_;
  std::int16_t lineGap_;
  std::uint16_t advanceWidthMax_;
  std::int16_t minLeftSideBearing_;
  std::int16_t minRightSideBearing_;
  std::int16_t xMaxExtent_;
  std::int16_t caretSlopeRise_;
  std::int16_t caretSlopeRun_;
  std::int16_t caretOffset_;
  std::int16_t metricDataFormat_;
  std::uint16_t numberOfHMetrics_;
};

}  // namespace OpenType
