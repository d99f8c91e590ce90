#include "font/Glyph.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "font/GlyphComponent.h"
#include "font/OutlineSegment.h"
#include "sfnt/Exception.h"
#include "sfnt/HheaTable.h"
#include "sfnt/MaxpTable.h"

namespace OpenType {

namespace {

// Simple glyph point flags.
constexpr std::uint8_t ON_CURVE_POINT = 0x01;
constexpr std::uint8_t X_SHORT_VECTOR = 0x02;
constexpr std::uint8_t Y_SHORT_VECTOR = 0x04;
constexpr std::uint8_t REPEAT_FLAG = 0x08;
constexpr std::uint8_t X_IS_SAME_OR_POSITIVE_X_SHORT_VECTOR = 0x10;
constexpr std::uint8_t Y_IS_SAME_OR_POSITIVE_Y_SHORT_VECTOR = 0x20;

// Per-glyph working space, reused so that a glyph costs no allocation for it.
template <class Value>
std::vector<Value> &scratchBuffer(std::size_t count) {
  static thread_local std::vector<Value> buffer;
  buffer.resize(count);
  return buffer;
}

// One coordinate per point, as deltas in the form the flag gives.
template <std::int16_t GlyphPoint::*coordinate>
void readCoordinates(BlockReader &reader, const std::vector<std::uint8_t> &flags,
                     std::span<GlyphPoint> points, std::uint8_t shortVector,
                     std::uint8_t sameOrPositive) {
  std::uint16_t value = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    std::uint8_t flag = flags[i];
    if (flag & shortVector) {
      std::uint8_t delta = reader.readUInt8();
      value = std::uint16_t(flag & sameOrPositive ? value + delta : value - delta);
    } else if (!(flag & sameOrPositive)) {
      value = std::uint16_t(value + reader.readUInt16());
    }
    points[i].*coordinate = std::int16_t(value);
  }
}

// Sets the flag bits of one coordinate for every point, from its delta to the
// point before (the first point follows (0, 0)).
template <std::int16_t GlyphPoint::*coordinate>
void coordinateFlags(std::span<const GlyphPoint> points, std::vector<std::uint8_t> &flags,
                     std::uint8_t shortVector, std::uint8_t sameOrPositive) {
  std::int32_t previous = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    std::int32_t value = points[i].*coordinate;
    std::int32_t delta = value - previous;
    if (delta == 0)
      flags[i] |= sameOrPositive;
    else if (delta > -256 && delta < 256)
      flags[i] |= delta > 0 ? shortVector | sameOrPositive : shortVector;
    previous = value;
  }
}

template <std::int16_t GlyphPoint::*coordinate>
void writeCoordinates(BlockWriter &writer, std::span<const GlyphPoint> points,
                      const std::vector<std::uint8_t> &flags, std::uint8_t shortVector,
                      std::uint8_t sameOrPositive) {
  std::int32_t previous = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    std::int32_t value = points[i].*coordinate;
    std::uint8_t flag = flags[i];
    if (flag & shortVector)
      writer.writeUInt8(std::uint8_t(std::abs(value - previous)));
    else if (!(flag & sameOrPositive))
      writer.writeUInt16(std::uint16_t(value - previous));
    previous = value;
  }
}

void checkOutlineSize(const ContourList &contours) {
  if (contours.pointCount() > 0xFFFF) throw Exception("Glyph has more than 65535 points");
  if (contours.contourCount() > 0x7FFF) throw Exception("Glyph has more than 32767 contours");
}

}  // namespace

// Glyph

Glyph::Glyph(Font *font, util::String name, HorizontalMetrics metrics) noexcept
    : name_(std::move(name)), metrics_(metrics), font_(font) {}

Glyph::~Glyph() = default;

const ComponentList &Glyph::components() const noexcept {
  static const ComponentList none;
  return none;
}

BoundingBox Glyph::boundingBox() {
  if (stale_) recomputeBoundingBox();
  return boundingBox_;
}

void Glyph::recomputeBoundingBox() {
  boundingBox_ = outlineBoundingBox(points());
  stale_ = false;
}

void Glyph::addToHead(HeadTable &head) {
  if (isEmpty()) return;
  head.updateBoundingBox(boundingBox());
}

void Glyph::addToHhea(HheaTable &hhea) {
  if (isEmpty()) {
    hhea.updateAdvance(metrics_.advanceWidth);
    return;
  }
  BoundingBox box = boundingBox();
  std::int16_t extent = std::int16_t(metrics_.leftSideBearing + box.xMax - box.xMin);
  hhea.updateMetrics(metrics_.advanceWidth, metrics_.leftSideBearing,
                     std::int16_t(metrics_.advanceWidth - extent), extent);
}

void Glyph::readBoundingBox(BlockReader &reader) {
  boundingBox_.xMin = reader.readInt16();
  boundingBox_.yMin = reader.readInt16();
  boundingBox_.xMax = reader.readInt16();
  boundingBox_.yMax = reader.readInt16();
  stale_ = true;
}

