#pragma once

#include <cstdint>
#include <vector>

#include "glyphsets/GroupTable.h"

// Gives the group's glyphs its glyph class. The table is made, one zero per
// glyph of the font, by the first classed group; a glyph keeps the class it
// got first, and a second one is reported at `at` (the token after the
// definition).
void applyGlyphClass(std::vector<std::uint16_t> &glyphClasses, const GlyphGroup &group, OpenType::Font &font,
                     const PreprocessorPosition &at, Diagnostics &diagnostics);

// One entry per glyph: the mark attachment class of the last mark group that
// holds the glyph, 0 for glyphs in none.
std::vector<std::uint16_t> markAttachClasses(const GroupTable &groups, std::uint16_t glyphCount);
