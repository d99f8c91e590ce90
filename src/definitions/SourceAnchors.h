#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "definitions/LookupCompilation.h"
#include "serializer/TableBlock.h"
#include "source/Preprocessor.h"
#include "util/CountedPointer.h"
#include "util/String.h"

namespace OpenType {
class Font;
}

// Reports a contour point number that the glyph does not have, at the
// position where the source numbers it.
void reportMissingPoint(Preprocessor &preprocessor, const PreprocessorPosition &position, const util::String &glyph,
                        std::uint16_t point, std::size_t pointCount);

// An anchor as the source writes it. A contour-point anchor keeps where it
// was written, for the reports about its point, by its place in the
// positions of its SourceAnchors.
struct SourceAnchor {
  bool none = false;  // "<>": a ligature component without an anchor
  bool contourPoint = false;
  std::int16_t x = 0;
  std::int16_t y = 0;
  std::optional<std::uint16_t> point;  // the contour point, when the source numbers it
  std::uint32_t position = 0;

  bool operator==(const SourceAnchor &other) const {
    return none == other.none && contourPoint == other.contourPoint && x == other.x && y == other.y &&
           point == other.point;
  }
};

// The anchors of one lookup body: read from the source, then written as
// Anchor tables for the glyphs that have them.
class SourceAnchors {
 public:
  SourceAnchors(Preprocessor &preprocessor, OpenType::Font &font, LookupCompilation &compilation)
      : preprocessor_(preprocessor), font_(font), compilation_(compilation) {}

  // "<x, y>", or "<: x, y>" for a point tied to a contour point, or
  // "<: x, y, n>" for one tied to the glyph's point number n, or "<>" for
  // none, which only a ligature component may have: a caller that takes no
  // such anchor passes no `noneFor`, and "<>" is reported as that.
  SourceAnchor parse(bool noneAllowed = false);

  // The glyph's Anchor table (an empty reference for "<>"): AnchorFormat1, or AnchorFormat2 for a
  // contour-point anchor of a glyph with an outline. A numbered point past
  // the glyph's points is reported; a point found by its place is settled
  // once all lookups are compiled, and until then the AnchorPoint holds the
  // glyph.
  util::CountedPointer<TableBlock> write(const SourceAnchor &anchor, std::uint16_t glyph);

 private:
  Preprocessor &preprocessor_;
  OpenType::Font &font_;
  LookupCompilation &compilation_;
  std::vector<PreprocessorPosition> contourPositions_;
};
