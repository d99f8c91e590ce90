#include "assembly/GdefTable.h"

#include <algorithm>

#include "font/Font.h"
#include "glyphsets/GlyphClasses.h"
#include "opentype/ClassDef.h"
#include "serializer/OffsetWriter.h"

util::CountedPointer<BlockGraphTable> assembleGdefTable(const std::vector<std::uint16_t> &glyphClasses,
                                                        const GroupTable &groups, OpenType::Font &font) {
  // Sized by the glyph count now, which includes glyphs added since parsing.
  std::vector<std::uint16_t> markClasses = markAttachClasses(groups, font.glyphCount());
  auto classed = [](const std::vector<std::uint16_t> &classes) {
    return std::any_of(classes.begin(), classes.end(), [](std::uint16_t value) { return value != 0; });
  };
  if (!classed(glyphClasses) && !classed(markClasses)) return {};

  util::CountedPointer<TableBlock> glyphClassDef;
  if (!glyphClasses.empty()) glyphClassDef = writeClassDef(glyphClasses);
  auto markAttachClassDef = writeClassDef(markClasses);

  auto header = util::makeCounted<TableBlock>();
  OffsetWriter writer(header);
  writer.writeUInt32(0x00010000);  // Version
  writer.writeOffset(glyphClassDef);
  writer.writeOffset({});  // AttachList
  writer.writeOffset({});  // LigCaretList
  writer.writeOffset(markAttachClassDef);

  auto table = util::makeCounted<BlockGraphTable>(&font, OpenType::Tag("GDEF"));
  table->addBlock(header);
  return table;
}
