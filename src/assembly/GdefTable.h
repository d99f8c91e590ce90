#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "glyphsets/GroupTable.h"
#include "opentype/ClassDef.h"
#include "serializer/BlockGraphTable.h"
#include "sfnt/Block.h"

namespace OpenType {
class Font;
}

// GDEF version 1.0: the GlyphClassDef from the glyph classes (none when no
// group had a class) and the MarkAttachClassDef from the mark groups, which
// is always written, empty when no lookup selected a mark group; version 1.2
// when lookups select mark filtering sets, with their MarkGlyphSetsDef. When no
// glyph has a class of either kind there is no table (an empty reference):
// a GDEF without classes tells shaping engines nothing.
util::CountedPointer<BlockGraphTable> assembleGdefTable(const std::vector<std::uint16_t> &glyphClasses,
                                                        const GroupTable &groups, OpenType::Font &font);

// GDEF as read, of version 1.0, 1.2 or 1.3.
struct DecodedGdef {
  std::vector<ClassedGlyph> glyphClasses;       // GlyphClassDef: 1 base, 2 ligature, 3 mark, 4 component
  std::vector<ClassedGlyph> markAttachClasses;  // MarkAttachClassDef
  std::vector<std::vector<std::uint16_t>> markGlyphSets;  // MarkGlyphSetsDef, each set's Coverage
  bool hasAttachList = false;                 // AttachList not NULL
  bool hasLigatureCarets = false;             // LigCaretList not NULL
  bool hasItemVariationStore = false;         // version 1.3: ItemVarStore not NULL
};

// Reads GDEF; a structure that cannot be read throws OpenType::Exception,
// as readLayoutTable does.
DecodedGdef readGdefTable(util::CountedPointer<OpenType::Block> table);
