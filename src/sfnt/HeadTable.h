#pragma once

#include <cstdint>

#include "sfnt/Table.h"

namespace OpenType {

class LocaTable;

struct BoundingBox {
  std::int16_t xMin = 0;
  std::int16_t yMin = 0;
  std::int16_t xMax = 0;
  std::int16_t yMax = 0;

  friend bool operator==(const BoundingBox &, const BoundingBox &) = default;
};

// The font header, version 1.0. It is always written with a zero
// checkSumAdjustment, which the container fills in.
class HeadTable : public Table {
 public:
  HeadTable(FontFile *owner, const util::CountedPointer<Block> &data);

  util::CountedPointer<Block> data() override;
  Tag tag() const override { return "head"; }

  std::int16_t indexToLocFormat() const noexcept { return indexToLocFormat_; }
  BoundingBox boundingBox() const noexcept { return {xMin_, yMin_, xMax_, yMax_}; }

  // The box becomes the union of the non-empty glyphs' boxes (each glyph
  // passes its own through glyph->addToHead(*this)), or all zero when there
  // is none; the format is taken from the new loca table.
  template <class GlyphList>
  void recompute(const GlyphList &glyphs, const LocaTable &loca) {
    bool anyOutline = false;
    xMin_ = yMin_ = 32767;
    xMax_ = yMax_ = -32768;
    for (const auto &glyph : glyphs) {
      if (glyph->isEmpty()) continue;
      glyph->addToHead(*this);
      anyOutline = true;
    }
    finishRecompute(anyOutline, loca);
  }

  // Widens the stored box to include the given one.
  void updateBoundingBox(const BoundingBox &box) noexcept;

 private:
  void finishRecompute(bool anyOutline, const LocaTable &loca);

  std::uint32_t fontRevision_;
  std::uint16_t flags_;
  std::uint16_t unitsPerEm_;
  std::uint64_t created_;
  std::uint64_t modified_;
  std::int16_t xMin_;
  std::int16_t yMin_;
  std::int16_t xMax_;
  std::int16_t yMax_;
  std::uint16_t macStyle_;
  std::uint16_t lowestRecPPEM_;
  std::int16_t fontDirectionHint_;
  std::int16_t indexToLocFormat_;
  std::int16_t glyphDataFormat_;
};

}  // namespace OpenType
