#include "font/Font.h"

#include <algorithm>

#include "font/Glyph.h"
#include "sfnt/Block.h"
#include "sfnt/Exception.h"

namespace OpenType {

namespace {

// Decodes a table on its first request, inside its activity line, and puts
// the decoded object in place of the raw table.
template <class TableClass, class Decode>
util::CountedPointer<TableClass> extractTable(Font &font, util::CountedPointer<TableClass> &cache,
                                              Tag tag, bool required, Decode decode) {
  if (cache) return cache;
  FontContextGuard context(font);
  ActivityGuard activity("extracting '" + tag.text() + "' table");
  util::CountedPointer<Table> raw = font.getTable(tag, required);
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
  headTable(true);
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
  if (glyphsExtracted_) return std::uint16_t(glyphs_.size());
  return maxpTable(true)->numGlyphs();
}

util::CountedPointer<Glyph> Font::glyph(GlyphId id) {
  if (!glyphsExtracted_) extractGlyphs();
  if (id < glyphs_.size()) [[likely]]
    return glyphs_[id];
  FontContextGuard context(*this);
  throw Exception("Glyph index " + util::String::number(id) + " out of bounds ( max " +
                  util::String::number(glyphs_.size()) + ")");
}

GlyphId Font::glyphId(const util::String &name, bool required) {
  if (!namesIndexed_) indexGlyphNames();
  auto found = glyphNameIndex_.find(name);
  if (found != glyphNameIndex_.end()) return found->second;
  if (!required) return 0;
  FontContextGuard context(*this);
  throw Exception("Glyph '" + name + "' not found");
}

GlyphId Font::addGlyph(util::CountedPointer<Glyph> glyph) {
  if (!glyphsExtracted_) extractGlyphs();
  FontContextGuard context(*this);
  ActivityGuard activity("adding glyph");
  // Glyph counts are 16-bit: 65535 glyphs, ids 0 to 65534.
  if (glyphs_.size() >= 0xFFFF) throw Exception("Font already has 65535 glyphs");
  GlyphId id = GlyphId(glyphs_.size());
  if (namesIndexed_) glyphNameIndex_.emplace(glyph->name(), id);
  glyphs_.push_back(std::move(glyph));
  return id;
}

void Font::setGsubTable(util::CountedPointer<Table> table) {
  ActivityGuard activity("Adding glyph substitution table");
  replaceTable(std::move(table), false);
}

void Font::setGposTable(util::CountedPointer<Table> table) {
  ActivityGuard activity("Adding glyph positioning table");
  replaceTable(std::move(table), false);
}

void Font::setGdefTable(util::CountedPointer<Table> table) {
  ActivityGuard activity("Adding glyph definition table");
  replaceTable(std::move(table), false);
}

void Font::extractGlyphs() {
  FontContextGuard context(*this);
  ActivityGuard activity("extracting glyph data");
  util::CountedPointer<LocaTable> loca = locaTable(true);
  util::CountedPointer<PostTable> post = postTable(true);
  util::CountedPointer<HmtxTable> hmtx = hmtxTable(true);
  util::CountedPointer<Block> glyf = getTable("glyf", true)->data();
  glyfSizeRead_ = glyf->size();

  const std::vector<std::uint32_t> &offsets = loca->offsets();
  std::size_t count = offsets.empty() ? 0 : offsets.size() - 1;
  glyphs_.clear();
  glyphs_.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    GlyphId id = GlyphId(i);
    std::uint32_t start = offsets[i];
    std::uint32_t end = offsets[i + 1];
    util::String name = post->glyphName(id);
    HorizontalMetrics metrics = hmtx->metric(id);
    if (start == end) {
      glyphs_.push_back(util::makeCounted<EmptyGlyph>(this, std::move(name), metrics));
      continue;
    }
    BlockReader reader(glyf, start);
    std::int16_t numberOfContours = reader.readInt16();
    if (numberOfContours > 0)
      glyphs_.push_back(
          util::makeCounted<SimpleGlyph>(this, std::move(name), metrics, reader, numberOfContours));
    else if (numberOfContours == -1)
      glyphs_.push_back(util::makeCounted<CompositeGlyph>(this, std::move(name), metrics, reader));
    else
      throw Exception("Invalid number of contours in glyph " + util::String::number(id) + ": " +
                      util::String::number(numberOfContours));
    std::uint32_t position = reader.position();
    if (position > end)
      throw Exception("Overlapping glyph data in glyph " + util::String::number(id));
    // Up to three bytes of padding after a glyph are expected.
    if (((std::uint64_t(position) + 3) & ~std::uint64_t(3)) < end)
      warning(util::makeCounted<Exception>("Gap between glyph data positions in glyph " +
                                           util::String::number(id)));
  }
  glyphsExtracted_ = true;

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
  for (std::size_t i = 0; i < glyphs_.size(); ++i)
    glyphNameIndex_.emplace(glyphs_[i]->name(), GlyphId(i));
  namesIndexed_ = true;
}

void Font::writeFile(const util::String &fileName) {
  if (glyphsExtracted_) prepareGlyphTables(fileName);
  FontFile::writeFile(fileName);
}

void Font::prepareGlyphTables(const util::String &fileName) {
  FontContextGuard context(*this);
  ActivityGuard activity("preparing file data for \"" + fileName + "\"");

  loca_ = util::makeCounted<LocaTable>(this);
  // A record is never written longer than it was read, so the data read
  // plus the alignment of every glyph is enough unless glyphs were added or
  // given points; a block of exact size also keeps the peak memory down.
  std::uint64_t estimate = std::uint64_t(glyfSizeRead_) + 3 * glyphs_.size();
  auto glyf =
      util::makeCounted<Block>(std::uint32_t(std::min<std::uint64_t>(estimate, 0x7FFFFFFF)));
  BlockWriter writer(glyf);
  for (const util::CountedPointer<Glyph> &glyph : glyphs_) {
    glyph->recomputeBoundingBox();
    loca_->addOffset(writer.position());
    glyph->write(writer);
    writer.align(4);
  }
  loca_->addOffset(writer.position());
  glyf->resize(writer.position());
  // Replaced rather than added, so that the font can be written again.
  replaceTable(util::makeCounted<RawTable>(this, Tag("glyf"), glyf), false);
  replaceTable(loca_, false);

  util::CountedPointer<HheaTable> hhea = hheaTable(true);
  hmtx_ = util::makeCounted<HmtxTable>(this, hhea, glyphs_);
  replaceTable(hmtx_, false);

  util::CountedPointer<PostTable> post = postTable(true);
  post->clearNames();
  post->setNames(glyphs_);
  maxpTable(true)->recompute(glyphs_);
  headTable(true)->recompute(glyphs_, *loca_);
  hhea->recompute(glyphs_);
}

}  // namespace OpenType
