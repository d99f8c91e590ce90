#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "font/GlyphRecords.h"
#include "sfnt/FontFile.h"
#include "sfnt/HeadTable.h"
#include "sfnt/HheaTable.h"
#include "sfnt/HmtxTable.h"
#include "sfnt/LocaTable.h"
#include "sfnt/MaxpTable.h"
#include "sfnt/PostTable.h"
#include "util/CountedPointer.h"
#include "util/NameIndex.h"
#include "util/String.h"

namespace OpenType {

// The font the compiler reads and writes: the sfnt container with its tables
// decoded on demand and a glyph model. The glyph data is taken over on the
// first access to a glyph by id or name: every record is checked then, names
// and metrics are taken from post and hmtx (names made up where post has
// none, see GlyphNames.h), and from then on the glyph list is the only source
// of outlines, metrics and names; glyf, loca and hmtx are rebuilt from it when
// the font is written, and post keeps the names it was read with. A glyph
// object is built from its record when the glyph is first asked for. Tables
// never decoded are written as they were read.
//
// A font with CFF outlines (sfnt version 'OTTO') has its glyph names read
// from the 'CFF ' table's charset and its glyph count from maxp as soon as it
// is read, and every table of it is written as read: its glyphs have names
// but no objects, so asking for a glyph or adding one fails.
class Font : public FontFile {
 public:
  Font();
  ~Font() override;

  // Reads every table and decodes head at once, or, for a font with CFF
  // outlines, reads the glyph names.
  void readFile(const util::String &fileName);

  bool hasCffOutlines() const noexcept { return sfntVersion() == cffOutlines; }
  // Whether the font's CFF outlines are CID-keyed, their glyphs named by CID.
  bool isCidKeyed() const noexcept { return cidKeyed_; }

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
  // The glyph's name, without building its object, as a view that holds as
  // long as the font. An id past the glyphs fails as glyph(id) does.
  std::string_view glyphName(GlyphId id);
  // The lowest id of the glyphs with that name. An unknown name fails when
  // required and gives 0 otherwise.
  GlyphId glyphId(const util::String &name, bool required);
  // The names closest to one that no glyph has (see util/NearestNames.h),
  // found without building any glyph's object.
  std::vector<std::string> nearestGlyphNames(std::string_view name);
  GlyphId addGlyph(util::CountedPointer<Glyph> glyph);

  // The compiled layout tables take the place of any the font had; an empty
  // reference removes the font's own.
  void setGsubTable(util::CountedPointer<Table> table);
  void setGposTable(util::CountedPointer<Table> table);
  void setGdefTable(util::CountedPointer<Table> table);

  void writeFile(const util::String &fileName) override;

 private:
  void setLayoutTable(Tag tag, util::CountedPointer<Table> table);
  void extractGlyphs();
  // Takes the names and count of the glyphs of a font with CFF outlines.
  void extractCffGlyphNames();
  void indexGlyphNames();
  // Rebuilds glyf, loca and hmtx from the glyphs and brings head, hhea, maxp
  // and post up to date.
  void prepareGlyphTables(const util::String &fileName);

  // Whether glyph id (read from the font) has an object yet.
  bool hasObject(GlyphId id) const noexcept { return bool(glyphs_[id]); }

  bool glyphsExtracted_ = false;
  // Glyphs read from the font have an empty reference until first asked for.
  std::vector<util::CountedPointer<Glyph>> glyphs_;
  // The records of the glyphs read, and their names and metrics.
  GlyphRecords records_;
  // Views of the names the post table keeps, or of the names made up for the
  // glyphs it leaves unnamed (GlyphNames.h), which madeUpNames_ keeps.
  std::vector<std::string_view> names_;
  std::vector<std::pair<GlyphId, util::String>> madeUpNames_;
  // The names of a font with CFF outlines, which names_ views.
  std::vector<util::String> cffNames_;
  bool cidKeyed_ = false;
  std::vector<HorizontalMetrics> metrics_;
  bool namesIndexed_ = false;
  // First (lowest) id per name; later glyphs with a taken name are not entered.
  // Views of the names in names_ and in the glyphs added.
  util::NameIndex glyphNameIndex_;
  util::CountedPointer<HeadTable> head_;
  util::CountedPointer<HheaTable> hhea_;
  util::CountedPointer<HmtxTable> hmtx_;
  util::CountedPointer<MaxpTable> maxp_;
  util::CountedPointer<LocaTable> loca_;
  util::CountedPointer<PostTable> post_;
};

}  // namespace OpenType
