/*
 * Gives lazy access to a font's tables and glyphs. The table accessors decode a table on first use
 * and put the decoded object in place of the raw one. Glyph data is taken over from loca, glyf,
 * hmtx and post on the first glyph or name request; those tables are then dropped, and glyph
 * objects are built one by one on demand. For a font with CFF outlines only the glyph names are
 * read, from the 'CFF ' table, and its tables are written back unchanged. For other fonts,
 * writeFile first rebuilds glyf, loca and hmtx from the glyphs and updates post, maxp, head and
 * hhea.
 */
#include "font/Font.h"

#include <algorithm>

#include "font/CffGlyphNames.h"
#include "font/Glyph.h"
#include "font/GlyphNames.h"
#include "util/NearestNames.h"
#include "sfnt/Block.h"
#include "sfnt/Exception.h"

namespace OpenType {

namespace {

// Decodes a table on its first request, inside its activity line, and puts
// the decoded object in place of the raw table.
template <class TableClass, class Decode>
util::CountedPointer<TableClass> extractTable(Font &font, util::CountedPointer<TableClass> &cache,
                                              Tag tag, bool required, Decode decode) {
  // A table decoded once is returned from the cache without looking at the raw table again.
  if (cache) return cache;
  FontContextGuard context(font);
  ActivityGuard activity("extracting '" + tag.text() + "' table");
  util::CountedPointer<Table> raw = font.getTable(tag, required);
  // When getTable returns null for a missing table, the cache stays empty, so a later call looks
  // again.
  if (!raw) return cache;
  cache = decode(raw->data());
  font.replaceTable(cache, true);
  return cache;
}

}  // namespace

Font::Font() = default;

Font::~Font() = default;

void Font::readFile(const util::String &fileName) {
  readTables(fileName);
  // A font with CFF outlines gets only its glyph names read; any other font has head decoded now
  // rather than on first use.
  if (hasCffOutlines())
    extractCffGlyphNames();
  else
    headTable(true);
}

// Nothing of a font with CFF outlines is decoded into a table object, so
// that every table is written back as it was read.
void Font::extractCffGlyphNames() {
  FontContextGuard context(*this);
  util::CountedPointer<Table> cff = getTable("CFF ", false);
  // A 'CFF2' table gets its own message only when there is no 'CFF ' table.
  if (!cff && getTable("CFF2", false))
    throw Exception("The font has variable CFF2 outlines ('CFF2' table), which Ligrex does not read yet");
  if (!cff) throw Exception("No 'CFF ' table was found");
  // Required as of any font: it takes the checksum adjustment.
  getTable("head", true);
  std::uint16_t count;
  {
    ActivityGuard activity("extracting 'maxp' table");
    // maxp is read raw rather than through maxpTable, so it stays a raw table and is written back
    // as it was read.
    BlockReader maxp(getTable("maxp", true)->data());
    // Version 0.5 holds the count alone; some fonts with CFF outlines have 1.0.
    std::uint32_t version = maxp.readUInt32();
    if (version != 0x00005000 && version != 0x00010000)
      throw Exception("Unknown maxp table version number: " + util::String::number(version, 16));
    count = maxp.readUInt16();
  }
  ActivityGuard activity("extracting glyph names");
  // This fails unless the CharStrings INDEX holds exactly the glyph count taken from maxp.
  CffGlyphNames read = readCffGlyphNames(cff->data(), count);
  cffNames_ = std::move(read.names);
  cidKeyed_ = read.cidKeyed;
  names_.clear();
  names_.reserve(count);
  // names_ holds views into the strings of cffNames_, which must stay unchanged while names_ is in
  // use.
  for (const util::String &name : cffNames_) names_.push_back(name.view());
  // Every slot stays empty, so glyph() on any of them throws the CFF outline message, and
  // glyphsExtracted_ keeps extractGlyphs from ever running on this font.
  glyphs_.assign(count, util::CountedPointer<Glyph>());
  glyphsExtracted_ = true;
}

util::CountedPointer<HeadTable> Font::headTable(bool required) {
  return extractTable(*this, head_, "head", required,
                      [this](const util::CountedPointer<Block> &data) {
                        return util::makeCounted<HeadTable>(this, data);
                      });
}

util::CountedPointer<HheaTable> Font::hheaTable(bool required) {
  return extractTable(*this, hhea_, "hhea", required,
                      [this](const util::CountedPointer<Block> &data) {
                        return util::makeCounted<HheaTable>(this, data);
                      });
}

util::CountedPointer<HmtxTable> Font::hmtxTable(bool required) {
  return extractTable(*this, hmtx_, "hmtx", required,
                      [this](const util::CountedPointer<Block> &data) {
                        // Decoding hmtx first decodes hhea and maxp, each through its own cache.
                        util::CountedPointer<HheaTable> hhea = hheaTable(true);
                        util::CountedPointer<MaxpTable> maxp = maxpTable(true);
                        return util::makeCounted<HmtxTable>(this, maxp, hhea, data);
                      });
}

util::CountedPointer<MaxpTable> Font::maxpTable(bool required) {
  return extractTable(*this, maxp_, "maxp", required,
                      [this](const util::CountedPointer<Block> &data) {
                        return util::makeCounted<MaxpTable>(this, data);
                      });
}

util::CountedPointer<LocaTable> Font::locaTable(bool required) {
  return extractTable(*this, loca_, "loca", required,
                      [this](const util::CountedPointer<Block> &data) {
                        // loca likewise needs head and maxp decoded first.
                        util::CountedPointer<HeadTable> head = headTable(true);
                        util::CountedPointer<MaxpTable> maxp = maxpTable(true);
                        return util::makeCounted<LocaTable>(this, maxp, head, data);
                      });
}

util::CountedPointer<PostTable> Font::postTable(bool required) {
  return extractTable(*this, post_, "post", required,
                      [this](const util::CountedPointer<Block> &data) {
                        return util::makeCounted<PostTable>(this, data);
                      });
}

std::uint16_t Font::glyphCount() {
  // After extraction the count includes added glyphs; before it, maxp gives the count that was
  // read.
  if (glyphsExtracted_) return std::uint16_t(glyphs_.size());
  return maxpTable(true)->numGlyphs();
}

util::CountedPointer<Glyph> Font::glyph(GlyphId id) {
  if (!glyphsExtracted_) extractGlyphs();
  if (id < glyphs_.size()) [[likely]] {
    util::CountedPointer<Glyph> &glyph = glyphs_[id];
    // The object is built from its record on the first request and kept in the slot, so later
    // calls return it.
    if (!glyph) {
      if (hasCffOutlines()) {
        FontContextGuard context(*this);
        throw Exception("Glyph '" + util::String(names_[id]) + "' has a CFF outline, which Ligrex does not read");
      }
      // The record was checked when the glyph data was taken over.
      BlockReader reader = records_.reader(id);
      if (records_.isEmpty(id)) {
        glyph = util::makeCounted<EmptyGlyph>(this, util::String(names_[id]), metrics_[id]);
      } else {
        std::int16_t numberOfContours = reader.readInt16();
        // A positive contour count makes a simple glyph; a zero or negative count makes a
        // composite glyph.
        if (numberOfContours > 0)
          glyph = util::makeCounted<SimpleGlyph>(this, util::String(names_[id]), metrics_[id],
                                                 reader, numberOfContours);
        else
          glyph = util::makeCounted<CompositeGlyph>(this, util::String(names_[id]), metrics_[id],
                                                    reader);
      }
    }
    return glyph;
  }
  FontContextGuard context(*this);
  throw Exception("Glyph index " + util::String::number(id) + " out of bounds ( max " +
                  util::String::number(glyphs_.size()) + ")");
}

std::string_view Font::glyphName(GlyphId id) {
  if (!glyphsExtracted_) extractGlyphs();
  // names_ covers only the glyphs read from the file. An added glyph's id lies past its end, so
  // that glyph's name comes from its object.
  if (id < names_.size()) return names_[id];
  return glyph(id)->name().view();
}

GlyphId Font::glyphId(const util::String &name, bool required) {
  if (!namesIndexed_) indexGlyphNames();
  if (std::optional<GlyphId> found = glyphNameIndex_.find(name.view())) return *found;
  // A missing name that is not required gives 0, the id of glyph 0, so the caller cannot tell the
  // two cases apart.
  if (!required) return 0;
  FontContextGuard context(*this);
  throw Exception("Glyph '" + name + "' not found");
}

std::vector<std::string> Font::nearestGlyphNames(std::string_view name) {
  if (!namesIndexed_) indexGlyphNames();
  util::NearestNames nearest(name);
  // Every glyph is considered, added ones included, since the loop runs over glyphs_.
  for (std::size_t i = 0; i < glyphs_.size(); ++i) nearest.consider(glyphName(GlyphId(i)));
  return nearest.nearest();
}

GlyphId Font::addGlyph(util::CountedPointer<Glyph> glyph) {
  if (!glyphsExtracted_) extractGlyphs();
  FontContextGuard context(*this);
  ActivityGuard activity("adding glyph");
  if (hasCffOutlines()) throw Exception("A glyph cannot be added to a font with CFF outlines");
  // Glyph counts are 16-bit: 65535 glyphs, ids 0 to 65534.
  if (glyphs_.size() >= 0xFFFF) throw Exception("Font already has 65535 glyphs");
  GlyphId id = GlyphId(glyphs_.size());
  // The index is updated only when it is already built; otherwise indexGlyphNames later picks up
  // this glyph along with the rest.
  if (namesIndexed_) glyphNameIndex_.insert(glyph->name().view(), id);
  glyphs_.push_back(std::move(glyph));
  return id;
}

void Font::setGsubTable(util::CountedPointer<Table> table) {
  ActivityGuard activity("Adding glyph substitution table");
  setLayoutTable("GSUB", std::move(table));
}

void Font::setGposTable(util::CountedPointer<Table> table) {
  ActivityGuard activity("Adding glyph positioning table");
  setLayoutTable("GPOS", std::move(table));
}

void Font::setGdefTable(util::CountedPointer<Table> table) {
  ActivityGuard activity("Adding glyph definition table");
  setLayoutTable("GDEF", std::move(table));
}

void Font::setLayoutTable(Tag tag, util::CountedPointer<Table> table) {
  // A null table removes the layout table with that tag.
  if (table)
    replaceTable(std::move(table), false);
  else
    removeTable(tag, false);
}

void Font::extractGlyphs() {
  FontContextGuard context(*this);
  ActivityGuard activity("extracting glyph data");
  // loca, post and hmtx are decoded before glyf is handed to records_. The glyph count is one less
  // than the number of loca offsets, or 0 when there are none.
  util::CountedPointer<LocaTable> loca = locaTable(true);
  util::CountedPointer<PostTable> post = postTable(true);
  util::CountedPointer<HmtxTable> hmtx = hmtxTable(true);
  records_.reset(getTable("glyf", true)->data());

  const std::vector<std::uint32_t> &offsets = loca->offsets();
  std::size_t count = offsets.empty() ? 0 : offsets.size() - 1;
  // Every record is checked here, but a failure is rethrown only when the loop below reaches its
  // glyph, after the names and metrics up to that glyph and the warnings for earlier gaps.
  GlyphRecords::ScanReport report = records_.scan(offsets);
  // Reported glyph by glyph, as if each record were read after its name.
  std::size_t gap = 0;
  names_.clear();
  names_.reserve(count);
  metrics_.clear();
  metrics_.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    GlyphId id = GlyphId(i);
    names_.push_back(post->nameView(id));
    metrics_.push_back(hmtx->metric(id));
    if (report.failure && report.failedGlyph == id) std::rethrow_exception(report.failure);
    // A single cursor walks the gaps, so each gap is reported only if the gaps come in ascending
    // glyph order.
    if (gap < report.gaps.size() && report.gaps[gap].first == id)
      warning(util::makeCounted<Exception>(std::move(report.gaps[gap++].second)));
  }
  // The names made up here are remembered so that prepareGlyphTables writes post without them.
  madeUpNames_ = nameUnnamedGlyphs(*this, *post, names_);
  glyphs_.assign(count, util::CountedPointer<Glyph>());
  glyphsExtracted_ = true;

