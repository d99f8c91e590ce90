#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "glyphsets/GroupTable.h"
#include "opentype/ClassDef.h"
#include "opentype/LigCaretList.h"
#include "serializer/BlockGraphTable.h"
#include "sfnt/Block.h"

namespace OpenType {
class Font;
}

// GDEF version 1.0: the GlyphClassDef from the glyph classes (none when no
// group had a class) and the MarkAttachClassDef from the mark groups, which
// is always written, empty when no lookup selected a mark group; version 1.2
// when lookups select mark filtering sets, with their MarkGlyphSetsDef. The
// LigCaretList holds the ligature carets, sorted by glyph, when there are
// any. When no glyph has a class of either kind and no ligature has carets
// there is no table (an empty reference): such a GDEF tells shaping engines
// and editors nothing.
util::CountedPointer<BlockGraphTable> assembleGdefTable(const std::vector<std::uint16_t> &glyphClasses,
                                                        const GroupTable &groups,
                                                        std::span<const LigatureCarets> ligatureCarets,
                                                        OpenType::Font &font);

// GDEF as read, of version 1.0, 1.2 or 1.3.
struct DecodedGdef {
  std::vector<ClassedGlyph> glyphClasses;       // GlyphClassDef: 1 base, 2 ligature, 3 mark, 4 component
  std::vector<ClassedGlyph> markAttachClasses;  // MarkAttachClassDef
  std::vector<std::vector<std::uint16_t>> markGlyphSets;  // MarkGlyphSetsDef, each set's Coverage
  std::vector<LigatureCarets> ligatureCarets;            // LigCaretList, in Coverage Index order
  bool hasAttachList = false;                 // AttachList not NULL
  bool hasLigatureCarets = false;             // LigCaretList not NULL
  bool hasItemVariationStore = false;         // version 1.3: ItemVarStore not NULL
};

// Reads GDEF; a structure that cannot be read throws OpenType::Exception,
// as readLayoutTable does.
DecodedGdef readGdefTable(util::CountedPointer<OpenType::Block> table);
