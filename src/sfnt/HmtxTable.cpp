/*
 * Holds one advance width and left side bearing per glyph. The decoding constructor expands the
 * compressed form, in which only the first numberOfHMetrics entries carry an advance and the rest
 * repeat the last one. The building constructor computes the smallest such count with
 * fullMetricsCount and stores it in hhea, so the two tables agree. data writes the same compressed
 * form back.
 */
#include "sfnt/HmtxTable.h"

#include "sfnt/Exception.h"
#include "sfnt/HheaTable.h"
#include "sfnt/MaxpTable.h"
#include "util/OverflowException.h"

namespace OpenType {

namespace {

// One more than the start of the trailing run of entries whose advance
// width equals the last one's; 0 for no entries.
std::uint16_t fullMetricsCount(const std::vector<HorizontalMetrics> &metrics) {
  // The count has to fit hhea's 16-bit field.
  if (metrics.size() > 0xFFFF) throw util::overflow_exception();
  std::size_t start = metrics.size();
  if (start == 0) return 0;
  std::uint16_t lastAdvance = metrics.back().advanceWidth;
  while (start > 1 && metrics[start - 2].advanceWidth == lastAdvance) --start;
  return std::uint16_t(start);
}

}  // namespace

HmtxTable::HmtxTable(FontFile *owner, const util::CountedPointer<MaxpTable> &maxp,
                     const util::CountedPointer<HheaTable> &hhea,
                     const util::CountedPointer<Block> &data)
    : Table(owner), numberOfHMetrics_(hhea->numberOfHMetrics()) {
  std::uint16_t numGlyphs = maxp->numGlyphs();
  // At least one full metric is needed to supply the advance that the remaining glyphs repeat.
  if (numberOfHMetrics_ == 0) throw Exception("Invalid number of full horizontal metrics: 0");
  if (numberOfHMetrics_ > numGlyphs) throw Exception("More horizontal metrics than glyphs");
  BlockReader reader(data);
  metrics_.reserve(numGlyphs);
  for (unsigned i = 0; i < numberOfHMetrics_; ++i) {
    std::uint16_t advanceWidth = reader.readUInt16();
    metrics_.push_back({advanceWidth, reader.readInt16()});
  }
  // Safe to take because at least one full metric was read.
  std::uint16_t advanceWidth = metrics_.back().advanceWidth;
  for (unsigned i = numberOfHMetrics_; i < numGlyphs; ++i)
    metrics_.push_back({advanceWidth, reader.readInt16()});
  // Extra bytes after the last bearing are only warned about.
  if (!reader.atEnd()) warning("Table extends beyond data");
}

HmtxTable::HmtxTable(FontFile *owner, const util::CountedPointer<HheaTable> &hhea,
                     std::vector<HorizontalMetrics> metrics)
    : Table(owner), metrics_(std::move(metrics)), numberOfHMetrics_(fullMetricsCount(metrics_)) {
  hhea->setNumberOfHMetrics(numberOfHMetrics_);
}

util::CountedPointer<Block> HmtxTable::data() {
  std::size_t count = metrics_.size();
  auto block = util::makeCounted<Block>();
  // Four bytes per full metric and two per bearing-only entry; 4 entries with 2 full metrics give
  // 12 bytes.
  block->reserve(std::uint32_t(4 * numberOfHMetrics_ + 2 * (count - numberOfHMetrics_)));
  BlockWriter writer(block);
  for (std::size_t i = 0; i < count; ++i) {
    // Only the first numberOfHMetrics entries get an advance width; the rest are written as
    // bearings alone.
    if (i < numberOfHMetrics_) writer.writeUInt16(metrics_[i].advanceWidth);
    writer.writeInt16(metrics_[i].leftSideBearing);
  }
  return block;
}

HorizontalMetrics HmtxTable::metric(std::uint16_t glyphId) const noexcept {
  if (metrics_.empty()) return {};
  // A glyph past the end gets the last entry, matching the compressed form; with no entries at all
  // the result is zero metrics.
  return glyphId < metrics_.size() ? metrics_[glyphId] : metrics_.back();
}

}  // namespace OpenType
