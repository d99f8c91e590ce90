/*
 * Places, decodes and encodes the component records of composite glyphs. Reading goes through
 * readComponentRecord, which widens each argument pair to 16 bits, and then readComponent, which
 * builds an offset or a point-matching component depending on ARGS_ARE_XY_VALUES. Placing goes
 * through placeOnto: appendTransformed resolves the referenced glyph's outline under a
 * ComponentWalk and applies the transform, then each subclass moves the new points. Writing picks
 * the smallest argument and transform form that holds the values, so a record read in a larger
 * form may be written back shorter.
 */
#include "font/GlyphComponent.h"

#include "font/Glyph.h"
#include "sfnt/Exception.h"

namespace OpenType {

namespace {

// Moves every point from first on, casting each sum back to 16 bits. A zero offset returns at once
// and skips the walk over the points.
void translate(ContourList &outline, std::size_t first, ComponentOffset offset) {
  if (offset.dx == 0 && offset.dy == 0) return;
  for (GlyphPoint &point : outline.mutablePoints(first)) {
    point.x = std::int16_t(point.x + offset.dx);
    point.y = std::int16_t(point.y + offset.dy);
  }
}

// This is the range of a signed byte argument. An offset outside it needs ARG_1_AND_2_ARE_WORDS.
bool fitsInByte(std::int16_t value) { return value >= -128 && value <= 127; }

}  // namespace

// GlyphComponent

GlyphComponent::GlyphComponent(Font *font, GlyphId glyphId, std::uint16_t flags,
                               ComponentTransform transform) noexcept
    : font_(font), glyphId_(glyphId), flags_(flags & ComponentFlags::kept), transform_(transform) {}

GlyphComponent::~GlyphComponent() = default;

// Places onto a copy with base 0, so a point-matching component numbers its parent point from the
// start of pointsSoFar. contoursFrom then keeps only the contours this component added.
PlacedPoints GlyphComponent::placedPoints(const ContourList &pointsSoFar) const {
  ContourList outline = pointsSoFar;
  ComponentOffset offset = placeOnto(outline, 0);
  return {offset, outline.contoursFrom(pointsSoFar.contourCount())};
}

std::size_t GlyphComponent::appendTransformed(ContourList &outline) const {
  util::CountedPointer<Glyph> glyph = font_->glyph(glyphId_);
  std::size_t first = outline.pointCount();
  {
    // The walk lives only while the referenced glyph appends its points, so a cycle through
    // glyphId_ or nesting that is too deep fails here. It ends before the transform is applied.
    ComponentWalk walk(*glyph, glyphId_);
    glyph->appendPoints(outline);
  }
  if (!transform_.isIdentity())
    for (GlyphPoint &point : outline.mutablePoints(first)) point = transform_.apply(point);
  return first;
}

// Checks from the most general form to the least. Any off-diagonal term needs the 2 by 2 form, and
// unequal diagonal terms need separate x and y scales. Equal diagonal terms need WE_HAVE_A_SCALE
// unless they are 0x4000 (1.0): xscale = yscale = 0x2000 gives WE_HAVE_A_SCALE.
std::uint16_t transformFlags(const ComponentTransform &transform) noexcept {
  using namespace ComponentFlags;
  if (transform.scale01 != 0 || transform.scale10 != 0) return WE_HAVE_A_TWO_BY_TWO;
  if (transform.xscale != transform.yscale) return WE_HAVE_AN_X_AND_Y_SCALE;
  return transform.xscale == 0x4000 ? 0 : WE_HAVE_A_SCALE;
}

std::uint16_t GlyphComponent::transformFlags() const noexcept {
  return OpenType::transformFlags(transform_);
}

// Writes the values in the order readComponentRecord reads them. Form 0 writes nothing.
void GlyphComponent::writeTransform(BlockWriter &writer) const {
  using namespace ComponentFlags;
  std::uint16_t form = transformFlags();
  if (form == WE_HAVE_A_SCALE) {
    writer.writeInt16(transform_.xscale);
  } else if (form == WE_HAVE_AN_X_AND_Y_SCALE) {
    writer.writeInt16(transform_.xscale);
    writer.writeInt16(transform_.yscale);
  } else if (form == WE_HAVE_A_TWO_BY_TWO) {
    writer.writeInt16(transform_.xscale);
    writer.writeInt16(transform_.scale01);
    writer.writeInt16(transform_.scale10);
    writer.writeInt16(transform_.yscale);
  }
}

// OffsetComponent

OffsetComponent::OffsetComponent(Font *font, GlyphId glyphId, std::uint16_t flags,
                                 ComponentTransform transform, std::int16_t dx,
                                 std::int16_t dy) noexcept
    : GlyphComponent(font, glyphId, flags, transform), dx_(dx), dy_(dy) {}

void OffsetComponent::write(BlockWriter &writer, std::uint16_t compositeFlags) const {
  using namespace ComponentFlags;
  // One offset outside -128..127 forces both into words: dx 200 with dy 5 writes two 16-bit
  // values.
  bool words = !fitsInByte(dx_) || !fitsInByte(dy_);
  writer.writeUInt16(std::uint16_t(compositeFlags | flags_ | ARGS_ARE_XY_VALUES | transformFlags() |
                                   (words ? ARG_1_AND_2_ARE_WORDS : 0)));
  writer.writeUInt16(glyphId_);
  if (words) {
    writer.writeInt16(dx_);
    writer.writeInt16(dy_);
  } else {
    // The byte keeps the two's-complement bits, which readComponentRecord sign-extends back.
    writer.writeUInt8(std::uint8_t(dx_));
    writer.writeUInt8(std::uint8_t(dy_));
  }
  writeTransform(writer);
}

// The offset is added after the transform, so dx and dy are never scaled.
ComponentOffset OffsetComponent::placeOnto(ContourList &outline, std::size_t) const {
  std::size_t first = appendTransformed(outline);
  translate(outline, first, {dx_, dy_});
  return {dx_, dy_};
}

// PointMatchComponent

PointMatchComponent::PointMatchComponent(Font *font, GlyphId glyphId, std::uint16_t flags,
                                         ComponentTransform transform, std::uint16_t parentPoint,
                                         std::uint16_t childPoint) noexcept
    : GlyphComponent(font, glyphId, flags, transform),
      parentPoint_(parentPoint),
      childPoint_(childPoint) {}

void PointMatchComponent::write(BlockWriter &writer, std::uint16_t compositeFlags) const {
  using namespace ComponentFlags;
  bool words = parentPoint_ > 0xFF || childPoint_ > 0xFF;
  writer.writeUInt16(std::uint16_t(compositeFlags | flags_ | transformFlags() |
                                   (words ? ARG_1_AND_2_ARE_WORDS : 0)));
  writer.writeUInt16(glyphId_);
  if (words) {
    writer.writeUInt16(parentPoint_);
    writer.writeUInt16(childPoint_);
  } else {
    writer.writeUInt8(std::uint8_t(parentPoint_));
    writer.writeUInt8(std::uint8_t(childPoint_));
  }
  writeTransform(writer);
}

ComponentOffset PointMatchComponent::placeOnto(ContourList &outline, std::size_t base) const {
  std::size_t first = appendTransformed(outline);
  // The parent point is numbered from base and the child point from first. With base 0, first 10
  // and a 5-point glyph, parentPoint must be below 10 and childPoint below 5.
  std::size_t pointsSoFar = first - base;
  std::size_t ownPoints = outline.pointCount() - first;
  if (parentPoint_ >= pointsSoFar || childPoint_ >= ownPoints) {
    // Gives the failure the font's and the activity's context.
    FontContextGuard font(*font_);
    ActivityGuard activity("calculating points positions");
    if (parentPoint_ >= pointsSoFar)
      throw Exception("Matched glyph attachment point " + util::String::number(parentPoint_) +
                      " too large in composite glyph");
    throw Exception("New glyph attachment point " + util::String::number(childPoint_) +
                    " too large in composite glyph");
  }
  GlyphPoint parent = outline.points()[base + parentPoint_];
  GlyphPoint child = outline.points()[first + childPoint_];
  // Moves the child onto the parent: parent (100,50) and child (20,10) give the offset (80,40).
  ComponentOffset offset{std::int16_t(parent.x - child.x), std::int16_t(parent.y - child.y)};
  translate(outline, first, offset);
  return offset;
}

// Decoding

ComponentRecord readComponentRecord(BlockReader &reader) {
  using namespace ComponentFlags;
  ComponentRecord record;
  record.flags = reader.readUInt16();
  record.glyphId = reader.readUInt16();
  // Word arguments are read unsigned; readComponent's int16 cast recovers signed offsets.
  if (record.flags & ARG_1_AND_2_ARE_WORDS) {
    record.argument1 = reader.readUInt16();
    record.argument2 = reader.readUInt16();
  } else if (record.flags & ARGS_ARE_XY_VALUES) {
    // Byte offsets are sign-extended, so 0xFF becomes 0xFFFF, which is -1 after the later int16
    // cast.
    record.argument1 = std::uint16_t(std::int8_t(reader.readUInt8()));
    record.argument2 = std::uint16_t(std::int8_t(reader.readUInt8()));
  } else {
    record.argument1 = reader.readUInt8();
    record.argument2 = reader.readUInt8();
  }
  ComponentTransform &transform = record.transform;
  // Only the first form flag found, in this order, decides how many scale values follow.
  if (record.flags & WE_HAVE_A_SCALE) {
    transform.xscale = transform.yscale = reader.readInt16();
  } else if (record.flags & WE_HAVE_AN_X_AND_Y_SCALE) {
    transform.xscale = reader.readInt16();
    transform.yscale = reader.readInt16();
  } else if (record.flags & WE_HAVE_A_TWO_BY_TWO) {
    transform.xscale = reader.readInt16();
    transform.scale01 = reader.readInt16();
    transform.scale10 = reader.readInt16();
    transform.yscale = reader.readInt16();
  }
  return record;
}

// Follows the same choices as the components' write: the same words test, the kept flags plus
// ARGS_ARE_XY_VALUES, and the smallest transform form.
std::uint16_t ComponentRecord::canonicalFlags(std::uint16_t compositeFlags) const noexcept {
  using namespace ComponentFlags;
  bool words = flags & ARGS_ARE_XY_VALUES
                   ? !fitsInByte(std::int16_t(argument1)) || !fitsInByte(std::int16_t(argument2))
                   : argument1 > 0xFF || argument2 > 0xFF;
  return std::uint16_t(compositeFlags | (flags & (kept | ARGS_ARE_XY_VALUES)) |
                       transformFlags(transform) | (words ? ARG_1_AND_2_ARE_WORDS : 0));
}

util::CountedPointer<GlyphComponent> readComponent(Font *font, BlockReader &reader,
                                                   std::uint16_t &flags) {
  ComponentRecord record = readComponentRecord(reader);
  // The flags are handed back whole, because the component's constructor keeps only the kept bits
  // and drops MORE_COMPONENTS, which the caller needs to know whether another record follows.
  flags = record.flags;
  if (flags & ComponentFlags::ARGS_ARE_XY_VALUES)
    return util::makeCounted<OffsetComponent>(font, record.glyphId, flags, record.transform,
                                              std::int16_t(record.argument1),
                                              std::int16_t(record.argument2));
  return util::makeCounted<PointMatchComponent>(font, record.glyphId, flags, record.transform,
                                                record.argument1, record.argument2);
}

}  // namespace OpenType
