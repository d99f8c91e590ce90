#pragma once

#include "definitions/Lookup.h"
#include "definitions/LookupCompilation.h"

// Reads mark attachment lines up to and including the closing "}" (the
// first line's keyword, "mark" or "base", is already consumed and given):
//   mark <marks> <x, y> ;                 each mark's own anchor
//   base <bases> <marks> <x, y> ... ;     the anchors bases give marks
//   base mark <marks> <marks> <x, y> ;    marks that take other marks
// One anchor per base line makes a MarkToBase lookup (type 4), one per
// ligature component a MarkToLigature lookup (5), a "base mark" line a
// MarkToMark lookup (6); anchors past the one of a mark line or a "base
// mark" line are reported and dropped. Every base must give every mark
// exactly one attachment; marks that every base treats alike share a mark
// class. An anchor "<: x, y>" is tied to the glyph's contour point at
// (x, y), which is settled once all lookups are compiled.
void parseMarkAttachmentBody(Preprocessor &preprocessor, OpenType::Font &font, GroupTable &groups, Lookup &lookup,
                             LookupCompilation &compilation, const util::String &firstKeyword);