  // loca, hmtx and glyf are removed because their contents now live in records_, names_ and
  // metrics_; prepareGlyphTables writes new tables.
  removeTable("loca", true);
  loca_.reset();
  removeTable("hmtx", true);
  hmtx_.reset();
  post->clearNames();
  removeTable("glyf", true);
}

void Font::indexGlyphNames() {
  if (!glyphsExtracted_) extractGlyphs();
  FontContextGuard context(*this);
  ActivityGuard activity("extracting glyph names");
  glyphNameIndex_.reserve(glyphs_.size());
  for (std::size_t i = 0; i < glyphs_.size(); ++i) glyphNameIndex_.insert(glyphName(GlyphId(i)), GlyphId(i));
  namesIndexed_ = true;
}

void Font::writeFile(const util::String &fileName) {
  // A font with CFF outlines, or one whose glyphs were never extracted, is written with its tables
  // as they are.
  if (glyphsExtracted_ && !hasCffOutlines()) prepareGlyphTables(fileName);
  FontFile::writeFile(fileName);
}

void Font::prepareGlyphTables(const util::String &fileName) {
  FontContextGuard context(*this);
  ActivityGuard activity("preparing file data for \"" + fileName + "\"");

  // Glyphs with ids from readCount on were added, and they are always written from their objects.
  std::size_t readCount = records_.size();
  records_.measure();
  records_.prepareWriting([this](GlyphId id) { return hasObject(id); });
  loca_ = util::makeCounted<LocaTable>(this);
  // A record is never written longer than it was read, so the data read
  // plus the alignment of every glyph is enough unless glyphs were added or
  // given points; a block of exact size also keeps the peak memory down.
  std::uint64_t estimate = std::uint64_t(records_.dataSize()) + 3 * glyphs_.size();
  auto glyf =
      util::makeCounted<Block>(std::uint32_t(std::min<std::uint64_t>(estimate, 0x7FFFFFFF)));
  BlockWriter writer(glyf);
  std::vector<GlyphStatistics> statistics;
  statistics.reserve(glyphs_.size());
  for (std::size_t i = 0; i < glyphs_.size(); ++i) {
    GlyphId id = GlyphId(i);
    // An offset before every glyph plus one after the last gives loca one entry more than there
    // are glyphs.
    loca_->addOffset(writer.position());
    // A glyph with no object whose record can be written as read is copied straight from the
    // record. Otherwise glyph() builds the object, decoding the record if needed, and the object
    // is written with a fresh bounding box.
    if (i < readCount && !hasObject(id) && records_.writesAsRead(id)) {
      statistics.push_back(records_.write(id, writer, metrics_[id], names_[id]));
    } else {
      util::CountedPointer<Glyph> object = glyph(id);
      object->recomputeBoundingBox();
      object->write(writer);
      statistics.push_back(GlyphStatistics::of(*object, id));
    }
    writer.align(4);
  }
  loca_->addOffset(writer.position());
  // A glyf table of no bytes is refused by font validators; when every glyph
  // is empty it gets one zero byte, which no glyph covers.
  if (writer.position() == 0) writer.writeUInt8(0);
  // The block is cut down to what was written.
  glyf->resize(writer.position());
  // Replaced rather than added, so that the font can be written again.
  replaceTable(util::makeCounted<RawTable>(this, Tag("glyf"), glyf), false);
  replaceTable(loca_, false);

  // These pointers refer into statistics, which must not grow or shrink from here on.
  std::vector<const GlyphStatistics *> glyphs;
  glyphs.reserve(statistics.size());
  for (const GlyphStatistics &glyph : statistics) glyphs.push_back(&glyph);
  util::CountedPointer<HheaTable> hhea = hheaTable(true);
  hmtx_ = util::makeCounted<HmtxTable>(this, hhea, glyphs);
  replaceTable(hmtx_, false);

  // post is written with the names it was read with: none where it had none.
  for (const auto &[id, name] : madeUpNames_) statistics[id].glyphName = {};
  util::CountedPointer<PostTable> post = postTable(true);
  post->clearNames();
  post->setNames(glyphs);
  // maxp, head and hhea are recomputed from the same statistics, and head also takes the new loca.
  maxpTable(true)->recompute(glyphs);
  headTable(true)->recompute(glyphs, *loca_);
  hhea->recompute(glyphs);
}

}  // namespace OpenType
