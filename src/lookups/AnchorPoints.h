#pragma once

#include "lookups/LookupCompilation.h"
#include "source/Preprocessor.h"

namespace OpenType {
class Font;
}

// Gives every pending anchor point the number of its glyph's contour point
// at its coordinates: a point the glyph has there, or one added to it. A
// simple glyph gets a contour of one point; a composite glyph gets a
// component placing the one-point glyph "anchor_generated_by_Ligrex", which
// is added to the font the first time it is needed.
void resolveAnchorPoints(LookupCompilation &compilation, OpenType::Font &font, Preprocessor &preprocessor);
