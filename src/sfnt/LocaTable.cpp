/*
 * Holds the glyph data offsets, one per glyph plus one for the end of the last glyph. The decoding
 * constructor reads them in the format head names, and addOffset switches to the long format as
 * soon as one offset needs it, so data writes every offset in whichever format was chosen.
 */
#include "sfnt/LocaTable.h"

#include "sfnt/HeadTable.h"
#include "sfnt/MaxpTable.h"

namespace OpenType {

LocaTable::LocaTable(FontFile *owner, const util::CountedPointer<MaxpTable> &maxp,
                     const util::CountedPointer<HeadTable> &head,
                     const util::CountedPointer<Block> &data)
    : Table(owner), format_(head->indexToLocFormat()) {
  // numGlyphs + 1 offsets; the widening to 32 bits keeps 65535 glyphs from wrapping to 0.
  std::uint32_t count = std::uint32_t(maxp->numGlyphs()) + 1;
  BlockReader reader(data);
  offsets_.reserve(count);
  if (format_ == 0) {
    for (std::uint32_t i = 0; i < count; ++i)
      offsets_.push_back(std::uint32_t(reader.readUInt16()) * 2);
  } else {
    for (std::uint32_t i = 0; i < count; ++i) offsets_.push_back(reader.readUInt32());
  }
}

void LocaTable::addOffset(std::uint32_t offset) {
  // Once set to 1, the format stays long for all offsets, the earlier ones included.
  if (offset > 0xFFFF) format_ = 1;
  offsets_.push_back(offset);
}

util::CountedPointer<Block> LocaTable::data() {
  auto block = util::makeCounted<Block>();
  block->reserve(std::uint32_t(offsets_.size() * (format_ == 0 ? 2 : 4)));
  BlockWriter writer(block);
  if (format_ == 0) {
    // Halved to match the short format's storage.
    for (std::uint32_t offset : offsets_) writer.writeUInt16(std::uint16_t(offset >> 1));
  } else {
    for (std::uint32_t offset : offsets_) writer.writeUInt32(offset);
  }
  return block;
}

}  // namespace OpenType
