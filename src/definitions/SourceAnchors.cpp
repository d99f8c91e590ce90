#include "definitions/SourceAnchors.h"

#include <ostream>
#include <string>

#include "font/Font.h"
#include "font/Glyph.h"
#include "opentype/Anchor.h"
#include "source/ParserPrimitives.h"

void reportMissingPoint(Preprocessor &preprocessor, const PreprocessorPosition &position, const util::String &glyph,
                        std::uint16_t point, std::size_t pointCount) {
  preprocessor.report(position) << "Glyph \"" << glyph << "\" has no point " << point << ": it has " << pointCount
                                << " points." << std::endl;
}

SourceAnchor SourceAnchors::parse(bool noneAllowed) {
  SourceAnchor anchor;
  PreprocessorPosition position = preprocessor_.position();
  if (!expectSymbol(preprocessor_, "<")) return anchor;
  if (preprocessor_.peek(0) == ">") {
    preprocessor_.skip(1);
    // Reported, it stands for <0, 0>.
    if (!noneAllowed)
      preprocessor_.report(position) << "An anchor \"<>\" stands for a ligature component without an anchor only."
                                     << std::endl;
    anchor.none = noneAllowed;
    return anchor;
  }
  if (preprocessor_.peek(0) == ":") {
    preprocessor_.skip(1);
    anchor.contourPoint = true;
    anchor.position = std::uint32_t(contourPositions_.size());
    contourPositions_.push_back(std::move(position));
  }
  anchor.x = std::int16_t(expectNumber(preprocessor_, -32768, 32767));
  expectSymbol(preprocessor_, ",");
  anchor.y = std::int16_t(expectNumber(preprocessor_, -32768, 32767));
  if (anchor.contourPoint && preprocessor_.peek(0) == ",") {
    preprocessor_.skip(1);
    anchor.point = std::uint16_t(expectNumber(preprocessor_, 0, 65535));
  }
  expectSymbol(preprocessor_, ">");
  if (anchor.contourPoint && font_.hasCffOutlines()) {
    // CFF outlines number no points; the anchor goes on as a plain one.
    preprocessor_.report(contourPositions_[anchor.position])
        << "The anchor \"<: " << anchor.x << ", " << anchor.y
        << (anchor.point ? ", " + std::to_string(*anchor.point) : std::string()) << ">\" needs a contour point, which "
        << "CFF outlines do not have: write \"<" << anchor.x << ", " << anchor.y << ">\"." << std::endl;
    anchor.contourPoint = false;
    anchor.point.reset();
  }
  return anchor;
}

util::CountedPointer<TableBlock> SourceAnchors::write(const SourceAnchor &anchor, std::uint16_t glyph) {
  if (anchor.none) return {};
  // A glyph without outline has no contour point to tie the anchor to.
  if (!anchor.contourPoint || font_.glyph(glyph)->isEmpty()) return writeAnchorFormat1(anchor.x, anchor.y);
  if (anchor.point) {
    // A numbered point is taken as the font numbers the glyph's points.
    std::uint16_t count = font_.glyph(glyph)->pointCount();
    if (*anchor.point >= count)
      reportMissingPoint(preprocessor_, contourPositions_[anchor.position], font_.glyphName(glyph),
                         *anchor.point, count);
    OffsetWriter field;
    auto table = writeAnchorFormat2(anchor.x, anchor.y, field);
    field.writeUInt16(*anchor.point);
    return table;
  }
  PendingAnchorPoint point{contourPositions_[anchor.position], glyph, anchor.x, anchor.y, {}};
  auto table = writeAnchorFormat2(anchor.x, anchor.y, point.pointField);
  // Until its point number is known, the AnchorPoint holds the glyph:
  // anchors of different glyphs at equal coordinates may get different
  // points, so neither the split estimate nor a layout tried before then
  // may take them for one block.
  OffsetWriter(point.pointField).writeUInt16(glyph);
  compilation_.anchorPoints.push_back(std::move(point));
  return table;
}
