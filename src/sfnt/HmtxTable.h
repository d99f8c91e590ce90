#pragma once

#include <cstdint>
#include <vector>

#include "sfnt/Table.h"

namespace OpenType {

class HheaTable;
class MaxpTable;

struct HorizontalMetrics {
  std::uint16_t advanceWidth = 0;
  std::int16_t leftSideBearing = 0;

  friend bool operator==(const HorizontalMetrics &, const HorizontalMetrics &) = default;
};

// The horizontal metrics of every glyph.
class HmtxTable : public Table {
 public:
  // Decodes with numberOfHMetrics from hhea and numGlyphs from maxp.
  HmtxTable(FontFile *owner, const util::CountedPointer<MaxpTable> &maxp,
            const util::CountedPointer<HheaTable> &hhea, const util::CountedPointer<Block> &data);
  // Builds from one entry per glyph, compressing the trailing run of equal
  // advance widths, and stores the resulting numberOfHMetrics in hhea.
  HmtxTable(FontFile *owner, const util::CountedPointer<HheaTable> &hhea,
            std::vector<HorizontalMetrics> metrics);
  // The same from a glyph list (glyph->metrics()).
  template <class GlyphList>
  requires requires(const GlyphList &glyphs) { (*glyphs.begin())->metrics(); }
  HmtxTable(FontFile *owner, const util::CountedPointer<HheaTable> &hhea, const GlyphList &glyphs)
      : HmtxTable(owner, hhea, metricsOf(glyphs)) {}

  util::CountedPointer<Block> data() override;
  Tag tag() const override { return "hmtx"; }

  // The entry of the glyph; past the end, the last entry.
  HorizontalMetrics metric(std::uint16_t glyphId) const noexcept;
  // The number of full metrics the table is written with.
  std::uint16_t numberOfHMetrics() const noexcept { return numberOfHMetrics_; }

 private:
  template <class GlyphList>
  static std::vector<HorizontalMetrics> metricsOf(const GlyphList &glyphs) {
    std::vector<HorizontalMetrics> metrics;
    metrics.reserve(glyphs.size());
    for (const auto &glyph : glyphs) metrics.push_back(glyph->metrics());
    return metrics;
  }

  std::vector<HorizontalMetrics> metrics_;
  // As read for a decoded table, so that it is written back as it was.
  std::uint16_t numberOfHMetrics_;
};

}  // namespace OpenType
