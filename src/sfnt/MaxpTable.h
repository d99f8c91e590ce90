#pragma once

#include <cstdint>

#include "sfnt/Table.h"

namespace OpenType {

// The figures of one glyph that maxp keeps the largest of.
struct OutlineStatistics {
  std::uint16_t points = 0;
  std::uint16_t contours = 0;
  std::uint16_t compositePoints = 0;
  std::uint16_t compositeContours = 0;
  std::uint16_t sizeOfInstructions = 0;
  std::uint16_t componentElements = 0;
  std::uint16_t componentDepth = 0;
};

// The maximum profile, version 1.0 (fonts with TrueType outlines).
class MaxpTable : public Table {
 public:
  MaxpTable(FontFile *owner, const util::CountedPointer<Block> &data);

  util::CountedPointer<Block> data() override;
  Tag tag() const override { return "maxp"; }

  std::uint16_t numGlyphs() const noexcept { return numGlyphs_; }

  // Sets numGlyphs to the number of glyphs and lets every glyph raise the
  // outline statistics through updateMaxima (glyph->addToMaxp(*this)). The
  // instruction limits are kept as read.
  template <class GlyphList>
  void recompute(const GlyphList &glyphs) {
    resetMaxima(std::uint16_t(glyphs.size()));
    for (const auto &glyph : glyphs) glyph->addToMaxp(*this);
  }

  // Raises each statistic to the glyph's value when that is larger.
  void updateMaxima(const OutlineStatistics &glyph) {
    updateMaxima(glyph.points, glyph.contours, glyph.compositePoints, glyph.compositeContours,
                 glyph.sizeOfInstructions, glyph.componentElements, glyph.componentDepth);
  }
  // Raises each statistic to the given value when that is larger.
  void updateMaxima(std::uint16_t points, std::uint16_t contours, std::uint16_t compositePoints,
                    std::uint16_t compositeContours, std::uint16_t sizeOfInstructions,
                    std::uint16_t componentElements, std::uint16_t componentDepth);

 private:
  void resetMaxima(std::uint16_t numGlyphs);

  std::uint16_t numGlyphs_;
  std::uint16_t maxPoints_;
  std::uint16_t maxContours_;
  std::uint16_t maxCompositePoints_;
  std::uint16_t maxCompositeContours_;
  std::uint16_t maxZones_;
  std::uint16_t maxTwilightPoints_;
  std::uint16_t maxStorage_;
  std::uint16_t maxFunctionDefs_;
  std::uint16_t maxInstructionDefs_;
  std::uint16_t maxStackElements_;
  std::uint16_t maxSizeOfInstructions_;
  std::uint16_t maxComponentElements_;
  std::uint16_t maxComponentDepth_;
};

}  // namespace OpenType