void Glyph::writeHeader(BlockWriter &writer, std::int16_t numberOfContours) {
  BoundingBox box = boundingBox();
  writer.writeInt16(numberOfContours);
  writer.writeInt16(box.xMin);
  writer.writeInt16(box.yMin);
  writer.writeInt16(box.xMax);
  writer.writeInt16(box.yMax);
}

void Glyph::writeInstructions(BlockWriter &writer) const {
  writer.writeUInt16(instructionSize());
  if (instructions_) writer.writeBlock(*instructions_);
}

// EmptyGlyph

EmptyGlyph::EmptyGlyph(Font *font, util::String name, HorizontalMetrics metrics) noexcept
    : Glyph(font, std::move(name), metrics) {
  stale_ = false;
}

void EmptyGlyph::addToMaxp(MaxpTable &maxp) const {
  maxp.updateMaxima(0, 0, 0, 0, instructionSize(), 0, 1);
}

// SimpleGlyph

SimpleGlyph::SimpleGlyph(Font *font, util::String name, HorizontalMetrics metrics,
                         BlockReader &reader, std::int16_t numberOfContours)
    : Glyph(font, std::move(name), metrics) {
  readBoundingBox(reader);
  std::size_t endCount = std::size_t(std::max<std::int16_t>(numberOfContours, 0));
  std::vector<std::uint32_t> &ends = scratchBuffer<std::uint32_t>(endCount);
  std::uint16_t previous = 0;
  for (std::size_t i = 0; i < ends.size(); ++i) {
    std::uint16_t endPoint = reader.readUInt16();
    if (i > 0 && endPoint <= previous)
      throw Exception("Error in contour endpoints: " + util::String::number(endPoint) +
                      " follows " + util::String::number(previous));
    ends[i] = std::uint32_t(endPoint) + 1;
    previous = endPoint;
  }
  std::size_t count = ends.empty() ? 0 : ends.back();
  if (count > 0xFFFF) throw Exception("Glyph has more than 65535 points");

  // Most glyphs have no program; they are written the same without a block.
  std::uint16_t instructionLength = reader.readUInt16();
  if (instructionLength > 0) instructions_ = reader.readBlock(instructionLength);

  std::vector<std::uint8_t> &flags = scratchBuffer<std::uint8_t>(count);
  for (std::size_t i = 0; i < count;) {
    std::uint8_t flag = reader.readUInt8();
    flags[i++] = flag;
    if (flag & REPEAT_FLAG) {
      std::uint8_t repeat = reader.readUInt8();
      if (repeat > count - i) throw Exception("Number of point flags is invalid");
      std::fill_n(flags.begin() + std::ptrdiff_t(i), repeat, flag);
      i += repeat;
    }
  }

  ContourList contours(ends);
  std::span<GlyphPoint> points = contours.mutablePoints(0);
  readCoordinates<&GlyphPoint::x>(reader, flags, points, X_SHORT_VECTOR,
                                  X_IS_SAME_OR_POSITIVE_X_SHORT_VECTOR);
  readCoordinates<&GlyphPoint::y>(reader, flags, points, Y_SHORT_VECTOR,
                                  Y_IS_SAME_OR_POSITIVE_Y_SHORT_VECTOR);
  for (std::size_t i = 0; i < count; ++i) points[i].onCurve = flags[i] & ON_CURVE_POINT;
  contours_ = std::move(contours);
}

SimpleGlyph::SimpleGlyph(Font *font, util::String name, HorizontalMetrics metrics,
                         ContourList contours)
    : Glyph(font, std::move(name), metrics) {
  setContours(std::move(contours));
}

void SimpleGlyph::setContours(ContourList contours) {
  checkOutlineSize(contours);
  contours_ = std::move(contours);
  markStale();
}

void SimpleGlyph::addToMaxp(MaxpTable &maxp) const {
  maxp.updateMaxima(pointCount(), contourCount(), 0, 0, instructionSize(), 0, 0);
}

