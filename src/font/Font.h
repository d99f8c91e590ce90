#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "sfnt/FontFile.h"
#include "sfnt/HeadTable.h"
#include "sfnt/HheaTable.h"
#include "sfnt/HmtxTable.h"
#include "sfnt/LocaTable.h"
#include "sfnt/MaxpTable.h"
#include "sfnt/PostTable.h"
#include "util/CountedPointer.h"
#include "util/String.h"

namespace OpenType {

using GlyphId = std::uint16_t;
class Glyph;

// The font the compiler reads and writes: the sfnt container with its tables
// decoded on demand and a glyph model. Glyphs are decoded on the first access
// by id or name; from then on the glyph list is the only source of outlines,
// metrics and names, and glyf, loca and hmtx are rebuilt from it when the
// font is written. Tables never decoded are written as they were read.
class Font : public FontFile {
 public:
  Font();
  ~Font() override;

  // Reads every table and decodes head at once.
  void readFile(const util::String &fileName);

  // The decoded table. A missing table fails when required and gives an
  // empty reference otherwise.
  util::CountedPointer<HeadTable> headTable(bool required);
  util::CountedPointer<HheaTable> hheaTable(bool required);
  util::CountedPointer<HmtxTable> hmtxTable(bool required);
  util::CountedPointer<MaxpTable> maxpTable(bool required);
  util::CountedPointer<LocaTable> locaTable(bool required);
  util::CountedPointer<PostTable> postTable(bool required);

  // The number of glyphs; from maxp until the glyphs are decoded, which
  // this never does.
  std::uint16_t glyphCount();
  util::CountedPointer<Glyph> glyph(GlyphId id);
  // The lowest id of the glyphs with that name. An unknown name fails when
  // required and gives 0 otherwise.
  GlyphId glyphId(const util::String &name, bool required);
  GlyphId addGlyph(util::CountedPointer<Glyph> glyph);

  // The compiled layout tables take the place of any the font had.
  void setGsubTable(util::CountedPointer<Table> table);
  void setGposTable(util::CountedPointer<Table> table);
  void setGdefTable(util::CountedPointer<Table> table);

  void writeFile(const util::String &fileName) override;

 private:
  void extractGlyphs();
  void indexGlyphNames();
  // Rebuilds glyf, loca and hmtx from the glyphs and brings head, hhea, maxp
  // and post up to date.
  void prepareGlyphTables(const util::String &fileName);

  bool glyphsExtracted_ = false;
  std::vector<util::CountedPointer<Glyph>> glyphs_;
  bool namesIndexed_ = false;
  // First (lowest) id per name; later glyphs with a taken name are not entered.
  std::unordered_map<util::String, GlyphId> glyphNameIndex_;
  util::CountedPointer<HeadTable> head_;
  util::CountedPointer<HheaTable> hhea_;
  util::CountedPointer<HmtxTable> hmtx_;
  util::CountedPointer<MaxpTable> maxp_;
  util::CountedPointer<LocaTable> loca_;
  util::CountedPointer<PostTable> post_;
  // Size of the glyf data as read, to size the rebuilt table in one go.
  std::uint32_t glyfSizeRead_ = 0;
};

}  // namespace OpenType
