#pragma once

#include <cstdint>
#include <exception>
#include <utility>
#include <vector>

#include "font/ContourList.h"
#include "font/GlyphData.h"
#include "font/OutlineSegment.h"
#include "sfnt/Block.h"
#include "sfnt/Exception.h"
#include "util/CountedPointer.h"

namespace OpenType {

// The glyf records of a font as read, checked and measured without building
// glyph objects. A font writes most glyphs as they were read: when a glyph
// was never turned into an object (so nothing can have changed it) and its
// record is already in the form the glyph would write it in, the record is
// copied with the recomputed box put in. Everything else goes through the
// glyph objects.
//
// Checking a record finds every fault it has when the glyph data is taken
// over; measuring it (decoding its points for their box) can then no longer
// fail, and is left until the font is written.
class GlyphRecords {
 public:
  GlyphRecords() noexcept = default;
  GlyphRecords(const GlyphRecords &) = delete;
  GlyphRecords &operator=(const GlyphRecords &) = delete;

  // Forgets all records and takes the glyf data to read them from.
  void reset(util::CountedPointer<Block> glyf);

  // What checking the records found, for the caller to report in glyph
  // order: the gaps after records, and the first record that failed.
  struct ScanReport {
    std::vector<std::pair<GlyphId, util::String>> gaps;
    std::exception_ptr failure;
    GlyphId failedGlyph = 0;
  };

  // Checks the records of all glyphs, given the n + 1 glyf offsets of n
  // glyphs, with the messages of the glyph decoders. Records stop at the
  // first failure.
  ScanReport scan(const std::vector<std::uint32_t> &offsets);
  // Measures the boxes of the checked simple glyphs, once.
  void measure();

  std::size_t size() const noexcept { return glyphs_.size(); }
  // A reader at the record of a scanned glyph with a record, standing at its
  // numberOfContours.
  BlockReader reader(GlyphId id) const noexcept { return BlockReader(glyf_, glyphs_[id].start); }
  bool isEmpty(GlyphId id) const noexcept { return glyphs_[id].kind == Kind::empty; }
  std::uint32_t dataSize() const noexcept { return glyf_ ? glyf_->size() : 0; }

  // Works out which glyphs can be written from their records. A glyph with
  // an object (isObject(id)) is written by it; so is a composite that
  // reaches such a glyph or whose outline needs more than offsets to build.
  template <class IsObject>
  void prepareWriting(IsObject &&isObject) {
    outlines_.assign(glyphs_.size(), Outline());
    for (std::size_t id = 0; id < glyphs_.size(); ++id)
      if (isObject(GlyphId(id))) outlines_[id].state = State::object;
    for (std::size_t id = 0; id < glyphs_.size(); ++id) resolve(GlyphId(id), 0);
  }
  // Whether prepareWriting found the glyph's record fit to be written as read.
  bool writesAsRead(GlyphId id) const noexcept {
    return outlines_[id].state == State::known && glyphs_[id].canonical;
  }
  // Writes the record with the recomputed box and returns what the font's
  // tables need of the glyph; only for glyphs that writesAsRead.
  GlyphStatistics write(GlyphId id, BlockWriter &writer, HorizontalMetrics metrics,
                        std::string_view name) const;

 private:
  enum class Kind : std::uint8_t { empty, simple, composite };
  enum class State : std::uint8_t { unknown, resolving, known, object };

  struct Scanned {
    Kind kind = Kind::empty;
    // Written by the glyph object in the same bytes, apart from the box.
    bool canonical = false;
    std::uint16_t contourCount = 0;
    std::uint16_t pointCount = 0;
    std::uint16_t instructionSize = 0;
    std::uint16_t componentCount = 0;
    std::uint32_t firstComponent = 0;
    std::uint32_t start = 0;
    // From numberOfContours to the end of the record, padding excluded.
    std::uint32_t length = 0;
    // Simple glyphs: the box of the outline and the range of all points.
    ExactBox box;
    BoundingBox pointRange;
  };

  // A component record; byOffset when it is placed by an offset and not
  // transformed, the only kind whose outline is built from the records.
  struct Component {
    GlyphId glyphId = 0;
    std::int16_t dx = 0;
    std::int16_t dy = 0;
    bool byOffset = false;
  };

  // The resolved outline of a glyph, composites built from their components.
  struct Outline {
    State state = State::unknown;
    // Empty when the outline has no point; pointRange is set only when not.
    ExactBox box;
    BoundingBox pointRange;
    std::uint16_t pointCount = 0;
    std::uint16_t contourCount = 0;
    std::uint16_t depth = 0;
  };

  // Returns the position after the record.
  std::uint32_t scanRecord(GlyphId id, std::uint32_t start, std::uint32_t end,
                           SimpleGlyphRecord &record);
  void resolve(GlyphId id, int depth);

  util::CountedPointer<Block> glyf_;
  std::vector<Scanned> glyphs_;
  std::vector<Component> components_;
  std::vector<Outline> outlines_;
  bool measured_ = false;
};

}  // namespace OpenType
