#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "font/ContourList.h"
#include "font/Font.h"
#include "font/GlyphData.h"
#include "sfnt/Block.h"
#include "sfnt/HeadTable.h"
#include "sfnt/HmtxTable.h"
#include "sfnt/MaxpTable.h"
#include "util/CountedPointer.h"
#include "util/String.h"

namespace OpenType {

class GlyphComponent;
class HheaTable;

using ComponentList = std::vector<util::CountedPointer<GlyphComponent>>;

// One glyph of a font: its name, metrics, instructions and outline, decoded
// from its glyf record and encoded again when the font is written. The
// bounding box is never taken from the file; it is computed from the outline.
class Glyph {
 public:
  Glyph(Font *font, util::String name, HorizontalMetrics metrics) noexcept;
  Glyph(const Glyph &) = delete;
  Glyph &operator=(const Glyph &) = delete;
  virtual ~Glyph();

  // Writes the glyf record (nothing for an empty glyph).
  virtual void write(BlockWriter &writer) = 0;
  // The figures maxp keeps the largest of; composites count through their
  // components.
  virtual OutlineStatistics outlineStatistics() const = 0;

  virtual bool isEmpty() const noexcept { return false; }
  virtual bool isComposite() const noexcept { return false; }
  // Counted through nested composites; 16-bit like the maxp fields.
  virtual std::uint16_t pointCount() const = 0;
  virtual std::uint16_t contourCount() const = 0;
  virtual const ComponentList &components() const noexcept;
  // The outline with composites resolved; resolved again on every call.
  virtual ContourList points() const = 0;
  // 1 for a glyph drawn by itself, one more than its deepest component for a
  // composite.
  virtual std::uint16_t componentDepth() const = 0;
  // Appends the resolved outline to outline, numbering on after its points.
  virtual void appendPoints(ContourList &outline) const = 0;

  const util::String &name() const noexcept { return name_; }
  HorizontalMetrics metrics() const noexcept { return metrics_; }
  void setMetrics(HorizontalMetrics metrics) noexcept { metrics_ = metrics; }
  // The left edge of the box stored in the glyph's record when it was read;
  // empty for a glyph made by the compiler or read without a record.
  std::optional<std::int16_t> readXMin() const noexcept { return readXMin_; }
  // Recomputed first when the outline changed since it was last computed.
  BoundingBox boundingBox();
  void recomputeBoundingBox();
  // The glyph program; an empty reference when there is none.
  const util::CountedPointer<Block> &instructions() const noexcept { return instructions_; }
  Font *font() const noexcept { return font_; }

 protected:
  void markStale() noexcept { stale_ = true; }
  // The box fields of a record; they are read but never trusted.
  void readBoundingBox(BlockReader &reader);
  void writeHeader(BlockWriter &writer, std::int16_t numberOfContours);
  void writeInstructions(BlockWriter &writer) const;
  std::uint16_t instructionSize() const noexcept {
    return instructions_ ? std::uint16_t(instructions_->size()) : 0;
  }

  util::String name_;
  BoundingBox boundingBox_;
  std::optional<std::int16_t> readXMin_;
  bool stale_ = true;
  HorizontalMetrics metrics_;
  Font *font_;
  util::CountedPointer<Block> instructions_;

 private:
  friend class ComponentWalk;
  // Set while the glyph is walked as a component, to catch cycles.
  mutable bool walking_ = false;
};

// A glyph without outline data: an empty range in loca.
class EmptyGlyph final : public Glyph {
 public:
  EmptyGlyph(Font *font, util::String name, HorizontalMetrics metrics) noexcept;

  void write(BlockWriter &) override {}
  OutlineStatistics outlineStatistics() const override;
  bool isEmpty() const noexcept override { return true; }
  std::uint16_t pointCount() const override { return 0; }
  std::uint16_t contourCount() const override { return 0; }
  ContourList points() const override { return {}; }
  std::uint16_t componentDepth() const override { return 1; }
  void appendPoints(ContourList &) const override {}
};

// A glyph drawn by its own quadratic contours.
class SimpleGlyph final : public Glyph {
 public:
  // Decodes the rest of a record; the reader stands after numberOfContours.
  SimpleGlyph(Font *font, util::String name, HorizontalMetrics metrics, BlockReader &reader,
              std::int16_t numberOfContours);
  // A new glyph without instructions.
  SimpleGlyph(Font *font, util::String name, HorizontalMetrics metrics, ContourList contours);

  void write(BlockWriter &writer) override;
  OutlineStatistics outlineStatistics() const override;
  std::uint16_t pointCount() const override { return std::uint16_t(contours_.pointCount()); }
  std::uint16_t contourCount() const override { return std::uint16_t(contours_.contourCount()); }
  // The glyph's own list, shared.
  ContourList points() const override { return contours_; }
  std::uint16_t componentDepth() const override { return 1; }
  void appendPoints(ContourList &outline) const override { outline.append(contours_); }

  // Takes the list as the outline, shared.
  void setContours(ContourList contours);

 private:
  ContourList contours_;
  // Read from a record whose deltas wrapped around 16 bits, which are written
  // back wrapped as they were read; in any other glyph a step beyond a
  // 16-bit delta fails the write.
  bool keepsWrappedSteps_ = false;
};

// A glyph drawn by placing other glyphs.
class CompositeGlyph final : public Glyph {
 public:
  // Decodes the rest of a record; the reader stands after numberOfContours.
  CompositeGlyph(Font *font, util::String name, HorizontalMetrics metrics, BlockReader &reader);

  void write(BlockWriter &writer) override;
  OutlineStatistics outlineStatistics() const override;
  bool isComposite() const noexcept override { return true; }
  std::uint16_t pointCount() const override;
  std::uint16_t contourCount() const override;
  const ComponentList &components() const noexcept override { return components_; }
  ContourList points() const override;
  std::uint16_t componentDepth() const override;
  void appendPoints(ContourList &outline) const override;

  void addComponent(util::CountedPointer<GlyphComponent> component);
  // Puts the component in place of the one at the index.
  void replaceComponent(std::size_t index, util::CountedPointer<GlyphComponent> component);

 private:
  [[noreturn]] void failTooLarge(const char *what) const;

  ComponentList components_;
};

// Marks the glyph of a component as being walked for as long as it lives.
// Walking into a glyph that is already being walked, or nesting deeper than
// any real font does, fails instead of recursing without end. The walks
// under way form a chain from the outermost to the innermost, which names
// the glyphs of a cycle and the composite that nests too deep. A walk that
// reaches more components, counted at every level, than a glyph of 65535
// points nested 64 deep can have fails too: composites that each use the
// next twice would take 2^64 steps.
class ComponentWalk {
 public:
  static constexpr int maximumDepth = 64;
  static constexpr std::uint64_t maximumComponents = std::uint64_t(65536) * maximumDepth;

  // The glyph reached through a component that refers to it by id.
  ComponentWalk(const Glyph &glyph, GlyphId glyphId);
  ~ComponentWalk();
  ComponentWalk(const ComponentWalk &) = delete;
  ComponentWalk &operator=(const ComponentWalk &) = delete;

 private:
  [[noreturn]] void refuse() const;

  const Glyph &glyph_;
  GlyphId glyphId_;
  const ComponentWalk *outer_;
  int depth_;
  static inline const ComponentWalk *innermost_ = nullptr;
  // The walks begun since the outermost one.
  static inline std::uint64_t componentCount_ = 0;
};

}  // namespace OpenType
