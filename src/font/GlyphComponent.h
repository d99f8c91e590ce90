#pragma once

#include <cstddef>
#include <cstdint>

#include "font/ContourList.h"
#include "font/Font.h"
#include "sfnt/Block.h"
#include "util/CountedPointer.h"

namespace OpenType {

// Component record flags.
namespace ComponentFlags {
constexpr std::uint16_t ARG_1_AND_2_ARE_WORDS = 0x0001;
constexpr std::uint16_t ARGS_ARE_XY_VALUES = 0x0002;
constexpr std::uint16_t ROUND_XY_TO_GRID = 0x0004;
constexpr std::uint16_t WE_HAVE_A_SCALE = 0x0008;
constexpr std::uint16_t MORE_COMPONENTS = 0x0020;
constexpr std::uint16_t WE_HAVE_AN_X_AND_Y_SCALE = 0x0040;
constexpr std::uint16_t WE_HAVE_A_TWO_BY_TWO = 0x0080;
constexpr std::uint16_t WE_HAVE_INSTRUCTIONS = 0x0100;
constexpr std::uint16_t USE_MY_METRICS = 0x0200;
constexpr std::uint16_t OVERLAP_COMPOUND = 0x0400;
constexpr std::uint16_t SCALED_COMPONENT_OFFSET = 0x0800;
constexpr std::uint16_t UNSCALED_COMPONENT_OFFSET = 0x1000;
// The flags a component keeps and writes back as they were.
constexpr std::uint16_t kept = ROUND_XY_TO_GRID | USE_MY_METRICS | OVERLAP_COMPOUND |
                               SCALED_COMPONENT_OFFSET | UNSCALED_COMPONENT_OFFSET;
}  // namespace ComponentFlags

// A 2 by 2 matrix of F2Dot14 values (0x4000 is 1.0).
struct ComponentTransform {
  std::int16_t xscale = 0x4000;
  std::int16_t scale01 = 0;
  std::int16_t scale10 = 0;
  std::int16_t yscale = 0x4000;

  bool isIdentity() const noexcept {
    return xscale == 0x4000 && scale01 == 0 && scale10 == 0 && yscale == 0x4000;
  }
  // Rounded to the nearest unit, halves up.
  GlyphPoint apply(GlyphPoint point) const noexcept {
    auto round = [](std::int64_t value) {
      return std::int16_t((value >> 14) + ((value >> 13) & 1));
    };
    return {round(std::int64_t(xscale) * point.x + std::int64_t(scale10) * point.y),
            round(std::int64_t(scale01) * point.x + std::int64_t(yscale) * point.y), point.onCurve};
  }

  friend bool operator==(const ComponentTransform &, const ComponentTransform &) = default;
};

struct ComponentOffset {
  std::int16_t dx = 0;
  std::int16_t dy = 0;

  friend bool operator==(const ComponentOffset &, const ComponentOffset &) = default;
};

// A component's outline as placed in its composite.
struct PlacedPoints {
  ComponentOffset offset;
  ContourList points;
};

// One component record of a composite glyph: another glyph of the font,
// transformed and then moved into place.
class GlyphComponent {
 public:
  // Only the flags that are kept are stored.
  GlyphComponent(Font *font, GlyphId glyphId, std::uint16_t flags,
                 ComponentTransform transform) noexcept;
  GlyphComponent(const GlyphComponent &) = delete;
  GlyphComponent &operator=(const GlyphComponent &) = delete;
  virtual ~GlyphComponent();

  // Writes the record with the composite's flags (MORE_COMPONENTS,
  // WE_HAVE_INSTRUCTIONS) in the smallest form that holds it.
  virtual void write(BlockWriter &writer, std::uint16_t compositeFlags) const = 0;
  // The offset and the placed outline of this component, given the points of
  // the composite built from the components before it.
  PlacedPoints placedPoints(const ContourList &pointsSoFar) const;
  // Appends the placed outline to outline, whose points from base on are the
  // composite's so far, and returns the offset it was moved by.
  virtual ComponentOffset placeOnto(ContourList &outline, std::size_t base) const = 0;
  virtual std::uint16_t parentPoint() const noexcept { return 0xFFFF; }
  virtual std::uint16_t childPoint() const noexcept { return 0xFFFF; }
  virtual ComponentOffset offset() const noexcept { return {}; }

  GlyphId glyphId() const noexcept { return glyphId_; }
  std::uint16_t flags() const noexcept { return flags_; }
  const ComponentTransform &transform() const noexcept { return transform_; }

 protected:
  // Appends the referenced glyph's outline, transformed, and returns the
  // number of its first point in outline.
  std::size_t appendTransformed(ContourList &outline) const;
  std::uint16_t transformFlags() const noexcept;
  void writeTransform(BlockWriter &writer) const;

  Font *font_;
  GlyphId glyphId_;
  std::uint16_t flags_;
  ComponentTransform transform_;
};

// A component moved by an offset (ARGS_ARE_XY_VALUES), always after the
// transform.
class OffsetComponent final : public GlyphComponent {
 public:
  OffsetComponent(Font *font, GlyphId glyphId, std::uint16_t flags, ComponentTransform transform,
                  std::int16_t dx, std::int16_t dy) noexcept;

  void write(BlockWriter &writer, std::uint16_t compositeFlags) const override;
  ComponentOffset placeOnto(ContourList &outline, std::size_t base) const override;
  ComponentOffset offset() const noexcept override { return {dx_, dy_}; }

 private:
  std::int16_t dx_;
  std::int16_t dy_;
};

// A component moved so that its child point lands on the parent point of the
// composite built so far.
class PointMatchComponent final : public GlyphComponent {
 public:
  PointMatchComponent(Font *font, GlyphId glyphId, std::uint16_t flags,
                      ComponentTransform transform, std::uint16_t parentPoint,
                      std::uint16_t childPoint) noexcept;

  void write(BlockWriter &writer, std::uint16_t compositeFlags) const override;
  ComponentOffset placeOnto(ContourList &outline, std::size_t base) const override;
  std::uint16_t parentPoint() const noexcept override { return parentPoint_; }
  std::uint16_t childPoint() const noexcept override { return childPoint_; }

 private:
  std::uint16_t parentPoint_;
  std::uint16_t childPoint_;
};

// One component record as stored.
struct ComponentRecord {
  std::uint16_t flags = 0;
  GlyphId glyphId = 0;
  // The offset (signed) with ARGS_ARE_XY_VALUES, else the matched points.
  std::uint16_t argument1 = 0;
  std::uint16_t argument2 = 0;
  ComponentTransform transform;

  // The flags the component is written with, given the composite's flags
  // (MORE_COMPONENTS, WE_HAVE_INSTRUCTIONS).
  std::uint16_t canonicalFlags(std::uint16_t compositeFlags) const noexcept;
};

// The form flag (WE_HAVE_A_SCALE and so on) of the smallest form that holds
// the transform; 0 for none.
std::uint16_t transformFlags(const ComponentTransform &transform) noexcept;

// Decodes one component record; the reader stands at its flags.
ComponentRecord readComponentRecord(BlockReader &reader);

// Decodes one component record; the reader stands at its flags. Returns the
// component and the record's flags as read.
util::CountedPointer<GlyphComponent> readComponent(Font *font, BlockReader &reader,
                                                   std::uint16_t &flags);

}  // namespace OpenType
