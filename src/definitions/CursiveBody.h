#pragma once

#include "definitions/Lookup.h"
#include "definitions/LookupCompilation.h"

// Reads cursive attachment lines up to and including the closing "}" (the
// first line's keyword, "entry" or "exit", is already consumed and given):
//   entry <glyphs> <x, y> ;   where each glyph joins the exit of the glyph before it
//   exit <glyphs> <x, y> ;    where each glyph joins the entry of the glyph after it
// in any order, and compiles them into a cursive attachment lookup (GPOS
// type 3). A glyph has one entry and one exit at most: a second one is
// reported and dropped, and so are anchors past the one of a line. A line
// that begins with another word abandons the body up to its "}". Anchors
// are written as in mark attachment, contour points included.
void parseCursiveBody(Preprocessor &preprocessor, OpenType::Font &font, GroupTable &groups, Lookup &lookup,
                      LookupCompilation &compilation, const util::String &firstKeyword);