void SimpleGlyph::write(BlockWriter &writer) {
  writeHeader(writer, std::int16_t(contourCount()));
  std::uint16_t endPoint = 0xFFFF;
  for (std::size_t i = 0; i < contours_.contourCount(); ++i) {
    endPoint = std::uint16_t(endPoint + contours_.contour(i).size());
    writer.writeUInt16(endPoint);
  }
  writeInstructions(writer);

  std::span<const GlyphPoint> points = contours_.points();
  std::vector<std::uint8_t> &flags = scratchBuffer<std::uint8_t>(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) flags[i] = points[i].onCurve ? ON_CURVE_POINT : 0;
  coordinateFlags<&GlyphPoint::x>(points, flags, X_SHORT_VECTOR,
                                  X_IS_SAME_OR_POSITIVE_X_SHORT_VECTOR);
  coordinateFlags<&GlyphPoint::y>(points, flags, Y_SHORT_VECTOR,
                                  Y_IS_SAME_OR_POSITIVE_Y_SHORT_VECTOR);
  // A flag equal to the next one starts a run: the flag with REPEAT_FLAG and
  // the number of further copies, at most 255 per entry.
  for (std::size_t i = 0; i < flags.size();) {
    std::size_t run = 1;
    while (run < 256 && i + run < flags.size() && flags[i + run] == flags[i]) ++run;
    if (run == 1) {
      writer.writeUInt8(flags[i]);
    } else {
      writer.writeUInt8(flags[i] | REPEAT_FLAG);
      writer.writeUInt8(std::uint8_t(run - 1));
    }
    i += run;
  }
  writeCoordinates<&GlyphPoint::x>(writer, points, flags, X_SHORT_VECTOR,
                                   X_IS_SAME_OR_POSITIVE_X_SHORT_VECTOR);
  writeCoordinates<&GlyphPoint::y>(writer, points, flags, Y_SHORT_VECTOR,
                                   Y_IS_SAME_OR_POSITIVE_Y_SHORT_VECTOR);
}

// CompositeGlyph

CompositeGlyph::CompositeGlyph(Font *font, util::String name, HorizontalMetrics metrics,
                               BlockReader &reader)
    : Glyph(font, std::move(name), metrics) {
  readBoundingBox(reader);
  std::uint16_t flags;
  do {
    components_.push_back(readComponent(font, reader, flags));
  } while (flags & ComponentFlags::MORE_COMPONENTS);
  if (flags & ComponentFlags::WE_HAVE_INSTRUCTIONS) {
    std::uint16_t instructionLength = reader.readUInt16();
    instructions_ = reader.readBlock(instructionLength);
  }
}

void CompositeGlyph::addComponent(util::CountedPointer<GlyphComponent> component) {
  components_.push_back(std::move(component));
  markStale();
}

void CompositeGlyph::write(BlockWriter &writer) {
  writeHeader(writer, -1);
  for (std::size_t i = 0; i < components_.size(); ++i) {
    std::uint16_t flags = i + 1 < components_.size() ? ComponentFlags::MORE_COMPONENTS
                          : instructions_            ? ComponentFlags::WE_HAVE_INSTRUCTIONS
                                                     : 0;
    components_[i]->write(writer, flags);
  }
  if (instructions_) writeInstructions(writer);
}

void CompositeGlyph::addToMaxp(MaxpTable &maxp) const {
  maxp.updateMaxima(0, 0, pointCount(), contourCount(), instructionSize(),
                    std::uint16_t(components_.size()), componentDepth());
}

std::uint16_t CompositeGlyph::pointCount() const {
  std::uint16_t count = 0;
  for (const auto &component : components_) {
    util::CountedPointer<Glyph> glyph = font_->glyph(component->glyphId());
    ComponentWalk walk(*glyph, component->glyphId());
    count = std::uint16_t(count + glyph->pointCount());
  }
  return count;
}

std::uint16_t CompositeGlyph::contourCount() const {
  std::uint16_t count = 0;
  for (const auto &component : components_) {
    util::CountedPointer<Glyph> glyph = font_->glyph(component->glyphId());
    ComponentWalk walk(*glyph, component->glyphId());
    count = std::uint16_t(count + glyph->contourCount());
  }
  return count;
}

std::uint16_t CompositeGlyph::componentDepth() const {
  if (components_.empty()) return 0;
  std::uint16_t deepest = 0;
  for (const auto &component : components_) {
    util::CountedPointer<Glyph> glyph = font_->glyph(component->glyphId());
    ComponentWalk walk(*glyph, component->glyphId());
    deepest = std::max(deepest, glyph->componentDepth());
  }
  return std::uint16_t(deepest + 1);
}

ContourList CompositeGlyph::points() const {
  ContourList outline;
  appendPoints(outline);
  return outline;
}

void CompositeGlyph::appendPoints(ContourList &outline) const {
  std::size_t base = outline.pointCount();
  for (const auto &component : components_) component->placeOnto(outline, base);
}

// ComponentWalk

ComponentWalk::ComponentWalk(const Glyph &glyph, GlyphId glyphId) : glyph_(glyph) {
  if (glyph.walking_ || depth_ >= maximumDepth) {
    std::optional<FontContextGuard> font;
    if (glyph.font() != nullptr) font.emplace(*glyph.font());
    if (glyph.walking_)
      throw Exception("Composite glyph " + util::String::number(glyphId) + " refers to itself");
    throw Exception("Composite glyph " + util::String::number(glyphId) + " is nested more than " +
                    util::String::number(maximumDepth) + " levels deep");
  }
  glyph.walking_ = true;
  ++depth_;
}

ComponentWalk::~ComponentWalk() {
  glyph_.walking_ = false;
  --depth_;
}

}  // namespace OpenType
