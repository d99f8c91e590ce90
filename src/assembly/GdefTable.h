#pragma once

#include <cstdint>
#include <vector>

#include "glyphsets/GroupTable.h"
#include "serializer/BlockGraphTable.h"

namespace OpenType {
class Font;
}

// GDEF version 1.0: the GlyphClassDef from the glyph classes (none when no
// group had a class) and the MarkAttachClassDef from the mark groups, which
// is always written, empty when no lookup selected a mark group. When no
// glyph has a class of either kind there is no table (an empty reference):
// a GDEF without classes tells shaping engines nothing.
util::CountedPointer<BlockGraphTable> assembleGdefTable(const std::vector<std::uint16_t> &glyphClasses,
                                                        const GroupTable &groups, OpenType::Font &font);
