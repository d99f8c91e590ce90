#pragma once

#include "glyphsets/GlyphList.h"
#include "util/String.h"

// Values of the GDEF GlyphClassDef.
enum GlyphClass : int { NoGlyphClass = 0, BaseGlyph = 1, LigatureGlyph = 2, MarkGlyph = 3, ComponentGlyph = 4 };

// A named glyph list, sorted by glyph id and free of duplicates, with the
// glyph class its definition gave.
class GlyphGroup {
 public:
  virtual ~GlyphGroup() = default;

  util::String name;
  util::CountedPointer<GlyphList> glyphs = util::makeCounted<GlyphList>();
  int glyphClass = NoGlyphClass;
  // The glyphs in the order written, when it is not glyph id order.
  std::vector<std::uint16_t> writtenOrder;
};

// "group @name <glyph list> [base|ligature|mark|component] ;", the keyword
// still unread.
util::CountedPointer<GlyphGroup> parseGroup(Preprocessor &preprocessor, OpenType::Font &font, GroupTable &groups);
