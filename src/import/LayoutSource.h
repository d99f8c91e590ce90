#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "assembly/GdefTable.h"
#include "assembly/LayoutTable.h"

// A font's layout as read, with what the source needs to name its glyphs
// and fonts.
struct ImportedLayout {
  std::vector<std::string> glyphNames;  // by glyph id, as the compiler finds them
  std::optional<DecodedLayoutTable> gsub;
  std::optional<DecodedLayoutTable> gpos;
  std::optional<DecodedGdef> gdef;
  std::string inputName;   // the value of #input
  std::string outputName;  // the value of #output
  // The number of the contour point of a glyph that the compiler ties an
  // anchor at (x, y) to, if the glyph has a point there.
  std::function<std::optional<std::uint16_t>(std::uint16_t glyph, std::int16_t x, std::int16_t y)> pointAt;
  // The number of contour points of a glyph, 0 where it has none.
  std::function<std::size_t(std::uint16_t glyph)> pointCount;
};

// What the language cannot say, by kind, with the number of places the
// source left it out; each place has a comment in the source.
using LeftOut = std::map<std::string, std::uint64_t>;

// Writes the layout as a source that compiles to the same behaviour: GDEF
// glyph classes and mark attachment classes as classed groups, each lookup
// that a feature reaches as consecutive definitions of one name in
// LookupList order (GSUB, then GPOS), the features each language system
// reaches, and the scripts with their languages.
std::string writeLayoutSource(const ImportedLayout &layout, LeftOut &leftOut);
