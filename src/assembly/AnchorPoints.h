#pragma once

#include "definitions/LookupCompilation.h"
#include "diagnostics/Diagnostics.h"

namespace OpenType {
class Font;
}

// Gives every pending anchor point the number of its glyph's contour point
// at its coordinates: a point the glyph has there, or one added to it. A
// simple glyph gets a contour of one point; a composite glyph gets a
// component placing the one-point glyph "anchor_generated_by_Ligrex", which
// is added to the font the first time it is needed. Glyphs are taken in
// order of component depth, so that a composite finds the points added to
// its components.
//
// A point that cannot be added (the font keeps tables per point or per glyph
// that are not rebuilt, a glyph would outgrow its counts or its left side
// bearing, the step from a simple glyph's last point to it is beyond the
// 16-bit deltas of the outline format) is reported as an error and changes
// nothing. Added points
// renumber those after them in every composite holding the glyph: components
// attached by point numbers are renumbered to stay in place, and glyphs with
// instructions, which may refer to the numbers, are warned about.
void resolveAnchorPoints(LookupCompilation &compilation, OpenType::Font &font, Diagnostics &diagnostics);
