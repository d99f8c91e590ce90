#pragma once

#include <cstdint>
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
class GlyphRecords {
 public:
  GlyphRecords() noexcept = default;
  explicit GlyphRecords(util::CountedPointer<Block> glyf) noexcept : glyf_(std::move(glyf)) {}

  // Checks the record of the next glyph, between the given glyf offsets,
  // with the messages of the glyph decoders; `warning` gets the gap
  // message. The font context is the caller's.
  template <class Warn>
  void scan(GlyphId id, std::uint32_t start, std::uint32_t end, Warn &&warning) {
    std::uint32_t position = scanRecord(id, start, end);
    if (position > end)
      throw Exception("Overlapping glyph data in glyph " + util::String::number(id));
    // Up to three bytes of padding after a glyph are expected.
    if (((std::uint64_t(position) + 3) & ~std::uint64_t(3)) < end)
      warning("Gap between glyph data positions in glyph " + util::String::number(id));
  }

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
                        util::String name) const;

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

  // A component placed by an offset without a transform, or none that is.
  struct Component {
    GlyphId glyphId = 0;
    std::int16_t dx = 0;
    std::int16_t dy = 0;
    bool byOffset = false;
  };

  // The resolved outline of a glyph, composites built from their components.
  struct Outline {
    State state = State::unknown;
    ExactBox box;
    BoundingBox pointRange;
    bool hasPoints = false;
    std::uint16_t pointCount = 0;
    std::uint16_t contourCount = 0;
    std::uint16_t depth = 0;
  };

  // Returns the position after the record.
  std::uint32_t scanRecord(GlyphId id, std::uint32_t start, std::uint32_t end);
  void resolve(GlyphId id, int depth);

  util::CountedPointer<Block> glyf_;
  std::vector<Scanned> glyphs_;
  std::vector<Component> components_;
  std::vector<Outline> outlines_;
  SimpleGlyphRecord record_;
};

}  // namespace OpenType
