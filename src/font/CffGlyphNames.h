#pragma once

#include <cstdint>
#include <vector>

#include "sfnt/Block.h"
#include "util/CountedPointer.h"
#include "util/String.h"

namespace OpenType {

struct CffGlyphNames {
  std::vector<util::String> names;
  bool cidKeyed = false;
};

// The names of the glyphs of a 'CFF ' table (major version 1) of a font of
// glyphCount glyphs, in glyph id order, read from the first font of the
// table: glyph 0 is ".notdef"; the charset names every other glyph by a SID,
// a standard string below 391 and a string of the String INDEX from there;
// a CID-keyed font (one with the ROS operator) names them "cid" and the CID
// of the charset in five or more digits, "cid00042". A charset offset of 0,
// 1 or 2 stands for the predefined ISOAdobe, Expert or ExpertSubset charset,
// whose numbers a CID-keyed font takes for CIDs.
//
// The names are returned as the table has them, repeated, empty or not. The
// table is checked as far as it is read, and everything in it that is out
// of place fails with an Exception that names the table; so does a
// CharStrings INDEX of other than glyphCount glyphs. cidKeyed tells which
// kind of font the table holds.
CffGlyphNames readCffGlyphNames(const util::CountedPointer<Block> &cff, std::uint16_t glyphCount);

}  // namespace OpenType
